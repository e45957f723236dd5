/*
 * Checks the occupancy table sgxx that rebuildOccupancy fills from rooms and residents, and the
 * occupancy page that shows it. One test fills two databases from the same seed and requires the
 * set-based rebuild to produce exactly the rows of rowByRowShujuhengli, compared as quoted
 * literals by occupancyRows. Other tests build small fixtures with addRoom and addResident and
 * compare summary strings of the room texts, counts and names. The rest open the main window,
 * click the menu button that shows grid DBGridEh15, and read its columns and footers, including
 * the empty-bed sum under filters.
 */
#include "app/mainwindow.h"
#include "core/errors.h"
#include "db/dialect.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "generatedoccupancy.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "rowbyrowoccupancy.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

namespace {

// Reads every sgxx row in id order as one '|'-joined string of quoted column literals, so two
// tables compare equal only if ids, keys, texts, counts and nulls all match.
QStringList occupancyRows(const QSqlDatabase &db)
{
    QStringList rows;
    // Each value as a literal, so NULL and '' differ.
    const QString q = isServer(db) ? QStringLiteral("quote_nullable") : QStringLiteral("quote");
    QSqlQuery query =
        runSelect(db, QStringLiteral("select %1(id)||'|'||%1(fj_id)||'|'||%1(louhao)||'|'||"
                                     "%1(louceng)||'|'||%1(fangjianhao)||'|'||%1(dangqianren)||'|'||"
                                     "%1(biaopeiren)||'|'||%1(peop) from sgxx order by id")
                          .arg(q));
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

// (fangjianhao, dangqianren, biaopeiren, peop) of every occupancy row, in stored order.
QStringList summary(const QSqlDatabase &db)
{
    QStringList rows;
    // Joins louhao/louceng/fangjianhao, then dangqianren/biaopeiren, then peop with '<null>' for
    // NULL; for example, an empty 4-bed room 306 on 3楼 of building 1 reads '1/3楼/306 0/4 <null>'.
    QSqlQuery query = runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao,dangqianren,biaopeiren,"
                                                   "coalesce(peop,'<null>') from sgxx order by id"));
    while (query.next())
        rows << QStringLiteral("%1/%2/%3 %4/%5 %6")
                    .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString(), query.value(4).toString(), query.value(5).toString());
    return rows;
}

} // namespace

class TestOccupancy : public QObject
{
    Q_OBJECT
private slots:
    void sameRowsAsRowByRow_data();
    void sameRowsAsRowByRow();
    void rebuildCases();
    void nullRoomKeyHidesNoEmptyRoom();
    void failingRebuildLeavesTableAsItWas();
    void occupancyPageListsAndCounts();
    void emptyBedFooterFollowsFilter();
    void emptyBedFooterWithNothing();
};

// Each row gives a generator seed and how many rooms and residents to make; the empty and
// one-sided rows exercise rebuilds with nothing to join against.
void TestOccupancy::sameRowsAsRowByRow_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rooms");
    QTest::addColumn<int>("residents");
    QTest::newRow("empty") << 1u << 0 << 0;
    QTest::newRow("rooms only") << 2u << 40 << 0;
    QTest::newRow("residents only") << 3u << 0 << 60;
    QTest::newRow("crowded") << 4u << 30 << 400;
    QTest::newRow("sparse") << 5u << 300 << 120;
    QTest::newRow("larger") << 6u << 800 << 1500;
}

