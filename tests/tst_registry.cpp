/*
 * Checks that one registry of tables, with their columns, indexes, kinds and wipe flags, agrees
 * with the code that makes, checks, wipes and copies databases. Each test opens a TestFolder
 * database, which is a file or a server depending on how the tests are run. It builds tables
 * through ensureTable or through the new-database path, then compares what the engine reports with
 * what registeredTables lists. Order matters in several tests: tables are made before they are
 * filled, and filled before the wipe or the copy. A backup copy's connection is closed and removed
 * before the file is checked.
 */
#include "backup/backupcheckstore.h"
#include "backup/backupstore.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/lookup.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/servercopy.h"
#include "db/serverschema.h"
#include "db/sql.h"
#include "hygiene/hygienestore.h"
#include "oplog/oplogstore.h"
#include "payments/paymentstore.h"
#include "readings/readingstore.h"
#include "rooms/wipestore.h"
#include "testsupport.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

// The registry of tables against everything that reads it: a new database, the tables the stores make,
// the presence check, the backup and restore check, 删除全部数据 and the copy to a server. A table added to
// the registry is then made, checked, wiped and copied without another list to update.
class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void registryIsConsistent();
    void newDatabaseHoldsTheRegisteredSchema();
    void everyTableIsMadeAsRegistered();
    void olderLayoutGainsTheLookupIndexes();
    void departmentsWalkGivesWhatTheGroupByGave();
    void presenceCheck();
    void backupCheckNamesEveryStoredTable();
    void wipeEmptiesEveryRegisteredTableOfPeopleAndRooms();
    void wipeOfAFileWithoutLedgers();
    void deletedReadingTakesItsPayment();
    void orphansOfOldFilesAreListed();
    void serverCopyTakesEveryRegisteredTable();
};

namespace {

// The names of all tables and indexes in the current schema, in lower case. PostgreSQL needs two
// catalog queries, while SQLite lists both kinds in sqlite_master.
QSet<QString> objectsOf(const QSqlDatabase &db)
{
    const SqlEngine engine = engineOf(db);
    QSet<QString> names;
    const QStringList statements =
        engine == SqlEngine::PostgreSQL
            ? QStringList{QStringLiteral("select table_name from information_schema.tables where "
                                         "table_schema=current_schema() and table_type='BASE TABLE'"),
                          QStringLiteral(
                              "select indexname from pg_indexes where schemaname=current_schema()")}
            : QStringList{QStringLiteral("select name from sqlite_master where type in ('table','index')")};
    // Objects the engine makes for itself are skipped, so only the program's own objects are
    // compared. Lowering the names makes the comparison ignore case.
    for (const QString &statement : statements)
        for (const QString &name : selectTexts(db, statement))
            if (!isEngineObject(name, engine))
                names.insert(name.toLower());
    return names;
}

// The column names of a registered column list ("id integer primary key, louhao text, ...").
QStringList columnNames(const QString &columns)
{
    // Only the first word of each comma-separated part is kept. For example, "id integer primary
    // key, louhao text" gives ["id", "louhao"], in the registered order that later comparisons
    // rely on.
    QStringList names;
    for (const QString &part : columns.split(QLatin1Char(',')))
        names << part.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return names;
}

// Makes every registered table the engine supports, ledgers included. Because ensureTable is
// called for each of them, a second call must leave the database unchanged.
void ensureEveryTable(const QSqlDatabase &db)
{
    for (const RegisteredTable &table : registeredTables())
        if (existsOn(table, engineOf(db)))
            ensureTable(db, table.name);
}

// One row in every registered table the database has; returns the rows per table.
QHash<QString, int> fillEveryTable(const QSqlDatabase &db)
{
    // A table missing from this database is skipped and gets no entry, so later lookups with
    // value() read it as 0.
    QHash<QString, int> rows;
    for (const RegisteredTable &table : registeredTables()) {
        if (!tableExists(db, table.name))
            continue;
        // shezhi and zhanghao get explicit rows. Every other table takes a row of defaults, except
        // schema_version, which already holds its row.
        if (table.name == QStringLiteral("shezhi"))
            runChange(db, QStringLiteral("insert into shezhi(xiang,zhi) values('shuijia','3.5')"));
        else if (table.name == QStringLiteral("zhanghao"))
            runChange(db,
                      QStringLiteral("insert into zhanghao(zhanghao,mima,del,rygl) values('admin','x',1,1)"));
        else if (table.name != QStringLiteral("schema_version")) // the server's stamp is there already
            runChange(db, QStringLiteral("insert into %1 default values").arg(table.name));
        // The count is read after the insert, so rows the database already held are included in
        // the figure the wipe test compares against.
        rows.insert(table.name, scalarInt(db, QStringLiteral("select count(*) from ") + table.name));
    }
    return rows;
}

} // namespace

