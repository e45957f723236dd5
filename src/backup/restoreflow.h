#pragma once

#include "backup/backupstore.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

// The question before a restore: the copy's date and counts, and that the accounts and passwords become
// the copy's, naming the accounts that come back, vanish or take another password. currentAccounts is
// empty when the current file's accounts could not be read (unreadable is then true).
QString restoreQuestion(const BackupSummary &checked, const QMap<QString, QString> &currentAccounts,
                        bool unreadable);

// A restore as the operator goes through it, after the file was checked: the question (Enter alone
// never restores), a copy of the current data, the restore logged for account, the closing message.
// True when the file was replaced.
bool restoreChecked(QSqlDatabase &db, const BackupSummary &checked, const QString &account, QWidget *parent);

// The same from a file offered as a backup: it is checked first, and a refusal is said.
bool restoreFromFile(QSqlDatabase &db, const QString &path, const QString &account, QWidget *parent);

// At start, for a file the engine found damaged: the message says so and offers the newest backup that
// passes the check, then restores it as restoreChecked does (no one is logged in yet). Without a good
// backup it only says so. True when the file was replaced.
bool offerRestoreOfDamagedFile(QSqlDatabase &db, const QString &damageMessage, QWidget *parent);
