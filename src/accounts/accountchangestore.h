#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Changes to existing accounts. Each is refused with a message (nothing written) or written in one
// transaction with its log row, which names the operator and never holds a password.

// The first account of a file, with both rights; its own name is the operator of the log row.
void addFirstAccount(const QSqlDatabase &db, const QString &account, const QString &password);

// Shortest new password, in characters after trimming.
constexpr int minPasswordLength = 6;

// Why a new password typed twice is refused: empty, shorter than the rule, the two differ. Empty when fine.
QString newPasswordRefusal(const QString &password, const QString &again);

// Why the account with that id may not get these rights: 帐号管理 taken from the last account that holds
// it. Empty when it may.
QString rightsRefusal(const QSqlDatabase &db, int id, bool mayManageAccounts);

// Sets the rights of the account with that id (查看个人信息 kept as it is unless given); taking 帐号管理
// from the last account that holds it is refused.
QString setAccountRights(const QSqlDatabase &db, int id, bool mayDelete, bool mayManageAccounts,
                         const QString &operatorAccount,
                         std::optional<bool> mayViewPersonalData = std::nullopt);

// Gives the account with that id a new password (typed twice) without asking for the old one.
QString resetPassword(const QSqlDatabase &db, int id, const QString &password, const QString &again,
                      const QString &operatorAccount);

// The logged-in operator's own change: the old password must match that account's stored one.
QString changeOwnPassword(const QSqlDatabase &db, const QString &account, const QString &oldPassword,
                          const QString &password, const QString &again);
