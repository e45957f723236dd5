#pragma once

#include "rooms/roomstore.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A database file of the six tables in a temporary folder, removed with it.
struct BenchFile
{
    QTemporaryDir dir;
    QSqlDatabase db;
    QString name;
    BenchFile();
    ~BenchFile();
    BenchFile(const BenchFile &) = delete;
    BenchFile &operator=(const BenchFile &) = delete;
};

RoomDetails sampleDetails();

// Rooms in building "2" (floors x rooms), readings per room, lodged and checked-out residents.
void fill(const QSqlDatabase &db, int floors, int roomsPerFloor, int readingsPerRoom, int lodged,
          int checkedOut);
