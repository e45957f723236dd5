#pragma once

#include <QTextStream>

// Room batches, room saves and the occupancy rebuild against a file of a given size, each beside the same
// operation done row by row with every statement committed by itself.
void runRoomBenchmarks(QTextStream &out);
