#pragma once

#include "dashboard/dashboardstore.h"

#include <QtCharts/QChartView>

// Occupancy rates of the buildings as bars, with the overall rate as a line across them. A click on a bar
// raises barClicked with the building's index.
class OccupancyChart : public QChartView
{
    Q_OBJECT
public:
    explicit OccupancyChart(QWidget *parent = nullptr);

    void setFigures(const QList<OccupancyFigures> &buildings);

signals:
    void barClicked(int index);
};
