/*
 * Checks that a residents list kept current row by row matches one read afresh. sameAsFreshPage
 * builds a generated history from a seed and runs forty random steps, each either a write through
 * the resident stores or a new sort and filter. After each write, only the changed ids go to
 * refreshRows. The page's shown texts and footers are then compared with those of a new
 * ResidentsPage arranged the same way. The slice tests load a MemTable with loadInSlices, then
 * write, sort, find or filter before the last slice is in. They compare the result with a MemTable
 * read at once by load, or with a second grid over it.
 */
#include "accounts/loginstate.h"
#include "db/sql.h"
#include "generatedoccupancy.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/frontdeskstore.h"
#include "residents/residentspage.h"
#include "residents/residentstore.h"
#include "testsupport.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>
#include <iterator>

// The residents page over a generated history, kept up to date one write at a time while the operator
// sorts and filters, against a page opened afresh on the same file: the same rows in the same order with
// the same texts, and the same footers.
class TestResidentHistory : public QObject
{
    Q_OBJECT
private slots:
    void sameAsFreshPage_data();
    void sameAsFreshPage();
    void slicesMakeTheWholeList();
    void sortWaitsForTheLastSlice();
    void slicesKeepThePlaceAndFilterWhole();
};

namespace {

using SortKeys = QList<QPair<QString, Qt::SortOrder>>;
using Filters = QList<QPair<QString, QString>>;

// Every shown row's texts, as the grid shows them, in the order shown; then every footer.
QStringList shown(const DataGrid *grid)
{
    // Texts are read through the view's model, so each comparison covers the grid's formatting and
    // order, not just the stored values. The footers follow as the last line, so a footer mismatch
    // also fails.
    QStringList lines;
    const int columns = int(grid->columns().size());
    for (int row = 0; row < grid->shownRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << grid->view()->model()->index(row, column).data().toString();
        lines << cells.join(QLatin1Char('|'));
    }
    QStringList footers;
    for (int column = 0; column < columns; ++column)
        footers << grid->footerText(column);
    lines << QStringLiteral("footers: ") + footers.join(QLatin1Char('|'));
    return lines;
}

// Filters are cleared first, so a filter from the previous arrangement never stays behind. Sort
// keys keep their list order, and an empty list is passed on too.
void arrange(DataGrid *grid, const SortKeys &sort, const Filters &filters)
{
    grid->clearFilters();
    for (const auto &[field, text] : filters)
        grid->setFilterText(grid->columnOf(field), text);
    QList<QPair<int, Qt::SortOrder>> keys;
    for (const auto &[field, order] : sort)
        keys << qMakePair(grid->columnOf(field), order);
    grid->setSortColumns(keys);
}

LoginState admin()
{
    // A LoginState built directly with del set to 1, so ResidentsPage can be made without going
    // through a login window.
    LoginState login;
    login.account = QStringLiteral("admin");
    login.del = 1;
    return login;
}

} // namespace

