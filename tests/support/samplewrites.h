#pragma once

#include "residents/residentstore.h"
#include "rooms/roomstore.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Sample data and every write of the program over it with fixed inputs, for the tests that break writes
// (a failing statement, a killed process, a read-only file) and for the child process they kill.

// Building "1": floors × roomsPerFloor rooms with their readings and equipment, `lodged` residents spread
// over them (one more checked out), the occupancy left stale so a rebuild changes it, two accounts:
// "admin"/"secret" hashed and "old"/"pw" stored as typed by an older version, and one record in each ledger
// (a visitor still inside, a late return, a waiting repair, a score, an unpaid reading and fee).
void fillSample(const QSqlDatabase &db, int floors, int roomsPerFloor, int lodged);

// The room details and resident of the sample writes (fixed dates, building as given).
RoomDetails sampleRoomDetails(const QString &louhao);
ResidentInput sampleResident(const QString &name);

struct SampleWrite
{
    QString name;
    std::function<void(const QSqlDatabase &)> run; // throws when the store refuses or fails
    bool refusedWhenReadOnly = true;               // false: works without writing on a read-only file
};

// The writes, in the order of the pages; the batch adds batchFloors × batchRooms rooms in building "9".
QList<SampleWrite> sampleWrites(int batchFloors = 2, int batchRooms = 3);

// One digest per registered table the file has, over every row in key order.
QStringList tableDigests(const QSqlDatabase &db);

QByteArray fileSha256(const QString &path);
