#pragma once

class QSqlDatabase;
class QTextStream;

// Times the grid over a residents table of the given size, built in a temporary file: loading the list,
// sorting, a filter keystroke and the footer sums, each beside a naive way of doing the same.
void runGridBenchmarks(QTextStream &out, int rows);

// Fills ryxx with the given number of residents spread over rooms, floors and buildings.
void fillResidents(const QSqlDatabase &db, int rows);
