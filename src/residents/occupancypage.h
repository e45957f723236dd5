#pragma once

#include <QSqlDatabase>
#include <QWidget>

class OccupancyPage : public QWidget
{
    Q_OBJECT
public:
    explicit OccupancyPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

private:
    QSqlDatabase m_db;
};
