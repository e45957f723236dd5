#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One condition of a drop-down fill: the column equals the value (bound, never spliced).
struct LookupFilter
{
    QString column;
    QString value;
};

// The distinct stored values of one column, trimmed, in the order the engine groups them; NULL and
// blank values give empty items. Table and column are names from the program's own code.
QStringList lookupItems(const QSqlDatabase &db, const QString &table, const QString &column,
                        const QList<LookupFilter> &filters = {});

// The residents' departments as lookupItems(db, "ryxx", "bumen") gives them (the engine's order, NULL first
// as an empty item), found through the index on bumen.
QStringList departments(const QSqlDatabase &db);

// The named look-ups of the room cascade, over fjset: buildings, the floors of a building, the rooms of
// a floor, each in natural order (2楼 before 10楼). Texts are compared as given (callers trim).
QStringList buildings(const QSqlDatabase &db);
QStringList floors(const QSqlDatabase &db, const QString &louhao);
QStringList roomsOf(const QSqlDatabase &db, const QString &louhao, const QString &louceng);

// A room of a floor with its free beds as the occupancy table counts them (beds less lodged; below zero
// when overbooked); known is false for a room the occupancy table does not list.
struct RoomChoice
{
    QString fangjianhao;
    int freeBeds = 0;
    bool known = false;
};
QList<RoomChoice> roomChoices(const QSqlDatabase &db, const QString &louhao, const QString &louceng);

// The one room-key look-up: the id of the room with that building, floor and number, or nullopt.
std::optional<int> findRoom(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                            const QString &fangjianhao);
