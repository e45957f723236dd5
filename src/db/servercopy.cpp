/*
 * Copies an office's SQLite file into an empty PostgreSQL database. copyFileToServer checks both
 * sides, builds the server's schema and ledgers, and plans each table with the file's column list
 * and row count. It then copies every planned table inside one server transaction, where copyTable
 * groups a table's rows into batches that flush sends as multi-row inserts. The progress callback
 * gets the running and total row counts, and the result pairs each table's file count with its
 * server count after the commit.
 */
#include "db/servercopy.h"

#include "core/errors.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QSqlError>

namespace {

// Rows sent in one insert: one round trip carries many rows, and stays under the server's parameter limit.
constexpr int rowsPerInsert = 200;

// Used on both sides: for the emptiness check, the progress total and the final counts.
qint64 rowCount(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select count(*) from %1").arg(table));
    return query.next() ? query.value(0).toLongLong() : 0;
}

QString insertText(const QString &table, const QStringList &columns, int rows)
{
    QStringList tuples;
    tuples.reserve(rows);
    for (int r = 0; r < rows; ++r)
        tuples << QStringLiteral("(") +
                      QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                      QLatin1Char(')');
    // For example, columns a and b with 2 rows give: insert into t(a,b) values (?,?),(?,?).
    return QStringLiteral("insert into %1(%2) values %3")
        .arg(table, columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
}

// Sends the rows held so far as one insert, prepared once per size.
void flush(const QSqlDatabase &server, const QString &table, const QStringList &columns,
           QList<QVariantList> &rows, QSqlQuery &full)
{
    if (rows.isEmpty())
        return;
    QSqlQuery partial(server);
    // A full batch reuses the statement prepared once per table; a shorter final batch gets a
    // statement prepared here at its own size.
    QSqlQuery &query = rows.size() == rowsPerInsert ? full : partial;
    if (&query == &partial && !partial.prepare(insertText(table, columns, int(rows.size()))))
        throw DatabaseError(partial.lastError().text());
    int position = 0;
    // Positions run row by row, then column by column, in the same order as the placeholders in
    // the tuples.
    for (const QVariantList &row : std::as_const(rows))
        for (const QVariant &value : row)
            query.bindValue(position++, value);
    if (!query.exec())
        throw DatabaseError(QStringLiteral("%1：%2").arg(table, query.lastError().text()));
    // The rows are cleared only after a successful exec; a failure throws while they are still
    // held.
    rows.clear();
}

void copyTable(const QSqlDatabase &file, const QSqlDatabase &server, const QString &table,
               const QStringList &columns, qint64 &done, qint64 total, const CopyProgressReport &progress)
{
    QSqlQuery full(server);
    // Prepared before any row is read, so a statement the server rejects stops the copy before
    // anything is sent.
    if (!full.prepare(insertText(table, columns, rowsPerInsert)))
        throw DatabaseError(full.lastError().text());
    QSqlQuery source =
        runSelect(file, QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table));
    QList<QVariantList> rows;
    while (source.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            row << source.value(c);
        rows << row;
        if (rows.size() == rowsPerInsert) {
            flush(server, table, columns, rows, full);
            done += rowsPerInsert;
            if (progress)
                progress(done, total);
        }
    }
    // The remaining rows, fewer than 200, are counted before their insert, and no progress call
    // follows them here.
    done += rows.size();
    flush(server, table, columns, rows, full);
}

} // namespace

QList<CopiedTable> copyFileToServer(const QSqlDatabase &file, const QSqlDatabase &server,
                                    const CopyProgressReport &progress)
{
    // Every required table must be in the file before the server is touched.
    const QStringList fileTables = tableNames(file);
    for (const QString &table : requiredTables())
        if (!fileTables.contains(table))
            throw DatabaseError(QStringLiteral("数据库文件缺少数据表“%1”，不能复制。").arg(table));
    // Every table a file may hold, in registry order: the stored format, the program's own, the ledgers.
    QStringList tables;
    for (const RegisteredTable &table : registeredTables())
        if (existsOn(table, SqlEngine::SQLite))
            tables << table.name;
    // Only registered tables count: a row in any of them on the server stops the copy before
    // anything is written.
    for (const QString &table : tableNames(server))
        if (tables.contains(table) && rowCount(server, table) > 0)
            throw DatabaseError(
                QStringLiteral("服务器上的数据库不是空的（数据表“%1”已有数据），没有复制任何数据。")
                    .arg(table));
    // Created and Ready go on; Incomplete means the server has some tables but not all the
    // required ones.
    if (prepareSchema(server).kind == SchemaStatus::Incomplete)
        throw DatabaseError(QStringLiteral("服务器上的数据库缺少部分数据表，没有复制任何数据。"));
    // The ledgers the file has are made empty before the copy, as their first use would make them there.
    for (const QString &table : registeredTableNames(TableKind::Ledger))
        if (fileTables.contains(table))
            ensureTable(server, table);

    QList<QPair<QString, QStringList>> plan;
    qint64 total = 0;
    for (const QString &table : std::as_const(tables)) {
        if (!fileTables.contains(table))
            continue;
        // Each file column must exist on the server, matched by name as tableColumns returns it.
        // The check runs for every table before the transaction starts, so a mismatch copies
        // nothing.
        const QStringList known = tableColumns(server, table);
        const QStringList columns = tableColumns(file, table);
        for (const QString &column : columns)
            if (!known.contains(column))
                throw DatabaseError(
                    QStringLiteral("数据表“%1”的列“%2”服务器上没有，没有复制任何数据。").arg(table, column));
        plan.append({table, columns});
        total += rowCount(file, table);
    }

    qint64 done = 0;
    Transaction transaction(server);
    for (const auto &[table, columns] : std::as_const(plan)) {
        // After each table, the setval below moves the id sequence to the highest copied id (57
        // gives a next id of 58); the having clause skips a table with no ids.
        copyTable(file, server, table, columns, done, total, progress);
        // The next id given out comes after the highest one copied.
        if (columns.contains(QStringLiteral("id")))
            runChange(server, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'), max(id)) "
                                             "from %1 having max(id) is not null")
                                  .arg(table));
    }
    // A single commit for every table: a throw before this point leaves the copy uncommitted.
    transaction.commit();

    QList<CopiedTable> counts;
    // Counted after the commit on both sides, so the caller can compare file and server table by
    // table.
    for (const auto &[table, columns] : std::as_const(plan))
        counts.append({table, rowCount(file, table), rowCount(server, table)});
    return counts;
}
