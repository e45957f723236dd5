#pragma once

#include <QTextStream>

// The home page against a file of 10,000 rooms and 100,000 residents: its figures from two aggregate
// statements beside the same figures summed row by row from the lists, and the whole page drawn.
void runDashboardBenchmarks(QTextStream &out);
