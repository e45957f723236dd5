/*
 * Times backup, check and restore of a generated database against a plain copy of the same file,
 * and prints one table row per operation. A single BenchFile is filled once. Each measurement goes
 * through medianMs, whose cleanup step deletes what the timed step wrote, so the next run starts
 * from the same folder. The backup kept before the check step is reused by the restore and the
 * combined step, and the summary from the last timed check feeds the restore runs.
 */
#include "backupbench.h"

#include "backup/backupcheckstore.h"
#include "backup/backupstore.h"
#include "benchdata.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {

// Median milliseconds of runs of the operation; cleanup runs after each timing.
double medianMs(int runs, const std::function<void()> &operation, const std::function<void()> &cleanup = {})
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        // Each run's wall time is converted from nanoseconds to milliseconds, so short operations
        // keep their fraction.
        times.append(double(timer.nsecsElapsed()) / 1e6);
        // Cleanup runs after the time is read, so deleting the output is not counted.
        if (cleanup)
            cleanup();
    }
    std::sort(times.begin(), times.end());
    // With five runs, sorted index 2 is the true middle. With an even count this picks the upper
    // of the two middle values.
    return times.at(times.size() / 2);
}

void row(QTextStream &out, const QString &operation, double ours, double copy, int runs)
{
    out << operation.leftJustified(60) << QString::number(ours, 'f', 1).rightJustified(10)
        << QString::number(copy, 'f', 1).rightJustified(14) << QStringLiteral("   %1").arg(runs) << Qt::endl;
}

} // namespace

void runBackupBenchmarks(QTextStream &out)
{
    const int runs = 5;
    BenchFile file;
    // 100 floors of 100 rooms make 10,000 rooms with one reading each. 90,000 lodged plus 10,000
    // checked out make the 100,000 residents named in the heading.
    fill(file.db, 100, 100, 1, 90000, 10000);
    const QString database = file.db.databaseName();
    const QString copy = QDir(file.dir.path()).filePath(QStringLiteral("copy.s3db"));
    // QFile::copy does not overwrite an existing file, so the copy is removed after each run.
    // Otherwise every run after the first would fail at once and time nothing.
    const auto removeCopy = [&copy] { QFile::remove(copy); };
    const double fileCopy = medianMs(
        runs, [&] { QFile::copy(database, copy); }, removeCopy);

    // The size is in whole megabytes, rounded down by integer division.
    out << "Backup and restore: median milliseconds, file of 10,000 rooms and 100,000 residents ("
        << QFileInfo(database).size() / (1024 * 1024) << " MB)" << Qt::endl;
    out << QStringLiteral("operation").leftJustified(60) << QStringLiteral("ours").rightJustified(10)
        << QStringLiteral("file copy").rightJustified(14) << QStringLiteral("   runs") << Qt::endl;

    QString made;
    const double backup = medianMs(
        runs, [&] { made = backupIntoFolder(file.db, QDateTime::currentDateTime()); },
        [&made] { QFile::remove(made); });
    row(out, QStringLiteral("backup into the folder (online copy, renamed)"), backup, fileCopy, runs);

    // One backup is dated a day back and never removed, so every check and restore below reads the
    // same file.
    const QString kept = backupIntoFolder(file.db, QDateTime::currentDateTime().addDays(-1));
    BackupSummary checked;
    const double check = medianMs(runs, [&] { checked = checkBackup(kept); });
    row(out, QStringLiteral("check of a backup (working copy, integrity, objects, counts)"), check, fileCopy,
        runs);

    QSqlDatabase program = file.db;
    // Each restore uses the summary left by the last timed check.
    const double restore = medianMs(runs, [&] { restoreBackup(program, checked, QStringLiteral("bench")); });
    row(out, QStringLiteral("restore (copy beside the file, judged again, logged, rename, reopen)"), restore,
        fileCopy, runs);

    const double whole = medianMs(
        runs,
        [&] {
            const BackupSummary again = checkBackup(kept);
            // Each run makes a fresh backup of the open file before restoring, and the cleanup
            // deletes it, so the folder does not grow over the runs.
            made = backupIntoFolder(program, QDateTime::currentDateTime());
            restoreBackup(program, again, QStringLiteral("bench"));
        },
        [&made] { QFile::remove(made); });
    row(out, QStringLiteral("restore as the panel does it (check, copy, restore)"), whole, fileCopy, runs);
    out << Qt::endl;
}