void TestResidentHistory::sameAsFreshPage_data()
{
    // Each seed drives both fillGenerated and the step choices, so a row repeats the same history
    // on every run.
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {3u, 11u, 29u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestResidentHistory::sameAsFreshPage()
{
    QFETCH(quint32, seed);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, seed, 40, 400, Blanks::Mixed);
    const LoginState login = admin();
    ResidentsPage page(db, login);
    page.resize(1000, 600);
    page.show();
    // This page is opened once. After that, only refreshRows and arrange change what it shows.
    page.open();

    const SortKeys sorts[] = {
        {},
        {{QStringLiteral("louceng"), Qt::AscendingOrder}},
        {{QStringLiteral("tfsj"), Qt::DescendingOrder}, {QStringLiteral("xingming"), Qt::AscendingOrder}},
        {{QStringLiteral("bumen"), Qt::AscendingOrder}, {QStringLiteral("fangjianhao"), Qt::DescendingOrder}},
        {{QStringLiteral("ruzhushijian"), Qt::AscendingOrder}},
    };
    const Filters filters[] = {
        {},
        {{QStringLiteral("louceng"), QStringLiteral("1")}},
        {{QStringLiteral("sex"), QStringLiteral("男")}, {QStringLiteral("xingming"), QStringLiteral("新")}},
        {{QStringLiteral("tfsj"), QStringLiteral(">2020-01-01")}},
        {{QStringLiteral("fangjianhao"), QStringLiteral("0")},
         {QStringLiteral("louhao"), QStringLiteral("2")}},
    };
    // Seeded like the history, so the run of step kinds is the same for a given seed.
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    SortKeys sort = sorts[pick(5)];
    Filters filter = filters[pick(5)];
    arrange(page.grid(), sort, filter);
    // Rows of sgxx with biaopeiren greater than dangqianren. :skip picks one of the first five,
    // and the three texts are joined with | to be split apart again. When there are fewer rows,
    // room is empty and value() gives empty strings.
    const QString freeRoom = QStringLiteral(
        "select louhao||'|'||louceng||'|'||fangjianhao from sgxx where biaopeiren>dangqianren limit 1 "
        "offset :skip");
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    QMap<int, ResidentInput> checkedIn;
    for (int step = 0; step < 40; ++step) {
        const QList<int> lodged = [&] {
            QList<int> ids;
            for (const QString &id :
                 selectTexts(db, QStringLiteral("select id from ryxx where tfsj is null")))
                ids << id.toInt();
            return ids;
        }();
        // 0 when nobody has tfsj NULL; the switch then always takes case 0.
        const int someone = lodged.isEmpty() ? 0 : lodged.at(pick(int(lodged.size())));
        QSqlQuery free = runSelect(db, freeRoom, {{QStringLiteral("skip"), pick(5)}});
        const QStringList room =
            free.next() ? free.value(0).toString().split(QLatin1Char('|')) : QStringList();
        QList<int> changed;
        // pick(6) gives 0 to 5: check in, check out, transfer, delete, modify, or re-arrange for 5
        // through default.
        switch (someone == 0 ? 0 : pick(6)) {
        case 0: {
            ResidentInput input;
            input.xingming = QStringLiteral("新%1").arg(step);
            input.sex = pick(2) ? QStringLiteral("男") : QStringLiteral("女");
            input.bumen = QStringLiteral("部门%1").arg(pick(4));
            // The seed and step number, padded with zeros to 14 digits after 2201. For example,
            // seed 3 at step 7 gives 2201 then 00000000003007, so each seed and step gets its own
            // text.
            input.chuanghao =
                QStringLiteral("2201%1").arg(seed * 1000 + quint32(step), 14, 10, QLatin1Char('0'));
            input.louhao = room.value(0);
            input.louceng = room.value(1);
            input.fangjianhao = room.value(2);
            input.ruzhushijian = today.addDays(-pick(900));
            const int id = saveResident(db, input, login.account, {true, true, true}).id;
            if (id != 0)
                checkedIn.insert(id, input);
            changed << id;
            break;
        }
        case 1:
            checkOutResidents(db, {someone}, today, login.account);
            changed << someone;
            break;
        case 2:
            transferResident(db, someone, {room.value(0), room.value(1), room.value(2)}, login.account,
                             {true, true, true});
            changed << someone;
            break;
        case 3:
            deleteResidents(db, {someone}, login.account);
            // Deleted residents leave checkedIn, so case 4 only corrects residents that are still
            // stored.
            checkedIn.remove(someone);
            changed << someone;
            break;
        case 4: {
            // A correction of one of the residents checked in above: a new phone and department.
            if (checkedIn.isEmpty())
                break;
            // Walks the map to a random entry; QMap has no index access.
            const auto it = std::next(checkedIn.begin(), pick(int(checkedIn.size())));
            ResidentInput input = it.value();
            input.moblie = QStringLiteral("139%1").arg(step, 8, 10, QLatin1Char('0'));
            input.bumen = QStringLiteral("部门%1").arg(pick(4));
            modifyResident(db, it.key(), input, login.account, {true, true, true});
            changed << it.key();
            break;
        }
        default:
            // The operator sorts and filters anew.
            sort = sorts[pick(5)];
            filter = filters[pick(5)];
            arrange(page.grid(), sort, filter);
            break;
        }
        // Only real ids go to refreshRows, and a re-arrange step changes none.
        changed.removeAll(0);
        if (!changed.isEmpty())
            page.list()->refreshRows(db, QStringLiteral("id"), QList<qint64>(changed.begin(), changed.end()),
                                     residentRowStatement());

        // Opened afresh on every step and arranged like page, so the comparison covers both the
        // refreshed rows and the current sort and filter.
        ResidentsPage fresh(db, login);
        fresh.resize(1000, 600);
        fresh.show();
        fresh.open();
        arrange(fresh.grid(), sort, filter);
        const QString what = QStringLiteral("step %1").arg(step);
        QVERIFY2(shown(page.grid()) == shown(fresh.grid()), qPrintable(what));
    }
}

namespace {

// Every cell of the list, row by row.
QStringList cellsOf(const MemTable &table)
{
    // Reads the table in its own row order, not the order a grid shows.
    QStringList all;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells << table.cell(row, column).toString();
        all << cells.join(QLatin1Char('|'));
    }
    return all;
}

// Waits up to ten seconds while processing events, the time later slices get to arrive.
void waitForWhole(const MemTable &table)
{
    QTRY_VERIFY_WITH_TIMEOUT(table.isWhole(), 10000);
}

} // namespace

