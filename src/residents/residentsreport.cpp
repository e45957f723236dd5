/*
 * Turns chosen rows of the residents list into a report's cell texts and shows those texts in a
 * modal print preview. reportRows reads each given row once per report column, in the report's
 * column order. showReportPreview sets up a high-resolution printer with the report's page layout
 * and redraws the pages through renderReport each time the preview asks for them.
 */
#include "residents/residentsreport.h"

#include "core/dateformat.h"
#include "grid/memtable.h"
#include "residents/reportrenderer.h"
#include "ui/errorreport.h"

#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Each output line has one text per report column; the rows are taken in the order of the given
// list, so a caller's sort or selection order is kept.
QList<QStringList> reportRows(const ReportTemplate &report, const MemTable &table, const QList<int> &rows)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (int row : rows) {
        QStringList line;
        for (const ReportColumn &column : report.columns) {
            const QVariant value = table.value(row, column.field);
            // A date-time value is formatted here rather than taken from the list's text, and a
            // zero date (a resident not yet checked out) gives an empty cell.
            if (value.typeId() == QMetaType::QDateTime)
                line << (isZeroDate(value.toDateTime()) ? QString() : formatDate(value.toDateTime()));
            else
                line << table.text(row, column.field);
        }
        texts << line;
    }
    return texts;
}

void showReportPreview(const ReportTemplate &report, const QList<QStringList> &rows, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty report title gives the document name "ryb".
    printer.setDocName(report.title.isEmpty() ? QStringLiteral("ryb") : report.title);
    applyReportPageLayout(report, printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("reportPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The date is taken once, so every repaint and the printed copy carry the same day.
    const QDate today = QDate::currentDate();
    // The lambda captures by reference, which holds because exec blocks until the dialog closes;
    // each render runs inside runReported.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        runReported([&] { renderReport(report, rows, today, *target); });
    });
    preview.resize(900, 650);
    preview.exec();
}
