#include "db/filestamp.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QStringList>
#include <QtEndian>
#include <sqlite3.h>

namespace {

const QString stampKey = QStringLiteral("quorvel_stamp");

struct OpenTransaction
{
    std::optional<quint32> counterAtStart;
    bool stampRead = false;
    bool stampValid = false; // the file was as the stamp says
    QSet<QString> stamped;   // facts of the valid stamp
    QSet<QString> holding;   // facts after this transaction
    QSet<QString> broken;    // facts this transaction ends
};

QMutex mutex;
QHash<QString, OpenTransaction> openTransactions;

sqlite3 *fileHandle(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// "counter fact fact ...": the facts are the program's own names, without blanks.
QString stampText(quint32 counter, const QSet<QString> &facts)
{
    QStringList parts(facts.begin(), facts.end());
    parts.sort();
    parts.prepend(QString::number(counter));
    return parts.join(QLatin1Char(' '));
}

void readStamp(const QSqlDatabase &db, OpenTransaction &open)
{
    open.stampRead = true;
    if (!open.counterAtStart || !tableExists(db, QStringLiteral("shezhi")))
        return;
    QSqlQuery query = runSelect(db, QStringLiteral("select zhi from shezhi where xiang=:xiang"),
                                {{QStringLiteral("xiang"), stampKey}});
    if (!query.next())
        return;
    const QStringList parts = query.value(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool number = false;
    const quint32 counter = parts.isEmpty() ? 0 : parts.first().toUInt(&number);
    if (!number || counter != *open.counterAtStart)
        return;
    open.stampValid = true;
    open.stamped = QSet<QString>(parts.begin() + 1, parts.end());
}

OpenTransaction *openTransaction(const QSqlDatabase &db)
{
    const auto it = openTransactions.find(db.connectionName());
    if (it == openTransactions.end())
        return nullptr;
    if (!it->stampRead)
        readStamp(db, *it);
    return &*it;
}

} // namespace

std::optional<quint32> fileChangeCounter(const QSqlDatabase &db)
{
    sqlite3 *handle = fileHandle(db);
    if (!handle || sqlite3_db_readonly(handle, "main") != 0)
        return std::nullopt;
    const char *name = sqlite3_db_filename(handle, "main");
    if (!name || !*name)
        return std::nullopt; // in memory or a temporary file
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    // Read through the engine's own handle: opening the file anew and closing it would drop the engine's
    // locks on it.
    unsigned char header[100];
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK)
        return std::nullopt; // a file not yet written
    // Byte 18 is 2 in WAL mode, whose commits leave the counter as it is.
    if (header[18] != 1)
        return std::nullopt;
    return qFromBigEndian<quint32>(header + 24);
}

void stampTransactionBegun(const QSqlDatabase &db)
{
    const std::optional<quint32> counter = fileChangeCounter(db);
    const QMutexLocker lock(&mutex);
    if (counter) {
        OpenTransaction open;
        open.counterAtStart = counter;
        openTransactions.insert(db.connectionName(), open);
    } else
        openTransactions.remove(db.connectionName());
}

void stampBeforeCommit(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutex);
    OpenTransaction *open = openTransaction(db);
    if (!open)
        return;
    QSet<QString> facts = open->stampValid ? open->stamped : QSet<QString>();
    facts.unite(open->holding);
    facts.subtract(open->broken);
    // Without a fact to carry there is nothing to write: the commit moves the counter past the stamp that
    // is there, which then says nothing.
    if (facts.isEmpty())
        return;
    ensureTable(db, QStringLiteral("shezhi"));
    // Whatever this transaction writes, its commit advances the counter by one.
    runChange(db,
              upsertStatement(engineOf(db), QStringLiteral("shezhi"), QStringLiteral("xiang"),
                              QStringLiteral("zhi")),
              {{QStringLiteral("xiang"), stampKey},
               {QStringLiteral("zhi"), stampText(*open->counterAtStart + 1, facts)}});
}

void stampTransactionEnded(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutex);
    openTransactions.remove(db.connectionName());
}

QString fileStampKey()
{
    return stampKey;
}

void distrustStamp(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutex);
    const auto it = openTransactions.find(db.connectionName());
    if (it == openTransactions.end())
        return;
    it->stampRead = true;
    it->stampValid = false;
    it->stamped.clear();
}

bool fileStamped(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutex);
    return openTransactions.contains(db.connectionName());
}

bool stampedFact(const QSqlDatabase &db, const QString &fact)
{
    const QMutexLocker lock(&mutex);
    const OpenTransaction *open = openTransaction(db);
    return open && open->stampValid && open->stamped.contains(fact) && !open->broken.contains(fact);
}

void stampFact(const QSqlDatabase &db, const QString &fact, bool holds)
{
    const QMutexLocker lock(&mutex);
    const auto it = openTransactions.find(db.connectionName());
    if (it == openTransactions.end())
        return;
    if (holds) {
        it->holding.insert(fact);
        it->broken.remove(fact);
    } else {
        it->broken.insert(fact);
        it->holding.remove(fact);
    }
}
