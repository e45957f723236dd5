#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The layout this program writes, stamped into a file it creates (PRAGMA user_version). A file stamped
// higher was written by a newer program. 2: zhanghao.grxx, the right 查看个人信息. 3: indexes on the
// residents' department and dates and on the readings' date, for ten years of history.
constexpr int schemaVersion = 3;

struct SchemaStatus
{
    enum Kind
    {
        Ready,      // all six tables were there
        Created,    // the file was new or empty and now holds the six tables
        Incomplete, // some tables are missing; the file was left untouched
        Unreadable, // the file is not an SQLite database
        Empty,      // the file holds no table and the connection may not write: left as it is
    };
    Kind kind = Ready;
    QStringList missingTables;
    QString engineMessage;
};

// The six tables the program works on.
QStringList requiredTables();

// Creates the six tables (and the look-up indexes) in a file that holds no table at all, and stamps it with
// schemaVersion; reports a file that lacks some of them, or that cannot be read, without touching it. A file
// held by another program throws FileRefusal.
SchemaStatus prepareSchema(const QSqlDatabase &db);

// The stamp of the file: 0 for files from before the stamp, or from elsewhere.
int storedSchemaVersion(const QSqlDatabase &db);

// Brings a writable file or server database stamped lower (0 for an office's file from before the stamp)
// to schemaVersion in one transaction, and stamps it. Version 2 adds zhanghao.grxx and gives it to every
// account that holds 帐号管理, so nobody loses what they saw before. Version 3 makes the stored tables'
// registered indexes that are missing (a few seconds, once, on a file of ten years).
void upgradeLayout(const QSqlDatabase &db);
