// An Excel workbook (.xlsx) as any program may have written it, or as a forged one is made: the bytes go
// to a file, which the reader opens as the import dialog does.
#include "fuzzcheck.h"
#include "importing/importlimits.h"
#include "importing/xlsxreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_xlsx_%1.xlsx").arg(QCoreApplication::applicationPid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    const QString input = QString::fromLatin1(bytes.toHex());
    const SheetResult result = readXlsx(path);
    if (!result.read()) {
        require(!result.cause.isEmpty(), "a refused workbook says why", input);
        return 0;
    }
    require(result.table.rows.size() <= ImportLimit::rows, "no more rows than a preview reads", input);
    require(result.table.titles.size() <= ImportLimit::columns, "no title beyond the widest row", input);
    for (const SheetRow &row : result.table.rows) {
        require(row.cells.size() <= ImportLimit::cellsPerRow, "no more cells than a row holds", input);
        int column = -1;
        for (const SheetCell &cell : row.cells) {
            require(cell.column > column && cell.column < ImportLimit::columns,
                    "cells in column order, within the widest row", input);
            column = cell.column;
            require(cell.text.size() <= ImportLimit::cellChars, "a cell within its bound", input);
        }
    }
    return 0;
}
