#pragma once

#include "residents/reporttemplate.h"

#include <QList>
#include <QStringList>

class MemTable;
class QWidget;

// The texts of the given rows of the list for the report's columns, in the given order: dates as
// yyyy-MM-dd, a zero date (no check-out) empty, other values as the list shows them.
QList<QStringList> reportRows(const ReportTemplate &report, const MemTable &table, const QList<int> &rows);

// Shows the report in a modal print preview (which prints and exports PDF); returns when it is closed.
void showReportPreview(const ReportTemplate &report, const QList<QStringList> &rows, QWidget *parent);
