#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The panel "帐号设置" of the settings page: adds and deletes operator accounts.
class AccountPanel : public ListPage
{
    Q_OBJECT
public:
    AccountPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reloads the page's list alone, first row current; nothing while the panel is locked.
    void reloadList() override;

    // An operator without the account-management right sees no accounts.
    void lockForOperatorWithoutRight();
    // Shown again for an operator who holds it (after 切换用户).
    void unlockForOperatorWithRight();

    // 添加 and 删除 of an account.
    void addClick();
    void deleteClick();
    // 重置密码 of the selected account.
    void resetPasswordClick();
    // A click on a right's tick of the grid: asks, then changes that right of the row's account.
    void toggleRight(int sourceRow, const QString &field);

protected:
    QString listStatement() const override;

private:
    const LoginState &m_login;
    bool m_locked = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_showPassword = nullptr;
    QCheckBox *m_mayDelete = nullptr;
    QCheckBox *m_mayManage = nullptr;
    QCheckBox *m_mayViewPersonal = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_reset = nullptr;
};
