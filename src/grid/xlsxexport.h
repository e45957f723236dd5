#pragma once

#include "grid/exporttable.h"

// Writes a table as one Excel sheet: titles bold in a frozen first row, column widths in pixels, numbers
// as numbers in their column's number format, dates as dates, texts as texts (a room number "0101" stays
// text), the footer texts as a last row.
class XlsxExport
{
public:
    ExportResult write(const ExportTable &table, const QString &path,
                       const ExportProgress &progress = {}) const;

    // The table's name as Excel accepts a sheet name: at most 31 characters, none of []:*?/\.
    static QString sheetName(const QString &name);
};
