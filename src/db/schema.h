#pragma once

#include <QSqlDatabase>
#include <QStringList>

struct SchemaStatus
{
    enum Kind
    {
        Ready,      // all six tables were there
        Created,    // the file was new or empty and now holds the six tables
        Incomplete, // some tables are missing; the file was left untouched
        Unreadable, // the file is not an SQLite database
    };
    Kind kind = Ready;
    QStringList missingTables;
    QString engineMessage;
};

// The six tables the program works on.
QStringList requiredTables();

// Creates the six tables (and the look-up indexes) in a file that holds no table at all; reports a file
// that lacks some of them, or that cannot be read, without touching it.
SchemaStatus prepareSchema(const QSqlDatabase &db);
