#pragma once

#include "backup/backupstore.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Checks a file offered as a backup before anything of it is trusted: it is copied into a private
// working copy (nothing is written beside the offered file, no journal beside it is played in) and the
// copy is judged: an SQLite file that passes the integrity check, holds the six tables and nothing but
// the program's own tables and indexes (no trigger, no view), in rollback-journal mode (a copy in WAL
// mode is converted on the working copy), with a layout stamp this program knows. Returns its date,
// counts and accounts; throws BackupError naming the file and what is wrong. whileChecking is called
// every few thousand steps of the engine, so a window can keep painting.
BackupSummary checkBackup(const QString &path, const std::function<void()> &whileChecking = {});

// The same judgement over a working copy the caller owns (it may be converted in place); the summary
// and every message name shownPath.
BackupSummary judgeWorkingCopy(const QString &workingCopy, const QString &shownPath,
                               const std::function<void()> &whileChecking = {});

// The newest backup in the connection's backup folder that passes checkBackup; nothing when none does.
std::optional<BackupSummary> newestGoodBackup(const QSqlDatabase &db,
                                              const std::function<void()> &whileChecking = {});

// The accounts of a connection's file: name → stored password (hash or, in an older file, the text).
QMap<QString, QString> storedAccounts(const QSqlDatabase &db);

// What a restore does to the accounts: those only the copy holds come back, those only the current file
// holds vanish, those in both whose stored password differs take the copy's.
struct AccountChanges
{
    QStringList reappearing;
    QStringList vanishing;
    QStringList otherPassword;
};
AccountChanges accountChanges(const QMap<QString, QString> &current, const QMap<QString, QString> &copy);
