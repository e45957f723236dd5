#pragma once

#include <QTextStream>

// A check-in on a file whose operation log holds 100,000 rows, beside the same check-in with the log's
// row dropped before it is stored (the check-in without a log), and the log's statements alone.
void runOpLogBenchmarks(QTextStream &out);
