#pragma once

#include "importing/sheettable.h"

#include <QDateTime>

// Reads the first sheet of an Excel workbook (.xlsx) as texts: shared and inline strings as written,
// numbers in plain decimal (a mobile number 13800138000 stays whole), cells in a date or time format as
// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", formulas as their stored result.
SheetResult readXlsx(const QString &path, const ImportProgress &progress = {});

// Excel's day number as a date-time, to the second: day 1 is 1900-01-01 (day 60, the 29th of February
// 1900 that never was, reads as the 28th); in a workbook of the 1904 system day 0 is 1904-01-01. An
// invalid date-time for a number out of the sheet range (below 0, from year 10000).
QDateTime excelSerialDateTime(double serial, bool date1904 = false);

// A date-time as the readers write it: the date alone at midnight, else with the time.
QString sheetDateText(const QDateTime &value);