void TestRegistry::registryIsConsistent()
{
    // Table and index names share one set, so an index may not reuse any table's or other index's
    // name.
    QSet<QString> names;
    for (const RegisteredTable &table : registeredTables()) {
        QVERIFY2(!names.contains(table.name), qPrintable(table.name));
        names.insert(table.name);
        QVERIFY2(!table.label.isEmpty(), qPrintable(table.name));
        QVERIFY2(!table.serverColumns.isEmpty(), qPrintable(table.name));
        // A table has file columns exactly when it exists on SQLite. A server-only table has none.
        QCOMPARE(table.fileColumns.isEmpty(), !existsOn(table, SqlEngine::SQLite));
        // The same columns on both engines, a file's later ones included.
        if (existsOn(table, SqlEngine::SQLite)) {
            // The file's first column list followed by each later addition must give the server's
            // columns in the same order.
            QStringList fileNames = columnNames(table.fileColumns);
            for (const QString &later : table.laterFileColumns)
                fileNames << columnNames(later);
            QCOMPARE(fileNames, columnNames(table.serverColumns));
        }
        for (const RegisteredIndex &index : table.indexes) {
            QVERIFY2(!names.contains(index.name), qPrintable(index.name));
            names.insert(index.name);
            // The index statement must name its own table in the form " on <table>(", so an index
            // cannot be registered under the wrong table.
            QVERIFY2(index.statement.contains(QStringLiteral(" on ") + table.name + QLatin1Char('(')),
                     qPrintable(index.statement));
        }
    }
    // The rows of people are wiped with the rooms, except the log that says who did what.
    QStringList keptPeople;
    for (const RegisteredTable &table : registeredTables())
        if (table.holdsPeople && !table.wiped)
            keptPeople << table.name;
    // Exactly one table of people survives the wipe, and it is the log.
    QCOMPARE(keptPeople, QStringList{QStringLiteral("caozuorizhi")});
    // Every ledger goes with the rooms and residents; the accounts, settings and log stay.
    for (const QString &ledger : registeredTableNames(TableKind::Ledger))
        QVERIFY2(wipedTables().contains(ledger), qPrintable(ledger));
    for (const QString &kept :
         {QStringLiteral("zhanghao"), QStringLiteral("shezhi"), QStringLiteral("caozuorizhi")})
        QVERIFY2(!wipedTables().contains(kept), qPrintable(kept));
    // The list the presence and backup checks use is the StoredFormat names in registry order.
    QCOMPARE(requiredTables(), registeredTableNames(TableKind::StoredFormat));
}

void TestRegistry::newDatabaseHoldsTheRegisteredSchema()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const SqlEngine engine = engineOf(db);
    QSet<QString> expected;
    for (const RegisteredTable &table : registeredTables()) {
        // A new database gets every StoredFormat table, plus ProgramOwn tables only on PostgreSQL.
        // Ledgers are made later, on first use.
        const bool made = table.kind == TableKind::StoredFormat ||
                          (table.kind == TableKind::ProgramOwn && engine == SqlEngine::PostgreSQL);
        if (!made || !existsOn(table, engine))
            continue;
        expected.insert(table.name);
        for (const RegisteredIndex &index : table.indexes)
            if (existsOn(index, engine))
                expected.insert(index.name);
    }
    // Equality also rules out extra objects, such as ledgers or indexes of tables that were not
    // made.
    QCOMPARE(objectsOf(db), expected);
    QCOMPARE(storedSchemaVersion(db), schemaVersion);
}

