#include "db/transaction.h"

#include "db/sql.h"

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    runChange(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        runChange(m_db, QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The engine has already rolled back when ROLLBACK itself fails; nothing is left to undo.
    }
}

void Transaction::commit()
{
    runChange(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}
