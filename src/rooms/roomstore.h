#pragma once

#include "rooms/roomtexts.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// What every room of one save of the room dialog gets.
struct RoomDetails
{
    QString louhao; // trimmed
    int biaopei = 0;
    QDateTime readingDate;
    QString sf = QStringLiteral("0"); // amounts as numbers in text
    QString df = QStringLiteral("0");
    QList<int> counts; // the twelve equipment counts; 0 is stored as NULL
    QString operatorName;
};

// A room within its building: floor text and room number text.
struct RoomPlace
{
    QString louceng;
    QString fangjianhao;
    bool operator==(const RoomPlace &other) const = default;
};

// The buildings for the dialog's drop-down, trimmed, in the order the engine sorts them.
QStringList roomBuildings(const QSqlDatabase &db);

// Above this a batch is refused.
constexpr qint64 maxBatchRooms = 10000;

// How many rooms a block holds, 0 when either range is empty; the largest qint64 for ranges too wide to
// count.
qint64 batchSize(const NumberRange &floors, const NumberRange &rooms);

// Every room of a block, floor by floor, rooms ascending within a floor; none when the block is empty or
// above the bound.
QList<RoomPlace> batchRooms(const NumberRange &floors, const NumberRange &rooms);

// The rooms of the list that already exist in the building, in list order.
QList<RoomPlace> existingRooms(const QSqlDatabase &db, const QString &louhao, const QList<RoomPlace> &rooms);

// Above this a batch is asked about first, naming its size: a typo in a range ("1-500" for "1-50") makes
// thousands of rooms.
constexpr qint64 askBatchRooms = 1000;

// A block whose room numbers repeat within the building: the number is the floor followed by the room part,
// so past 99 rooms a floor's numbers meet another floor's (1楼 room 105 and 11楼 room 5 are both 1105).
// The refusal names the first repeat, within the block or with a room of the building on another floor;
// empty when every number is new to the building or is the same room again.
QString repeatedRoomNumber(const QSqlDatabase &db, const QString &louhao, const QList<RoomPlace> &rooms);

// The question that names existing rooms: the first few and how many.
QString existingRoomsQuestion(const QList<RoomPlace> &existing, qsizetype batchSize);

// Inserts the rooms (skipping none) with their initial reading and equipment row, inside the caller's
// transaction. progress(done) is called now and then while rooms are inserted.
void insertRooms(const QSqlDatabase &db, const RoomDetails &details, const QList<RoomPlace> &rooms,
                 const std::function<void(qsizetype)> &progress = {});

// Looks for the rooms again under the write lock, inserts those still missing (another copy of the program
// may have created some since the caller looked), then rebuilds the occupancy, all in one transaction.
// Returns how many rooms were inserted.
qsizetype createRooms(const QSqlDatabase &db, const RoomDetails &details, QList<RoomPlace> rooms,
                      const std::function<void(qsizetype)> &progress = {});

// Rewrites one room in place, carries its new texts to its residents, updates its initial reading and
// equipment row and rebuilds the occupancy table, in one transaction. Columns the program does not know
// keep their values; the initial reading keeps its operator unless its day or amounts change. Returns the
// message that refuses the edit (another room with the same texts, fewer beds than lodged residents), with
// nothing written, or an empty text when the room was saved.
// Whether a room's texts may be stored: each within its input's limit (core/textlimits.h) and free of
// characters the file cannot keep; empty when they may, else the reason naming the input.
QString roomTextFault(const QString &louhao, const RoomPlace &place);

QString saveRoom(const QSqlDatabase &db, int id, const RoomDetails &details, const RoomPlace &place);

// Replaces (csbz "初始") or adds a reading row. Runs inside the caller's transaction.
void sdf(const QSqlDatabase &db, const QString &fjId, const QDateTime &sfpcrq, const QString &sf,
         const QString &df, const QString &csbz, const QString &czy);

// Why the room may not be deleted: it has lodged residents, named (the first five and how many). Empty
// when it may.
QString roomDeletionRefusal(const QSqlDatabase &db, int id);

// Deletes the room's row of fjset and rebuilds the occupancy, in one transaction. A room with lodged
// residents is kept: the message of roomDeletionRefusal; empty when deleted. The log names the account.
QString deleteRoom(const QSqlDatabase &db, int id, const QString &account);

// The rooms as the operator reads them ("1 1楼 101"), in the order of the ids.
QStringList roomNames(const QSqlDatabase &db, const QList<int> &ids);

// Deletes several rooms and rebuilds the occupancy once, in one transaction. A room with lodged residents
// refuses the whole delete (nothing deleted): the message names that room. Each room is logged.
QString deleteRooms(const QSqlDatabase &db, const QList<int> &ids, const QString &account);

// The rooms list: every room with its beds and its water and electricity totals.
QString roomsListStatement();

// The equipment list: every room's twelve counts with its building, floor and number.
QString equipmentListStatement();

// What the room dialog shows of a stored room besides its texts: its first reading and equipment row.
struct StoredRoomExtras
{
    bool hasReading = false;
    QDateTime readingDate;
    QString sf;
    QString df;
    bool hasEquipment = false;
    QStringList counts; // the twelve counts as stored texts
};
StoredRoomExtras storedRoomExtras(const QSqlDatabase &db, const QString &id);
