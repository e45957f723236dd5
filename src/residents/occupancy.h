#pragma once

#include "db/sqlcondition.h"

#include <QSqlDatabase>

// Rebuilds the occupancy table sgxx from the lodged residents (ryxx) and the rooms (fjset): one row per
// room of lodged residents, then every unclaimed room with 0 residents, capacities from fjset. Several
// statements: the caller runs it inside its own transaction.
void shujuhengli(const QSqlDatabase &db);

// Sets biaopeiren of every occupancy row from the room with the same building, floor and number.
void bzry(const QSqlDatabase &db);

// The rebuild as one transaction of its own.
void rebuildOccupancy(const QSqlDatabase &db);

// The occupancy list: every row of sgxx with its free beds (kcl), by building and floor.
QString occupancyListStatement();

// Free beds (sum of beds less sum of lodged) over the rows that pass the grid's filter; the engine's
// text of the sum, empty over no rows.
QString freeBedsText(const QSqlDatabase &db, const SqlCondition &filter);
