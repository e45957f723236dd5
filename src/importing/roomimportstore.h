#pragma once

#include "importing/importcolumns.h"
#include "importing/sheettable.h"
#include "rooms/roomstore.h"

#include <QDate>
#include <QSqlDatabase>

// One room of a rooms list as the room dialog would save it, with the line it came from.
struct RoomImportRow
{
    int line = 0;
    RoomDetails details;
    RoomPlace place;
    QString badCount; // why a count cannot be stored; empty when all can
};

// The rows of a sheet under a mapping of roomImportFields(). A floor given as a bare number gets its "楼"
// as the room dialog writes it ("3" -> "3楼"); blank counts are 0. Each room's first reading is dated
// today with zero amounts, by the operator.
QList<RoomImportRow> roomImportRows(const SheetTable &table, const ColumnMapping &mapping,
                                    const QString &operatorName, const QDate &today);

// Judges every row: missing texts, counts that cannot be stored, a room that exists, a room twice in the
// list. Nothing is written.
ImportOutcome previewRooms(const QSqlDatabase &db, const QList<RoomImportRow> &rows,
                           const ImportProgress &progress = {});

// Judges the rows again under the write lock and inserts the ready rooms with their first reading and
// equipment row, then rebuilds the occupancy once, all in one transaction. A cancel or an error writes
// nothing.
ImportOutcome importRooms(const QSqlDatabase &db, const QList<RoomImportRow> &rows,
                          const ImportProgress &progress = {});