void TestRegistry::olderLayoutGainsTheLookupIndexes()
{
    // A database of layout 2 (or an office's file from before the stamp) without the indexes of version 3.
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The full set of objects is recorded before the indexes are dropped, so the upgrade has to
    // restore exactly this set.
    const QSet<QString> complete = objectsOf(db);
    const QStringList added = {QStringLiteral("ryxx_key"),        QStringLiteral("ryxx_identity"),
                               QStringLiteral("ryxx_department"), QStringLiteral("ryxx_checkin"),
                               QStringLiteral("ryxx_checkout"),   QStringLiteral("shuidianfei_date")};
    for (const QString &index : added) {
        QVERIFY2(complete.contains(index), qPrintable(index));
        runChange(db, QStringLiteral("drop index ") + index);
    }
    // The layout stamp lives in a table on a server and in SQLite's user_version in a file. Both
    // are set back to 2.
    if (isServer(db))
        runChange(db, QStringLiteral("update %1 set version=2").arg(serverVersionTable()));
    else
        runChange(db, QStringLiteral("PRAGMA user_version = 2"));
    QCOMPARE(storedSchemaVersion(db), 2);

    // The upgrade has to make the dropped indexes again and raise the stamp to the current
    // schemaVersion.
    upgradeLayout(db);
    QCOMPARE(objectsOf(db), complete);
    QCOMPARE(storedSchemaVersion(db), schemaVersion);
}

void TestRegistry::departmentsWalkGivesWhatTheGroupByGave()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // An empty ryxx gives an empty list.
    QCOMPARE(departments(db), QStringList());
    // NULL, blanks, spaces around, repeats, digits, Latin in both cases, in no order.
    const QList<QVariant> values = {QStringLiteral("计算机"), QVariant(),
                                    QStringLiteral("外语"),   QStringLiteral(" 计算机"),
                                    QStringLiteral("10班"),   QStringLiteral("计算机"),
                                    QStringLiteral("2班"),    QStringLiteral("b"),
                                    QStringLiteral("B"),      QVariant(),
                                    QStringLiteral("外语 ")};
    for (const QVariant &value : values)
        runChange(db, QStringLiteral("insert into ryxx(xingming,bumen) values('某',:b)"),
                  {{QStringLiteral("b"), value}});
    // A bound empty text may arrive as NULL: the blank one is written as it stands.
    runChange(db, QStringLiteral("insert into ryxx(xingming,bumen) values('某','')"));
    const QStringList grouped = lookupItems(db, QStringLiteral("ryxx"), QStringLiteral("bumen"));
    // Twelve rows carry ten distinct values if the two NULLs count as one and leading and trailing
    // spaces and letter case are kept. That is the count the grouped list must have.
    QCOMPARE(grouped.size(), 10);
    // departments must match the grouped lookup element for element, order included.
    QCOMPARE(departments(db), grouped);
    // Comparing again after the NULL rows are removed covers the case with no NULL group.
    runChange(db, QStringLiteral("delete from ryxx where bumen is null"));
    QCOMPARE(departments(db), lookupItems(db, QStringLiteral("ryxx"), QStringLiteral("bumen")));
}

void TestRegistry::everyTableIsMadeAsRegistered()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const SqlEngine engine = engineOf(db);
    ensureEveryTable(db);
    // Twice changes nothing.
    ensureEveryTable(db);
    // After ensureEveryTable, the objects must be the program's full set for this engine.
    QCOMPARE(objectsOf(db), programObjectNames(engine));
    for (const RegisteredTable &table : registeredTables()) {
        if (!existsOn(table, engine))
            continue;
        // Each table's actual columns must follow the registered list for its engine, in order.
        QCOMPARE(tableColumns(db, table.name),
                 columnNames(engine == SqlEngine::PostgreSQL ? table.serverColumns : table.fileColumns));
    }
    for (const RegisteredTable &table : registeredTables())
        for (const RegisteredIndex &index : table.indexes)
            QCOMPARE(programObjectNames(engine).contains(index.name), existsOn(index, engine));
}

void TestRegistry::presenceCheck()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    for (const QString &ledger : registeredTableNames(TableKind::Ledger)) {
        // A new database has no ledger until ensureTable makes it.
        QVERIFY2(!tableExists(db, ledger), qPrintable(ledger));
        ensureTable(db, ledger);
        QVERIFY2(tableExists(db, ledger), qPrintable(ledger));
    }
    for (const QString &table : requiredTables())
        QVERIFY2(tableExists(db, table), qPrintable(table));
    // A name that only starts like a registered table is not reported as present.
    QVERIFY(!tableExists(db, QStringLiteral("fjse")));
    if (!folder.onServer()) // a file's names are case-blind, as the engine reads them
        QVERIFY(tableExists(db, QStringLiteral("FJSET")));
    // ensureTable refuses a name the registry does not hold.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ensureTable(db, QStringLiteral("unknown")));
}

