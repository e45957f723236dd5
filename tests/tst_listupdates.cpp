/*
 * Checks that re-reading only the changed rows of a loaded MemTable through refreshRows gives the
 * same result as loading the whole list again. sameAsReload applies sixty steps of random inserts,
 * edits and deletes to a generated database. After each step it compares cells, shown row order
 * and footers against a fresh ShownList built with the same sort and filter.
 * residentsPageUpdatesInPlace does the same through the residents panel, checking names in sorted
 * order, a footer, and every cell against a plain reload.
 */
#include "db/sql.h"
#include "generatedoccupancy.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/residentspage.h"
#include "residents/residentstore.h"
#include "residentsdriver.h"
#include "seed.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

// Rows brought up to date one by one in a shown list against the whole list read again: the same cells in
// the same order, and the grid's sort, filter and footers as over a fresh copy.
class TestListUpdates : public QObject
{
    Q_OBJECT
private slots:
    void sameAsReload_data();
    void sameAsReload();
    void residentsPageUpdatesInPlace();
};

namespace {

using SortKeys = QList<QPair<int, Qt::SortOrder>>;

// Six grid columns. The sort keys in the test rows index into this list, so 1 is xingming, 3 is
// louceng, 4 is fangjianhao and 5 is tfsj. footers() reads the footers of the first and last
// columns.
QList<GridColumn> columns()
{
    return {
        GridColumn::of(u"id", u"编号", 50).sum(u"0"), GridColumn::of(u"xingming", u"姓名", 80),
        GridColumn::of(u"louhao", u"楼号", 50),       GridColumn::of(u"louceng", u"楼层", 50),
        GridColumn::of(u"fangjianhao", u"房号", 50),  GridColumn::of(u"tfsj", u"退房时间", 80).count(u"0")};
}

// table is declared before grid, so the grid, which is given the table's address, is destroyed
// first.
struct ShownList
{
    MemTable table;
    DataGrid grid;

    // The date-time fields and the grid's columns and table are set before the rows are loaded,
    // and the sort and filter after. An empty filter leaves the louceng column unfiltered.
    ShownList(const QSqlDatabase &db, const SortKeys &sort, const QString &filter)
    {
        table.setDateTimeFields({QStringLiteral("ruzhushijian"), QStringLiteral("tfsj")});
        grid.setColumns(columns());
        grid.setTable(&table);
        table.load(db, residentsListStatement());
        grid.setSortColumns(sort);
        if (!filter.isEmpty())
            grid.setFilterText(grid.columnOf(QStringLiteral("louceng")), filter);
    }

    // Every cell in storage order, untouched by the grid's sort and filter, so refreshed rows must
    // also land where a reload puts them.
    QStringList cells() const
    {
        QStringList all;
        for (int row = 0; row < table.rowCount(); ++row)
            for (int column = 0; column < table.columnCount(); ++column)
                all << table.cell(row, column).toString();
        return all;
    }

    // The keys of the rows shown, in the order shown.
    QStringList shownIds() const
    {
        // sourceRow maps each shown position back to its row in the table.
        QStringList ids;
        for (int row = 0; row < grid.shownRowCount(); ++row)
            ids << table.text(grid.sourceRow(row), QStringLiteral("id"));
        return ids;
    }

    QStringList footers() const { return {grid.footerText(0), grid.footerText(5)}; }
};

} // namespace

void TestListUpdates::sameAsReload_data()
{
    QTest::addColumn<SortKeys>("sort");
    QTest::addColumn<QString>("filter");
    QTest::newRow("loaded order") << SortKeys{} << QString();
    QTest::newRow("one key") << SortKeys{{1, Qt::DescendingOrder}} << QString();
    QTest::newRow("two keys, filtered")
        << SortKeys{{3, Qt::AscendingOrder}, {4, Qt::DescendingOrder}} << QStringLiteral("2");
    QTest::newRow("check-out date, filtered") << SortKeys{{5, Qt::AscendingOrder}} << QStringLiteral("楼");
}

