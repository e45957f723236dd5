#pragma once

#include <QTextStream>

// A residents list read from XLSX, previewed and imported into a file of 10,000 rooms, beside the same
// list checked in one row at a time.
void runImportBenchmarks(QTextStream &out);
