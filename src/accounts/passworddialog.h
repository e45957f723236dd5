#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

// Asks for a new password twice, and for the old one when the operator changes their own. 确定 passes the
// texts to the store's change; its refusal is said and the dialog stays, an empty answer closes it.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    using Change =
        std::function<QString(const QString &oldPassword, const QString &password, const QString &again)>;
    PasswordDialog(const QString &title, bool askOld, Change change, QWidget *parent = nullptr);

    void okClick();

private:
    Change m_change;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_again = nullptr;
};
