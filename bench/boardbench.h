#pragma once

#include <QTextStream>

// The room board (房态图) on a campus of 10,000 rooms whose largest building has 2,000: a building read in
// two statements beside one statement per room, the building switched on the page (read, laid out,
// filters and totals), the board drawn into an image (a screenful, and the whole building), a hover's
// hit-test and tooltip beside a search through the tiles, and the memory the board holds.
void runBoardBenchmarks(QTextStream &out);
