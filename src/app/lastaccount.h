#pragma once

#include <QString>

// The account that last logged in on this PC, kept in quorvel.ini in the data folder (never a password),
// so that the login dialog can offer it first.
QString lastAccount(const QString &dataFolder);
void rememberAccount(const QString &dataFolder, const QString &account);
