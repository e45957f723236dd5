/*
 * Drives a print preview that a click opens. A timer polls for the preview dialog every 10 ms, up
 * to 1000 more times, while click() runs. When it finds the preview, it points the preview's
 * printer at the PDF file, prints, and closes the preview.
 */
#include "printpreview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

bool printPreviewToPdf(const std::function<void()> &click, const QString &pdf, PreviewClose close)
{
    bool previewed = false;
    std::function<void(int)> poll = [&](int attemptsLeft) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview) {
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
            return;
        }
        previewed = true;
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget *>()->print();
        if (close == PreviewClose::Accept)
            preview->accept();
        else
            preview->reject();
    };
    // The poll is queued before click() because the preview's exec() keeps the click from
    // returning until the dialog closes.
    QTimer::singleShot(10, [&] { poll(1000); });
    click();
    return previewed;
}
