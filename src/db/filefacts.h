#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// A yes/no fact about a file's rows that is costly to find (a scan) and holds until another connection
// commits: the engine's data_version tells. The program's own writes must keep the fact true themselves.
// On an engine without that counter nothing is remembered.
std::optional<bool> rememberedFact(const QSqlDatabase &db, const QString &fact);
void rememberFact(const QSqlDatabase &db, const QString &fact, bool value);
// After a write of the program's own that may have changed the fact: it is looked for again.
void forgetFact(const QSqlDatabase &db, const QString &fact);

// A fact that holds for as long as the connection stays open, whoever writes meanwhile.
bool connectionFact(const QSqlDatabase &db, const QString &fact);
void rememberConnectionFact(const QSqlDatabase &db, const QString &fact);

// Called whenever a connection is (re)opened: its file may be another one now.
void forgetFileFacts(const QSqlDatabase &db);
