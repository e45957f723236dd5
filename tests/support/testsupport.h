#pragma once

#include "gridcells.h"
#include "modalanswer.h"
#include "seed.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;
class TForm1;

// Fills the login dialog when it appears and presses "登 录".
std::shared_ptr<ModalSeen> scheduleLogin(const QString &account, const QString &password,
                                         CallPlace where = CallPlace::current());

// A temporary folder with a database file of the six tables.
class TestFolder
{
public:
    TestFolder();
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    // A second connection to the folder's database, for set-up and checks.
    QSqlDatabase db();
    void addAccount(const QString &name, const QString &password, int del, int rygl);

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

// A main window over the folder's database, logged in as the account.
std::unique_ptr<TForm1> startMainWindow(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                                        const QString &password = QStringLiteral("secret"),
                                        CallPlace where = CallPlace::current());

// Runs a scalar select on a connection.
QVariant scalar(const QSqlDatabase &db, const QString &statement);
int scalarInt(const QSqlDatabase &db, const QString &statement);

// The first column of every row of a select, as text.
QStringList selectTexts(const QSqlDatabase &db, const QString &statement);
