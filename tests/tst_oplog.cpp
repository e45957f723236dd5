/*
 * Checks the operation log table caozuorizhi. Each store write the pages use must add one row
 * naming the operator, the action and the building, while failed writes, refused changes and
 * writes that are not an operator's change add none. Most tests start from sampleFile, a sample
 * database whose log table has been dropped, so they can also check that the first logged write
 * creates the table. Writes are looked up by name in sampleWrites and run directly on the
 * connection. failedWriteLeavesNoRow makes each write fail at every row in turn with temporary
 * triggers, until one run goes through.
 */
#include "accounts/accountchangestore.h"
#include "app/mainwindow.h"
#include "backup/backupcheckstore.h"
#include "backup/backupstore.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"
#include "oplog/oplogstore.h"
#include "readings/settingstore.h"
#include "samplewrites.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

namespace {

int logRows(const QSqlDatabase &db)
{
    // A missing table counts as zero rows, so files of the original layout can be checked before
    // and after their first logged write.
    return hasOperationLog(db) ? scalarInt(db, QStringLiteral("select count(*) from caozuorizhi")) : 0;
}

// The sample, as a file of the original layout: the log its batch of rooms wrote is dropped.
QSqlDatabase sampleFile(const QTemporaryDir &dir)
{
    // Each call gets its own connection name, so databases opened by earlier tests stay apart.
    static int connection = 0;
    QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("sample.s3db")),
                                   QStringLiteral("oplog-%1").arg(++connection));
    prepareSchema(db);
    fillSample(db, 2, 3, 4);
    runChange(db, QStringLiteral("drop table caozuorizhi"));
    return db;
}

SampleWrite findWrite(const QString &name)
{
    // Returns a default SampleWrite when no write has the given name.
    for (const SampleWrite &write : sampleWrites())
        if (write.name == name)
            return write;
    return {};
}

QStringList schemaNames(const QSqlDatabase &db)
{
    // Lists tables and indexes together, sorted by name, so additions can be compared as plain
    // lists.
    return selectTexts(db, QStringLiteral("select name from sqlite_master order by name"));
}

} // namespace

class TestOpLog : public QObject
{
    Q_OBJECT
private slots:
    void eachWriteLogsOneRow_data();
    void eachWriteLogsOneRow();
    void failedWriteLeavesNoRow_data();
    void failedWriteLeavesNoRow();
    void tableAddedAtFirstWriteOnly();
    void correctionSaysBeforeAndAfter();
    void accountChangesNeverHoldPasswords_data();
    void accountChangesNeverHoldPasswords();
    void lastManagerKeepsTheRight();
    void unitPricesLogged();
    void restoreLoggedInRestoredFile();
};

void TestOpLog::eachWriteLogsOneRow_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("building");
    const struct
    {
        const char *write;
        QString action;
        QString building;
    } rows[] = {
        {"batch", QStringLiteral("批量添加房间"), QStringLiteral("9")},
        {"room edit", QStringLiteral("修改房间"), QStringLiteral("1")},
        {"room delete", QStringLiteral("删除房间"), QStringLiteral("1")},
        {"check-in", QStringLiteral("入住"), QStringLiteral("1")},
        {"modify", QStringLiteral("修改"), QStringLiteral("1")},
        {"delete several", QStringLiteral("删除"), QStringLiteral("1")},
        {"check-out", QStringLiteral("退房"), QStringLiteral("1")},
        {"transfer", QStringLiteral("调房"), QStringLiteral("1")},
        {"import", QStringLiteral("导入"), QStringLiteral("1")},
        {"reading save", QStringLiteral("水电录入"), QStringLiteral("1")},
        {"reading delete", QStringLiteral("删除水电"), QStringLiteral("1")},
        {"delete all", QStringLiteral("删除全部数据"), QString()},
        {"account add", QStringLiteral("账号变更"), QString()},
        {"account delete", QStringLiteral("账号变更"), QString()},
        // Neither is an operator's change: the occupancy rebuild and an old password stored hashed.
        {"rebuild", QString(), QString()},
        {"login of an old password", QString(), QString()},
    };
    // The row name is the write's name, passed on as data to look the write up.
    for (const auto &row : rows)
        QTest::newRow(row.write) << QString::fromLatin1(row.write) << row.action << row.building;
}

