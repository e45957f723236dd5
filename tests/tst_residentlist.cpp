/*
 * Tests the residents page's list through ResidentsSession. Each test writes rooms and residents
 * into s.db(), calls start with or without a right, then drives the grid and buttons as an
 * operator would. Deletion is checked for each right and answer against the ryxx rows, the
 * occupancy dump, the occupancyChanged signal and the shown rows. The ruzhushijian and tfsj
 * footers count lodged and checked-out residents among the shown rows only, and they follow
 * filters without sending new statements to the database. The tfsj cell is shown empty for a
 * lodged resident or a stored zero date.
 */
#include "db/sql.h"
#include "grid/datagrid.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The residents page's list: deleting a resident, the footers, the cells shown.
class TestResidentList : public QObject
{
    Q_OBJECT
private slots:
    void deleteResident_data();
    void deleteResident();
    void deleteOnEmptyListDeletesNothing();
    void checkedOutFooter();
    void blankCheckOutCell();
};

void TestResidentList::deleteResident_data()
{
    // Passed to start; 0 gives a page without the delete right.
    QTest::addColumn<int>("right");
    // The answer to the confirmation box; empty where no box is expected to ask.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("remaining");
    // Without the right, the refusal comes before any confirmation and both residents stay.
    QTest::newRow("no right") << 0 << QString() << QStringList{QStringLiteral("没有删除权限！？")}
                              << QStringLiteral("张三,李四");
    QTest::newRow("cancelled") << 1 << QStringLiteral("取消")
                               << QStringList{QStringLiteral("请确认要删除“张三”！？")}
                               << QStringLiteral("张三,李四");
    QTest::newRow("confirmed") << 1 << QStringLiteral("确定")
                               << QStringList{QStringLiteral("请确认要删除“张三”！？")}
                               << QStringLiteral("李四");
}

void TestResidentList::deleteResident()
{
    QFETCH(int, right);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, remaining);
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    // Rebuilt so the dump taken before deletion lists both residents in room 101.
    rebuildOccupancy(s.db());
    s.start(right);
    // The current row decides whom the delete button, RzBitBtn4, asks about.
    s.grid()->setCurrentShownRow(s.shownRowOf(QStringLiteral("张三")));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    // clickAnswering returns the first modal's text; 确定 is supplied when no answer is expected.
    QCOMPARE(s.clickAnswering("RzBitBtn4", answer.isEmpty() ? QStringLiteral("确定") : answer),
             messages.first());
    QStringList names;
    QSqlQuery q = runSelect(s.db(), QStringLiteral("select xingming from ryxx order by id"));
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names.join(QLatin1Char(',')), remaining);
    const bool deleted = remaining == QStringLiteral("李四");
    // occupancyChanged is emitted once exactly when a row was deleted, and never on a refusal or a
    // cancel.
    QCOMPARE(occupancy.count(), deleted ? 1 : 0);
    QCOMPARE(occupancyDump(s.db()),
             deleted ? QStringLiteral("1/1楼/101:1/4:李四") : QStringLiteral("1/1楼/101:2/4:张三  李四"));
    // The grid drops the deleted row from the shown rows.
    QCOMPARE(s.grid()->shownRowCount(), deleted ? 1 : 2);
}

void TestResidentList::deleteOnEmptyListDeletesNothing()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    // Nothing shown: the filter hides the one resident.
    s.grid()->setFilterText(s.grid()->columnOf(QStringLiteral("xingming")), QStringLiteral("李"));
    QCOMPARE(s.grid()->shownRowCount(), 0);
    // With no shown row, the question names nobody, and even after it nothing is deleted.
    QCOMPARE(s.clickAnswering("RzBitBtn4"), QStringLiteral("请确认要删除！？"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 1);
    // A double-click on no row changes nothing.
    s.page->onRowDoubleClicked();
    QCOMPARE(s.name()->text(), QString());
}

void TestResidentList::checkedOutFooter()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    // 李四 and 王五 have check-out dates; 赵六 stores empty text, which counts as lodged like 张三's null.
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    addResident(s.db(), QStringLiteral("王五"), QStringLiteral("2"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-02 00:00:00.000"));
    addResident(s.db(), QStringLiteral("赵六"), QStringLiteral("2"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral(""));
    s.start();
    // Four rows: two lodged, two checked out; 入住 counts only those still lodged.
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：2人"));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:2"));

    // Under the building filter, typed key by key as an operator does, the count follows the shown rows
    // and not one statement goes to the database.
    auto *cell = s.grid()->findChild<QLineEdit *>(
        QStringLiteral("filter%1").arg(s.grid()->columnOf(QStringLiteral("louhao"))));
    QVERIFY(cell);
    const quint64 before = statementsRun();
    cell->setFocus();
    // Typing 2, Return, Backspace and 2 again leaves the filter at 2, as an operator's correction
    // would.
    QTest::keyClicks(cell, QStringLiteral("2"));
    QTest::keyClick(cell, Qt::Key_Return);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClicks(cell, QStringLiteral("2"));
    // QTRY_COMPARE waits, since the filter text may be applied after the key events.
    QTRY_COMPARE(s.grid()->filterText(s.grid()->columnOf(QStringLiteral("louhao"))), QStringLiteral("2"));
    // Gives any delayed work time to run before the statement count is compared.
    QTest::qWait(600);
    QCOMPARE(statementsRun(), before);
    // Building 2 shows 王五, checked out, and 赵六, lodged; hence the footers read 1 and 1.
    QCOMPARE(s.grid()->shownRowCount(), 2);
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：1人"));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:1"));

    // A quote in a filter value is only text: no error, no rows.
    s.grid()->setFilterText(s.grid()->columnOf(QStringLiteral("louhao")), QStringLiteral("2' or '1'='1"));
    QCOMPARE(s.grid()->shownRowCount(), 0);
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:0"));

    s.grid()->clearFilters();
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:2"));
}

void TestResidentList::blankCheckOutCell()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    // 1899-12-30 is the stored zero date, and 丙 is counted as not checked out.
    addResident(s.db(), QStringLiteral("丙"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("1899-12-30 00:00:00.000"));
    addResident(s.db(), QStringLiteral("丁"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    QStringList cells;
    for (int row = 0; row < s.grid()->shownRowCount(); ++row)
        cells << cellOf(s.grid(), row, QStringLiteral("tfsj"));
    // Lodged residents on odd and even rows, and a stored zero date, all show an empty cell.
    QCOMPARE(cells, (QStringList{QString(), QStringLiteral("2016-03-01"), QString(), QString()}));
    // The check-in cell shows the date without a time part.
    QCOMPARE(cellOf(s.grid(), 0, QStringLiteral("ruzhushijian")), QStringLiteral("2016-02-13"));
    // The zero date is no check-out: the footer counts as the cells show (one rule, db/lodging.*).
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:1"));
}

QTEST_MAIN(TestResidentList)
#include "tst_residentlist.moc"
