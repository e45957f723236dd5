#include "db/connection.h"

#include "core/errors.h"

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

QSqlDatabase createConnection(const QString &filePath, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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
    if (!db.isOpen() && !db.open())
        throw DatabaseError(db.lastError().text());
}
