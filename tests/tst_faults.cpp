#include "backup/backupstore.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/sql.h"
#include "residents/occupancy.h"
#include "rooms/roomstore.h"
#include "samplewrites.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

namespace {

int connectionNumber = 0;

QSqlDatabase openFile(const QString &path)
{
    return openDatabase(path, QStringLiteral("faults-%1").arg(++connectionNumber));
}

SampleWrite findWrite(const QString &name, const QList<SampleWrite> &writes = sampleWrites())
{
    for (const SampleWrite &write : writes)
        if (write.name == name)
            return write;
    return {};
}

// Temporary triggers (they live on this connection only, never in the file) that count row writes on every
// registered table the file has (the ledgers and the log too) and fail the one that brings the count to zero.
void installFaultTriggers(const QSqlDatabase &db)
{
    runChange(db, QStringLiteral("create temp table fault(rowsleft integer)"));
    runChange(db, QStringLiteral("insert into fault values(0)"));
    const QStringList present = tableNames(db);
    for (const RegisteredTable &registered : registeredTables()) {
        if (!present.contains(registered.name))
            continue;
        for (const char *event : {"insert", "update", "delete"})
            runChange(db, QStringLiteral(
                              "create temp trigger fault_%1_%2 before %2 on %1 begin "
                              "update fault set rowsleft=rowsleft-1; "
                              "select raise(abort,'injected fault') where (select rowsleft from fault)=0; "
                              "end")
                              .arg(registered.name, QString::fromLatin1(event)));
    }
}

void failRowWrite(const QSqlDatabase &db, int n)
{
    runChange(db, QStringLiteral("update fault set rowsleft=:n"), {{QStringLiteral("n"), n}});
}

QString integrity(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
}

QString journalOf(const QString &path)
{
    return path + QStringLiteral("-journal");
}

bool exists(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

QString readLine(QProcess &process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(20000))
            return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The occupancy without its keys, which every rebuild renews.
QStringList occupancyRows(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery query = runSelect(db, QStringLiteral("select fj_id,louhao,louceng,fangjianhao,dangqianren,"
                                                   "biaopeiren,peop from sgxx order by id"));
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << query.value(i).toString();
        rows << cells.join(QLatin1Char('/'));
    }
    return rows;
}

// SIGKILL for a child still running. A child that has ended has no process id (0), and kill(0) would end
// this test's whole process group, the test runner with it.
void killAtOnce(QProcess &victim)
{
    const qint64 pid = victim.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

// Runs the child's write over the file and kills it (SIGKILL) `delay` nanoseconds after the write's journal
// appears. True when the journal was still there, i.e. the write transaction was open.
bool killDuringWrite(const QString &path, const QStringList &arguments, qint64 delay)
{
    QProcess victim;
    victim.start(QStringLiteral(QUORVEL_FAULTCHILD), arguments);
    if (!victim.waitForStarted())
        return false;
    const QString journal = journalOf(path);
    while (!exists(journal) && !victim.waitForFinished(0))
        QThread::usleep(20);
    QElapsedTimer wait;
    wait.start();
    while (wait.nsecsElapsed() < delay)
        QThread::usleep(20);
    const bool inside = exists(journal);
    killAtOnce(victim);
    victim.waitForFinished(10000);
    return inside;
}

struct KillTally
{
    int tried = 0;
    int inside = 0; // the journal was there when the signal went
    int survived = 0;
    int foundBefore = 0;
    int foundAfter = 0;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failingRowWriteLeavesFileAsItWas_data();
    void failingRowWriteLeavesFileAsItWas();
    void readOnlyFileRefusesEveryWrite_data();
    void readOnlyFileRefusesEveryWrite();
    void secondConnectionSavedRoomsMeanwhile();
    void twoProcessesSaveTheSameBlock();
    void twoProcessesCheckInTheSameResident();
    void killedInsideWrite_data();
    void killedInsideWrite();
    void killedInsideRestore();

private:
    QTemporaryDir m_dir;
    QString m_bigSample; // 500 rooms and 800 residents: writes long enough to be killed inside
};

void TestFaults::initTestCase()
{
    m_bigSample = m_dir.filePath(QStringLiteral("big.s3db"));
    QSqlDatabase db = openFile(m_bigSample);
    prepareSchema(db);
    fillSample(db, 10, 50, 800);
    db.close();
}

void TestFaults::failingRowWriteLeavesFileAsItWas_data()
{
    QTest::addColumn<QString>("write");
    for (const SampleWrite &write : sampleWrites())
        QTest::newRow(qPrintable(write.name)) << write.name;
}

void TestFaults::failingRowWriteLeavesFileAsItWas()
{
    QFETCH(QString, write);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.s3db"));
    QSqlDatabase db = openFile(path);
    prepareSchema(db);
    fillSample(db, 2, 3, 4);
    const QStringList before = tableDigests(db);
    const QByteArray bytes = fileSha256(path);
    installFaultTriggers(db);

    // Every row the write would change fails once in turn; each time nothing stays written and the same
    // connection goes on. The first count that is never reached lets the whole write through.
    int n = 1;
    for (; n < 1000; ++n) {
        failRowWrite(db, n);
        try {
            findWrite(write).run(db);
        } catch (const DatabaseError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("injected fault")), qPrintable(e.text()));
            QCOMPARE(tableDigests(db), before);
            QCOMPARE(fileSha256(path), bytes);
            continue;
        }
        break;
    }
    QVERIFY2(n > 1, "the write changed no row");
    QVERIFY(tableDigests(db) != before);
    QCOMPARE(integrity(db), QStringLiteral("ok"));
    qInfo("%s: each of its %d row writes failed once, file unchanged every time", qPrintable(write), n - 1);
}

