#pragma once

#include "grid/listpage.h"

#include <QStringList>

// The occupancy page: the occupancy table with its totals and the empty beds under the grid's filter.
class OccupancyPage : public ListPage
{
    Q_OBJECT
public:
    explicit OccupancyPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Writes the empty-bed count of the rows the grid's filter lets through into the 空床量 footer.
    void recountFreeBeds();

    // Shows only the rooms of a place: {building}, {building, floor}, or {} for all, other filters cleared.
    void filterTo(const QStringList &place);

protected:
    QString listStatement() const override;

private:
};
