#pragma once

#include <QSqlDatabase>

// The occupancy rebuild written the straightforward way: two statements per lodged resident and two per
// occupancy row. The set-based rebuild must leave exactly the same rows; the benchmark times both.
void rowByRowShujuhengli(const QSqlDatabase &db);
void rowByRowBzry(const QSqlDatabase &db);
