/*
 * Caches costly yes/no facts per connection name, under one mutex shared by every function here.
 * rememberFact files a fact under the connection's current driver handle and SQLite data_version,
 * and rememberedFact returns it only while both still match, so a reopen or another connection's
 * commit hides it. Connection facts are keyed by the handle alone and survive commits.
 * forgetFileFacts drops both kinds for a connection name.
 */
#include "db/filefacts.h"

#include "db/sql.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QSqlDriver>

namespace {

// A connection's facts, valid only under the handle and data_version they were stored with; -1 and
// null mark an entry not yet filled.
struct Facts
{
    const void *handle = nullptr;
    qint64 dataVersion = -1;
    QHash<QString, bool> values;
};

// Facts of the open connection, whatever others write.
QHash<QString, QPair<const void *, QSet<QString>>> connectionFacts;

QMutex mutex;
QHash<QString, Facts> factsByConnection;

const void *engineHandle(const QSqlDatabase &db)
{
    // The pointer the driver's handle variant holds, compared only for identity; null when the
    // connection has no driver.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() ? *static_cast<const void *const *>(handle.constData()) : nullptr;
}

// -1 when the engine keeps no such counter.
qint64 dataVersion(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return -1;
    QSqlQuery query = runSelect(db, QStringLiteral("PRAGMA data_version"));
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

std::optional<bool> rememberedFact(const QSqlDatabase &db, const QString &fact)
{
    const qint64 version = dataVersion(db);
    if (version < 0)
        return std::nullopt;
    const QMutexLocker lock(&mutex);
    const auto it = factsByConnection.constFind(db.connectionName());
    // A different handle means the connection was reopened; a different version means another
    // connection committed since the facts were stored.
    if (it == factsByConnection.constEnd() || it->handle != engineHandle(db) || it->dataVersion != version)
        return std::nullopt;
    const auto value = it->values.constFind(fact);
    return value == it->values.constEnd() ? std::nullopt : std::optional<bool>(*value);
}

void rememberFact(const QSqlDatabase &db, const QString &fact, bool value)
{
    const qint64 version = dataVersion(db);
    if (version < 0)
        return;
    const QMutexLocker lock(&mutex);
    Facts &facts = factsByConnection[db.connectionName()];
    const void *handle = engineHandle(db);
    if (facts.handle != handle || facts.dataVersion != version)
        facts = Facts{handle, version, {}};
    facts.values.insert(fact, value);
}

void forgetFact(const QSqlDatabase &db, const QString &fact)
{
    const QMutexLocker lock(&mutex);
    const auto it = factsByConnection.find(db.connectionName());
    // Removes the fact whatever handle or version the entry holds.
    if (it != factsByConnection.end())
        it->values.remove(fact);
}

bool connectionFact(const QSqlDatabase &db, const QString &fact)
{
    const QMutexLocker lock(&mutex);
    const auto it = connectionFacts.constFind(db.connectionName());
    return it != connectionFacts.constEnd() && it->first == engineHandle(db) && it->second.contains(fact);
}

void rememberConnectionFact(const QSqlDatabase &db, const QString &fact)
{
    const QMutexLocker lock(&mutex);
    auto &facts = connectionFacts[db.connectionName()];
    const void *handle = engineHandle(db);
    if (facts.first != handle)
        facts = {handle, {}};
    facts.second.insert(fact);
}

void forgetFileFacts(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutex);
    factsByConnection.remove(db.connectionName());
    connectionFacts.remove(db.connectionName());
}
