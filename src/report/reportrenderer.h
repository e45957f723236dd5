#pragma once

#include "report/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QStringList>

class QPagedPaintDevice;

// Sets the template's paper, orientation and margins on a printer or PDF writer.
void applyReportPageLayout(const ReportTemplate &report, QPagedPaintDevice &device);

// Paints the report on the device's current page layout: the title and the column titles on every page,
// the rows (one text per template column, in template order), the footer line after the last row and
// "第 n 页 / 共 m 页" at the foot of each page. Returns the number of pages.
int renderReport(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                 QPagedPaintDevice &device);
