#pragma once

#include "report/reporttemplate.h"

#include <QList>
#include <QStringList>

class QWidget;

// Shows the report in a modal print preview, from which the operator prints it or saves it as a PDF
// ("保存为PDF"); returns when it is closed.
void showReportPreview(const ReportTemplate &report, const QList<QStringList> &rows, QWidget *parent);

// Writes the report as a PDF file under a temporary name, renamed at the end; returns the cause of a
// failure, or an empty text.
QString saveReportPdf(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                      const QString &path);
