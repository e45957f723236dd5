#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;

// Asks for the first administrator when the file holds no account; there is no built-in password.
class FirstAccountDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstAccountDialog(const QSqlDatabase &db, QWidget *parent = nullptr);

    void saveClick();
    // The account saved, once the dialog was accepted.
    const QString &account() const { return m_account; }

private:
    QSqlDatabase m_db;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_again;
    QString m_account;
};