void TestFaults::readOnlyFileRefusesEveryWrite_data()
{
    failingRowWriteLeavesFileAsItWas_data();
}

void TestFaults::readOnlyFileRefusesEveryWrite()
{
    QFETCH(QString, write);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.s3db"));
    {
        QSqlDatabase db = openFile(path);
        prepareSchema(db);
        fillSample(db, 2, 3, 4);
        db.close();
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = fileSha256(path);
    QSqlDatabase db = createConnection(path, QStringLiteral("faults-%1").arg(++connectionNumber));
    QCOMPARE(openDatabaseFile(db).kind, DatabaseFileState::ReadOnly);
    const QStringList before = tableDigests(db);
    const SampleWrite sample = findWrite(write);
    if (sample.refusedWhenReadOnly) {
        try {
            sample.run(db);
            QFAIL("the write went through");
        } catch (const FileRefusal &e) {
            QCOMPARE(e.reason(), FileRefusal::ReadOnly);
            QCOMPARE(e.text(), QStringLiteral("数据库文件“%1”是只读的，这次修改没有保存。").arg(path));
        }
    } else {
        sample.run(db);
    }
    QCOMPARE(tableDigests(db), before);
    db.close();
    QCOMPARE(fileSha256(path), bytes);
}

void TestFaults::secondConnectionSavedRoomsMeanwhile()
{
    TestFolder folder;
    QSqlDatabase mine = folder.db();
    QSqlDatabase other = openFile(folder.databasePath());
    const RoomDetails details = sampleRoomDetails(QStringLiteral("9"));
    const QList<RoomPlace> block = batchRooms({1, 3}, {1, 4});
    // This copy looked first and found nothing; the other then saved half of the block.
    QVERIFY(existingRooms(mine, details.louhao, block).isEmpty());
    QCOMPARE(createRooms(other, details, block.mid(0, 6)), 6);
    QCOMPARE(createRooms(mine, details, block), 6);
    QCOMPARE(createRooms(mine, details, block), 0);
    for (const char *statement :
         {"select count(*) from fjset",
          "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)",
          "select count(*) from shuidianfei", "select count(distinct fj_id) from shuidianfei",
          "select count(*) from fangjianshebei", "select count(*) from sgxx"})
        QCOMPARE(scalar(mine, QString::fromLatin1(statement)).toInt(), 12);
}

void TestFaults::twoProcessesSaveTheSameBlock()
{
    TestFolder folder;
    QProcess first, second;
    for (QProcess *child : {&first, &second})
        child->start(QStringLiteral(QUORVEL_FAULTCHILD),
                     {QStringLiteral("race-batch"), folder.databasePath()});
    // Both have looked and found nothing before either writes.
    QCOMPARE(readLine(first), QStringLiteral("looked 1000"));
    QCOMPARE(readLine(second), QStringLiteral("looked 1000"));
    for (QProcess *child : {&first, &second})
        child->write("go\n");
    int created = 0;
    for (QProcess *child : {&first, &second}) {
        const QString outcome = readLine(*child);
        QVERIFY2(outcome.startsWith(QStringLiteral("created ")), qPrintable(outcome));
        created += outcome.mid(8).toInt();
        QVERIFY(child->waitForFinished(30000));
        QCOMPARE(child->exitCode(), 0);
    }
    QCOMPARE(created, 1000);
    QSqlDatabase db = folder.db();
    for (const char *statement :
         {"select count(*) from fjset",
          "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)",
          "select count(*) from shuidianfei", "select count(*) from fangjianshebei",
          "select count(*) from sgxx"})
        QCOMPARE(scalar(db, QString::fromLatin1(statement)).toInt(), 1000);
}

void TestFaults::twoProcessesCheckInTheSameResident()
{
    TestFolder folder;
    fillSample(folder.db(), 2, 3, 4);
    rebuildOccupancy(folder.db());
    QProcess first, second;
    for (QProcess *child : {&first, &second})
        child->start(QStringLiteral(QUORVEL_FAULTCHILD),
                     {QStringLiteral("race-checkin"), folder.databasePath()});
    QCOMPARE(readLine(first), QStringLiteral("ready"));
    QCOMPARE(readLine(second), QStringLiteral("ready"));
    for (QProcess *child : {&first, &second})
        child->write("go\n");
    QStringList outcomes = {readLine(first), readLine(second)};
    for (QProcess *child : {&first, &second})
        QVERIFY(child->waitForFinished(30000));
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{QStringLiteral("saved"), QStringLiteral("该身份证号已经登记！")}));
    QSqlDatabase db = folder.db();
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from ryxx where xingming='新住户'")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from ryxx")).toInt(), 6);
    // The occupancy counts the resident once: a fresh rebuild gives the same rows.
    // The rows a write rebuilds room by room get new keys: compared as a set.
    QStringList stored = occupancyRows(db);
    QCOMPARE(stored.filter(QStringLiteral("新住户")).size(), 1);
    rebuildOccupancy(db);
    QStringList rebuilt = occupancyRows(db);
    stored.sort();
    rebuilt.sort();
    QCOMPARE(rebuilt, stored);
}

