/*
 * Puts tests in front of the program: a temporary folder with a prepared database, either a file
 * or a fresh PostgreSQL database on a server named by the environment, a main window logged in
 * through a scheduled answer to its login dialog, and short select helpers. TestFolder opens a
 * connection under its own name in the constructor; db() fetches it by that name, and on a server
 * the destructor drops the database the constructor created.
 */
#include "testsupport.h"

#include "accounts/accountstore.h"
#include "app/adaptivewindow.h"
#include "app/mainwindow.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QSqlError>

// The answer waits for the dialog titled 登 录; widgets missing from it are passed over, and an
// account not in the list makes findText return -1, which clears the selection.
std::shared_ptr<ModalSeen> scheduleLogin(const QString &account, const QString &password, CallPlace where)
{
    return answerModal(
        QStringLiteral("登 录"),
        [account, password](QWidget *dialog) {
            auto *accounts = dialog->findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("RzEdit28"));
            if (accounts)
                accounts->setCurrentIndex(accounts->findText(account));
            if (edit)
                edit->setText(password);
        },
        where);
}

namespace {
// Counts folders made in this process, keeping connection names and server database names unique.
int folderNumber = 0;
}

std::optional<ServerAddress> testServer()
{
    // QUORVEL_TEST_PG must split into exactly three parts: h/5432/u gives host h, port 5432, user
    // u; a port that is not a number becomes 0. Connections start at the maintenance database
    // postgres.
    const QStringList parts = qEnvironmentVariable("QUORVEL_TEST_PG").split(QLatin1Char('/'));
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_ON_SERVER") || parts.size() != 3)
        return std::nullopt;
    ServerAddress server;
    server.host = parts[0];
    server.port = parts[1].toInt();
    server.user = parts[2];
    server.database = QStringLiteral("postgres");
    return server;
}

QSqlDatabase testServerAdmin()
{
    const QString name = QStringLiteral("test-server-admin");
    // Made once per process and reused by name; testServer() must have a value when this runs, and
    // a failed open ends the process.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = createServerConnection(*testServer(), name);
    if (!db.open())
        qFatal("test server: %s", qPrintable(db.lastError().text()));
    return db;
}

TestFolder::TestFolder(Engine engine) : m_connection(QStringLiteral("test-folder-%1").arg(++folderNumber))
{
    // The offscreen screen is 800 × 600; windows under test keep their designed size.
    if (!TfmForm::screenSizeOverridden())
        TfmForm::setScreenSizeOverride(QSize(1024, 768));
    // Engine::File ignores the environment and always uses a file.
    std::optional<ServerAddress> server = engine == Engine::File ? std::nullopt : testServer();
    if (server) {
        // Named from process id and folder number, such as test_4211_3, so parallel processes and
        // several folders do not collide; the folder's settings point at it before the connection
        // opens.
        m_serverDatabase =
            QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(folderNumber);
        runChange(testServerAdmin(), QStringLiteral("create database %1").arg(m_serverDatabase));
        server->database = m_serverDatabase;
        writeServerSettings(path(), *server);
        QSqlDatabase connection = createServerConnection(*server, m_connection);
        if (!connection.open())
            qFatal("test database: %s", qPrintable(connection.lastError().text()));
        prepareSchema(connection);
        return;
    }
    QSqlDatabase connection = openDatabase(databasePath(), m_connection);
    prepareSchema(connection);
}

TestFolder::~TestFolder()
{
    if (m_serverDatabase.isEmpty())
        return;
    // The connection is closed without being reopened first; a failed drop is only warned about,
    // since the destructor must not throw.
    QSqlDatabase::database(m_connection, false).close();
    try {
        runChange(testServerAdmin(), QStringLiteral("drop database %1 with (force)").arg(m_serverDatabase));
    } catch (const AppError &e) {
        qWarning("test database %s left: %s", qPrintable(m_serverDatabase), qPrintable(e.text()));
    }
}

QString TestFolder::databasePath() const
{
    return QDir(m_dir.path()).filePath(databaseFileName());
}

QSqlDatabase TestFolder::db()
{
    return QSqlDatabase::database(m_connection);
}

void TestFolder::addAccount(const QString &name, const QString &password, int del, int rygl)
{
    ::addAccount(db(), name, password, del != 0, rygl != 0);
}

std::unique_ptr<TForm1> startMainWindow(TestFolder &folder, const QString &account, const QString &password,
                                        CallPlace where)
{
    // An account is added only to a file with none, with both flags set.
    if (accountCount(folder.db()) == 0)
        folder.addAccount(account, password, 1, 1);
    auto window = std::make_unique<TForm1>(folder.path());
    // login stays alive until the function returns, so the answer remains scheduled while
    // FormCreate runs; a false FormCreate gives nullptr.
    auto login = scheduleLogin(account, password, where);
    if (!window->FormCreate())
        return nullptr;
    window->show();
    return window;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = runSelect(db, statement);
    // No row gives an invalid QVariant, which scalarInt turns into 0.
    return query.next() ? query.value(0) : QVariant();
}

int scalarInt(const QSqlDatabase &db, const QString &statement)
{
    return scalar(db, statement).toInt();
}

QStringList selectTexts(const QSqlDatabase &db, const QString &statement)
{
    QStringList values;
    QSqlQuery query = runSelect(db, statement);
    while (query.next())
        values << query.value(0).toString();
    return values;
}
