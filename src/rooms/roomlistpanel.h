#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class RoomListPanel : public QWidget
{
    Q_OBJECT
public:
    RoomListPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

signals:
    void allDataDeleted();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
};
