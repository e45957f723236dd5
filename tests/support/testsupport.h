#pragma once

#include "db/officesettings.h"
#include "gridcells.h"
#include "modalanswer.h"
#include "seed.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TForm1;

// Fills the login dialog when it appears and presses "登 录".
std::shared_ptr<ModalSeen> scheduleLogin(const QString &account, const QString &password,
                                         CallPlace where = CallPlace::current());

// A temporary folder with a database file of the six tables. When the environment names a server
// (QUORVEL_TEST_ON_SERVER set and QUORVEL_TEST_PG="host/port/user"), the folder's quorvel.ini points at a
// fresh database of its own on that server instead, dropped with the folder.
class TestFolder
{
public:
    enum class Engine
    {
        AsEnvironment, // the server the environment names, else a file
        File,
    };
    explicit TestFolder(Engine engine = Engine::AsEnvironment);
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;
    bool onServer() const { return !m_serverDatabase.isEmpty(); }
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    // A second connection to the folder's database, for set-up and checks.
    QSqlDatabase db();
    void addAccount(const QString &name, const QString &password, int del, int rygl);

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_serverDatabase;
};

// A main window over the folder's database, logged in as the account.
std::unique_ptr<TForm1> startMainWindow(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                                        const QString &password = QStringLiteral("secret"),
                                        CallPlace where = CallPlace::current());

// The server the tests run against, from QUORVEL_TEST_PG, when QUORVEL_TEST_ON_SERVER is set.
std::optional<ServerAddress> testServer();
// A connection to the server's maintenance database, for creating and dropping test databases.
QSqlDatabase testServerAdmin();

// Runs a scalar select on a connection.
QVariant scalar(const QSqlDatabase &db, const QString &statement);
int scalarInt(const QSqlDatabase &db, const QString &statement);

// The first column of every row of a select, as text.
QStringList selectTexts(const QSqlDatabase &db, const QString &statement);
