#pragma once

#include <QSqlDatabase>
#include <QString>

// How the program may use its database file, found out once at start.
struct DatabaseFileState
{
    enum Kind
    {
        Writable, // ready for work
        ReadOnly, // can be read; every change is refused
        Refused,  // cannot be used: the program ends after the message
    };
    Kind kind = Refused;
    QString message;      // Chinese, names the file and the cause; empty when Writable
    bool damaged = false; // read-only because the engine's check found damage: a restore is the way out
};

// Opens the connection's file for the program. A file that may not be written (or whose folder may not),
// a damaged file and a file of a newer program are opened read-only; a missing or empty file is set up when
// it may be written. Never throws; a file that is refused or read-only is left byte for byte as it was.
DatabaseFileState openDatabaseFile(QSqlDatabase &db);

// Opens the connection's file again as at start, after it was replaced (a restore): a read-only session
// may become writable. Never throws.
DatabaseFileState reopenDatabaseFile(QSqlDatabase &db);

// Whether the connection's file was replaced or removed since it was opened (another copy of the
// program restored a backup): the connection still reads the old file. False for a server.
bool fileReplacedSinceOpen(const QSqlDatabase &db);

// Whether this program may write the file or folder: the operating system allows it and the file is not
// marked read-only (root passes every permission check, yet a file marked read-only stays so).
bool mayWrite(const QString &path);
