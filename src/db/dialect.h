#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The two engines the program runs on: a file on one PC, or a server shared by several offices. Every
// statement text that differs between them is made here; the stores call these and stay engine-neutral.
enum class SqlEngine
{
    SQLite,
    PostgreSQL,
};

SqlEngine engineOf(const QSqlDatabase &db);
bool isServer(const QSqlDatabase &db);

// Whether the table exists, and its column names in lower case.
bool tableExists(const QSqlDatabase &db, const QString &table);
QStringList tableColumns(const QSqlDatabase &db, const QString &table);
// The tables of the database, lower case.
QStringList tableNames(const QSqlDatabase &db);

// "column in (...)" over a list of ids bound as one JSON array (idArray) under the parameter name.
QString idListCondition(SqlEngine engine, const QString &column, const QString &parameter);
QString idArray(const QList<int> &ids);

// A text made of the characters with these code points, as an SQL expression.
QString charactersText(SqlEngine engine, const QList<int> &codes);
// The expression read as text, trimmed of the characters of `characters` (an SQL text expression).
QString trimmedText(SqlEngine engine, const QString &expression, const QString &characters);
// Whether `needle` occurs in `text`.
QString containsCondition(SqlEngine engine, const QString &text, const QString &needle);
// Whether the stored value is a number (not a text that looks like one), and the value as a number.
QString isNumberCondition(SqlEngine engine, const QString &expression);
QString asNumber(SqlEngine engine, const QString &expression);
// A key text (trimmed, '' as NULL) as it is stored in an integer key column.
QString asKey(SqlEngine engine, const QString &expression);
// The value as text, NULL as ''.
QString nonNullText(SqlEngine engine, const QString &expression);
// The text when its start is a valid date yyyy-MM-dd (year not 0000), else the zero date.
QString validDateOrZero(SqlEngine engine, const QString &dateText);
// The sum of the values, NULLs and an empty set as 0 (a real number); a condition counts 1 where true.
QString sumOrZero(SqlEngine engine, const QString &expression);
QString countWhere(SqlEngine engine, const QString &condition);
// A text read as a whole number for ordering: the leading digits, 0 when there are none.
QString leadingNumber(SqlEngine engine, const QString &text);
// The running join of the texts over the window, separated by the separator text.
QString joinedOver(SqlEngine engine, const QString &expression, const QString &separator,
                   const QString &window);
// From the rows of `source`, one per group of `keys`: the values of the row where `order` is highest,
// with that highest value as `orderAlias`.
QString lastRowOfEachGroup(SqlEngine engine, const QString &source, const QString &keys, const QString &order,
                           const QString &orderAlias, const QString &columns);
// Stores the value under the key, replacing the row that holds the key.
QString upsertStatement(SqlEngine engine, const QString &table, const QString &key, const QString &value);

// The id the last insert of this connection gave its row.
int lastInsertedId(const QSqlDatabase &db);

// An ascending order over the comma-separated columns with NULL before every value, as a file's engine
// orders them.
QString nullsFirst(SqlEngine engine, const QString &columns);

// Whether the two differ, NULL being equal to NULL only.
QString differs(SqlEngine engine, const QString &left, const QString &right);