void TestFaults::killedInsideWrite_data()
{
    QTest::addColumn<QString>("write");
    for (const char *name :
         {"batch", "rebuild", "check-in", "delete all", "visitor add", "visitor leaves", "visitor delete",
          "late return add", "late return delete", "repair open", "repair start", "repair close",
          "repair delete", "inspection save", "inspection delete", "fee add", "paid", "fee delete"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestFaults::killedInsideWrite()
{
    QFETCH(QString, write);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trial.s3db"));
    const QString journal = journalOf(path);
    QStringList before;
    {
        QSqlDatabase db = openFile(m_bigSample);
        before = tableDigests(db);
        db.close();
    }
    const QStringList arguments = {QStringLiteral("write"), write, path};

    // A run to the end gives the after state and how long the journal stays (the write transaction).
    QFile::remove(path);
    QVERIFY(QFile::copy(m_bigSample, path));
    QProcess child;
    child.start(QStringLiteral(QUORVEL_FAULTCHILD), arguments);
    QVERIFY(child.waitForStarted());
    QElapsedTimer clock;
    qint64 appeared = -1, gone = -1;
    clock.start();
    while (child.state() != QProcess::NotRunning && !child.waitForFinished(0)) {
        const bool there = exists(journal);
        if (there && appeared < 0)
            appeared = clock.nsecsElapsed();
        if (!there && appeared >= 0 && gone < 0)
            gone = clock.nsecsElapsed();
        QThread::usleep(50);
    }
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(appeared >= 0, "the write left no journal to watch");
    if (gone < 0)
        gone = clock.nsecsElapsed();
    const qint64 span = gone - appeared;
    QStringList after;
    {
        QSqlDatabase db = openFile(path);
        after = tableDigests(db);
        db.close();
    }
    QVERIFY(after != before);

    // Moments as parts of the write's span, spread so that the first few already cover it; the last ones
    // land past its end (the commit). Each moment once at least (or QUORVEL_KILLS kills), then more while
    // the time allowed lasts (QUORVEL_KILL_SECONDS, 10 by default).
    const double moments[] = {0.5, 0.02, 0.95, 0.25, 1.02, 0.75, 0.1, 0.9, 0.4, 0.98, 0, 0.55, 1.1, 0.7, 1.5};
    const qsizetype momentCount = sizeof moments / sizeof *moments;
    bool given = false;
    const int minimumKills = qEnvironmentVariableIntValue("QUORVEL_KILLS", &given);
    const int leastKills = given ? minimumKills : int(momentCount);
    const int allowedSeconds = qEnvironmentVariableIntValue("QUORVEL_KILL_SECONDS", &given);
    const qint64 allowedMs = (given ? allowedSeconds : 10) * 1000LL;
    QElapsedTimer budget;
    budget.start();
    KillTally tally;
    for (qsizetype next = 0; tally.tried < leastKills || budget.elapsed() < allowedMs; ++next) {
        const double moment = moments[next % momentCount];
        QFile::remove(journal);
        QFile::remove(path);
        QVERIFY(QFile::copy(m_bigSample, path));
        const bool inside = killDuringWrite(path, arguments, qint64(moment * double(span)));
        ++tally.tried;
        tally.inside += inside ? 1 : 0;

        const QString connection = QStringLiteral("faults-%1").arg(++connectionNumber);
        {
            QSqlDatabase db = openDatabase(path, connection);
            const QString check = integrity(db);
            const QStringList found = tableDigests(db);
            QVERIFY2(check == QLatin1String("ok"), qPrintable(check));
            QVERIFY2(found == before || found == after,
                     qPrintable(
                         QStringLiteral("killed at %1 of the write: %2").arg(moment).arg(found.join(u' '))));
            ++tally.survived;
            tally.foundBefore += found == before ? 1 : 0;
            tally.foundAfter += found == after ? 1 : 0;
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    qInfo("%s: write transaction %.1f ms; %d kills, %d inside the transaction, %d survived "
          "(%d found as before, %d as after)",
          qPrintable(write), double(span) / 1e6, tally.tried, tally.inside, tally.survived, tally.foundBefore,
          tally.foundAfter);
}

// The digests of the tables without the log, whose rows carry the moment of each run.
static QStringList withoutLog(QStringList digests)
{
    digests.removeIf([](const QString &digest) { return digest.startsWith(QStringLiteral("caozuorizhi:")); });
    return digests;
}

// The restore of a copy over a file whose data were wiped since, killed at moments spread over its run:
// after the clean-up of the next start the file is the wiped one or the copy's with the whole log (the wipe
// and the restore's own row), and nothing else is left in the folder.
void TestFaults::killedInsideRestore()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.s3db"));
    const QString wiped = dir.filePath(QStringLiteral("wiped.s3db"));
    const QString path = dir.filePath(QStringLiteral("trial.s3db"));
    QVERIFY(QFile::copy(m_bigSample, copy));
    QVERIFY(QFile::copy(m_bigSample, wiped));
    QStringList before, copied;
    {
        QSqlDatabase db = openFile(copy);
        copied = withoutLog(tableDigests(db));
        db.close();
        db = openFile(wiped);
        findWrite(QStringLiteral("delete all")).run(db);
        before = withoutLog(tableDigests(db));
        db.close();
    }
    QVERIFY(before != copied);
    const QStringList arguments = {QStringLiteral("restore"), copy, path};
    const QStringList folderBefore = {QStringLiteral("copy.s3db"), QStringLiteral("trial.s3db"),
                                      QStringLiteral("wiped.s3db")};

    // A run to the end gives its length.
    QVERIFY(QFile::copy(wiped, path));
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(QStringLiteral(QUORVEL_FAULTCHILD), arguments);
    QVERIFY(child.waitForFinished(60000));
    const qint64 span = clock.nsecsElapsed();
    QCOMPARE(child.exitCode(), 0);

    const double moments[] = {0.5, 0.3, 0.95, 0.7, 0.85, 0.6, 0.9, 0.4, 0.98, 0.2, 0.8, 0.75, 1.0, 0.65, 1.2};
    const qsizetype momentCount = sizeof moments / sizeof *moments;
    bool given = false;
    const int allowedSeconds = qEnvironmentVariableIntValue("QUORVEL_KILL_SECONDS", &given);
    const qint64 allowedMs = (given ? allowedSeconds : 10) * 1000LL;
    QElapsedTimer budget;
    budget.start();
    KillTally tally;
    for (qsizetype next = 0; tally.tried < momentCount || budget.elapsed() < allowedMs; ++next) {
        const double moment = moments[next % momentCount];
        if (next > 0) {
            QFile::remove(path);
            QVERIFY(QFile::copy(wiped, path));
            QProcess victim;
            QElapsedTimer wait;
            wait.start();
            victim.start(QStringLiteral(QUORVEL_FAULTCHILD), arguments);
            QVERIFY(victim.waitForStarted());
            while (wait.nsecsElapsed() < qint64(moment * double(span)) && !victim.waitForFinished(0))
                QThread::usleep(50);
            killAtOnce(victim);
            victim.waitForFinished(10000);
        }
        ++tally.tried;

        // What the next start does before it opens the file.
        removeUnfinishedRestore(path);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left, folderBefore);
        const QString connection = QStringLiteral("faults-%1").arg(++connectionNumber);
        {
            QSqlDatabase db = openDatabase(path, connection);
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            const QStringList found = withoutLog(tableDigests(db));
            QVERIFY2(found == before || found == copied,
                     qPrintable(QStringLiteral("killed at %1 of the restore").arg(moment)));
            const QStringList log =
                selectTexts(db, QStringLiteral("select dongzuo from caozuorizhi order by id"));
            if (found == copied) {
                // The wipe logged after the copy was made stays, and the restore is the last row.
                QVERIFY(log.size() >= 2);
                QCOMPARE(log.last(), QStringLiteral("恢复数据"));
                QCOMPARE(log.at(log.size() - 2), QStringLiteral("删除全部数据"));
                ++tally.foundAfter;
            } else {
                QVERIFY(!log.contains(QStringLiteral("恢复数据")));
                ++tally.foundBefore;
            }
            ++tally.survived;
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    qInfo("restore: %.1f ms a run; %d kills, %d survived (%d found as before, %d as after)",
          double(span) / 1e6, tally.tried, tally.survived, tally.foundBefore, tally.foundAfter);
    QVERIFY(tally.foundBefore > 0);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
