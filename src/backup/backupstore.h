#pragma once

#include "core/errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Pages copied so far out of all pages; called after every step of a copy.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// A file that cannot serve as a backup, or a copy that could not be written; the text names the file.
class BackupError : public AppError
{
public:
    using AppError::AppError;
};

// What the operator is shown of a backup.
struct BackupSummary
{
    QString path;
    QDateTime made;
    qint64 bytes = 0;
    int rooms = 0;     // rows of fjset
    int residents = 0; // rows of ryxx
    bool readable = true;
    QMap<QString, QString> accounts; // name → a digest of the stored password (filled by the check)
};

// "<folder of the database>/备份".
QString backupFolder(const QSqlDatabase &db);

// "quorvel-2024-05-01-083015.s3db"; the moment read back from such a name (nothing for any other name).
QString backupFileName(const QDateTime &made);
std::optional<QDateTime> backupDateFromName(const QString &fileName);

// The rotation rule over the names in the backup folder: every copy of the 30 latest days that have
// copies stays, and the latest copy of each of the 12 months up to today's; the others are returned.
// Names that are not backup names are never returned.
QStringList backupsToRemove(const QStringList &fileNames, const QDate &today);

// Removes from the backup folder what the rotation rule gives up.
void removeOldBackups(const QSqlDatabase &db, const QDate &today);

// A consistent copy of the open database into the file, written under a temporary name and renamed over
// the target when complete. A name the engine keeps for a database's own side files ("-journal", "-wal",
// "-shm" at its end) is refused: the engine would take such a file for its own and delete it. Throws
// BackupError.
void backupToFile(const QSqlDatabase &db, const QString &target, const CopyProgress &progress = {});

// A copy into the backup folder named with the moment. Returns the copy's path; throws BackupError.
QString backupIntoFolder(const QSqlDatabase &db, const QDateTime &now, const CopyProgress &progress = {});

// Whether the backup folder already holds a copy made on the day.
bool hasBackupOn(const QSqlDatabase &db, const QDate &day);

// The data files in the backup folder, newest first, each with its date, size and counts.
QList<BackupSummary> listBackups(const QSqlDatabase &db);

// Throws BackupError when the connection's file, or its folder, may not be written, so that no backup can
// take its place.
void checkReplaceable(const QSqlDatabase &db);

// Replaces the connection's file by the checked backup: the backup is copied beside the file, judged again
// there (it must still be the file the operator was asked about), receives the log rows the current file
// holds from after the copy's last row and the restore's own row (logged for account), all in one
// transaction, and is renamed over the file last; then the connection is reopened as at start. On any
// failure before the rename the file is left as it was; a file or folder that may not be written is
// refused. Returns what the operator must know of the restored file (opened read-only, and why), empty
// when it is ready for work.
QString restoreBackup(QSqlDatabase &db, const BackupSummary &checked, const QString &account,
                      const CopyProgress &progress = {});

// Removes what a restore that was cut short (the program killed, the machine off) left beside the
// database file. Called at start, before the file is opened.
void removeUnfinishedRestore(const QString &databasePath);
