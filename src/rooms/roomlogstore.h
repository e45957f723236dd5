#pragma once

#include "oplog/oplogstore.h"
#include "rooms/roomstore.h"

// The log rows of the room writes. A batch is one row: its building, and its floor and room when it holds
// a single room, with the count and the first and last room in the summary.
OperationEntry roomBatchEntry(const RoomDetails &details, const QList<RoomPlace> &rooms);

// The stored room's texts and beds, read before an edit or delete.
struct StoredRoom
{
    bool exists = false;
    QString louhao;
    RoomPlace place;
    int biaopei = 0;
};
StoredRoom storedRoom(const QSqlDatabase &db, int id);

OperationEntry roomEntry(const QString &account, const QString &action, const StoredRoom &room);
QString roomChangeSummary(const StoredRoom &before, const RoomDetails &details, const RoomPlace &place);
