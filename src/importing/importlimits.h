#pragma once

#include <QString>
#include <QtGlobal>

// Every bound the list readers keep, in one place. A list of an office's people or rooms is a few thousand
// rows of short texts; each bound leaves room for many times that and keeps a forged or broken file from
// filling the memory or the screen. With them the memory of a preview stays under 10 times the file's size
// plus 200 MB (quorvel_bench import measures it beside the file size).
namespace ImportLimit {

// The longest cell a reader keeps, in UTF-16 units: above every input's limit (core/textlimits.h), so a
// longer cell is still refused by the store with the column's own limit; the rest is not read into memory.
inline constexpr int cellChars = 1000;

// The most data rows a preview reads; a longer file is refused with splitText().
inline constexpr int rows = 100000;

// The widest row: Excel's last column (XFD). Cells are kept sparse, so a wide row costs only its cells.
inline constexpr int columns = 16384;
// The most cells a row may hold (a row of an office's list has a dozen).
inline constexpr int cellsPerRow = 1024;

// CSV files: the whole file's bytes.
inline constexpr qint64 csvBytes = qint64(128) * 1024 * 1024;

// XLSX parts, inflated: the sheet, the shared-string table, and every other part (workbook, styles, ...).
inline constexpr qint64 sheetPartBytes = qint64(256) * 1024 * 1024;
inline constexpr qint64 sharedStringsBytes = qint64(64) * 1024 * 1024;
inline constexpr qint64 otherPartBytes = qint64(16) * 1024 * 1024;
// The most strings in the shared-string table (ten per row of the largest list).
inline constexpr qint64 sharedStrings = qint64(rows) * 10;
// How much larger than its compressed bytes a part may inflate: real sheets pack 5 to 30 times; a zip bomb
// packs thousands of times. Parts below smallPartBytes are not held to the ratio.
inline constexpr qint64 inflateRatio = 100;
inline constexpr qint64 smallPartBytes = qint64(1) * 1024 * 1024;

// What the import dialog says of a file with more than `rows` rows: the limit and how to split the file.
inline QString splitText()
{
    return QStringLiteral("文件的数据超过%1行，一次最多导入%1行。请把文件拆分成几个不超过%1行的文件"
                          "（每个文件都保留第一行的标题），再分别导入。")
        .arg(rows);
}

} // namespace ImportLimit
