#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Rows of one table on both sides after a copy.
struct CopiedTable
{
    QString table;
    qint64 fileRows = 0;
    qint64 serverRows = 0;
};

// How far a copy is: rows copied so far of all rows.
using CopyProgressReport = std::function<void(qint64 done, qint64 total)>;

// Copies every table of an office's file into an empty database on a server: the tables and indexes are
// made first, then all rows, ids included, go over in one transaction, and each identity goes on after the
// highest id copied. A server database that already holds rows, or a file column the server does not
// know, is refused (DatabaseError, Chinese) before anything is written; an engine error rolls back
// everything. Every registered table the file has goes over (db/registry.*): the ledgers the file has are
// made on the server first and copied after the others. Returns the counts of both sides, read back after
// the commit.
QList<CopiedTable> copyFileToServer(const QSqlDatabase &file, const QSqlDatabase &server,
                                    const CopyProgressReport &progress = {});
