/*
 * Builds the read-only occupancy tables and formats the names and rates that the tables, the chart
 * and its title share. setFigures writes one row per group plus a total row, and keeps the group
 * count so the click handler can tell the total row from the groups.
 */
#include "dashboard/occupancytable.h"

#include "ui/fonts.h"

#include <QHeaderView>
#include <cmath>

QString groupName(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

double shownRate(const OccupancyFigures &figures)
{
    const double rate = figures.rate();
    // One decimal: 66.666 becomes 66.7. The negative no-beds marker passes through unrounded, so
    // callers can still test for it.
    return rate < 0 ? rate : std::round(rate * 10) / 10;
}

QString rateText(const OccupancyFigures &figures)
{
    const double rate = shownRate(figures);
    return rate < 0 ? QStringLiteral("—") : QString::number(rate, 'f', 1) + QLatin1Char('%');
}

OccupancyTable::OccupancyTable(const QString &groupTitle, QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(6);
    setHorizontalHeaderLabels({groupTitle, QStringLiteral("房间数"), QStringLiteral("标配床位"),
                               QStringLiteral("入住人数"), QStringLiteral("空床"), QStringLiteral("入住率")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    setCursor(Qt::PointingHandCursor);
    verticalHeader()->hide();
    // Rows just tall enough for one line of the table's font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setToolTip(QStringLiteral("单击一行，查看这些房间的房态图和房间信息"));
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Rows 0 to m_groups-1 are groups and row m_groups is the total, so with three groups a
        // click on row 3 raises totalClicked.
        if (row < m_groups)
            emit groupClicked(row);
        else
            emit totalClicked();
    });
}

void OccupancyTable::setFigures(const QList<OccupancyFigures> &groups, bool byFloor)
{
    m_groups = int(groups.size());
    // setRowCount drops rows left from a longer list, and setItem replaces the items of the
    // previous call.
    setRowCount(m_groups + 1);
    const auto fill = [this](int row, const QString &name, const OccupancyFigures &f, bool bold) {
        const QStringList texts = {name,
                                   QString::number(f.rooms),
                                   QString::number(f.beds),
                                   QString::number(f.lodged),
                                   QString::number(f.freeBeds()),
                                   rateText(f)};
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new QTableWidgetItem(texts.at(column));
            cell->setTextAlignment(Qt::AlignCenter);
            if (bold) {
                cell->setFont(yaheiFont(12, true));
                cell->setForeground(QColor(200, 0, 0));
            }
            setItem(row, column, cell);
        }
    };
    for (int row = 0; row < m_groups; ++row) {
        const OccupancyFigures &f = groups.at(row);
        fill(row, groupName(byFloor ? f.louceng : f.louhao), f, false);
    }
    // The total is summed from the groups shown, so it matches the rows above it.
    fill(m_groups, QStringLiteral("合计"), totalOf(groups), true);
}
