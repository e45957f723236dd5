#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <optional>

// Checks an account name and password. The first matching row decides the rights. An empty name or
// password never matches. A password still stored as typed (an older file) matches once and is then
// stored hashed.
std::optional<LoginState> checkLogin(const QSqlDatabase &db, const QString &account, const QString &password);

// Adds an account with its password hashed; both texts are trimmed first.
void addAccount(const QSqlDatabase &db, const QString &account, const QString &password, bool mayDelete,
                bool mayManageAccounts);

int accountCount(const QSqlDatabase &db);

// The accounts list, in stored order.
QString accountsListStatement();

// Adds an account typed in the account panel. A name or password that is empty or only blanks is refused
// (false, nothing written).
bool addAccountFromForm(const QSqlDatabase &db, const QString &account, const QString &password,
                        bool mayDelete, bool mayManageAccounts);

// Deletes one account, never the last one: false (nothing deleted) while only one account exists.
bool deleteAccount(const QSqlDatabase &db, int id);
