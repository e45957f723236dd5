#pragma once

#include "report/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

// Sets the template's paper, orientation and margins on a printer or PDF writer.
void applyReportPageLayout(const ReportTemplate &report, QPagedPaintDevice &device);

// Paints the report on the device's current page layout: the title and the column titles on every page,
// the rows (one text per template column, in template order), the footer line after the last row and
// "第 n 页 / 共 m 页" at the foot of each page. Returns the number of pages painted. `progress`, when given,
// hears how far the work is (rows measured, then rows painted: 0 to twice the rows) and stops it by
// answering false; the pages painted by then are all the device gets.
using ReportProgress = std::function<bool(qsizetype done, qsizetype total)>;
int renderReport(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                 QPagedPaintDevice &device, const ReportProgress &progress = {});
