#pragma once

#include <QSqlDatabase>
#include <QString>

// "quorvel.s3db"
QString databaseFileName();

// The executable's folder; a portable copy keeps the database, the skin and the templates there.
QString executableFolder();

// Registers a connection to the file without opening it; a locked file is waited for a few seconds
// before a statement reports the engine's message.
QSqlDatabase createConnection(const QString &filePath, const QString &connectionName);

// Opens (and, when missing, creates) the database file. Throws DatabaseError when the file cannot be opened.
QSqlDatabase openDatabase(const QString &filePath, const QString &connectionName);

// Reopens a connection that was closed; does nothing on an open one.
void ensureOpen(QSqlDatabase &db);

// Whether the connection opens its file read-only.
bool isReadOnly(const QSqlDatabase &db);

// Closes the connection and opens the same file again read-only. Throws DatabaseError when it cannot.
void reopenReadOnly(QSqlDatabase &db);
