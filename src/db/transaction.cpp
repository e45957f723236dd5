#include "db/transaction.h"

#include "db/dialect.h"
#include "db/filestamp.h"
#include "db/sql.h"

namespace {

// The key of the office's write lock among the server's advisory locks.
constexpr qint64 officeWriteLock = 0x71756f7276656c;

} // namespace

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!isServer(m_db)) {
        runChange(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        m_open = true;
        stampTransactionBegun(m_db);
        return;
    }
    // Writers on a server take turns as they do on a file: the lock is the office's write lock, taken before
    // the first read, so every check a write makes sees the last commit of every other operator, and
    // checks and writes of two operators never interleave. It is released at commit or rollback.
    runChange(m_db, QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
    m_open = true;
    try {
        runChange(m_db, QStringLiteral("select pg_advisory_xact_lock(%1)").arg(officeWriteLock));
    } catch (...) {
        runChange(m_db, QStringLiteral("ROLLBACK"));
        m_open = false;
        throw;
    }
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    stampTransactionEnded(m_db);
    try {
        runChange(m_db, QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The engine has already rolled back when ROLLBACK itself fails; nothing is left to undo.
    }
}

void Transaction::commit()
{
    // Delivered to the other operators' connections at the commit, and only if it succeeds.
    if (isServer(m_db))
        runChange(m_db, QStringLiteral("notify quorvel_changes"));
    else
        stampBeforeCommit(m_db);
    runChange(m_db, QStringLiteral("COMMIT"));
    m_open = false;
    stampTransactionEnded(m_db);
}
