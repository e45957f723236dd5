#pragma once

#include <QSqlDatabase>

// Rebuilds the occupancy table sgxx from the lodged residents (ryxx) and the rooms (fjset): one row per
// room of lodged residents, then every unclaimed room with 0 residents, capacities from fjset. Several
// statements: the caller runs it inside its own transaction.
void shujuhengli(const QSqlDatabase &db);

// Sets biaopeiren of every occupancy row from the room with the same building, floor and number.
void bzry(const QSqlDatabase &db);

// The rebuild as one transaction of its own.
void rebuildOccupancy(const QSqlDatabase &db);
