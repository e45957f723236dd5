#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Occupancy of a group of occupancy rows (a floor, a building, or all), summed as the occupancy list sums
// the rows its filter shows.
struct OccupancyFigures
{
    QString louhao;
    QString louceng; // empty for a building or the total
    int rooms = 0;
    qint64 beds = 0; // 标配
    qint64 lodged = 0;

    // Netted like the occupancy list's 空床人数: an overbooked room counts against the others.
    qint64 freeBeds() const { return beds - lodged; }
    // Lodged per standard bed in percent; negative when the group has no beds.
    double rate() const { return beds > 0 ? 100.0 * double(lodged) / double(beds) : -1.0; }
};

// Sums of the readings the readings list shows, over one month.
struct UtilityFigures
{
    double sf = 0;
    double df = 0;
    double shuifeijine = 0;
    double dianfeijine = 0;
};

struct DashboardActivity
{
    QDate thisMonth; // first days of the two months
    QDate lastMonth;
    UtilityFigures thisMonthReadings;
    UtilityFigures lastMonthReadings;
    QDate weekStart; // Monday
    int checkedIn = 0;
    int checkedOut = 0;
};

// Occupancy per building and floor, buildings and floors in number order: one aggregate statement over
// the occupancy table. Texts are trimmed, NULL reads as the empty text.
QList<OccupancyFigures> occupancyByFloor(const QSqlDatabase &db);

// This and last month's readings, and the residents checked in and out in the week of today: one statement.
DashboardActivity dashboardActivity(const QSqlDatabase &db, const QDate &today);

// The floors summed into their buildings, in the order the buildings come.
QList<OccupancyFigures> byBuilding(const QList<OccupancyFigures> &floors);
QList<OccupancyFigures> floorsOf(const QList<OccupancyFigures> &floors, const QString &louhao);
OccupancyFigures totalOf(const QList<OccupancyFigures> &groups);
