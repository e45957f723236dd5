#pragma once

#include "dashboard/dashboardstore.h"

#include <QTableWidget>

// Occupancy figures as a read-only table, one group a row and a bold total row at the bottom. A click on a
// group's row raises groupClicked with its index; a click on the total row raises totalClicked.
class OccupancyTable : public QTableWidget
{
    Q_OBJECT
public:
    // groupTitle heads the first column (楼号 or 楼层).
    explicit OccupancyTable(const QString &groupTitle, QWidget *parent = nullptr);

    // Shows the groups, naming each by its building or, with byFloor, by its floor.
    void setFigures(const QList<OccupancyFigures> &groups, bool byFloor);

signals:
    void groupClicked(int index);
    void totalClicked();

private:
    int m_groups = 0;
};

// A building or floor as shown; an empty text (rows of an older file) gets a name.
QString groupName(const QString &text);

// The rate rounded to the one decimal every figure of the page shows (the table, the bars, the title);
// negative for a group without beds.
double shownRate(const OccupancyFigures &figures);

// The rate as shown: one decimal and a percent sign; "—" for a group without beds.
QString rateText(const OccupancyFigures &figures);
