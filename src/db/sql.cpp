#include "db/sql.h"

#include "core/dateformat.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "db/databasefile.h"
#include "db/dialect.h"
#include "db/filemessages.h"

#include <QHash>
#include <QMetaType>
#include <QSqlError>
#include <QSqlRecord>

namespace {

QString engineMessage(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text() : text;
}

// Primary result codes of the engine (the extended ones carry them in their low byte).
constexpr int sqliteBusy = 5;
constexpr int sqliteReadOnly = 8;
// The file was renamed over or removed since the connection opened it.
constexpr int sqliteReadOnlyMoved = sqliteReadOnly | (4 << 8);

// A read-only or busy file is said in Chinese, the engine's words kept for the busy case; anything else is
// the engine's message as it is.
[[noreturn]] void throwEngineError(const QSqlDatabase &db, const QSqlQuery &query)
{
    const QString engine = engineMessage(query);
    if (db.driverName() != QLatin1String("QSQLITE")) {
        // lock_not_available: another operator's write held the office's write lock too long.
        if (query.lastError().nativeErrorCode() == QLatin1String("55P03"))
            throw FileRefusal(FileRefusal::InUse, serverBusyText() + QStringLiteral("\n（%1）").arg(engine));
        throw DatabaseError(engine);
    }
    bool numeric = false;
    const int extended = query.lastError().nativeErrorCode().toInt(&numeric);
    const int code = extended & 0xff;
    // Not a read-only file at all: another copy of the program put another file in its place.
    if (numeric && (extended == sqliteReadOnlyMoved || (code == sqliteReadOnly && fileReplacedSinceOpen(db))))
        throw FileRefusal(FileRefusal::Replaced, replacedFileText());
    if (numeric && code == sqliteReadOnly)
        throw FileRefusal(FileRefusal::ReadOnly, readOnlyRefusalText(db.databaseName()));
    if (numeric && code == sqliteBusy)
        throw FileRefusal(FileRefusal::InUse,
                          fileInUseText(db.databaseName()) + QStringLiteral("\n（%1）").arg(engine));
    throw DatabaseError(engine, numeric ? query.lastError().nativeErrorCode().toInt() : 0);
}

// The prepared statements of the connections inside a StatementReuse, by connection name and text. A
// connection belongs to one thread, and so do these.
using ReusedStatements = QHash<QString, QSqlQuery>;
QHash<QString, ReusedStatements> &reuseScopes()
{
    thread_local QHash<QString, ReusedStatements> scopes;
    return scopes;
}

thread_local quint64 statementCount = 0;

void bindAndRun(const QSqlDatabase &db, QSqlQuery &query, const SqlParams &params)
{
    ++statementCount;
    for (const auto &[name, value] : params) {
        const QString placeholder = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
        query.bindValue(placeholder, sqlParameter(value));
    }
    if (!query.exec())
        throwEngineError(db, query);
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("数据库没有打开"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A server prepares only queries, not definitions or transaction control; those take no values.
    if (params.isEmpty() && db.driverName() == QLatin1String("QPSQL")) {
        ++statementCount;
        if (!query.exec(statement))
            throwEngineError(db, query);
        return query;
    }
    if (!query.prepare(statement))
        throwEngineError(db, query);
    bindAndRun(db, query, params);
    return query;
}

// Runs the statement and hands it to `read`: through the connection's reused one when a StatementReuse is
// open, else through a new one. `read` takes what it needs and finishes the query, which may run again.
template <typename Read>
auto runReused(const QSqlDatabase &db, const QString &statement, const SqlParams &params, Read read)
{
    const auto scope = reuseScopes().find(db.connectionName());
    if (scope == reuseScopes().end() || params.isEmpty()) {
        QSqlQuery query = prepared(db, statement, params);
        return read(query);
    }
    auto cached = scope->find(statement);
    if (cached == scope->end())
        return read(*scope->insert(statement, prepared(db, statement, params)));
    bindAndRun(db, *cached, params);
    return read(*cached);
}

} // namespace

QVariant sqlNullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant sqlParameter(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty() ? sqlNullText() : value;
    case QMetaType::QDateTime:
        return formatStoredDateTime(value.toDateTime());
    case QMetaType::QDate:
        return formatStoredDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    // Stored as the whole number a file's engine makes of it; a server would not take TRUE for a number.
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

QSqlQuery runSelect(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    return prepared(db, statement, params);
}

quint64 statementsRun()
{
    return statementCount;
}

void noteStatementRun()
{
    ++statementCount;
}

QList<QSqlRecord> runLookup(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    return runReused(db, statement, params, [](QSqlQuery &query) {
        QList<QSqlRecord> rows;
        while (query.next())
            rows << query.record();
        query.finish();
        return rows;
    });
}

StatementReuse::StatementReuse(const QSqlDatabase &db)
{
    // Inside an open one, the outer keeps its statements and its end.
    if (reuseScopes().contains(db.connectionName()))
        return;
    m_connection = db.connectionName();
    reuseScopes().insert(m_connection, {});
}

StatementReuse::~StatementReuse()
{
    if (!m_connection.isNull())
        reuseScopes().remove(m_connection);
}

void runChange(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    runReused(db, statement, params, [](QSqlQuery &query) { query.finish(); });
}

qint64 runInsert(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    const QVariant key = runReused(db, statement, params, [](QSqlQuery &query) {
        const QVariant inserted = query.lastInsertId();
        query.finish();
        return inserted;
    });
    // A server's driver knows no key of the row just written; the engine's own counter does.
    return key.isValid() ? key.toLongLong() : lastInsertedId(db);
}

int sqlInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toInt();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (d == static_cast<double>(static_cast<int>(d)))
            return static_cast<int>(d);
        throw ConversionError::notInteger(value.toString());
    }
    default: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        return toWholeNumber(text);
    }
    }
}

QString sqlText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    return value.toString().trimmed();
}

QDateTime sqlDateTime(const QVariant &value)
{
    if (value.isNull())
        return zeroDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return parseStoredDateTime(value.toString());
}

int readInt(const QSqlQuery &query, const QString &column)
{
    return sqlInt(query.value(column));
}

QString readText(const QSqlQuery &query, const QString &column)
{
    return sqlText(query.value(column));
}

QDateTime readDateTime(const QSqlQuery &query, const QString &column)
{
    return sqlDateTime(query.value(column));
}
