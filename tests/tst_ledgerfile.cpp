/*
 * Opens a database file laid out as before the ledgers, uses each ledger page once, and requires
 * that the file gained only new tables and an index. contentsOf takes a snapshot of every schema
 * object's SQL, every table's rows with their value types, and the user_version. One snapshot is
 * taken before the window starts, and the schema is compared again after the pages are only
 * opened. A final snapshot is taken after the window is destroyed. Every object and row of the
 * first snapshot must come through unchanged, and the new objects must be exactly the five listed.
 */
#include "app/mainwindow.h"
#include "db/filestamp.h"
#include "db/sql.h"
#include "ledgertab.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>

namespace {

// Everything the file holds: each object's definition, each table's rows with their stored types, and
// the version stamp.
struct FileContents
{
    // Keyed by type and name so that a table and an index are kept apart. The value is the stored
    // SQL text.
    QMap<QString, QString> objects; // "table fjset" → its SQL
    // Maps each table name to one text per row, in rowid order. Each cell is written as
    // name:type=value, and the cells are joined by '|'.
    QMap<QString, QStringList> rows;
    int version = 0;
};

FileContents contentsOf(const QSqlDatabase &db)
{
    FileContents contents;
    QStringList tables;
    QSqlQuery objects = runSelect(db, QStringLiteral("select type, name, sql from sqlite_master"));
    while (objects.next()) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        contents.objects.insert(type + QLatin1Char(' ') + name, objects.value(2).toString());
        if (type == QStringLiteral("table"))
            tables << name;
    }
    for (const QString &table : std::as_const(tables)) {
        // Our own table names, never an input.
        QSqlQuery rows = runSelect(db, QStringLiteral("select * from %1 order by rowid").arg(table));
        QStringList texts;
        while (rows.next()) {
            QStringList cells;
            const QSqlRecord record = rows.record();
            for (int i = 0; i < record.count(); ++i)
                cells << QStringLiteral("%1:%2=%3")
                             .arg(record.fieldName(i), QString::fromLatin1(rows.value(i).typeName()),
                                  rows.value(i).isNull() ? QStringLiteral("NULL") : rows.value(i).toString());
            texts << cells.join(QLatin1Char('|'));
        }
        // Every commit of the program renews its stamp.
        texts.removeIf([](const QString &row) {
            return row.startsWith(QStringLiteral("xiang:QString=") + fileStampKey() + QLatin1Char('|'));
        });
        contents.rows.insert(table, texts);
    }
    contents.version = scalarInt(db, QStringLiteral("PRAGMA user_version"));
    return contents;
}

// An office's file as it was before the ledgers: the six tables, each holding rows.
void seedOriginalFile(TestFolder &folder)
{
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    addRoomBlock(folder.db(), QStringLiteral("1号楼"), QStringLiteral("1-2"), QStringLiteral("1-2"));
    addResident(folder.db(), QStringLiteral("李娜"), QStringLiteral("1号楼"), QStringLiteral("1楼"),
                QStringLiteral("101"), QString(), QStringLiteral("110101199003071234"));
    addResident(folder.db(), QStringLiteral("刘洋"), QStringLiteral("1号楼"), QStringLiteral("2楼"),
                QStringLiteral("201"), QStringLiteral("2016-05-01"), QStringLiteral("320102199511230018"));
    runChange(folder.db(), QStringLiteral("insert into fangjianshebei(fj_id, kt) select id, 1 from fjset"));
    addStoredReading(folder.db(), scalarInt(folder.db(), QStringLiteral("select min(id) from fjset")),
                     QStringLiteral("12.5"));
    // The seeding helpers log as the program does; a file of that time had no log.
    runChange(folder.db(), QStringLiteral("drop table if exists caozuorizhi"));
}

} // namespace

class TestLedgerFile : public QObject
{
    Q_OBJECT
private slots:
    void originalFileGainsOnlyTheLedgerTables();
};

