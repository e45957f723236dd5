/*
 * Names the readings page. Its open and reloadList bodies are empty and do nothing.
 */
#include "utilities/readingspage.h"

ReadingsPage::ReadingsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("readingsPage"));
}

void ReadingsPage::open() {}

void ReadingsPage::reloadList() {}