// Every write of the sample, run as the stores run it for the pages: one row naming the operator.
void TestOpLog::eachWriteLogsOneRow()
{
    QFETCH(QString, write);
    QFETCH(QString, action);
    QFETCH(QString, building);
    QTemporaryDir dir;
    QSqlDatabase db = sampleFile(dir);
    // The sample starts with no log table.
    QCOMPARE(logRows(db), 0);
    findWrite(write).run(db);
    // An empty action marks a write that must leave the log empty.
    if (action.isEmpty()) {
        QCOMPARE(logRows(db), 0);
        return;
    }
    QCOMPARE(logRows(db), 1);
    QSqlQuery row = runSelect(db, QStringLiteral("select * from caozuorizhi"));
    QVERIFY(row.next());
    QCOMPARE(readText(row, QStringLiteral("zhanghao")), QStringLiteral("admin"));
    QCOMPARE(readText(row, QStringLiteral("dongzuo")), action);
    // Writes not tied to one building are compared with an empty text.
    QCOMPARE(readText(row, QStringLiteral("louhao")), building);
    QVERIFY(!readText(row, QStringLiteral("neirong")).isEmpty());
    const QDateTime when = readDateTime(row, QStringLiteral("sj"));
    // The stored time must lie within 600 seconds of now, on either side, which allows for a slow
    // run.
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 600);
}

void TestOpLog::failedWriteLeavesNoRow_data()
{
    QTest::addColumn<QString>("write");
    // The same writes as eachWriteLogsOneRow, minus the two that log nothing.
    for (const char *name : {"batch", "room edit", "room delete", "check-in", "modify", "delete several",
                             "check-out", "transfer", "import", "reading save", "reading delete",
                             "delete all", "account add", "account delete"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A temporary trigger fails the n-th row write of the six tables; until the write goes through, each
// failure leaves the log as it was (no table at all, here).
void TestOpLog::failedWriteLeavesNoRow()
{
    QFETCH(QString, write);
    QTemporaryDir dir;
    QSqlDatabase db = sampleFile(dir);
    runChange(db, QStringLiteral("create temp table fault(rowsleft integer)"));
    runChange(db, QStringLiteral("insert into fault values(0)"));
    // The triggers cover insert, update and delete on each required table. Each one lowers
    // rowsleft before a row write and aborts once it reaches zero. With rowsleft 1, the first row
    // write aborts; with 3, two writes go through and the third aborts.
    for (const QString &table : requiredTables())
        for (const char *event : {"insert", "update", "delete"})
            runChange(db, QStringLiteral("create temp trigger fault_%1_%2 before %2 on %1 begin "
                                         "update fault set rowsleft=rowsleft-1; "
                                         "select raise(abort,'injected fault') where (select rowsleft from "
                                         "fault)=0; end")
                              .arg(table, QString::fromLatin1(event)));
    int failures = 0;
    // n grows until the write needs fewer than n row writes, so no trigger aborts it. 999 bounds
    // the loop.
    for (int n = 1; n < 1000; ++n) {
        runChange(db, QStringLiteral("update fault set rowsleft=:n"), {{QStringLiteral("n"), n}});
        try {
            findWrite(write).run(db);
        } catch (const DatabaseError &) {
            ++failures;
            // After each aborted write the log table is still absent, so a partly done write
            // leaves no trace in the log.
            QVERIFY(!hasOperationLog(db));
            continue;
        }
        // The first run that throws nothing ends the loop.
        break;
    }
    // At least one failure shows that the triggers fired for this write.
    QVERIFY(failures > 0);
    QCOMPARE(logRows(db), 1);
}

// A file of the original layout keeps it until the first logged write, which adds the table and its index
// on the time and nothing else.
void TestOpLog::tableAddedAtFirstWriteOnly()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // TestFolder's database is used here, so the main window can start on it.
    fillSample(db, 2, 3, 4);
    runChange(db, QStringLiteral("drop table caozuorizhi"));
    const QStringList before = schemaNames(db);
    {
        // The window is opened and closed in this block. Starting it must not change the schema.
        auto window = startMainWindow(folder);
        QVERIFY(window);
    }
    QCOMPARE(schemaNames(db), before);
    findWrite(QStringLiteral("check-in")).run(db);
    QStringList after = before;
    // The first logged write adds only the table and its index caozuorizhi_sj.
    after << QStringLiteral("caozuorizhi") << QStringLiteral("caozuorizhi_sj");
    after.sort();
    QCOMPARE(schemaNames(db), after);
    QVERIFY(scalar(db, QStringLiteral("select sql from sqlite_master where name='caozuorizhi_sj'"))
                .toString()
                .contains(QStringLiteral("(sj)")));
    // A second logged write adds nothing more to the schema.
    findWrite(QStringLiteral("reading save")).run(db);
    QCOMPARE(schemaNames(db), after);
}

void TestOpLog::correctionSaysBeforeAndAfter()
{
    QTemporaryDir dir;
    QSqlDatabase db = sampleFile(dir);
    findWrite(QStringLiteral("modify")).run(db);
    const QString summary = scalar(db, QStringLiteral("select neirong from caozuorizhi")).toString();
    // The summary lists each changed field as before → after, with 空 for an empty before. The name
    // is not changed here, so it is left out.
    QVERIFY2(summary.contains(QStringLiteral("退房时间 空 → ")), qPrintable(summary));
    QVERIFY2(!summary.contains(QStringLiteral("姓名")), qPrintable(summary));
}

void TestOpLog::accountChangesNeverHoldPasswords_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("reset") << QStringLiteral("reset");
    QTest::newRow("own") << QStringLiteral("own");
}

// The new password is nowhere in the file, neither in the log nor in the accounts.
void TestOpLog::accountChangesNeverHoldPasswords()
{
    QFETCH(QString, change);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("first1"), 0, 0);
    QSqlDatabase db = folder.db();
    const QString password = QStringLiteral("Zq7新密码xw");
    const int clerk = scalarInt(db, QStringLiteral("select id from zhanghao where zhanghao='clerk'"));
    // For reset, the administrator sets the clerk's password. For own, the clerk first tries a
    // wrong old password, then changes it.
    if (change == QStringLiteral("reset")) {
        QCOMPARE(resetPassword(db, clerk, password, password, QStringLiteral("admin")), QString());
    } else {
        QCOMPARE(changeOwnPassword(db, QStringLiteral("clerk"), QStringLiteral("wrong1"), password, password),
                 QStringLiteral("原密码不正确！"));
        // The refused try logs nothing.
        QCOMPARE(logRows(db), 0);
        QCOMPARE(changeOwnPassword(db, QStringLiteral("clerk"), QStringLiteral("first1"), password, password),
                 QString());
    }
    QCOMPARE(logRows(db), 1);
    // The log names whoever made the change.
    QCOMPARE(scalar(db, QStringLiteral("select zhanghao from caozuorizhi")).toString(),
             change == QStringLiteral("reset") ? QStringLiteral("admin") : QStringLiteral("clerk"));
    // Closed first, so the raw file is read with no connection open on it.
    db.close();
    QFile file(folder.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes of the file contain neither the new password nor the clerk's first one.
    QVERIFY(!bytes.contains(password.toUtf8()));
    QVERIFY(!bytes.contains(QByteArrayLiteral("first1")));
}

void TestOpLog::lastManagerKeepsTheRight()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("first1"), 0, 0);
    QSqlDatabase db = folder.db();
    const int admin = scalarInt(db, QStringLiteral("select id from zhanghao where zhanghao='admin'"));
    const int clerk = scalarInt(db, QStringLiteral("select id from zhanghao where zhanghao='clerk'"));
    // Taking rygl from admin while admin is the only holder is refused and logs nothing. Once the
    // clerk holds both rights, admin can lose both, which gives two logged writes.
    QVERIFY(setAccountRights(db, admin, true, false, QStringLiteral("admin"))
                .contains(QStringLiteral("最后一个")));
    QCOMPARE(logRows(db), 0);
    QCOMPARE(setAccountRights(db, clerk, true, true, QStringLiteral("admin")), QString());
    QCOMPARE(setAccountRights(db, admin, false, false, QStringLiteral("admin")), QString());
    QCOMPARE(scalarInt(db, QStringLiteral("select rygl from zhanghao where zhanghao='admin'")), 0);
    QCOMPARE(logRows(db), 2);
    // Five characters are refused by the shared password check.
    QCOMPARE(newPasswordRefusal(QStringLiteral("12345"), QStringLiteral("12345")),
             QStringLiteral("新密码至少要6个字符！"));
}

