#pragma once

#include <QTextStream>

// The copy of a generated office file (10,000 rooms, 100,000 residents) into an empty database on the
// server QUORVEL_TEST_PG names ("host/port/user"), beside reading the same rows from the file alone.
void runServerCopyBenchmarks(QTextStream &out);
