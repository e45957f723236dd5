#pragma once

#include <QTextStream>

// The front desk's check-out of many residents at once, beside checking them out one by one.
void runFrontDeskBenchmarks(QTextStream &out);
