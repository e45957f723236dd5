#pragma once

#include <QString>
#include <functional>

// How the preview is left after printing: accepted as its print button leaves it (the page then counts the
// copy as printed), or rejected as closing it does.
enum class PreviewClose
{
    Accept,
    Reject,
};

// Runs the click that opens the print preview, prints from it to the PDF and closes it; true when a
// preview was shown.
bool printPreviewToPdf(const std::function<void()> &click, const QString &pdf, PreviewClose close);