void TestRegistry::backupCheckNamesEveryStoredTable()
{
    // Each stored table missing in turn is named; a missing table of the program or a ledger is no fault.
    QTemporaryDir dir;
    // Every kind of table is dropped in turn, but only the StoredFormat ones must make the check
    // fail.
    QStringList cases = registeredTableNames(TableKind::StoredFormat);
    cases << registeredTableNames(TableKind::ProgramOwn) << registeredTableNames(TableKind::Ledger);
    int n = 0;
    for (const QString &missing : std::as_const(cases)) {
        // Each case writes its own numbered file, so no case reads a file changed by an earlier
        // one.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("copy-%1.s3db").arg(++n));
        {
            QSqlDatabase file = openDatabase(path, QStringLiteral("registry-copy"));
            ensureEveryTable(file);
            runChange(file, QStringLiteral("drop table ") + missing);
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("registry-copy"));
        const bool stored = requiredTables().contains(missing);
        try {
            // If the check accepts the file, the dropped table must not be a required one.
            checkBackup(path);
            QVERIFY2(!stored, qPrintable(missing + QStringLiteral(" missing was accepted")));
        } catch (const BackupError &e) {
            QVERIFY2(stored, qPrintable(e.text()));
            // The error text must name the missing table after the fixed prefix.
            QVERIFY2(e.text().contains(QStringLiteral("缺少数据表：") + missing), qPrintable(e.text()));
        }
    }
}

void TestRegistry::wipeEmptiesEveryRegisteredTableOfPeopleAndRooms()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    ensureEveryTable(db);
    const QHash<QString, int> before = fillEveryTable(db);
    deleteAllData(db, QStringLiteral("admin"));
    for (const RegisteredTable &table : registeredTables()) {
        if (!existsOn(table, engineOf(db)))
            continue;
        const int rows = scalarInt(db, QStringLiteral("select count(*) from ") + table.name);
        // The wipe writes one log entry of its own, so the log table ends with one row more than
        // before.
        const int kept = before.value(table.name) + (table.name == operationLogTable() ? 1 : 0);
        // Wiped tables must be empty; every other table keeps the count fillEveryTable recorded.
        QVERIFY2(rows == (table.wiped ? 0 : kept),
                 qPrintable(QStringLiteral("%1: %2 rows").arg(table.name).arg(rows)));
    }
    const QString logged = scalar(db, QStringLiteral("select neirong from caozuorizhi where "
                                                     "dongzuo='删除全部数据'"))
                               .toString();
    for (const RegisteredTable &table : registeredTables())
        if (table.wiped)
            QVERIFY2(logged.contains(table.label + QStringLiteral(" 1")), qPrintable(logged));
    // Each wiped table has exactly one label.
    QCOMPARE(wipedTableLabels().size(), wipedTables().size());
}

void TestRegistry::wipeOfAFileWithoutLedgers()
{
    // A file that never used a ledger has none of their tables; the wipe neither fails nor makes them.
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Only the room block is added here. No ledger table is ever made in this file.
    addRoomBlock(db, QStringLiteral("1号楼"), QStringLiteral("1"), QStringLiteral("1-2"));
    deleteAllData(db, QStringLiteral("admin"));
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), 0);
    for (const QString &ledger : registeredTableNames(TableKind::Ledger))
        QVERIFY2(!tableExists(db, ledger), qPrintable(ledger));
    const QString logged =
        scalar(db, QStringLiteral("select neirong from caozuorizhi where dongzuo='删除全部数据'")).toString();
    // The log entry must give the rooms with a count of 2 and must not hold the other label
    // checked. Tables the file lacks are not reported.
    QVERIFY2(logged.contains(QStringLiteral("房间 2")) && !logged.contains(QStringLiteral("访客")),
             qPrintable(logged));
}

