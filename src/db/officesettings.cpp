/*
 * Reads and writes the [database] group of the office's settings file and turns it into a
 * connection. The connection is PostgreSQL when the file names a usable server and the office's
 * SQLite file otherwise. readDatabaseSettings decides the kind and any problem text, and
 * createOfficeConnection calls it to pick the connection. createServerConnection only registers
 * and configures; opening the connection and asking for a password, which needsPassword detects,
 * are left to the caller.
 */
#include "db/officesettings.h"

#include "db/connection.h"
#include "db/lockwait.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>

namespace {

const QString group = QStringLiteral("database");

} // namespace

QString settingsFileName()
{
    return QStringLiteral("quorvel.ini");
}

QString ServerAddress::shown() const
{
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

DatabaseSettings readDatabaseSettings(const QString &dataFolder)
{
    DatabaseSettings result;
    const QString path = QDir(dataFolder).filePath(settingsFileName());
    // With no file the defaults stand: kind File with an empty problem.
    if (!QFileInfo::exists(path))
        return result;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(group);
    const QString driver = settings.value(QStringLiteral("driver")).toString().trimmed().toLower();
    // The driver is trimmed and lower-cased first, so "SQLite " counts as sqlite; an empty driver
    // also stays on the file.
    if (driver.isEmpty() || driver == QLatin1String("sqlite"))
        return result;
    const QString name = QDir::toNativeSeparators(path);
    if (driver != QLatin1String("postgresql")) {
        result.kind = DatabaseSettings::Invalid;
        result.problem =
            QStringLiteral("设置文件“%1”中[database] driver=%2 无法识别，只能是 sqlite 或 postgresql。")
                .arg(name, driver);
        return result;
    }
    ServerAddress &server = result.server;
    // The host falls back to localhost when the key is absent; every value is trimmed.
    server.host = settings.value(QStringLiteral("host"), QStringLiteral("localhost")).toString().trimmed();
    server.database = settings.value(QStringLiteral("database")).toString().trimmed();
    server.user = settings.value(QStringLiteral("user")).toString().trimmed();
    bool portOk = true;
    const QString port = settings.value(QStringLiteral("port")).toString().trimmed();
    // An absent or blank port keeps the default 5432. A non-number such as "abc" sets portOk false
    // and port 0, which the check below catches.
    if (!port.isEmpty())
        server.port = port.toInt(&portOk);
    result.kind = DatabaseSettings::Server;
    // The checks run in the order port, database, user, and only the first problem found is kept.
    if (!portOk || server.port <= 0 || server.port > 65535)
        result.problem =
            QStringLiteral("设置文件“%1”中[database] port=%2 不是有效的端口号。").arg(name, port);
    else if (server.database.isEmpty())
        result.problem = QStringLiteral("设置文件“%1”中[database]没有填写 database（数据库名）。").arg(name);
    else if (server.user.isEmpty())
        result.problem = QStringLiteral("设置文件“%1”中[database]没有填写 user（用户名）。").arg(name);
    // Kind is set to Server first and only demoted here, so a result with a problem is never
    // Server.
    if (!result.problem.isEmpty())
        result.kind = DatabaseSettings::Invalid;
    return result;
}

bool writeServerSettings(const QString &dataFolder, const ServerAddress &server)
{
    QSettings settings(QDir(dataFolder).filePath(settingsFileName()), QSettings::IniFormat);
    settings.beginGroup(group);
    // Only these keys of the group are set; other keys and groups in the file stay as they were,
    // and no password key is written.
    settings.setValue(QStringLiteral("driver"), QStringLiteral("postgresql"));
    settings.setValue(QStringLiteral("host"), server.host);
    settings.setValue(QStringLiteral("port"), server.port);
    settings.setValue(QStringLiteral("database"), server.database);
    settings.setValue(QStringLiteral("user"), server.user);
    settings.endGroup();
    // sync forces the write now, so the status reports a write failure to the caller.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QSqlDatabase createServerConnection(const ServerAddress &server, const QString &connectionName)
{
    // A name that is already registered is reused without opening it, and its settings are
    // overwritten below.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    // Another operator's write is waited for as long as a busy file is, then reported.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=quorvel;options='-clock_timeout="
                                        "%1 -cclient_min_messages=warning'")
                             .arg(lockWaitMs));
    // The options set above give up on connecting after 10 seconds and pass lock_timeout and
    // client_min_messages to the server as -c settings in libpq's options string.
    return db;
}

QSqlDatabase createOfficeConnection(const QString &dataFolder, const QString &connectionName)
{
    const DatabaseSettings settings = readDatabaseSettings(dataFolder);
    if (settings.kind == DatabaseSettings::Server)
        return createServerConnection(settings.server, connectionName);
    // File settings and Invalid settings both end here, on databaseFileName inside the data
    // folder.
    return createConnection(QDir(dataFolder).filePath(databaseFileName()), connectionName);
}

bool needsPassword(const QSqlDatabase &db)
{
    // Looks in the driver's error text, case-sensitively, for the lower-case word password; no
    // error code is checked.
    const QString text = db.lastError().text();
    return text.contains(QLatin1String("password"));
}
