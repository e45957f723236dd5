#pragma once

#include <QTextStream>

// A residents list read from XLSX, previewed and imported into a file of 10,000 rooms, beside the same
// list checked in one row at a time.
void runImportBenchmarks(QTextStream &out);

// Previews through the import dialog of CSV lists of 100,000 and 1,000,000 rows and of forged workbooks:
// the time and the peak resident memory beside the file's size and the bound of 10 times it plus 200 MB.
void runImportPreviewBenchmarks(QTextStream &out);
