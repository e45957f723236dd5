/*
 * Runs the --copy-to-postgresql command. It reads the settings in the data folder, opens the local
 * database file and the configured server under two named connections, calls copyFileToServer and
 * prints the row counts for each table. The exit status is 2 when the settings or the file cannot
 * be used. It is 1 when a connection fails, the copy throws AppError or any pair of counts
 * differs, and 0 otherwise.
 */
#include "app/copycommand.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/officesettings.h"
#include "db/servercopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QTextStream>

bool copyCommandRequested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (QLatin1String(argv[i]) == QLatin1String("--copy-to-postgresql"))
            return true;
    return false;
}

int runCopyCommand(const QString &dataFolder)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const DatabaseSettings settings = readDatabaseSettings(dataFolder);
    const QString filePath = QDir(dataFolder).filePath(databaseFileName());
    if (settings.kind != DatabaseSettings::Server) {
        err << (settings.kind == DatabaseSettings::Invalid
                    ? settings.problem
                    : QStringLiteral("设置文件“%1”没有指定数据库服务器（[database] driver=postgresql）。")
                          .arg(QDir::toNativeSeparators(QDir(dataFolder).filePath(settingsFileName()))))
            << Qt::endl;
        return 2;
    }
    if (!QFileInfo::exists(filePath)) {
        err << QStringLiteral("数据库文件“%1”不存在。").arg(QDir::toNativeSeparators(filePath)) << Qt::endl;
        return 2;
    }
    const QString fileConnection = QStringLiteral("copy-file");
    const QString serverConnection = QStringLiteral("copy-server");
    int status = 0;
    {
        QSqlDatabase file = createConnection(filePath, fileConnection);
        QSqlDatabase server = createServerConnection(settings.server, serverConnection);
        // If the file fails to open, the short-circuit means the server is never opened.
        if (!file.open() || !server.open()) {
            err << QStringLiteral("无法连接：%1%2").arg(file.lastError().text(), server.lastError().text())
                << Qt::endl;
            status = 1;
        } else {
            try {
                QElapsedTimer timer;
                timer.start();
                const QList<CopiedTable> counts = copyFileToServer(file, server);
                out << QStringLiteral("%1 → %2").arg(QDir::toNativeSeparators(filePath),
                                                     settings.server.shown())
                    << Qt::endl;
                out << QStringLiteral("数据表").leftJustified(16)
                    << QStringLiteral("文件行数").rightJustified(12)
                    << QStringLiteral("服务器行数").rightJustified(12) << Qt::endl;
                for (const CopiedTable &table : counts) {
                    out << table.table.leftJustified(16) << QString::number(table.fileRows).rightJustified(12)
                        << QString::number(table.serverRows).rightJustified(12) << Qt::endl;
                    // A mismatch still lets the remaining tables print; only the status records
                    // it.
                    if (table.fileRows != table.serverRows)
                        status = 1;
                }
                // Converts milliseconds to seconds with one decimal; for example, 1234 ms prints
                // 1.2.
                out << QStringLiteral("用时 %1 秒").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                    << Qt::endl;
            } catch (const AppError &e) {
                err << QStringLiteral("复制失败，服务器上没有写入任何数据：%1").arg(e.text()) << Qt::endl;
                status = 1;
            }
        }
        file.close();
        server.close();
    }
    QSqlDatabase::removeDatabase(fileConnection);
    QSqlDatabase::removeDatabase(serverConnection);
    return status;
}
