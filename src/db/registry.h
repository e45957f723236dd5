#pragma once

#include "db/dialect.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Every table the program knows, in one list: what it is, where it exists, how each engine makes it and
// its indexes. The schema of a new file or server, the server copy, the backup and restore checks and
// 删除全部数据 all read their tables from here, so a table added later is added to all of them at once.

enum class TableKind
{
    StoredFormat, // the six tables of the offices' existing files
    ProgramOwn,   // what this program adds for itself: settings, the operation log, the server's stamp
    Ledger,       // the daily ledgers, each made at its first record
};

// Where a table or an index exists.
enum class TableEngines
{
    Both,
    ServerOnly,
};

struct RegisteredIndex
{
    QString name;
    // "create [unique] index if not exists name on table(columns)", the same text on both engines.
    QString statement;
    TableEngines engines = TableEngines::Both;
};

struct RegisteredTable
{
    QString name;
    TableKind kind = TableKind::StoredFormat;
    TableEngines engines = TableEngines::Both;
    // Holds names, identity numbers or phones of people (residents, visitors, accounts, log entries).
    bool holdsPeople = false;
    // Emptied by 删除全部数据: rooms, residents and everything that hangs on them.
    bool wiped = false;
    // How an operator calls its rows, for the question before 删除全部数据 and its log row.
    QString label;
    // The column lists of the create statement on each engine.
    QString fileColumns;
    QString serverColumns;
    // Columns a file gains at a later first use ("sbds numeric"); a server table has them from the start.
    QStringList laterFileColumns;
    QList<RegisteredIndex> indexes;
};

// Every registered table: the stored format first (in the order a copy goes), then the program's own
// tables, then the ledgers.
const QList<RegisteredTable> &registeredTables();
// The table of that name; throws DatabaseError for a name that is not registered.
const RegisteredTable &registeredTable(const QString &name);

bool existsOn(const RegisteredTable &table, SqlEngine engine);
bool existsOn(const RegisteredIndex &index, SqlEngine engine);

// The names of the tables of a kind that exist on the engine, in registry order.
QStringList registeredTableNames(TableKind kind, SqlEngine engine = SqlEngine::SQLite);

// "create table if not exists name(columns)" for the engine (ids number themselves on both).
QString createTableStatement(const RegisteredTable &table, SqlEngine engine);
// The table's indexes that exist on the engine, as create statements.
QStringList createIndexStatements(const RegisteredTable &table, SqlEngine engine);

// What makes a new, empty database: on a file the stored format with its indexes; on a server also the
// program's own tables (the settings, the log, the stamp) and the later columns.
QStringList newDatabaseStatements(SqlEngine engine);

// Makes the table with its indexes when the database does not have it yet; nothing when it has. Inside
// the caller's transaction, a rollback takes the table back out. Whether a database has a table is asked
// of tableExists (db/dialect.h), the one presence check.
void ensureTable(const QSqlDatabase &db, const QString &name);

// The tables 删除全部数据 empties, those that hang on others first.
QStringList wipedTables();

// The names of every table and index the program itself may leave in a committed database of the
// engine, lower case. The engine's own objects are not among them (see isEngineObject).
QSet<QString> programObjectNames(SqlEngine engine);

// Whether the name is one the engine gives its own objects: on a file "sqlite_…" (sqlite_sequence of the
// autoincrement keys, sqlite_autoindex_… of a text primary key, sqlite_stat… of an analysis).
bool isEngineObject(const QString &name, SqlEngine engine);
