#pragma once

#include "accounts/loginstate.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;

// The login dialog. It closes only after a successful login or "取 消"; any other close ends the program.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(const QSqlDatabase &db, QWidget *parent = nullptr);

    const LoginState &loginState() const { return m_state; }
    // The account picked when the list is filled, if it is still in the file.
    void setPreferredAccount(const QString &account) { m_preferred = account; }

    void FormShow();
    // 登 录: the account's password checked, the dialog accepted with its rights; 取 消 gives up.
    void loginClick();
    void cancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSqlDatabase m_db;
    LoginState m_state;
    QString m_preferred;
    QComboBox *m_accounts;
    QLineEdit *m_password;
};