// A list read in slices while the front desk writes: rows written before their slice is read come with it,
// rows already read are brought up to date, and the whole list ends as a reload reads it.
void TestResidentHistory::slicesMakeTheWholeList()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, 5, 40, 400, Blanks::Mixed);
    MemTable table;
    // Both tables format the same date-time fields, so their cells compare as equal texts.
    table.setDateTimeFields({QStringLiteral("ruzhushijian"), QStringLiteral("tfsj")});
    table.setSliceRows(50, 70);
    DataGrid grid;
    grid.setColumns(
        {GridColumn::of(u"xingming", u"姓名", 80), GridColumn::of(u"id", u"编号", 50).count(u"0")});
    grid.setTable(&table);
    grid.show();
    table.loadInSlices(db, residentsListStatement(), residentsSliceStatement(), QStringLiteral("id"));
    QCOMPARE(table.rowCount(), 50);
    QVERIFY(!table.isWhole());
    QCOMPARE(grid.footerText(1), QString()); // no count of the rows read so far

    // Positions 10 and 20 fall in the first 50 rows read; 300 and 350 are read later.
    const QStringList ids = selectTexts(db, QStringLiteral("select id from ryxx order by id"));
    const qint64 readOne = ids.at(10).toLongLong();
    const qint64 unreadOne = ids.at(300).toLongLong();
    const qint64 readGone = ids.at(20).toLongLong();
    const qint64 unreadGone = ids.at(350).toLongLong();
    // One row already read and one not yet read are changed, another such pair is deleted, and one
    // row is added. All five ids go to refreshRows before the rest of the list arrives.
    runChange(db, QStringLiteral("update ryxx set xingming='改过' where id in (:a, :b)"),
              {{QStringLiteral("a"), readOne}, {QStringLiteral("b"), unreadOne}});
    runChange(db, QStringLiteral("delete from ryxx where id in (:a, :b)"),
              {{QStringLiteral("a"), readGone}, {QStringLiteral("b"), unreadGone}});
    const qint64 added = runInsert(db, QStringLiteral("insert into ryxx(xingming) values('新来')"));
    table.refreshRows(db, QStringLiteral("id"), {readOne, unreadOne, readGone, unreadGone, added},
                      residentRowStatement());
    waitForWhole(table);

    MemTable whole;
    whole.setDateTimeFields({QStringLiteral("ruzhushijian"), QStringLiteral("tfsj")});
    whole.load(db, residentsListStatement());
    QCOMPARE(cellsOf(table), cellsOf(whole));
    QCOMPARE(grid.shownRowCount(), whole.rowCount());
    QCOMPARE(grid.footerText(1), QString::number(whole.rowCount()));
}