void TestLedgerFile::originalFileGainsOnlyTheLedgerTables()
{
    TestFolder folder;
    seedOriginalFile(folder);
    const FileContents before = contentsOf(folder.db());
    // The seed must give four fjset rows before this snapshot serves as the baseline.
    QCOMPARE(before.rows.value(QStringLiteral("fjset")).size(), 4);

    auto window = startMainWindow(folder);
    QVERIFY(window);
    // Looking at the ledgers adds nothing.
    for (const char *name : {"visitorsPage", "lateReturnsPage", "repairsPage"})
        QVERIFY(openLedgerPage(*window, QString::fromLatin1(name)));
    // Only the schema is compared at this point.
    QCOMPARE(contentsOf(folder.db()).objects, before.objects);

    QWidget *repairs = openLedgerPage(*window, QStringLiteral("repairsPage"));
    auto *building = control<QComboBox>(repairs, "repairBuilding");
    // The building, floor and room are chosen in that order, each by its shown text.
    building->setCurrentIndex(building->findText(QStringLiteral("1号楼")));
    auto *floor = control<QComboBox>(repairs, "repairFloor");
    floor->setCurrentIndex(floor->findText(QStringLiteral("1楼")));
    auto *room = control<QComboBox>(repairs, "repairRoom");
    room->setCurrentIndex(room->findText(QStringLiteral("101")));
    control<QLineEdit>(repairs, "repairReporter")->setText(QStringLiteral("李娜"));
    control<QLineEdit>(repairs, "repairDescription")->setText(QStringLiteral("空调不制冷"));
    // The repair is added and then closed, and the final check expects the closed status in
    // baoxiu.
    control<QPushButton>(repairs, "repairAddButton")->click();
    control<QPushButton>(repairs, "repairCloseButton")->click();

    QWidget *visitors = openLedgerPage(*window, QStringLiteral("visitorsPage"));
    control<QLineEdit>(visitors, "visitorName")->setText(QStringLiteral("赵敏"));
    control<QLineEdit>(visitors, "visitorIdentity")->setText(QStringLiteral("110101198001010011"));
    control<QLineEdit>(visitors, "visitorResidentSearch")->setText(QStringLiteral("李娜"));
    control<QPushButton>(visitors, "visitorAddButton")->click();
    // The visitor is added and then marked as having left, which the final check on fangke counts.
    control<QPushButton>(visitors, "visitorLeaveButton")->click();

    QWidget *late = openLedgerPage(*window, QStringLiteral("lateReturnsPage"));
    control<QLineEdit>(late, "lateResidentSearch")->setText(QStringLiteral("李娜"));
    // Dated the day before the run, counted from the current date.
    control<DatePicker>(late, "lateDate")->setDate(QDate::currentDate().addDays(-1));
    control<QPushButton>(late, "lateAddButton")->click();
    // The window is destroyed before the file is read for the last time.
    window.reset();

    const FileContents after = contentsOf(folder.db());
    QCOMPARE(after.version, before.version);
    QStringList added;
    // QMap walks its keys in sorted order, so the added keys come out alphabetically and match the
    // expected list. Every object that was already there must keep its SQL text.
    for (auto it = after.objects.cbegin(); it != after.objects.cend(); ++it) {
        if (before.objects.contains(it.key()))
            QCOMPARE(it.value(), before.objects.value(it.key()));
        else
            added << it.key();
    }
    QCOMPARE(added, (QStringList{QStringLiteral("index caozuorizhi_sj"), QStringLiteral("table baoxiu"),
                                 QStringLiteral("table caozuorizhi"), QStringLiteral("table fangke"),
                                 QStringLiteral("table wangui")}));
    // Only tables from the first snapshot are compared, and the stamp rows were left out of both
    // snapshots.
    for (auto it = before.rows.cbegin(); it != before.rows.cend(); ++it)
        QCOMPARE(after.rows.value(it.key()), it.value());
    // Each ledger holds what was written through its page.
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select zt from baoxiu")),
             QStringList{QStringLiteral("已修好")});
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fangke where lksj is not null")), 1);
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select xingming from wangui")),
             QStringList{QStringLiteral("李娜")});
}

QTEST_MAIN(TestLedgerFile)
#include "tst_ledgerfile.moc"
