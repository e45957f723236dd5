#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class ResidentsPage : public QWidget
{
    Q_OBJECT
public:
    ResidentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

signals:
    // The occupancy table was rebuilt after a change of residents.
    void occupancyChanged();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
};
