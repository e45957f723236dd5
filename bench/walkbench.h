#pragma once

#include <QTextStream>

// The front desk through the residents page at 10,000 rooms and 100,000 residents (20,000 lodged): opening
// the list, one check-in, correction, check-out, transfer and delete, each beside the way it was done
// before (the whole occupancy rebuilt and both lists read again), and the memory the open list takes.
void runWalkBenchmarks(QTextStream &out);
