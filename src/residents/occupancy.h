#pragma once

#include "db/dialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Rebuilds the occupancy table sgxx from the lodged residents (ryxx) and the rooms (fjset): one row per
// room of lodged residents, then every unclaimed room with 0 residents, capacities from fjset. Several
// statements: the caller runs it inside its own transaction.
void shujuhengli(const QSqlDatabase &db);

// Sets biaopeiren of every occupancy row from the room with the same building, floor and number.
void bzry(const QSqlDatabase &db);

// The rebuild as one transaction of its own.
void rebuildOccupancy(const QSqlDatabase &db);

// A key column (building, floor or room number) as the occupancy groups it: NULL as the empty text, the
// blanks QString::trimmed() removes taken away on both sides.
QString occupancyKeyText(SqlEngine engine, const QString &column);

// The occupancy list: every row of sgxx with its free beds (kcl), by building and floor.
QString occupancyListStatement();

// A room as the occupancy groups residents: building, floor and room number, trimmed.
struct OccupancyPlace
{
    QString louhao;
    QString louceng;
    QString fangjianhao;
    bool operator==(const OccupancyPlace &) const = default;
};

// The rooms one write of residents touches, gathered from the residents before the write and after it;
// apply() then brings the occupancy of just those rooms up to date, inside the caller's transaction, with
// the same rows the whole rebuild would give them. Where that cannot be exact (a resident of no room, texts
// with blanks around them somewhere in the file) or is no cheaper (many rooms), it rebuilds the whole table.
class OccupancyChange
{
public:
    explicit OccupancyChange(const QSqlDatabase &db) : m_db(db) {}
    // The rooms of those residents now; residents not lodged have none.
    void addResidents(const QList<int> &ids);
    void apply();
    bool rebuiltWhole() const { return m_rebuiltWhole; }

private:
    QSqlDatabase m_db;
    QList<OccupancyPlace> m_places;
    bool m_whole = false;
    bool m_rebuiltWhole = false;
};
