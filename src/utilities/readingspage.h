#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class ReadingsPage : public QWidget
{
    Q_OBJECT
public:
    ReadingsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
};
