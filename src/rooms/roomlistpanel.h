#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class DataGrid;
class MemTable;
class QPushButton;

// The rooms panel of the settings page: every room with its beds and water and electricity totals, and
// the buttons that add, modify, delete rooms and wipe all dormitory data.
class RoomListPanel : public QWidget
{
    Q_OBJECT
public:
    RoomListPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

    // Opens the room setup dialog; "edit" fills it from the current row.
    void fjsz(const QString &mode, const QString &id);

    void RzBitBtn1Click();
    void RzBitBtn8Click();
    void RzBitBtn2Click();
    void RzBitBtn11Click();
    void exportExcel();
    void exportCsv();

    DataGrid *grid() const { return m_grid; }

signals:
    void allDataDeleted();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
    MemTable *m_list;
    DataGrid *m_grid;
};