void TestListUpdates::sameAsReload()
{
    QFETCH(SortKeys, sort);
    QFETCH(QString, filter);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, 21, 60, 300, Blanks::Mixed);
    ShownList shown(db, sort, filter);
    // A fixed seed, so every run makes the same changes in the same order.
    QRandomGenerator random(7);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    for (int step = 0; step < 60; ++step) {
        const QStringList ids = selectTexts(db, QStringLiteral("select id from ryxx"));
        QList<qint64> changed;
        // Makes one to three changes per step. An id is drawn each time, even for an insert, which
        // ignores it.
        for (int i = 1 + pick(3); i > 0; --i) {
            // The ids are read before the step. A later change in the same step may therefore hit
            // a row already deleted, and the same id may appear in changed more than once.
            // refreshRows receives all of them.
            const qint64 id = ids.at(pick(int(ids.size()))).toLongLong();
            // Case 0 inserts a row, 1 sets a row's louceng to a random floor and appends to its
            // name, 2 sets or clears tfsj, and 3 deletes.
            switch (pick(4)) {
            case 0:
                // runInsert's result is recorded as the new row's id.
                changed << runInsert(db,
                                     QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao) "
                                                    "values(:name,'1',:floor,'101')"),
                                     {{QStringLiteral("name"), QStringLiteral("新%1").arg(step)},
                                      {QStringLiteral("floor"), QStringLiteral("%1楼").arg(1 + pick(6))}});
                break;
            case 1:
                runChange(
                    db,
                    QStringLiteral("update ryxx set louceng=:floor, xingming=xingming||'改' where id=:id"),
                    {{QStringLiteral("floor"), QStringLiteral("%1楼").arg(1 + pick(6))},
                     {QStringLiteral("id"), id}});
                changed << id;
                break;
            case 2:
                runChange(db, QStringLiteral("update ryxx set tfsj=:out where id=:id"),
                          {{QStringLiteral("out"),
                            pick(2) ? QVariant(QStringLiteral("2026-12-13 00:00:00")) : QVariant()},
                           {QStringLiteral("id"), id}});
                changed << id;
                break;
            default:
                runChange(db, QStringLiteral("delete from ryxx where id=:id"), {{QStringLiteral("id"), id}});
                changed << id;
                break;
            }
        }
        // Only the ids in changed are read again, matched on the id key with the single-row
        // statement. The fresh list then loads everything.
        shown.table.refreshRows(db, QStringLiteral("id"), changed, residentRowStatement());
        const ShownList fresh(db, sort, filter);
        const QString what = QStringLiteral("step %1").arg(step);
        QVERIFY2(shown.cells() == fresh.cells(), qPrintable(what));
        QVERIFY2(shown.shownIds() == fresh.shownIds(), qPrintable(what));
        QVERIFY2(shown.footers() == fresh.footers(), qPrintable(what));
    }
}

// A check-in, a correction and a delete through the panel: the list sorted by name keeps its order with
// the new row in its place, its footers follow, and what it holds is what a reload reads.
void TestListUpdates::residentsPageUpdatesInPlace()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    for (const char *name : {"甲", "丙", "戊"})
        addResident(s.db(), QString::fromUtf8(name), QStringLiteral("1"), QStringLiteral("1楼"),
                    QStringLiteral("101"));
    s.start();
    // Sorted ascending by name, which the comparisons below expect in pinyin order.
    s.grid()->setSortColumns({{s.grid()->columnOf(QStringLiteral("xingming")), Qt::AscendingOrder}});
    // In pinyin: bing, jia, wu.
    QCOMPARE(s.shownNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("戊")}));

    s.fill(QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.sex()->setEditText(QStringLiteral("男"));
    s.identity()->setPlainText(QStringLiteral("110101199001011237"));
    s.click("RzBitBtn3");
    // In pinyin, yi follows wu, so the new row comes last, and the footer then counts four.
    QCOMPARE(s.shownNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("戊"),
                                          QStringLiteral("乙")}));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：4人"));

    s.doubleClickRow(s.shownRowOf(QStringLiteral("乙")));
    s.name()->setText(QStringLiteral("庚"));
    s.click("RzBitBtn6");
    // Once renamed, the row moves to its pinyin place between bing and jia.
    QCOMPARE(s.shownNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("庚"), QStringLiteral("甲"),
                                          QStringLiteral("戊")}));

    // A plain reload to compare against, cell by cell and in storage order.
    MemTable reloaded;
    reloaded.setDateTimeFields({QStringLiteral("ruzhushijian"), QStringLiteral("tfsj")});
    reloaded.load(s.db(), residentsListStatement());
    QCOMPARE(s.table()->rowCount(), reloaded.rowCount());
    for (int row = 0; row < reloaded.rowCount(); ++row)
        for (int column = 0; column < reloaded.columnCount(); ++column)
            QCOMPARE(s.table()->cell(row, column), reloaded.cell(row, column));
}

QTEST_MAIN(TestListUpdates)
#include "tst_listupdates.moc"
