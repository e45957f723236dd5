/*
 * Draws the buildings' occupancy rates as bars, with the overall rate as a dashed line. setFigures
 * rebuilds series and axes from scratch on each call. A click on a bar passes its index, the
 * building's position in the list given, on through barClicked.
 */
#include "dashboard/occupancychart.h"

#include "dashboard/occupancytable.h"
#include "ui/fonts.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

OccupancyChart::OccupancyChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->legend()->setFont(yaheiFont(12));
    chart()->setTitleFont(yaheiFont(13, true));
    chart()->setMargins(QMargins(4, 4, 4, 4));
    chart()->setBackgroundRoundness(0);
    setCursor(Qt::PointingHandCursor);
}

void OccupancyChart::setFigures(const QList<OccupancyFigures> &buildings)
{
    QChart *c = chart();
    // removeAllSeries also deletes the series and their bar sets, so the previous click connection
    // goes with them.
    c->removeAllSeries();
    // removeAxis hands the axis back instead of deleting it.
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

    const OccupancyFigures total = totalOf(buildings);
    c->setTitle(QStringLiteral("各楼入住率（总入住率 %1）").arg(rateText(total)));

    auto *bars = new QBarSet(QStringLiteral("入住率 %"));
    bars->setColor(QColor(255, 140, 0));
    QStringList names;
    double top = 100;
    for (const OccupancyFigures &b : buildings) {
        // A building without beds has a negative rate and is drawn as an empty bar at 0.
        const double rate = std::max(0.0, shownRate(b));
        *bars << rate;
        names << groupName(b.louhao);
        top = std::max(top, rate);
    }
    auto *series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Enough digits for 100 and for one decimal, which the rate already has.
    series->setLabelsPrecision(4);
    connect(bars, &QBarSet::clicked, this, &OccupancyChart::barClicked);
    c->addSeries(series);

    // The overall rate, drawn across the whole width of the category axis.
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("总入住率"));
    line->setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
    const double overall = std::max(0.0, shownRate(total));
    // The categories sit at x positions 0 to n-1 on the shared axis, so -0.5 to n-0.5 spans the
    // full width of every bar's slot.
    line->append(-0.5, overall);
    line->append(double(buildings.size()) - 0.5, overall);
    c->addSeries(line);

    auto *x = new QBarCategoryAxis;
    x->append(names);
    x->setLabelsFont(yaheiFont(11));
    auto *y = new QValueAxis;
    // Rounded up to the next ten: a top bar of 123.4 gives 0 to 130, while rates up to 100 keep
    // the axis at 0 to 100.
    y->setRange(0, std::ceil(top / 10) * 10);
    y->setLabelFormat(QStringLiteral("%d%%"));
    y->setLabelsFont(yaheiFont(11));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(series), static_cast<QAbstractSeries *>(line)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}
