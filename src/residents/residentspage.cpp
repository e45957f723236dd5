#include "residents/residentspage.h"

ResidentsPage::ResidentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("residentsPage"));
}

void ResidentsPage::open() {}

void ResidentsPage::reloadList() {}
