// A CSV list as any program or person may have saved it, in any bytes.
#include "fuzzcheck.h"
#include "importing/csvreader.h"
#include "importing/importlimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The raw bytes as hex, so a failing case is reported as printable text whatever its bytes.
    const QString input = QString::fromLatin1(bytes.toHex());
    // The same bytes are read three ways: with detection, and forced to each of the two encodings.
    for (const CsvEncoding encoding : {CsvEncoding::Detect, CsvEncoding::Utf8, CsvEncoding::Gb18030}) {
        CsvEncoding used = CsvEncoding::Detect;
        const SheetResult result = readCsvBytes(bytes, encoding, &used);
        // Even when Detect is asked for, used must come back as a concrete encoding.
        require(used != CsvEncoding::Detect, "the encoding read is named", input);
        if (!result.read()) {
            require(!result.cause.isEmpty(), "a refused file says why", input);
            continue;
        }
        require(result.table.rows.size() <= ImportLimit::rows, "no more rows than a preview reads", input);
        int line = 0;
        for (const SheetRow &row : result.table.rows) {
            // Line numbers strictly rise; starting from 0 means the first row's line must be at
            // least 1.
            require(row.line > line, "rows come in line order", input);
            line = row.line;
            // Starting at -1 lets column 0 be the first cell; strictly rising columns also rule
            // out two cells for one column.
            int column = -1;
            for (const SheetCell &cell : row.cells) {
                require(cell.column > column, "cells in column order, one per column", input);
                column = cell.column;
                require(!cell.text.isEmpty(), "no blank cell is held", input);
                require(cell.text.size() <= ImportLimit::cellChars, "a cell within its bound", input);
            }
        }
    }
    return 0;
}
