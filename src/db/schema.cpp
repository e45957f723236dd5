/*
 * Makes sure a database holds the program's tables and carries the layout number this program
 * writes. prepareSchema creates the full layout only in a database with no tables at all, and
 * upgradeLayout later raises an older stamp. Both run inside one Transaction and stamp before they
 * commit, so the tables and their stamp arrive together. storedSchemaVersion reads the stamp back,
 * from the server's version table or from the file's user_version.
 */
#include "db/schema.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/serverschema.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QSet>

namespace {

void stampLayout(const QSqlDatabase &db)
{
    // The server keeps one row per stamp, and storedSchemaVersion takes the highest.
    if (isServer(db))
        runChange(db, QStringLiteral("insert into %1(version) values(:v)").arg(serverVersionTable()),
                  {{QStringLiteral("v"), schemaVersion}});
    else // A pragma takes no parameter; the number is our own constant.
        runChange(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
}

} // namespace

QStringList requiredTables()
{
    return registeredTableNames(TableKind::StoredFormat);
}

SchemaStatus prepareSchema(const QSqlDatabase &db)
{
    SchemaStatus status;
    QSet<QString> present;
    int tableCount = 0;
    try {
        for (const QString &name : tableNames(db)) {
            present.insert(name);
            ++tableCount;
        }
    } catch (const FileRefusal &) {
        // A FileRefusal is passed on unchanged so the caller sees it, not an Unreadable status.
        throw;
    } catch (const DatabaseError &e) {
        status.kind = SchemaStatus::Unreadable;
        status.engineMessage = e.text();
        return status;
    }

    for (const QString &table : requiredTables())
        if (!present.contains(table))
            status.missingTables << table;

    if (status.missingTables.isEmpty()) {
        status.kind = SchemaStatus::Ready;
        return status;
    }
    // Any table at all, even one that is not required, leaves the database as it is: nothing is
    // created.
    if (tableCount > 0) {
        status.kind = SchemaStatus::Incomplete;
        return status;
    }
    // A database with no tables and no right to write is only reported.
    if (isReadOnly(db)) {
        status.kind = SchemaStatus::Empty;
        return status;
    }

    Transaction transaction(db);
    for (const QString &statement : newDatabaseStatements(engineOf(db)))
        runChange(db, statement);
    stampLayout(db);
    transaction.commit();
    status.kind = SchemaStatus::Created;
    status.missingTables.clear();
    return status;
}

int storedSchemaVersion(const QSqlDatabase &db)
{
    if (isServer(db)) {
        if (!tableExists(db, serverVersionTable()))
            return 0;
        QSqlQuery stamp =
            runSelect(db, QStringLiteral("select max(version) from %1").arg(serverVersionTable()));
        return stamp.next() ? stamp.value(0).toInt() : 0;
    }
    QSqlQuery query = runSelect(db, QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void upgradeLayout(const QSqlDatabase &db)
{
    // Also returns for a stamp above schemaVersion, leaving a newer layout alone.
    if (isReadOnly(db) || storedSchemaVersion(db) >= schemaVersion)
        return;
    Transaction transaction(db);
    // A file whose stamp was lost keeps the rights it already has.
    if (!tableColumns(db, QStringLiteral("zhanghao")).contains(QStringLiteral("grxx"), Qt::CaseInsensitive)) {
        runChange(db, QStringLiteral("alter table zhanghao add column grxx integer"));
        // A NULL rygl fails the <>0 test and gets 0, as does 0 itself.
        runChange(db, QStringLiteral("update zhanghao set grxx=case when rygl<>0 then 1 else 0 end"));
    }
    // Version 3 added look-up indexes to the stored tables; making them is a no-op where they are.
    for (const QString &name : requiredTables())
        for (const QString &statement : createIndexStatements(registeredTable(name), engineOf(db)))
            runChange(db, statement);
    // Stamping inside the transaction keeps the new column, the indexes and the number together.
    stampLayout(db);
    transaction.commit();
}
