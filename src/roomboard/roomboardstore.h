#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the room board (房态图) shows of one building: each room with its beds, its lodged residents and
// two marks, read in two statements (the rooms, the residents) whatever the number of rooms.

struct BoardResident
{
    int id = 0;
    QString xingming;
    QString sex;
    QString bumen;
    QString chuanghao;
};

// How full a room is, the tile's colour.
enum class RoomFill
{
    Empty,  // nobody lodged
    Partly, // some beds free
    Full,   // every bed taken
    Over,   // more lodged than beds (a file may hold such rooms)
};

// Who lives in a room: nobody, men only, women only, both, or residents whose sex says neither.
enum class RoomSex
{
    None,
    Male,
    Female,
    Mixed,
    Unknown,
};

struct BoardRoom
{
    int id = 0; // the room's key in fjset; 0 for a room that only its residents' texts name
    QString louceng;
    QString fangjianhao;
    int beds = 0;                   // 标配
    QList<BoardResident> residents; // lodged, in identity-number order as the occupancy joins names
    bool openRepair = false;        // a repair request not yet 已修好
    bool unpaidReading = false;     // a reading with money and not paid

    int lodged() const { return int(residents.size()); }
    // Below zero when over capacity.
    int freeBeds() const { return beds - lodged(); }
    RoomFill fill() const;
    RoomSex sex() const;
    int count(const QString &sex) const;
    bool hasDepartment(const QString &bumen) const;
};

struct BoardBuilding
{
    QString louhao;
    QStringList floors;     // natural order, lowest first
    QList<BoardRoom> rooms; // by floor, then room, each in natural order
};

// Sums over a building's rooms. Free beds are counted per room (an overbooked room takes none from the
// others), so they answer "how many beds can still be given".
struct BoardTotals
{
    int rooms = 0;
    int beds = 0;
    int lodged = 0;
    int freeBeds = 0;
    int overRooms = 0;
    int males = 0;
    int females = 0;
};
BoardTotals boardTotals(const BoardBuilding &building);

// The buildings of the rooms and of the occupancy, trimmed, in natural order.
QStringList boardBuildings(const QSqlDatabase &db);

// One building, matched as the occupancy matches (texts trimmed on both sides). The lodged residents of a
// room are those whose trimmed building, floor and room number name it; where two rooms share the same
// texts they belong to the first (by key), as its 标配 counts in the occupancy; residents that name a room
// not set up make a room of 0 beds, as the occupancy lists them.
BoardBuilding loadBoard(const QSqlDatabase &db, const QString &louhao);

// The departments of the building's residents, in natural order.
QStringList boardDepartments(const BoardBuilding &building);
