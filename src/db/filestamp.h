#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Facts about a file that outlive a session. Every commit of any program advances the change counter in
// an SQLite file's header (rollback journal). Each transaction of this program writes the counter its commit
// will leave, with the facts the file then holds, into the table shezhi; a later transaction that finds
// the counter unchanged since knows no other program has written, and may trust those facts without the
// scans that would find them. On a server, in WAL mode or in memory there is no such counter: no fact is
// stamped and every fact is looked for anew.
std::optional<quint32> fileChangeCounter(const QSqlDatabase &db);

// Called by Transaction alone.
void stampTransactionBegun(const QSqlDatabase &db);
void stampBeforeCommit(const QSqlDatabase &db);
void stampTransactionEnded(const QSqlDatabase &db);

// The stamp's key in shezhi.
QString fileStampKey();

// Inside a transaction over a file that came from elsewhere (a backup being restored): its stamp is not
// believed, and the commit leaves none that holds.
void distrustStamp(const QSqlDatabase &db);

// Whether stamps apply to the open transaction's file.
bool fileStamped(const QSqlDatabase &db);
// Inside a transaction: the fact as stamped by the last commit, when that commit was this program's.
bool stampedFact(const QSqlDatabase &db, const QString &fact);
// Inside a transaction: whether the fact holds after it commits. A transaction that says nothing keeps
// what the last stamp said, provided the file was as that stamp left it.
void stampFact(const QSqlDatabase &db, const QString &fact, bool holds);