void TestOccupancy::sameRowsAsRowByRow()
{
    QFETCH(quint32, seed);
    QFETCH(int, rooms);
    QFETCH(int, residents);
    TestFolder setBased;
    TestFolder rowByRow;
    // Same seed and sizes, so both databases start with identical rooms and residents.
    fillGenerated(setBased.db(), seed, rooms, residents);
    fillGenerated(rowByRow.db(), seed, rooms, residents);
    // An earlier table to be thrown away, so the keys of both runs start from the same place.
    for (TestFolder *folder : {&setBased, &rowByRow})
        runChange(folder->db(), QStringLiteral("insert into sgxx(louhao,peop) values('old','old')"));

    rebuildOccupancy(setBased.db());
    {
        // The row-by-row version runs in its own committed transaction, and the scope ends the
        // Transaction before the rows are read back.
        Transaction transaction(rowByRow.db());
        rowByRowShujuhengli(rowByRow.db());
        transaction.commit();
    }
    // Since ids are part of each string, the set-based rebuild must also number its rows in the
    // same order as the row-by-row one.
    const QStringList expected = occupancyRows(rowByRow.db());
    const QStringList actual = occupancyRows(setBased.db());
    // Sizes first, then element by element, so a failure names the first differing row rather than
    // dumping both lists.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

void TestOccupancy::rebuildCases()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Rooms of 2, 4 and 1 beds on the same floor; 306 gets no resident.
    addRoom(db, QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"), 2);
    addRoom(db, QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("306"), 4);
    addRoom(db, QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("307"), 1);
    // Two in 305, listed in identity-number order whatever the order of check-in.
    addResident(db, QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"),
                QString(), QStringLiteral("2"));
    addResident(db, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"),
                QString(), QStringLiteral("1"));
    // Checked out: in no row and no count.
    addResident(db, QStringLiteral("王五"), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"),
                QStringLiteral("2016-03-01 00:00:00.000"), QStringLiteral("3"));
    // Two in a room of one bed.
    addResident(db, QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("307"),
                QString(), QStringLiteral("4"));
    // An empty checkout text counts as still lodged, unlike the dated checkout above, so 307 ends
    // with two people.
    addResident(db, QStringLiteral("钱七"), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("307"),
                QStringLiteral(""), QStringLiteral("5"));
    // Texts of no room.
    addResident(db, QStringLiteral("孙八"), QStringLiteral("9"), QStringLiteral("1楼"), QStringLiteral("101"),
                QString(), QStringLiteral("6"));
    rebuildOccupancy(db);
    // Occupied rooms come first, names joined by two spaces in identity order; then the unmatched
    // 9/1楼/101 with 0 beds; then empty rooms with peop NULL.
    QCOMPARE(
        summary(db),
        (QStringList{QStringLiteral("1/3楼/305 2/2 张三  李四"), QStringLiteral("1/3楼/307 2/1 赵六  钱七"),
                     QStringLiteral("9/1楼/101 1/0 孙八"), QStringLiteral("1/3楼/306 0/4 <null>")}));
    // Beds minus people is kept negative, not clamped: 1 - 2 = -1 for the overfull 307.
    QCOMPARE(
        scalar(db, QStringLiteral("select biaopeiren-dangqianren from sgxx where fangjianhao='307'")).toInt(),
        -1);
}

void TestOccupancy::nullRoomKeyHidesNoEmptyRoom()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 2);
    // An older file's resident without a room key.
    runChange(db, QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao) "
                                 "values('老住户','1','1楼','101')"));
    rebuildOccupancy(db);
    // The keyless resident still takes 101's 2 beds through its texts, yet 101 also gets an empty
    // row because no keyed resident claims it, giving three rows for two rooms.
    QCOMPARE(summary(db),
             (QStringList{QStringLiteral("1/1楼/101 1/2 老住户"), QStringLiteral("1/1楼/101 0/2 <null>"),
                          QStringLiteral("1/1楼/102 0/2 <null>")}));
}

void TestOccupancy::failingRebuildLeavesTableAsItWas()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    rebuildOccupancy(db);
    // Room 102 is added after the first rebuild, so a rebuild that succeeded would add a row for
    // it.
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 2);
    // The server engine needs a plpgsql trigger function, while SQLite raises inline; either way
    // any update of sgxx aborts, and on SQLite the trigger fires per updated row.
    if (isServer(db)) {
        runChange(db, QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                     "'begin raise exception ''sgxx is locked''; end'"));
        runChange(db, QStringLiteral("create trigger refuse before update on sgxx for each statement "
                                     "execute function refuse()"));
    } else {
        runChange(db, QStringLiteral("create trigger refuse before update on sgxx begin "
                                     "select raise(abort, 'sgxx is locked'); end"));
    }
    // The error must surface as DatabaseError, and the next check requires that nothing the failed
    // rebuild wrote before the update survives.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rebuildOccupancy(db));
    QCOMPARE(summary(db), QStringList{QStringLiteral("1/1楼/101 0/2 <null>")});
}

