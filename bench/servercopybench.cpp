/*
 * Times the copy of a generated database file into a fresh database on a server, beside simply
 * reading every row of the same file. benchServer reads the server from an environment variable
 * made of three slash-separated parts; without it the whole benchmark is skipped. Each timed run
 * creates a uniquely named database through an admin connection, copies the file into it over a
 * second connection, then drops it, so every copy starts from an empty target. The per-table row
 * counts from the last run are printed after the timings.
 */
#include "servercopybench.h"

#include "benchdata.h"
#include "db/officesettings.h"
#include "db/servercopy.h"
#include "db/sql.h"
#include "timing.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlRecord>
#include <optional>

namespace {

std::optional<ServerAddress> benchServer()
{
    // Exactly three parts are needed, host/port/user. Any other count, including an unset
    // variable, returns nullopt.
    const QStringList parts = qEnvironmentVariable("QUORVEL_TEST_PG").split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    ServerAddress server;
    server.host = parts[0];
    // toInt gives 0 for a port that is not a number.
    server.port = parts[1].toInt();
    server.user = parts[2];
    // Connections open this database; the per-run databases are created and dropped from there.
    server.database = QStringLiteral("postgres");
    return server;
}

// Every row of every table read from the file: the least any copy has to do.
void readAllRows(const QSqlDatabase &db)
{
    for (const char *table : {"fjset", "fangjianshebei", "ryxx", "sgxx", "shuidianfei", "zhanghao"}) {
        QSqlQuery query = runSelect(db, QStringLiteral("select * from %1").arg(QLatin1String(table)));
        const int columns = query.record().count();
        // Each value is fetched and thrown away, which forces every cell of every row to be read.
        while (query.next())
            for (int c = 0; c < columns; ++c)
                query.value(c);
    }
}

} // namespace

void runServerCopyBenchmarks(QTextStream &out)
{
    std::optional<ServerAddress> server = benchServer();
    if (!server) {
        out << "Copy to a server: skipped (QUORVEL_TEST_PG names no server)" << Qt::endl << Qt::endl;
        return;
    }
    BenchFile file;
    fill(file.db, 100, 100, 1, 90000, 10000);
    QSqlDatabase admin = createServerConnection(*server, QStringLiteral("bench-admin"));
    if (!admin.open()) {
        out << "Copy to a server: " << admin.lastError().text() << Qt::endl;
        return;
    }
    const int runs = 3;
    int made = 0;
    QList<CopiedTable> counts;
    const Timing copy = medianTiming(runs, [&] {
        // The process id and a run counter keep the names distinct across runs and across bench
        // processes running at once, e.g. bench_copy_4321_1.
        const QString name =
            QStringLiteral("bench_copy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        runChange(admin, QStringLiteral("create database %1").arg(name));
        ServerAddress target = *server;
        target.database = name;
        {
            QSqlDatabase db = createServerConnection(target, QStringLiteral("bench-target"));
            db.open();
            counts = copyFileToServer(file.db, db);
            db.close();
        }
        // The connection name is removed only after the db handle has left its scope, so no
        // QSqlDatabase still refers to it.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-target"));
        // The drop happens inside the timed lambda, so its cost is part of the copy figure.
        runChange(admin, QStringLiteral("drop database %1").arg(name));
    });
    const Timing read = medianTiming(runs, [&] { readAllRows(file.db); });

    out << "Copy to a server: median milliseconds of " << runs
        << " runs, file of 10,000 rooms and 100,000 residents" << Qt::endl;
    out << QStringLiteral("operation").leftJustified(52) << QStringLiteral("wall").rightJustified(10)
        << QStringLiteral("cpu").rightJustified(10) << Qt::endl;
    out << QStringLiteral("--copy-to-postgresql (tables, rows, ids, one commit)").leftJustified(52)
        << QString::number(copy.wall, 'f', 0).rightJustified(10)
        << QString::number(copy.cpu, 'f', 0).rightJustified(10) << Qt::endl;
    out << QStringLiteral("reading every row of the file only").leftJustified(52)
        << QString::number(read.wall, 'f', 0).rightJustified(10)
        << QString::number(read.cpu, 'f', 0).rightJustified(10) << Qt::endl;
    for (const CopiedTable &table : counts)
        out << "  " << table.table.leftJustified(16) << table.fileRows << " → " << table.serverRows
            << Qt::endl;
    out << Qt::endl;
    admin.close();
}
