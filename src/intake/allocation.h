#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The placement of a term's new residents into free beds by rules: plain values in and out, no database.

// One newcomer to be given a bed.
struct IntakeResident
{
    QString name;
    QString sex; // 男 or 女; anything else cannot be placed
    QString identity;
    QString department;
    QString className;
    QString wishes; // the 同住 cell: identity numbers or names, separated by commas, blanks or 、
};

// One room as it stands before the intake.
struct IntakeRoom
{
    QString building;
    QString floor;
    QString room;
    int beds = 0;   // 标配
    int lodged = 0; // residents lodged now
    QString sex;    // of the lodged residents: 男, 女, empty for none, anything else when mixed or unknown
};

enum class FillOrder
{
    OneByOne, // each room filled up before the next, in natural order
    Evenly,   // the newcomers spread over the chosen rooms alike
};

// Which rooms may be used, and how.
struct AllocationRules
{
    QStringList buildings; // the buildings that may be used; empty: all
    QStringList floors;    // the floors that may be used (in any chosen building); empty: all
    QStringList heldBack;  // rooms kept free, each as roomKey() gives it
    FillOrder fill = FillOrder::OneByOne;
};

// A room's key in AllocationRules::heldBack: building, floor and room joined by blanks.
QString roomKey(const QString &building, const QString &floor, const QString &room);

// Where one newcomer goes: a room (index into the rooms given) and bed, or no room, with the reason.
struct Placement
{
    int room = -1;
    int bed = 0; // 1-based: the lodged residents hold the first beds
    QString reason;
    bool placed() const { return room >= 0; }
};

struct AllocationFigures
{
    int placed = 0;
    int notPlaced = 0;
    int roomsUsed = 0;
    int wishes = 0;    // mutual wishes of two residents of one sex
    int wishesMet = 0; // of those, the pairs placed in one room
};

struct Allocation
{
    QList<Placement> placements; // one per resident, in the residents' order
    AllocationFigures figures;
};

// The mutual wishes among the residents: pairs of indexes (first < second), each pair once, in order.
QList<QPair<int, int>> mutualWishes(const QList<IntakeResident> &residents);

// Places every resident it can. Deterministic: the same inputs give the same placement.
Allocation allocate(const QList<IntakeResident> &residents, const QList<IntakeRoom> &rooms,
                    const AllocationRules &rules);

// Moves one resident into another room (-1: none) by the operator's choice. Refused with the reason (and
// nothing changed) when the room has no free bed left or holds the other sex; beds and figures follow.
QString moveResident(Allocation &allocation, const QList<IntakeResident> &residents,
                     const QList<IntakeRoom> &rooms, int resident, int room);

// The free beds of each room once the placement is made (beds less lodged less placed).
QList<int> freeBedsAfter(const Allocation &allocation, const QList<IntakeRoom> &rooms);

// The figures of a placement, counted again.
AllocationFigures countFigures(const QList<Placement> &placements, const QList<IntakeResident> &residents);
