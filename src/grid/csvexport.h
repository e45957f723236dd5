#pragma once

#include "grid/exporttable.h"

// Writes a table as CSV for spreadsheets: UTF-8 with a byte-order mark (so that Excel reads Chinese),
// lines ending in CR LF, fields quoted as RFC 4180 says. A text that a spreadsheet would run as a formula
// (one that begins with = + - or @) is written with an apostrophe in front.
class CsvExport
{
public:
    ExportResult write(const ExportTable &table, const QString &path,
                       const ExportProgress &progress = {}) const;

    // One field as written, quoted where needed.
    static QString field(const QString &text, bool neutraliseFormula);
    static bool looksLikeFormula(const QString &text);
};
