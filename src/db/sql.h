#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Named parameters of one statement, bound by name (":name" in the text, "name" or ":name" here).
using SqlParams = QList<QPair<QString, QVariant>>;

// The parameter rule: an empty text binds NULL; a date-time binds the text "yyyy-MM-dd hh:mm:ss.zzz".
QVariant sqlParameter(const QVariant &value);

// Runs a select and returns the query positioned before its first row. Throws DatabaseError with the
// engine's message when the statement fails.
QSqlQuery runSelect(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {});

// Runs a short look-up and returns its rows, read whole. Throws as runSelect.
QList<QSqlRecord> runLookup(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {});

// While one lives, look-ups, changes and inserts on its connection prepare each statement text once and
// run it again with new values: a list judged row by row then parses its checks once, not once a row.
// Selects keep their own statement, since their caller holds the rows. Lives shorter than the connection.
class StatementReuse
{
public:
    explicit StatementReuse(const QSqlDatabase &db);
    ~StatementReuse();
    StatementReuse(const StatementReuse &) = delete;
    StatementReuse &operator=(const StatementReuse &) = delete;

private:
    QString m_connection;
};

// How many statements this thread has run: through these helpers, and through the list reader that reads
// the engine directly (which notes each of its own). Tests count what an action asks of the database.
quint64 statementsRun();
void noteStatementRun();

// Runs any other statement. Throws DatabaseError with the engine's message when it fails.
void runChange(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {});

// Runs an insert and returns the key the engine gave the new row.
qint64 runInsert(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {});

// Reading rules. Integers: NULL reads as 0, other text throws ConversionError. Date-times: either stored
// form; NULL or empty as the zero date. Text: trimmed, NULL as empty.
int sqlInt(const QVariant &value);
QString sqlText(const QVariant &value);
QDateTime sqlDateTime(const QVariant &value);

int readInt(const QSqlQuery &query, const QString &column);
QString readText(const QSqlQuery &query, const QString &column);
QDateTime readDateTime(const QSqlQuery &query, const QString &column);

// A text that binds as NULL.
QVariant sqlNullText();