void TestRegistry::deletedReadingTakesItsPayment()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1号楼"), QStringLiteral("1"), QStringLiteral("1"));
    // Two readings in the same room, both marked paid below, so each has its own row in jiaofei.
    const int reading = addStoredReading(db, 1, QStringLiteral("3"));
    const int other = addStoredReading(db, 1, QStringLiteral("4"));
    runChange(db, QStringLiteral("update shuidianfei set shuifeijine=10"));
    // setPaid reports how many items it marked, here both readings.
    QCOMPARE(setPaid(db, {{PaymentKind::Reading, reading}, {PaymentKind::Reading, other}}, true,
                     QDate(2026, 3, 1), QStringLiteral("admin")),
             2);
    deleteReading(db, reading, QStringLiteral("admin"));
    // Only the payment of the deleted reading goes; the other reading's payment row stays.
    QCOMPARE(selectTexts(db, QStringLiteral("select sdf_id from jiaofei")),
             QStringList{QString::number(other)});
}

void TestRegistry::orphansOfOldFilesAreListed()
{
    // A file written before deletes took their ledgers' rows along: a reading and a score of a room that
    // is gone, a fee of a resident who is gone, the payment of a reading that is gone.
    TestFolder folder;
    QSqlDatabase db = folder.db();
    ensureEveryTable(db);
    // The ids 99, 98 and 97 belong to no room, reading or resident in this database, so each row
    // points at nothing.
    runChange(db, QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,shuifeijine,dianfeijine) "
                                 "values(99,'2026-03-01 00:00:00.000',12.5,0)"));
    runChange(db, QStringLiteral("insert into jiaofei(sdf_id,zt) values(98,1)"));
    runChange(db, QStringLiteral("insert into zhusufei(ry_id,xueqi,jine,zt) values(97,'2026年春季',800,0)"));
    runChange(db, QStringLiteral(
                      "insert into weisheng(fj_id,jcrq,fenshu) values(99,'2026-03-01 00:00:00.000',80)"));
    // The payments list must still show the orphan reading and the orphan fee, one label each.
    QCOMPARE(selectTexts(
                 db, QStringLiteral("select lb from (%1) as t order by lb").arg(paymentsListStatement(db))),
             (QStringList{QStringLiteral("住宿费"), QStringLiteral("水电费")}));
    // The unpaid lists only have to run without an error when rows point at nothing.
    for (const UnpaidGrouping grouping : {UnpaidGrouping::Room, UnpaidGrouping::Resident})
        runSelect(db, unpaidListStatement(db, grouping));
    QSqlQuery scores = runSelect(db, inspectionsListStatement(true),
                                 {{QStringLiteral("from"), QStringLiteral("2026-01-01")},
                                  {QStringLiteral("to"), QStringLiteral("2027-01-01")}});
    // The orphan score is still listed, with an empty building name because its room is missing.
    QVERIFY(scores.next());
    QCOMPARE(readText(scores, QStringLiteral("louhao")), QString());
    // The first rows put into the empty shuidianfei and zhusufei are the orphans, and both must
    // still yield receipt items.
    QCOMPARE(receiptItems(db, {{PaymentKind::Reading, 1}, {PaymentKind::Fee, 1}}).size(), 2);
}

void TestRegistry::serverCopyTakesEveryRegisteredTable()
{
    TestFolder folder;
    if (!folder.onServer())
        QSKIP("the copy goes to a server (QUORVEL_TEST_PG, QUORVEL_TEST_ON_SERVER)");
    QTemporaryDir dir;
    QSqlDatabase file = openDatabase(QDir(dir.path()).filePath(QStringLiteral("office.s3db")),
                                     QStringLiteral("registry-file"));
    prepareSchema(file);
    ensureEveryTable(file);
    // ensureEveryTable does not make these two shuidianfei columns in this file, so they are added
    // by hand before the copy.
    runChange(file, QStringLiteral("alter table shuidianfei add column sbds numeric"));
    runChange(file, QStringLiteral("alter table shuidianfei add column dbds numeric"));
    // Filling after the columns exist means every table the copy reads holds at least one row.
    fillEveryTable(file);
    const QList<CopiedTable> counts = copyFileToServer(file, folder.db());
    QStringList copied;
    for (const CopiedTable &table : counts) {
        copied << table.table;
        // Each table must arrive with as many rows as the file held.
        QCOMPARE(table.serverRows, table.fileRows);
        QVERIFY2(table.fileRows > 0, qPrintable(table.table));
    }
    QStringList expected;
    for (const RegisteredTable &table : registeredTables())
        if (existsOn(table, SqlEngine::SQLite))
            expected << table.name;
    // The comparison is ordered, so the copy must report the file's tables in registry order, and
    // only those.
    QCOMPARE(copied, expected);
    file.close();
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
