#pragma once

#include "report/reporttemplate.h"

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

// Shows the report in a modal print preview, from which the operator prints it or saves it as a PDF
// ("保存为PDF"); returns when it is closed. `printed` is told of every copy made: the PDF file saved, or
// the printer (or the file a printer writes) after a print.
void showReportPreview(const ReportTemplate &report, const QList<QStringList> &rows, QWidget *parent,
                       const std::function<void(const QString &output)> &printed = {});

// Writes the report as a PDF file under a temporary name, renamed at the end; returns the cause of a
// failure, or an empty text.
QString saveReportPdf(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                      const QString &path);