void TestOpLog::unitPricesLogged()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // A non-numeric water price is refused and logs nothing.
    QVERIFY(!saveUnitPrices(db, {QStringLiteral("x"), QString()}, QStringLiteral("admin")).isEmpty());
    QCOMPARE(logRows(db), 0);
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("3.5"), QString()}, QStringLiteral("admin")), QString());
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("4"), QString()}, QStringLiteral("clerk")), QString());
    // Each accepted price logs its operator, the action and the water price as before → after,
    // with 空 when no price was stored.
    QCOMPARE(
        selectTexts(db, QStringLiteral("select zhanghao || ':' || dongzuo || ':' || neirong from caozuorizhi "
                                       "order by id")),
        (QStringList{QStringLiteral("admin:修改单价:水价 空 → 3.5"),
                     QStringLiteral("clerk:修改单价:水价 3.5 → 4")}));
}

// The restored file holds the log as it was in the copy, the rows written since the copy, and then the
// restore itself.
void TestOpLog::restoreLoggedInRestoredFile()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 2, 3, 4);
    // A copy dated a day back. Its log holds only the batch-of-rooms row that fillSample wrote.
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    findWrite(QStringLiteral("check-in")).run(db);
    // Two rows: the batch from fillSample, and the check-in written after the copy was made.
    QCOMPARE(logRows(db), 2);
    const BackupSummary checked = checkBackup(copy);
    // The clerk restores, so the last row names the clerk.
    restoreBackup(db, checked, QStringLiteral("clerk"));
    QCOMPARE(
        selectTexts(db, QStringLiteral("select zhanghao || ':' || dongzuo from caozuorizhi order by id")),
        (QStringList{QStringLiteral("admin:批量添加房间"), QStringLiteral("admin:入住"),
                     QStringLiteral("clerk:恢复数据")}));
}

QTEST_MAIN(TestOpLog)
#include "tst_oplog.moc"
