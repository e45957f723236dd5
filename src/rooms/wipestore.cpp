/*
 * Lists which registered tables a full wipe empties and which it leaves, and performs the wipe.
 * The wipe counts the rows of each wiped table, deletes them and logs the counts, all in one
 * transaction that commits only after the log row is written.
 */
#include "rooms/wipestore.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

QStringList wipedTableLabels()
{
    QStringList labels;
    for (const RegisteredTable &table : registeredTables())
        if (table.wiped)
            labels << table.label;
    return labels;
}

QStringList keptTableLabels()
{
    QStringList labels;
    // A kept table is listed only when it exists on SQLite; wiped ones are listed without that
    // check.
    for (const RegisteredTable &table : registeredTables())
        if (!table.wiped && existsOn(table, SqlEngine::SQLite))
            labels << table.label;
    return labels;
}

void deleteAllData(const QSqlDatabase &db, const QString &account)
{
    Transaction transaction(db);
    QStringList counts;
    const QStringList tables = wipedTables();
    // Named in the registry's order (rooms first), emptied in the wipe's.
    for (const RegisteredTable &table : registeredTables()) {
        if (!table.wiped || !tableExists(db, table.name))
            continue;
        // The counts are taken before any delete, since afterwards every count would be zero.
        QSqlQuery count = runSelect(db, QStringLiteral("select count(*) from ") + table.name);
        counts << QStringLiteral("%1 %2").arg(table.label).arg(count.next() ? sqlInt(count.value(0)) : 0);
    }
    for (const QString &table : tables)
        if (tableExists(db, table))
            runChange(db, QStringLiteral("delete from ") + table);
    // The log itself is kept: it says who emptied the file and what went.
    logChange(db, {account,
                   QStringLiteral("删除全部数据"),
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("删除的行数：") + counts.join(QStringLiteral("，"))});
    transaction.commit();
}