// A sort, a filter, a find, an export or a print asked for before the last slice is in reads the rest
// first: each works on every row.
void TestResidentHistory::sortWaitsForTheLastSlice()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, 9, 40, 300, Blanks::Mixed);
    const int rows = scalarInt(db, QStringLiteral("select count(*) from ryxx"));
    // The xingming of the row with the largest id, ignoring rows blank once spaces are trimmed.
    // findNext must find it in the row it came from.
    const QString last = scalar(db, QStringLiteral("select trim(xingming, char(32)) from ryxx where "
                                                   "trim(xingming, char(32))<>'' order by id desc limit 1"))
                             .toString();
    MemTable table;
    table.setSliceRows(40, 40);
    DataGrid grid;
    grid.setColumns({GridColumn::of(u"xingming", u"姓名", 80), GridColumn::of(u"id", u"编号", 50)});
    grid.setTable(&table);
    table.loadInSlices(db, residentsListStatement(), residentsSliceStatement(), QStringLiteral("id"));
    QVERIFY(!table.isWhole());
    // The sort reads the remaining slices at once: isWhole holds right after, without waiting.
    grid.setSortColumns({{1, Qt::DescendingOrder}});
    QVERIFY(table.isWhole());
    QCOMPARE(grid.shownRowCount(), rows);
    // After sorting id descending, the first shown row must hold the largest id in ryxx.
    QCOMPARE(table.text(grid.sourceRow(0), QStringLiteral("id")),
             scalar(db, QStringLiteral("select max(id) from ryxx")).toString());

    // The sort is dropped and the list is read in slices again, so findNext starts from a partly
    // read list.
    grid.setSortColumns({});
    table.loadInSlices(db, residentsListStatement(), residentsSliceStatement(), QStringLiteral("id"));
    QVERIFY(!table.isWhole());
    // findNext from shown row 0 reads the rest and moves the current row to the match.
    QVERIFY(grid.findNext(last, 0));
    QVERIFY(table.isWhole());
    QCOMPARE(grid.currentValue(QStringLiteral("xingming")).toString(), last);
}

namespace {

QStringList shownIds(const DataGrid &grid, const MemTable &table)
{
    // Maps each shown row back to the table row it comes from, so grid order is compared, not
    // table order.
    QStringList ids;
    for (int row = 0; row < grid.shownRowCount(); ++row)
        ids << table.text(grid.sourceRow(row), QStringLiteral("id"));
    return ids;
}

} // namespace

// Slices come in under the operator's place: the current row stays current. A filter typed before the last
// slice is in reads the rest, and keeps what a filter over a list read at once keeps, also after a
// keystroke that narrows it and one that widens it again.
void TestResidentHistory::slicesKeepThePlaceAndFilterWhole()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, 13, 40, 300, Blanks::Mixed);
    const QList<GridColumn> columns = {GridColumn::of(u"xingming", u"姓名", 80),
                                       GridColumn::of(u"id", u"编号", 50).count(u"0")};
    MemTable table;
    // Slices of 40 rows, so row 5 lies in the first slice and the current row is set before more
    // rows arrive.
    table.setSliceRows(40, 60);
    DataGrid grid;
    grid.setColumns(columns);
    grid.setTable(&table);
    grid.show();
    table.loadInSlices(db, residentsListStatement(), residentsSliceStatement(), QStringLiteral("id"));
    grid.setCurrentShownRow(5);
    const QString current = grid.currentValue(QStringLiteral("id")).toString();
    // Waits until a later slice has come in under the chosen row.
    QTRY_VERIFY_WITH_TIMEOUT(table.rowCount() > 40, 10000);
    QCOMPARE(grid.currentValue(QStringLiteral("id")).toString(), current);
    QCOMPARE(grid.shownRowCount(), table.rowCount());

    // The same list read at once, under a grid with the same columns, as the reference for each
    // filter.
    MemTable whole;
    whole.load(db, residentsListStatement());
    DataGrid wholeGrid;
    wholeGrid.setColumns(columns);
    wholeGrid.setTable(&whole);
    const int id = grid.columnOf(QStringLiteral("id"));
    // 12 narrows the set kept by 1, and 2 then keeps a different, wider set. Ids and the id footer
    // must match the reference after each.
    for (const QString &text : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("2")}) {
        grid.setFilterText(id, text);
        wholeGrid.setFilterText(id, text);
        QVERIFY(table.isWhole());
        QCOMPARE(shownIds(grid, table), shownIds(wholeGrid, whole));
        QCOMPARE(grid.footerText(id), wholeGrid.footerText(id));
    }
}

// QTEST_MAIN supplies main(). The .moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestResidentHistory)
#include "tst_residenthistory.moc"
