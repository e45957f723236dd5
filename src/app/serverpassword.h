#pragma once

#include <QSqlDatabase>

class QWidget;

// Connects a server connection, asking the operator for the password while the server wants one (the
// password file, when there is one, is tried first by the client library). False when the operator gives
// up; any other refusal is left for the caller to report from the connection's error.
bool connectWithPassword(QSqlDatabase &db, QWidget *parent);