void TestOccupancy::occupancyPageListsAndCounts()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 4);
    addResident(db, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                QString(), QStringLiteral("1"));
    rebuildOccupancy(db);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // The menu button opens the occupancy page; both the button and the grid are found by object
    // name, so renaming either breaks these tests.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1")), Qt::LeftButton);
    auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QVERIFY(grid);
    QVERIFY(grid->isVisible());
    QCOMPARE(grid->table()->objectName(), QStringLiteral("MemTableEh1"));
    // One row per room: 101 holding 张三, and the empty 102.
    QCOMPARE(grid->shownRowCount(), 2);
    QStringList titles;
    for (const GridColumn &column : grid->columns())
        titles << column.title;
    QCOMPARE(titles, (QStringList{QStringLiteral("楼号"), QStringLiteral("楼层"), QStringLiteral("房间号"),
                                  QStringLiteral("当前人数"), QStringLiteral("标配人数"),
                                  QStringLiteral("空床量"), QStringLiteral("房间人员")}));
    // The people count is shown with format '#'.
    QCOMPARE(grid->columns().at(grid->columnOf(QStringLiteral("dangqianren"))).displayFormat,
             QStringLiteral("#"));
    // For 2 + 4 beds and one lodger the footers read 1 person, 6 beds and 6 - 1 = 5 empty.
    QCOMPARE(footerOf(grid, QStringLiteral("dangqianren")), QStringLiteral("总人数:1人"));
    QCOMPARE(footerOf(grid, QStringLiteral("biaopeiren")), QStringLiteral("标配总数:6人"));
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:5"));
}

void TestOccupancy::emptyBedFooterFollowsFilter()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    // Room number 101 exists in two buildings, so rooms are told apart by louhao as well.
    addRoom(db, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    addRoom(db, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("102"), 1);
    // Three lodgers in the 1-bed room 102 of building 2, each name doubling as its identity
    // number.
    for (const char *name : {"甲", "乙", "丙"})
        addResident(db, QString::fromUtf8(name), QStringLiteral("2"), QStringLiteral("1楼"),
                    QStringLiteral("102"), QString(), QString::fromUtf8(name));
    rebuildOccupancy(db);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1")), Qt::LeftButton);
    auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QVERIFY(grid);
    // 2 + 4 + 1 beds, 3 lodged: the overfull room nets against the others.
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:4"));
    // Taken from the shown rows: a filter asks the database nothing.
    const quint64 before = statementsRun();
    // Building 2 alone leaves 4 + (1 - 3) = 2 empty beds.
    grid->setFilterText(grid->columnOf(QStringLiteral("louhao")), QStringLiteral("=2"));
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:2"));
    QCOMPARE(statementsRun(), before);
    // A building nobody has: no rows, and no sum, as the engine's sum of nothing.
    grid->setFilterText(grid->columnOf(QStringLiteral("louhao")), QStringLiteral("=2'"));
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:"));
    grid->clearFilters();
    // After clearing, filtering the computed kcl column itself keeps only 2/102, with 1 - 3 = -2.
    grid->setFilterText(grid->columnOf(QStringLiteral("kcl")), QStringLiteral("=-2"));
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:-2"));
}

void TestOccupancy::emptyBedFooterWithNothing()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1")), Qt::LeftButton);
    auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QVERIFY(grid);
    // A new folder has no rooms, so the page opens with no rows and a blank empty-bed sum.
    QCOMPARE(grid->shownRowCount(), 0);
    QCOMPARE(footerOf(grid, QStringLiteral("kcl")), QStringLiteral("空床量:"));
}

// Generates main, which runs each private slot as a test and runs sameRowsAsRowByRow once per row
// of its _data function.
QTEST_MAIN(TestOccupancy)
#include "tst_occupancy.moc"
