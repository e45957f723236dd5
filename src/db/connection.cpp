/*
 * Sets up and reopens the SQLite connection to the database file. Every open carries a busy-wait
 * option; switching to read-only closes the connection and reopens it with an extra option.
 */
#include "db/connection.h"

#include "core/errors.h"
#include "db/filefacts.h"
#include "db/lockwait.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>

QString databaseFileName()
{
    return QStringLiteral("quorvel.s3db");
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

namespace {

const QString waitOption = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs);
const QString readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");

} // namespace

QSqlDatabase createConnection(const QString &filePath, const QString &connectionName)
{
    // An existing named connection is reused unopened, and its options are reset to the wait
    // option alone, which drops any earlier read-only option.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(waitOption);
    forgetFileFacts(db);
    return db;
}

QSqlDatabase openDatabase(const QString &filePath, const QString &connectionName)
{
    QSqlDatabase db = createConnection(filePath, connectionName);
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    return db;
}

void ensureOpen(QSqlDatabase &db)
{
    if (db.isOpen())
        return;
    forgetFileFacts(db);
    if (!db.open())
        throw DatabaseError(db.lastError().text());
}

bool isReadOnly(const QSqlDatabase &db)
{
    return db.connectOptions().split(QLatin1Char(';')).contains(readOnlyOption);
}

void reopenReadOnly(QSqlDatabase &db)
{
    // Connect options take effect only at open, so the connection is closed first.
    db.close();
    db.setConnectOptions(waitOption + QLatin1Char(';') + readOnlyOption);
    ensureOpen(db);
}
