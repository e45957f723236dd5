#pragma once

#include <QSqlDatabase>
#include <QWidget>

class DataGrid;
class MemTable;

// The occupancy page: the occupancy table with its totals and the empty beds under the grid's filter.
class OccupancyPage : public QWidget
{
    Q_OBJECT
public:
    explicit OccupancyPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

    // Writes the empty-bed count of the rows the grid's filter lets through into the 空床量 footer.
    void Button2Click();

    DataGrid *grid() const { return m_grid; }

private:
    QSqlDatabase m_db;
    MemTable *m_list;
    DataGrid *m_grid;
};
