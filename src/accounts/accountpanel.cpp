#include "accounts/accountpanel.h"

AccountPanel::AccountPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("suiPanel1"));
}

void AccountPanel::open() {}

void AccountPanel::reloadList() {}

void AccountPanel::lockForOperatorWithoutRight()
{
    hide();
}
