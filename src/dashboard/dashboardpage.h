#pragma once

#include "dashboard/dashboardstore.h"

#include <QPixmap>
#include <QSqlDatabase>
#include <QWidget>

class OccupancyChart;
class OccupancyTable;
class QComboBox;
class QLabel;
class QTableWidget;

// The home page: the program's titles over how full the buildings and their floors are, this and last
// month's water and electricity, and this week's check-ins and check-outs.
class DashboardPage : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Reads the figures again and redraws.
    void refresh();
    // Something changed in the file: redraws now when shown, else at the next showing.
    void dataChanged();

    // The building whose floors are shown.
    QString chosenBuilding() const;

signals:
    // A place was clicked: {building}, {building, floor}, or {} for every room.
    void occupancyRequested(const QStringList &place);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBuildings();
    QWidget *buildFloors();
    QWidget *buildActivity();
    void showFloors();
    void showActivity();
    // refresh(), with a failure said on the page.
    void readFigures();

    QSqlDatabase m_db;
    QPixmap m_picture;
    bool m_stale = true;
    QList<OccupancyFigures> m_floors;
    QList<OccupancyFigures> m_buildings;
    QList<OccupancyFigures> m_shownFloors;
    DashboardActivity m_activity;
    OccupancyTable *m_buildingTable = nullptr;
    OccupancyChart *m_chart = nullptr;
    QComboBox *m_building = nullptr;
    OccupancyTable *m_floorTable = nullptr;
    QTableWidget *m_utilities = nullptr;
    QLabel *m_week = nullptr;
    QLabel *m_repairs = nullptr;
    QLabel *m_problem = nullptr;
};
