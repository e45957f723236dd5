#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <optional>

// Checks an account name and password. The first matching row decides the rights. An empty name or
// password never matches. A password still stored as typed (an older file) matches once and is then
// stored hashed. An unknown account costs the time of a wrong password (one hash check either way). A file
// of the layout before 查看个人信息 (opened read-only) gives that right with 帐号管理.
std::optional<LoginState> checkLogin(const QSqlDatabase &db, const QString &account, const QString &password);

// Adds an account with its password hashed; both texts are trimmed first. 查看个人信息 goes with
// 帐号管理 unless given, as a file's upgrade gives it.
void addAccount(const QSqlDatabase &db, const QString &account, const QString &password, bool mayDelete,
                bool mayManageAccounts, std::optional<bool> mayViewPersonalData = std::nullopt);

int accountCount(const QSqlDatabase &db);

// The accounts list, in stored order.
QString accountsListStatement();

// Adds an account typed in the account panel. Returns the message that refuses it (a name or password
// that is empty or only blanks, a name already taken), with nothing written, or an empty text when added.
// The log names operatorAccount.
QString addAccountFromForm(const QSqlDatabase &db, const QString &account, const QString &password,
                           bool mayDelete, bool mayManageAccounts, const QString &operatorAccount,
                           std::optional<bool> mayViewPersonalData = std::nullopt);

// Why the account with that id may not be deleted by the operator logged in as loggedIn: the last
// account, the logged-in account itself, the last account holding 帐号管理. Empty when it may.
QString accountDeletionRefusal(const QSqlDatabase &db, int id, const QString &loggedIn);

// Deletes one account after checking accountDeletionRefusal again, in one transaction; returns the
// refusal (nothing deleted) or an empty text.
QString deleteAccount(const QSqlDatabase &db, int id, const QString &loggedIn);
