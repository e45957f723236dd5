#pragma once

#include <QSqlDatabase>
#include <QString>

// The optional settings file of an office, "quorvel.ini" in the data folder (beside the executable in a
// portable copy). Without it, or with [database] driver=sqlite, the office works on its file; with
// driver=postgresql it works on a server shared by several offices. A password is never kept there: it is
// asked at start, or read by the server's client library from the user's PostgreSQL password file.
QString settingsFileName();

struct ServerAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;

    // "host:port/database", as the operator is told.
    QString shown() const;
};

struct DatabaseSettings
{
    enum Kind
    {
        File,    // the office's SQLite file
        Server,  // a PostgreSQL server
        Invalid, // the settings file says something the program cannot use; `problem` says what
    };
    Kind kind = File;
    ServerAddress server;
    QString problem; // Chinese, names the setting
};

DatabaseSettings readDatabaseSettings(const QString &dataFolder);
// Names the server in the folder's settings file, password never; false when the file could not be written.
bool writeServerSettings(const QString &dataFolder, const ServerAddress &server);

// A connection to the server, registered and not opened.
QSqlDatabase createServerConnection(const ServerAddress &server, const QString &connectionName);

// The office's connection as its settings say: the server, or the database file in the folder. Invalid
// settings give the file's connection; the caller reports the problem first.
QSqlDatabase createOfficeConnection(const QString &dataFolder, const QString &connectionName);

// Whether the server refused the connection for want of a (right) password.
bool needsPassword(const QSqlDatabase &db);
