#include "rooms/roomlistpanel.h"

RoomListPanel::RoomListPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("roomListPanel"));
}

void RoomListPanel::open() {}

void RoomListPanel::reloadList() {}
