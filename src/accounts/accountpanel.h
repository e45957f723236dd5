#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class DataGrid;
class MemTable;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The panel "帐号设置" of the settings page: adds and deletes operator accounts.
class AccountPanel : public QWidget
{
    Q_OBJECT
public:
    AccountPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

    // An operator without the account-management right sees no accounts.
    void lockForOperatorWithoutRight();

    void RzBitBtn14Click();
    void RzBitBtn15Click();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
    bool m_locked = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_showPassword = nullptr;
    QCheckBox *m_mayDelete = nullptr;
    QCheckBox *m_mayManage = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    MemTable *m_list = nullptr;
    DataGrid *m_grid = nullptr;
};
