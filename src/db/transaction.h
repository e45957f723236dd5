#pragma once

#include <QSqlDatabase>

// All or nothing: takes the write lock at once (the file's, or the office's on a server, waited for a few
// seconds), rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
