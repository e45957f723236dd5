#pragma once

#include <QSqlDatabase>
#include <QWidget>

class DataGrid;
class MemTable;

// The equipment page: the twelve equipment counts of every room, with their totals.
class EquipmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit EquipmentPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

    DataGrid *grid() const { return m_grid; }

private:
    QSqlDatabase m_db;
    MemTable *m_list;
    DataGrid *m_grid;
};
