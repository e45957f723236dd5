#pragma once

#include "rooms/roomstore.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Rows a test stores before it drives the program: plain inserts into the real file, so a test sets up
// states the program itself would refuse (a room key that is missing, a reading of a deleted room).

// A room of fjset; returns its key. A NULL biaopei stands for an older file's missing bed count.
int addRoom(const QSqlDatabase &db, const QString &louhao, const QString &louceng, const QString &fangjianhao,
            const QVariant &biaopei = 4);

// A resident checked in on 2016-02-13 by 管理员; fj_id is the key of the room with these texts (NULL when
// there is none). An empty check-out text leaves tfsj NULL: lodged.
int addResident(const QSqlDatabase &db, const QString &xingming, const QString &louhao,
                const QString &louceng, const QString &fangjianhao, const QString &tfsj = QString(),
                const QString &chuanghao = QString());

// A reading of the room dated 2016-02-13, with zero charges, by admin; returns its key.
int addStoredReading(const QSqlDatabase &db, int room, const QString &sf,
                     const QString &df = QStringLiteral("0"), const QString &csbz = QString());

// What the room dialog saves for a block: beds, a first reading dated 2016-02-01 by admin, no equipment.
RoomDetails roomDetails(const QString &louhao, int biaopei = 2);

// A block of rooms as the room dialog saves it, ranges as typed ("1-4"), with the occupancy rebuild.
void addRoomBlock(const QSqlDatabase &db, const QString &louhao, const QString &floors, const QString &rooms);
