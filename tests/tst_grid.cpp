/*
 * Exercises the in-memory table, the grid's proxy and column model, and the list page against a
 * temporary database filled with awkward resident rows. Most tests build a TestFolder database,
 * load a MemTable from a select, and hand it to a DataGrid after setColumns. They then drive
 * sorting, filtering, footers, search and reloading through the grid's API or through simulated
 * mouse and key input on its header, filter cells, view and find dialog. Every expected id list is
 * worked out from the nine rows fillResidents inserts, so changing those rows means recomputing
 * the lists in the data functions. ResidentsGrid bundles the common setup, and NamesPage wraps a
 * ListPage for the reload test.
 */
#include "core/dateformat.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/filterheader.h"
#include "grid/gridmodel.h"
#include "grid/gridproxy.h"
#include "grid/listpage.h"
#include "grid/memtable.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

using Keys = QList<QPair<int, Qt::SortOrder>>;
// Sort keys by field, most significant first.
using FieldKeys = QList<QPair<QString, Qt::SortOrder>>;
// Filter texts by field; the other columns' cells stay empty.
using FieldFilters = QMap<QString, QString>;

namespace {

// The list's column that shows the field, to change before the grid takes the list.
GridColumn &columnNamed(QList<GridColumn> &columns, QStringView field)
{
    // Linear search by field name, where the first match wins, so with a duplicated field only its
    // first column would ever be changed.
    for (GridColumn &column : columns)
        if (column.field == field)
            return column;
    // qFatal ends the whole run, so a misspelt field stops every test at once instead of returning
    // a reference to nothing.
    qFatal("no column %s", qPrintable(field.toString()));
}

// Maps field-named sort keys to the grid's column numbers and keeps their order, so the data rows
// need not know column positions.
Keys keysOf(const DataGrid &grid, const FieldKeys &keys)
{
    Keys columns;
    for (const auto &[field, order] : keys)
        columns.append({grid.columnOf(field), order});
    return columns;
}

// The name of the filter cell under the field's title.
QString filterCellName(const DataGrid &grid, const QString &field)
{
    // Matches the object name the grid gives each filter QLineEdit, "filter" followed by the
    // column number, so the name follows the column order.
    return u"filter%1"_qs.arg(grid.columnOf(field));
}

QVariant null()
{
    // A null QVariant that still carries the QString type, so binding it stores SQL NULL in a text
    // column; a default QVariant() would carry no type.
    return QVariant(QMetaType::fromType<QString>());
}

// Residents with the awkward values: quotes, %, _, NULLs, empty texts, blanks around, numbers stored as
// text, both stored date forms, unreadable dates, a real and a text in an integer column.
void fillResidents(const QSqlDatabase &db)
{
    // Every column the tests read is bound by name; ryxx columns not listed keep their defaults.
    const QString insert =
        QStringLiteral("insert into ryxx(id, xingming, sex, old, moblie, fj_id, louceng, ruzhushijian, tfsj) "
                       "values(:id, :xingming, :sex, :old, :moblie, :fj_id, :louceng, :ruzhushijian, :tfsj)");
    // One resident per entry. Each field is a QVariant so one column can mix NULL, empty text,
    // text and numbers across rows.
    struct Row
    {
        int id;
        QVariant xingming, sex, old, moblie, fj_id, louceng, ruzhushijian, tfsj;
    };
    // Empty but not null, kept apart from null() so filters and date reading can tell the two
    // apart.
    const QVariant empty = QStringLiteral("");
    const QList<Row> rows = {
        {1, u"张三"_qs, u"男"_qs, u"99"_qs, u"13800000000"_qs, 1, u"2楼"_qs, u"2016-02-13 00:00:00.000"_qs,
         null()},
        {2, u"O'Brien"_qs, u"女"_qs, u"100"_qs, null(), 2, u"10楼"_qs, u"2016-02-13"_qs, empty},
        {3, u"100%"_qs, u"男"_qs, u"7"_qs, empty, 10, u"1楼"_qs, u"2017-05-01 08:30:00.000"_qs,
         u"2017-06-01 00:00:00.000"_qs},
        {4, u"a_b"_qs, null(), null(), u"  12  "_qs, null(), null(), null(), u"1899-12-30 00:00:00.000"_qs},
        {5, u"' or 1=1 --"_qs, u"女"_qs, u"12.5"_qs, u"abc"_qs, 3, u"2楼"_qs, u"garbage"_qs,
         u"2016-02-30"_qs},
        {6, u"ab"_qs, u"男"_qs, u"-3"_qs, u"%_"_qs, 20, u"3楼"_qs, u"2016-2-13"_qs, null()},
        {7, u"x\"y"_qs, empty, u" 99 "_qs, u"12"_qs, 12.5, u"2楼"_qs, u"2016-02-13T09:00:00"_qs, null()},
        {8, u"abc%d"_qs, u"男"_qs, u"099"_qs, u"1e3"_qs, -4, u"10楼"_qs, empty, u"  "_qs},
        {9, u"九"_qs, u"男"_qs, u"5"_qs, null(), u"a9"_qs, u"9楼"_qs, u"2018-01-01"_qs, null()},
    };
    // Bound directly: the parameter rule would turn the empty texts into NULL.
    for (const Row &r : rows) {
        // A fresh query per row. Inside this void helper QVERIFY returns from fillResidents only;
        // the calling test goes on but is marked failed.
        QSqlQuery q(db);
        QVERIFY(q.prepare(insert));
        q.bindValue(QStringLiteral(":id"), r.id);
        q.bindValue(QStringLiteral(":xingming"), r.xingming);
        q.bindValue(QStringLiteral(":sex"), r.sex);
        q.bindValue(QStringLiteral(":old"), r.old);
        q.bindValue(QStringLiteral(":moblie"), r.moblie);
        // fj_id gets integers, one NULL (id 4), a real (12.5, id 7) and a text ('a9', id 9); the
        // sort and filter cases depend on each of these.
        q.bindValue(QStringLiteral(":fj_id"), r.fj_id);
        q.bindValue(QStringLiteral(":louceng"), r.louceng);
        q.bindValue(QStringLiteral(":ruzhushijian"), r.ruzhushijian);
        q.bindValue(QStringLiteral(":tfsj"), r.tfsj);
        // The database's error text makes a schema mismatch readable in the test log.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

QList<GridColumn> residentColumns()
{
    // Nine columns with the key column id last; tests find columns by field through columnOf,
    // never by position.
    return {GridColumn::of(u"xingming", u"姓名", 100),
            GridColumn::of(u"sex", u"性别", 100),
            GridColumn::of(u"old", u"年龄", 100),
            GridColumn::of(u"moblie", u"手机", 100),
            GridColumn::of(u"fj_id", u"房间", 100),
            GridColumn::of(u"louceng", u"楼层", 100),
            GridColumn::of(u"ruzhushijian", u"入住时间", 100),
            GridColumn::of(u"tfsj", u"退房时间", 100),
            GridColumn::of(u"id", u"编号", 100)};
}

QList<qlonglong> shownIds(const DataGrid &grid)
{
    QList<qlonglong> ids;
    // sourceRow maps each shown row back through filtering and sorting to its table row, so the
    // ids come out in shown order.
    for (int r = 0; r < grid.shownRowCount(); ++r)
        ids << grid.table()->value(grid.sourceRow(r), QStringLiteral("id")).toLongLong();
    return ids;
}

QList<qlonglong> sorted(QList<qlonglong> ids)
{
    // Filter tests compare sorted ids, because which rows remain does not depend on the order they
    // are shown in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList columnTexts(const DataGrid &grid, const QString &field)
{
    QStringList texts;
    // The texts as the grid displays them, after column formats and hooks, for each shown row.
    for (int r = 0; r < grid.shownRowCount(); ++r)
        texts << cellOf(&grid, r, field);
    return texts;
}

// How ResidentsGrid reads the two date columns: as the stored text, or as dates through
// setDateTimeFields.
enum class Dates
{
    AsStored,
    Read
};

// The nine residents in a list shown by a grid; the test loads it.
struct ResidentsGrid
{
    explicit ResidentsGrid(const QList<GridColumn> &columns = residentColumns(),
                           Dates dates = Dates::AsStored)
        : db(folder.db())
    {
        // Nothing is loaded here, so a test can still adjust the grid before it calls load.
        fillResidents(db);
        // Set before any load. With AsStored the date columns keep their stored text.
        if (dates == Dates::Read)
            table.setDateTimeFields({u"ruzhushijian"_qs, u"tfsj"_qs});
        grid.setColumns(columns);
        // Columns first, then the table, the order every test in this document uses.
        grid.setTable(&table);
    }
    // Ordered by id, so shown row r holds id r+1 until a sort or filter applies.
    void load() { table.load(db, u"select * from ryxx order by id"_qs); }

    // Declared first, so it is built before db takes its connection from it and destroyed after
    // db, table and grid.
    TestFolder folder;
    QSqlDatabase db;
    MemTable table;
    DataGrid grid;
};

// A list page over residents in name order, so that a row added by name can land above the current one.
class NamesPage : public ListPage
{
public:
    // The grid comes from ListPage as m_grid; this page only sets two columns and puts the grid in
    // a layout.
    explicit NamesPage(const QSqlDatabase &db) : ListPage(db, u"MemTableNames"_qs, u"DBGridNames"_qs, nullptr)
    {
        m_grid->setColumns({GridColumn::of(u"id", u"编号", 60), GridColumn::of(u"xingming", u"姓名", 120)});
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
    }

protected:
    // Name order puts a newly added name ahead of the current one, which
    // reloadKeepsTheOperatorsPlace uses to check that the current row follows its record.
    QString listStatement() const override { return u"select id, xingming from ryxx order by xingming"_qs; }
};

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void memTableKeepsTypedValues();
    void rowsFoundByTheirKey();
    void modelsPassTheTester();
    void sorting_data();
    void sorting();
    void titleClicksSortByOneAndSeveralColumns();
    void filterPicksRows_data();
    void filterPicksRows();
    void computedColumnFilters();
    void typedFilterThroughTheLineEdit();
    void filterRowCanBeHiddenAndSkipsColumns();
    void footersAndRecalcSignal();
    void footerTextSetByThePage();
    void incrementalSearch();
    void findNextAndPrevious();
    void findDialogReportsNotFound();
    void cellHookCheckBoxesAndDoubleClick();
    void reloadKeepsTheOperatorsPlace();
};

void TestGrid::memTableKeepsTypedValues()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillResidents(db);
    MemTable table;
    // TFSJ in capitals, yet the lowercase tfsj reads below come back as dates, so the date fields
    // are matched without regard to case.
    table.setDateTimeFields({u"ruzhushijian"_qs, u"TFSJ"_qs});
    // Counts reloaded signals: one per load.
    QSignalSpy reloaded(&table, &MemTable::reloaded);
    table.load(db, u"select * from ryxx order by id"_qs);
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(table.rowCount(), 9);
    // 18 is the width of ryxx's select *, not the nine columns fillResidents binds.
    QCOMPARE(table.columnCount(), 18);
    // Field lookup ignores case too; xingming sits at index 2.
    QCOMPARE(table.fieldIndex(u"XINGMING"_qs), 2);
    // fj_id keeps each row's stored type: an integer for id 1 and a real for id 7.
    QCOMPARE(table.value(0, u"fj_id"_qs).typeId(), QMetaType::LongLong);
    QCOMPARE(table.value(6, u"fj_id"_qs).typeId(), QMetaType::Double);
    QCOMPARE(table.text(6, u"fj_id"_qs), u"12.5"_qs);
    QCOMPARE(table.value(0, u"old"_qs).typeId(), QMetaType::QString); // a text column keeps its text
    QCOMPARE(table.text(3, u"moblie"_qs), u"12"_qs);                  // trimmed
    // A NULL stays null in value(), and text() gives an empty string for it.
    QVERIFY(table.value(1, u"moblie"_qs).isNull());
    QCOMPARE(table.text(1, u"moblie"_qs), QString());
    // Both stored forms, and NULL or empty as the zero date.
    QCOMPARE(table.value(0, u"ruzhushijian"_qs).toDateTime(), QDateTime(QDate(2016, 2, 13), QTime(0, 0)));
    // Row 1 holds the date-only form and reads as midnight, the same as row 0's full form.
    QCOMPARE(table.value(1, u"ruzhushijian"_qs).toDateTime(), QDateTime(QDate(2016, 2, 13), QTime(0, 0)));
    QCOMPARE(table.text(1, u"ruzhushijian"_qs), u"2016-02-13"_qs);
    QCOMPARE(table.text(2, u"ruzhushijian"_qs), u"2017-05-01 08:30:00"_qs);
    // Row 0's NULL check-out reads as the zero date. Row 1's empty check-out and row 7's empty
    // check-in both show it as 1899-12-30.
    QCOMPARE(table.value(0, u"tfsj"_qs).toDateTime(), zeroDateTime());
    QCOMPARE(table.text(1, u"tfsj"_qs), u"1899-12-30"_qs);
    QCOMPARE(table.text(7, u"ruzhushijian"_qs), u"1899-12-30"_qs);
    // The model's roles.
    const QModelIndex cell = table.index(6, table.fieldIndex(u"fj_id"_qs));
    // RawRole gives the stored number, and the display role gives the formatted text.
    QCOMPARE(cell.data(MemTable::RawRole).toDouble(), 12.5);
    QCOMPARE(cell.data().toString(), u"12.5"_qs);
    // Reload: the statement runs again.
    runChange(db, u"delete from ryxx where id > 2"_qs);
    table.load(db, u"select * from ryxx order by id"_qs);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(reloaded.count(), 2);
}

void TestGrid::rowsFoundByTheirKey()
{
    // In key order a list is searched by halves, in any other order from its end: both find every row, and
    // keep finding them as rows come, go and arrive out of order.
    for (const QString &order : {u"id"_qs, u"xingming desc"_qs}) {
        TestFolder folder;
        QSqlDatabase db = folder.db();
        fillResidents(db);
        MemTable table;
        // By id the keys ascend; by xingming desc they are unordered, so both lookup paths run.
        table.load(db, u"select * from ryxx order by "_qs + order);
        const int idField = table.fieldIndex(u"id"_qs);
        // True only when rowWithKey maps each row's own id back to that same row.
        const auto everyRowFound = [&] {
            for (int row = 0; row < table.rowCount(); ++row)
                if (table.rowWithKey(u"id"_qs, table.cell(row, idField).toLongLong()) != row)
                    return false;
            return true;
        };
        QVERIFY2(everyRowFound(), qPrintable(order));
        // Ids 0 and 1000 are absent, and a field the table lacks finds nothing; each gives -1.
        QCOMPARE(table.rowWithKey(u"id"_qs, 0), -1);
        QCOMPARE(table.rowWithKey(u"id"_qs, 1000), -1);
        QCOMPARE(table.rowWithKey(u"no_such_field"_qs, 1), -1);

        const QString rowStatement = u"select * from ryxx where id=:key"_qs;
        // Three kinds of change for refreshRows: key 50 is new, key 3 was deleted and key 1 was
        // updated.
        runChange(db, u"insert into ryxx(id, xingming) values(50, '新')"_qs);
        runChange(db, u"delete from ryxx where id=3"_qs);
        runChange(db, u"update ryxx set xingming='改' where id=1"_qs);
        // refreshRows reruns rowStatement with each key bound. The new row is expected appended
        // last, the deleted one removed, and every row still found.
        table.refreshRows(db, u"id"_qs, {50, 3, 1}, rowStatement);
        QVERIFY2(everyRowFound(), qPrintable(order));
        QCOMPARE(table.rowWithKey(u"id"_qs, 50), table.rowCount() - 1);
        QCOMPARE(table.rowWithKey(u"id"_qs, 3), -1);
        // A key below the others appended last: the list is no longer in key order.
        runChange(db, u"insert into ryxx(id, xingming) values(-5, '负')"_qs);
        // -5 appended after larger keys means the id-ordered table no longer ascends; every row
        // must still be found.
        table.refreshRows(db, u"id"_qs, {-5}, rowStatement);
        QCOMPARE(table.rowWithKey(u"id"_qs, -5), table.rowCount() - 1);
        QVERIFY2(everyRowFound(), qPrintable(order));
        QCOMPARE(table.rowWithKey(u"id"_qs, 3), -1);
    }
}

void TestGrid::modelsPassTheTester()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillResidents(db);
    MemTable table;
    table.setDateTimeFields({u"ruzhushijian"_qs, u"tfsj"_qs});
    // The three testers watch the table, the grid's proxy and the column model under it, and fail
    // the test on any inconsistent signal or index during the steps below.
    QAbstractItemModelTester tableTester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    DataGrid grid;
    grid.setColumns(residentColumns());
    grid.setTable(&table);
    QAbstractItemModelTester viewTester(grid.view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The view's model is a GridProxy; its gridModel sits between the proxy and the table.
    auto *proxy = qobject_cast<GridProxy *>(grid.view()->model());
    QVERIFY(proxy);
    QAbstractItemModelTester columnsTester(proxy->gridModel(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Load, two-key sort, filter, clearing both, a smaller load and clear each change rows under
    // the testers.
    table.load(db, u"select * from ryxx"_qs);
    grid.setSortColumns(
        keysOf(grid, {{u"louceng"_qs, Qt::AscendingOrder}, {u"xingming"_qs, Qt::DescendingOrder}}));
    // sex containing 男 keeps ids 1, 3, 6, 8 and 9.
    grid.setFilterText(grid.columnOf(u"sex"_qs), u"男"_qs);
    QCOMPARE(grid.shownRowCount(), 5);
    grid.setFilterText(grid.columnOf(u"sex"_qs), QString());
    grid.setSortColumns({});
    table.load(db, u"select * from ryxx where id < 3"_qs);
    QCOMPARE(grid.shownRowCount(), 2);
    // clear empties the table without running a statement.
    table.clear();
    QCOMPARE(grid.shownRowCount(), 0);
}

void TestGrid::sorting_data()
{
    QTest::addColumn<FieldKeys>("fieldKeys");
    QTest::addColumn<QList<qlonglong>>("ids");
    // fj_id: 1, 2, 10, NULL, 3, 20, 12.5, -4, 'a9'
    QTest::newRow("numbers, NULL first, text last")
        << FieldKeys{{u"fj_id"_qs, Qt::AscendingOrder}} << QList<qlonglong>{4, 8, 1, 2, 5, 3, 7, 6, 9};
    // The exact reverse: the text a9 first and the NULL last.
    QTest::newRow("numbers descending")
        << FieldKeys{{u"fj_id"_qs, Qt::DescendingOrder}} << QList<qlonglong>{9, 6, 7, 3, 5, 2, 1, 8, 4};
    // louceng in natural order: 1楼, 2楼, 3楼, 9楼, 10楼; ties keep the loaded order.
    QTest::newRow("floors in natural order")
        << FieldKeys{{u"louceng"_qs, Qt::AscendingOrder}} << QList<qlonglong>{4, 3, 1, 5, 7, 6, 9, 2, 8};
    // Names in the Chinese collation, descending: Latin letters (either case alike) above Han characters
    // above punctuation; O'Brien above abc%d.
    QTest::newRow("floor then name descending")
        << FieldKeys{{u"louceng"_qs, Qt::AscendingOrder}, {u"xingming"_qs, Qt::DescendingOrder}}
        << QList<qlonglong>{4, 3, 7, 1, 5, 6, 9, 2, 8};
    // 10楼 first with rooms -4 and 2 (ids 8, 2), then 9楼, 3楼, then 2楼 with rooms 1, 3 and 12.5 (ids
    // 1, 5, 7), then 1楼 and the NULL floor.
    QTest::newRow("floor descending then room")
        << FieldKeys{{u"louceng"_qs, Qt::DescendingOrder}, {u"fj_id"_qs, Qt::AscendingOrder}}
        << QList<qlonglong>{8, 2, 9, 6, 1, 5, 7, 3, 4};
    // Dates as dates: zero dates (NULL, empty, unreadable) first, both stored forms equal, times count.
    QTest::newRow("dates") << FieldKeys{{u"ruzhushijian"_qs, Qt::AscendingOrder},
                                        {u"id"_qs, Qt::DescendingOrder}}
                           << QList<qlonglong>{8, 6, 5, 4, 2, 1, 7, 3, 9};
    // No keys gives the order of the select, which is by id.
    QTest::newRow("loaded order") << FieldKeys{} << QList<qlonglong>{1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestGrid::sorting()
{
    QFETCH(FieldKeys, fieldKeys);
    QFETCH(QList<qlonglong>, ids);
    // Dates read as dates, so ruzhushijian sorts by time instead of by text.
    ResidentsGrid f(residentColumns(), Dates::Read);
    f.load();
    const Keys keys = keysOf(f.grid, fieldKeys);
    f.grid.setSortColumns(keys);
    // sortColumns returns the keys exactly as set.
    QCOMPARE(f.grid.sortColumns(), keys);
    QCOMPARE(shownIds(f.grid), ids);
    // A reload keeps the order.
    f.load();
    QCOMPARE(shownIds(f.grid), ids);
}

void TestGrid::titleClicksSortByOneAndSeveralColumns()
{
    QList<GridColumn> columns = residentColumns();
    // xingming cannot sort, so a click on its title must leave the keys as they are.
    columnNamed(columns, u"xingming").sortable = false;
    ResidentsGrid f(columns);
    // Shown and exposed, so the header has real section positions for the clicks.
    f.grid.resize(900, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.load();
    const int name = f.grid.columnOf(u"xingming"_qs);
    const int room = f.grid.columnOf(u"fj_id"_qs);
    const int floor = f.grid.columnOf(u"louceng"_qs);
    QHeaderView *header = f.grid.view()->horizontalHeader();
    auto clickTitle = [header](int column, Qt::KeyboardModifiers modifiers = {}) {
        // The middle of the section, 6 pixels from the header's top, on the title and not on the
        // filter cells below it.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 6);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    };
    // A plain click starts one ascending key, and the title shows ▲ with rank 1.
    clickTitle(floor);
    QCOMPARE(f.grid.sortColumns(), (Keys{{floor, Qt::AscendingOrder}}));
    QCOMPARE(f.grid.view()->model()->headerData(floor, Qt::Horizontal).toString(), u"楼层 ▲1"_qs);
    // Ctrl adds the column as the next key; Ctrl again on the same column flips only its order.
    clickTitle(room, Qt::ControlModifier);
    QCOMPARE(f.grid.sortColumns(), (Keys{{floor, Qt::AscendingOrder}, {room, Qt::AscendingOrder}}));
    QCOMPARE(f.grid.view()->model()->headerData(room, Qt::Horizontal).toString(), u"房间 ▲2"_qs);
    clickTitle(room, Qt::ControlModifier);
    QCOMPARE(f.grid.sortColumns(), (Keys{{floor, Qt::AscendingOrder}, {room, Qt::DescendingOrder}}));
    QCOMPARE(f.grid.view()->model()->headerData(room, Qt::Horizontal).toString(), u"房间 ▼2"_qs);
    // Floors in natural order (1楼 ... 10楼), rooms descending within a floor.
    QCOMPARE(shownIds(f.grid), (QList<qlonglong>{4, 3, 7, 5, 1, 6, 9, 2, 8}));
    // The titles that sort say how to add a second key; one that does not sort says nothing.
    QVERIFY(f.grid.view()
                ->model()
                ->headerData(floor, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(u"Ctrl"_qs));
    // The unsortable title has no tooltip at all.
    QCOMPARE(f.grid.view()->model()->headerData(name, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    clickTitle(name); // not sortable
    QCOMPARE(f.grid.sortColumns().size(), 2);
    clickTitle(floor); // a plain click keeps only that column, reversed
    QCOMPARE(f.grid.sortColumns(), (Keys{{floor, Qt::DescendingOrder}}));
    // A column that no longer sorts loses its mark.
    QCOMPARE(f.grid.view()->model()->headerData(room, Qt::Horizontal).toString(), u"房间"_qs);
}

void TestGrid::filterPicksRows_data()
{
    QTest::addColumn<FieldFilters>("cells");
    QTest::addColumn<QList<qlonglong>>("ids");
    using L = QList<qlonglong>;
    QTest::newRow("contains") << FieldFilters{{u"xingming"_qs, u"张"_qs}} << L{1};
    // The quote occurs in O'Brien (2) and in ' or 1=1 -- (5).
    QTest::newRow("contains a quote") << FieldFilters{{u"xingming"_qs, u"'"_qs}} << L{2, 5};
    QTest::newRow("contains a double quote") << FieldFilters{{u"xingming"_qs, u"\""_qs}} << L{7};
    // % matches as a plain character: 100% (3) and abc%d (8).
    QTest::newRow("contains %") << FieldFilters{{u"xingming"_qs, u"%"_qs}} << L{3, 8};
    QTest::newRow("contains _") << FieldFilters{{u"xingming"_qs, u"_"_qs}} << L{4};
    // Only id 6's moblie is exactly %_, so neither sign acts as a wildcard.
    QTest::newRow("% and _ are no wildcards") << FieldFilters{{u"moblie"_qs, u"%_"_qs}} << L{6};
    // Text that looks like SQL matches only as a substring of id 5's name.
    QTest::newRow("hostile text") << FieldFilters{{u"xingming"_qs, u"' or 1=1 --"_qs}} << L{5};
    // = followed by the same text is an equality test, again true only for id 5.
    QTest::newRow("hostile equality") << FieldFilters{{u"xingming"_qs, u"=' or 1=1 --"_qs}} << L{5};
    QTest::newRow("hostile everywhere")
        << FieldFilters{{u"sex"_qs, u"' or 1=1 --"_qs}, {u"moblie"_qs, u"<>x') or ('1'='1"_qs}} << L{};
    // o'b does not find O'Brien, because contains is case-sensitive.
    QTest::newRow("case-sensitive") << FieldFilters{{u"xingming"_qs, u"o'b"_qs}} << L{};
    QTest::newRow("blanks only is no condition")
        << FieldFilters{{u"xingming"_qs, u"   "_qs}} << L{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // = with no operand matches NULL and empty: sex is NULL for id 4 and empty for id 7.
    QTest::newRow("equals nothing: NULL and empty") << FieldFilters{{u"sex"_qs, u"="_qs}} << L{4, 7};
    // <> with no operand keeps every row that has a sex.
    QTest::newRow("not empty") << FieldFilters{{u"sex"_qs, u"<>"_qs}} << L{1, 2, 3, 5, 6, 8, 9};
    QTest::newRow("equals text") << FieldFilters{{u"sex"_qs, u"=男"_qs}} << L{1, 3, 6, 8, 9};
    // Id 4's moblie "  12  " was trimmed on load, so it equals 12 together with id 7.
    QTest::newRow("trimmed cell equals") << FieldFilters{{u"moblie"_qs, u"=12"_qs}} << L{4, 7};
    // Compared as text against "5": 99, 7 and the trimmed " 99 " are above it, while 100, 12.5,
    // -3, 099 and 5 are not, and NULL is empty.
    QTest::newRow("number stored as text compares as text")
        << FieldFilters{{u"old"_qs, u">5"_qs}} << L{1, 3, 7};
    // Id 7's " 99 " trims to 99, but id 8's 099 differs as text.
    QTest::newRow("text equality of a number text") << FieldFilters{{u"old"_qs, u"=99"_qs}} << L{1, 7};
    QTest::newRow("number column greater, a text as text")
        << FieldFilters{{u"fj_id"_qs, u">2"_qs}} << L{3, 5, 6, 7, 9};
    QTest::newRow("number column: NULL reads as empty text")
        << FieldFilters{{u"fj_id"_qs, u"<3"_qs}} << L{1, 2, 4, 8};
    QTest::newRow("real equals") << FieldFilters{{u"fj_id"_qs, u"=12.5"_qs}} << L{7};
    // 20 (6) and 12.5 (7) as numbers, and a9 (9) as text.
    QTest::newRow("integer against real operand") << FieldFilters{{u"fj_id"_qs, u">=12.5"_qs}} << L{6, 7, 9};
    // -4 (8), plus the NULL (4) read as empty text.
    QTest::newRow("negative") << FieldFilters{{u"fj_id"_qs, u"<=-4"_qs}} << L{4, 8};
    // 1e1 reads as 10. Rooms 1, 2, 3 and -4 are below it, and so is the NULL as empty text; 10,
    // 12.5, 20 and a9 are not.
    QTest::newRow("exponent operand") << FieldFilters{{u"fj_id"_qs, u"<1e1"_qs}} << L{1, 2, 4, 5, 8};
    // Against a text operand only a9 is above a; the numbers stay below.
    QTest::newRow("number column, text operand") << FieldFilters{{u"fj_id"_qs, u">a"_qs}} << L{9};
    // Contains reads the numbers as text: 2, 20 and 12.5.
    QTest::newRow("number column contains") << FieldFilters{{u"fj_id"_qs, u"2"_qs}} << L{2, 6, 7};
    // In text order 3楼 and 9楼 are above 2楼, and 10楼 is not.
    QTest::newRow("floors in text order") << FieldFilters{{u"louceng"_qs, u">2楼"_qs}} << L{6, 9};
    // 1楼, 2楼, 10楼 and the NULL floor as empty text; 3楼 and 9楼 fall outside.
    QTest::newRow("floors up to 2楼") << FieldFilters{{u"louceng"_qs, u"<=2楼"_qs}} << L{1, 2, 3, 4, 5, 7, 8};
    QTest::newRow("date equals, both stored forms")
        << FieldFilters{{u"ruzhushijian"_qs, u"=2016-02-13"_qs}} << L{1, 2, 7};
    // The operand may be typed without leading zeros, unlike the stored value of id 6.
    QTest::newRow("date typed short") << FieldFilters{{u"ruzhushijian"_qs, u"=2016-2-13"_qs}} << L{1, 2, 7};
    // 2017 for id 3 and 2018 for id 9.
    QTest::newRow("date after") << FieldFilters{{u"ruzhushijian"_qs, u">2016-12-31"_qs}} << L{3, 9};
    // The zero dates: NULL (4), garbage (5), the short form (6) and empty (8).
    QTest::newRow("zero dates") << FieldFilters{{u"ruzhushijian"_qs, u"<1900-01-01"_qs}} << L{4, 5, 6, 8};
    // Contains looks at the shown text, so id 6's zero date does not contain 2016.
    QTest::newRow("date contains") << FieldFilters{{u"ruzhushijian"_qs, u"2016"_qs}} << L{1, 2, 7};
    QTest::newRow("check-out zero date")
        << FieldFilters{{u"tfsj"_qs, u"=1899-12-30"_qs}} << L{1, 2, 4, 5, 6, 7, 8, 9};
    QTest::newRow("checked out") << FieldFilters{{u"tfsj"_qs, u"<>1899-12-30"_qs}} << L{3};
    // All conditions must hold: 男 gives 1, 3, 6, 8 and 9, each of those floors contains 楼, and <>1
    // drops id 1.
    QTest::newRow("two columns") << FieldFilters{{u"sex"_qs, u"男"_qs},
                                                 {u"louceng"_qs, u"楼"_qs},
                                                 {u"fj_id"_qs, u"<>1"_qs}}
                                 << L{3, 6, 8, 9};
    // The key column is an integer, so >=7 compares numbers.
    QTest::newRow("key column") << FieldFilters{{u"id"_qs, u">=7"_qs}} << L{7, 8, 9};
    // An operator alone is no condition.
    QTest::newRow("operator without operand")
        << FieldFilters{{u"xingming"_qs, u">="_qs}} << L{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // == is no operator, so the whole text is searched for, and no room contains it.
    QTest::newRow("doubled operator is text") << FieldFilters{{u"fj_id"_qs, u"==5"_qs}} << L{};
    // Under this rule no name equals =, so every row stays.
    QTest::newRow("not equal to '='")
        << FieldFilters{{u"xingming"_qs, u"<>="_qs}} << L{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // An = inside the text is no operator; only id 5's name contains 1=1.
    QTest::newRow("contains 1=1") << FieldFilters{{u"xingming"_qs, u"1=1"_qs}} << L{5};
    // No name contains %'--, so nothing is shown whatever the second cell does.
    QTest::newRow("quote, percent and comment")
        << FieldFilters{{u"xingming"_qs, u"%'--"_qs}, {u"moblie"_qs, u"<>'"_qs}} << L{};
}

void TestGrid::filterPicksRows()
{
    QFETCH(FieldFilters, cells);
    QFETCH(QList<qlonglong>, ids);
    ResidentsGrid f(residentColumns(), Dates::Read);
    f.load();
    // Every column gets a text, empty for those the data row does not name.
    for (const GridColumn &column : residentColumns())
        f.grid.setFilterText(f.grid.columnOf(column.field), cells.value(column.field));
    QCOMPARE(sorted(shownIds(f.grid)), ids);
    // Filtering must not change stored rows: all nine remain in the database.
    QCOMPARE(scalar(f.db, u"select count(*) from ryxx"_qs).toInt(), 9);
}

void TestGrid::computedColumnFilters()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // kcl is computed in the select as biaopeiren minus dangqianren: 1, -1, 4, NULL and 0 for ids
    // 1 to 5.
    runChange(db, u"insert into sgxx(id, louhao, louceng, fangjianhao, dangqianren, biaopeiren) values "
                  "(1, '1', '1楼', '101', 1, 2), (2, '1', '1楼', '102', 3, 2), (3, '1', '2楼', '201', 0, 4), "
                  "(4, '2', '1楼', '101', 2, null), (5, '2', '1楼', '102', 2, 2)"_qs);
    MemTable table;
    DataGrid grid;
    // Empty titles, because only the fields matter here.
    grid.setColumns({GridColumn::of(u"louhao", {}, 100), GridColumn::of(u"kcl", {}, 100)});
    grid.setTable(&table);
    table.load(db, u"SELECT ID,LOUHAO,LOUCENG,FANGJIANHAO,DANGQIANREN,BIAOPEIREN,PEOP,\n"
                   "  BIAOPEIREN-DANGQIANREN AS kcl\nFROM SGXX\nORDER BY LOUHAO,LOUCENG"_qs);
    // <0 takes -1 and the NULL read as empty text. >=1 takes 1 and 4, = alone takes the NULL, and
    // contains 1 takes 1 and -1.
    const QList<QPair<QString, QList<qlonglong>>> cases = {
        {u"<0"_qs, {2, 4}}, {u">=1"_qs, {1, 3}}, {u"=0"_qs, {5}}, {u"="_qs, {4}}, {u"1"_qs, {1, 2}},
    };
    for (const auto &[text, ids] : cases) {
        grid.setFilterText(grid.columnOf(u"kcl"_qs), text);
        QCOMPARE(sorted(shownIds(grid)), ids);
    }
}

void TestGrid::typedFilterThroughTheLineEdit()
{
    QList<GridColumn> columns = residentColumns();
    // A count footer on id, whose 0 is replaced by the number of shown rows.
    columnNamed(columns, u"id").count(u"入住：0人");
    ResidentsGrid f(columns);
    f.grid.resize(900, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.load();
    // All nine rows shown after the load.
    QCOMPARE(footerOf(&f.grid, u"id"_qs), u"入住：9人"_qs);
    QSignalSpy recalc(&f.grid, &DataGrid::sumListAfterRecalcAll);

    const int room = f.grid.columnOf(u"fj_id"_qs);
    // The filter cell is a child QLineEdit, found by its object name.
    auto *edit = f.grid.findChild<QLineEdit *>(filterCellName(f.grid, u"fj_id"_qs));
    QVERIFY(edit);
    QVERIFY(edit->isVisible());
    // The cell lies under its title, in line with the column.
    QHeaderView *header = f.grid.view()->horizontalHeader();
    // The cell's left edge and width follow its header section.
    QCOMPARE(edit->x(), header->sectionViewportPosition(room));
    QCOMPARE(edit->width(), header->sectionSize(room));
    QVERIFY(edit->y() > 0);

    edit->setFocus();
    QTest::keyClicks(edit, u">=10"_qs);
    QCOMPARE(f.grid.shownRowCount(), 9); // not before a pause or Enter
    QTest::keyClick(edit, Qt::Key_Return);
    // Return applies the text at once.
    QCOMPARE(f.grid.filterText(room), u">=10"_qs);
    QCOMPARE(sorted(shownIds(f.grid)), (QList<qlonglong>{3, 6, 7, 9})); // 'a9' compares as text
    // One recalculation signal per applied filter.
    QCOMPARE(recalc.count(), 1);
    QCOMPARE(footerOf(&f.grid, u"id"_qs), u"入住：4人"_qs);
    QTest::keyClick(edit, Qt::Key_Return); // unchanged text: nothing new
    QCOMPARE(recalc.count(), 1);

    // After a pause the text applies by itself.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // QTRY waits out the pause after which typed text applies by itself.
    QTRY_COMPARE(recalc.count(), 2);
    QCOMPARE(f.grid.filterText(room), u">="_qs);
    QCOMPARE(f.grid.shownRowCount(), 9);

    // Too narrow for the columns at their least width: scrolling moves the cells with their columns.
    f.grid.resize(150, 400);
    QScrollBar *scroll = f.grid.view()->horizontalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    const int before = edit->x();
    scroll->setValue(scroll->maximum());
    QVERIFY(edit->x() < before);
    // After the scroll the cell still lines up with its section.
    QCOMPARE(edit->x(), header->sectionViewportPosition(room));
    QCOMPARE(edit->width(), header->sectionSize(room));
}

void TestGrid::filterRowCanBeHiddenAndSkipsColumns()
{
    DataGrid grid;
    QList<GridColumn> columns = residentColumns();
    // old gets no filter cell.
    columnNamed(columns, u"old").filterable = false;
    grid.setColumns(columns);
    grid.resize(900, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.findChild<QLineEdit *>(filterCellName(grid, u"sex"_qs)));
    QVERIFY(!grid.findChild<QLineEdit *>(filterCellName(grid, u"old"_qs)));
    QHeaderView *header = grid.view()->horizontalHeader();
    // Header height with the filter row, to compare after hiding it.
    const int withFilters = header->sizeHint().height();
    // Hiding the row shrinks the header and hides the cells, which stay children of the grid.
    grid.setFilterRowVisible(false);
    QVERIFY(header->sizeHint().height() < withFilters);
    QVERIFY(!grid.findChild<QLineEdit *>(filterCellName(grid, u"sex"_qs))->isVisible());
}

void TestGrid::footersAndRecalcSignal()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Values chosen for the sums: texts that read as numbers, 'nan' and 'abc' that do not, and
    // NULLs.
    runChange(db, u"insert into shuidianfei(fj_id, sf, df, shuifeijine, dianfeijine, csbz) values "
                  "(1, 10, '12.5', 3.4, 1234567, '初始'), (2, 20, 7.5, null, 2, '初始'), "
                  "(3, 0, 0, 1.2, 3, ''), (4, 'nan', 'abc', null, null, 'x')"_qs);
    MemTable table;
    DataGrid grid;
    // A count on fj_id, sums with their own formats on the next four, and csbz as free text with
    // no footer of its own.
    grid.setColumns({
        GridColumn::of(u"fj_id", u"fj_id", 100).count(u"合计:0间房"),
        GridColumn::of(u"sf", u"sf", 100).format(u"#").sum(u"总人数:0人"),
        GridColumn::of(u"df", u"df", 100).format(u"#").sum(u"#"),
        GridColumn::of(u"shuifeijine", u"shuifeijine", 100).format(u"#").sum(u"￥0"),
        GridColumn::of(u"dianfeijine", u"dianfeijine", 100).sum(u",#;(,#)"),
        GridColumn::of(u"csbz", u"csbz", 100).freeText(),
    });
    grid.setTable(&table);
    QSignalSpy recalc(&grid, &DataGrid::sumListAfterRecalcAll);
    table.load(db, u"select * from shuidianfei order by id"_qs);
    // The load gives exactly one recalculation.
    QCOMPARE(recalc.count(), 1);
    QCOMPARE(footerOf(&grid, u"fj_id"_qs), u"合计:4间房"_qs);
    QCOMPARE(footerOf(&grid, u"sf"_qs), u"总人数:30人"_qs);  // "nan" is a word
    QCOMPARE(footerOf(&grid, u"df"_qs), u"20"_qs);           // 12.5 + 7.5
    QCOMPARE(footerOf(&grid, u"shuifeijine"_qs), u"￥5"_qs); // 4.6 rounds up
    // 1234567 + 2 + 3 with the NULL adding nothing, and thousands grouped by the format.
    QCOMPARE(footerOf(&grid, u"dianfeijine"_qs), u"1,234,572"_qs);
    QCOMPARE(footerOf(&grid, u"csbz"_qs), QString());
    // Display formats of the cells: "#" rounds and blanks zero.
    QCOMPARE(columnTexts(grid, u"df"_qs), (QStringList{u"13"_qs, u"8"_qs, QString(), u"abc"_qs}));
    // 3.4 and 1.2 round to 3 and 1, and the NULLs stay blank.
    QCOMPARE(columnTexts(grid, u"shuifeijine"_qs), (QStringList{u"3"_qs, QString(), u"1"_qs, QString()}));

    const int before = recalc.count();
    // 初始 keeps rows 1 and 2: two rooms, and 3.4 plus a NULL rounds to 3.
    grid.setFilterText(grid.columnOf(u"csbz"_qs), u"初始"_qs);
    QCOMPARE(recalc.count(), before + 1);
    QCOMPARE(footerOf(&grid, u"fj_id"_qs), u"合计:2间房"_qs);
    QCOMPARE(footerOf(&grid, u"shuifeijine"_qs), u"￥3"_qs);
    grid.setSortColumns({{grid.columnOf(u"sf"_qs), Qt::DescendingOrder}}); // same rows: no recalculation
    QCOMPARE(recalc.count(), before + 1);
    // No csbz equals nothing, so the count shows 0 and the sums show no text.
    grid.setFilterText(grid.columnOf(u"csbz"_qs), u"=nothing"_qs);
    QCOMPARE(recalc.count(), before + 2);
    QCOMPARE(footerOf(&grid, u"fj_id"_qs), u"合计:0间房"_qs);
    QCOMPARE(footerOf(&grid, u"df"_qs), QString());
    QCOMPARE(footerOf(&grid, u"dianfeijine"_qs), QString());
}

void TestGrid::footerTextSetByThePage()
{
    QList<GridColumn> columns = residentColumns();
    // freeText leaves tfsj's footer to the page's handler.
    columnNamed(columns, u"tfsj").freeText();
    ResidentsGrid f(columns, Dates::Read);
    // A page's handler: the rows with a check-out among those shown, written after each recalculation.
    connect(&f.grid, &DataGrid::sumListAfterRecalcAll, &f.grid, [&] {
        int count = 0;
        // forEachShownRow passes table rows, so the handler reads from the table directly.
        f.grid.forEachShownRow([&](int row) {
            if (isCheckedOutValue(f.table.value(row, u"tfsj"_qs)))
                ++count;
        });
        f.grid.setFooterText(f.grid.columnOf(u"tfsj"_qs), u"退房人数:"_qs + QString::number(count));
    });
    // The handler is connected before the load, so the load's recalculation already writes the
    // footer.
    f.table.load(f.db, u"select * from ryxx"_qs);
    // Row 3 only: the zero date, a day that does not exist and blanks are no check-out.
    QCOMPARE(footerOf(&f.grid, u"tfsj"_qs), u"退房人数:1"_qs);
    // Only ids 2 and 5 are 女, and neither has checked out, so the filter's recalculation writes 0.
    f.grid.setFilterText(f.grid.columnOf(u"sex"_qs), u"女"_qs);
    QCOMPARE(footerOf(&f.grid, u"tfsj"_qs), u"退房人数:0"_qs);
}

void TestGrid::incrementalSearch()
{
    ResidentsGrid f;
    f.grid.resize(900, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.load();
    // The first load makes the first row current.
    QCOMPARE(f.grid.currentSourceRow(), 0);
    f.grid.view()->setFocus();
    // Typed letters look for a cell starting with them: a_b does not start with ab, so id 6 is the
    // first match.
    QTest::keyClicks(f.grid.view(), u"ab"_qs);
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 6); // "ab", the first row starting with "ab"
    QTest::keyClicks(f.grid.view(), u"c"_qs);
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 8); // "abc%d"
    // Waits past the keyboard interval so that the next letter starts a new search.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(f.grid.view(), u"a"_qs); // a pause starts a new search, after the current row
    // From id 8 on, 九 does not start with a; the search wraps to the top, and a_b (id 4) matches
    // first.
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 4);
}

void TestGrid::findNextAndPrevious()
{
    ResidentsGrid f;
    f.load();
    const int floor = f.grid.columnOf(u"louceng"_qs);
    // The search starts after the current row, id 1, which is itself on 2楼, so it lands on id 5.
    QVERIFY(f.grid.findNext(u"2楼"_qs, floor));
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 5);
    // Set true first, so the call must actively write false.
    bool wrapped = true;
    QVERIFY(f.grid.findNext(u"2楼"_qs, floor, true, &wrapped));
    QVERIFY(!wrapped);
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 7);
    // No 2楼 follows id 7, so the search wraps to id 1 and says so.
    QVERIFY(f.grid.findNext(u"2楼"_qs, floor, true, &wrapped)); // wraps
    QVERIFY(wrapped);
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 1);
    // false searches backwards: from id 1 it wraps to the last 2楼, id 7.
    QVERIFY(f.grid.findNext(u"2楼"_qs, floor, false, &wrapped));
    QVERIFY(wrapped);
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 7);
    QVERIFY(f.grid.findNext(u"O'B"_qs)); // all columns, any case
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 2);
    // Column -1 searches all columns. From id 2 the next abc is id 5's moblie, before id 8's name.
    QVERIFY(f.grid.findNext(u"abc"_qs, -1));
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 5); // 手机 "abc"
    QVERIFY(!f.grid.findNext(u"nowhere"_qs));
    // A failed search leaves the current row where it was.
    QVERIFY(!f.grid.findNext(u"2楼"_qs, f.grid.columnOf(u"xingming"_qs))); // not in that column
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 5);
    // Only the rows shown.
    f.grid.setFilterText(f.grid.columnOf(u"sex"_qs), u"=女"_qs);
    QVERIFY(!f.grid.findNext(u"张三"_qs));
}

void TestGrid::findDialogReportsNotFound()
{
    ResidentsGrid f;
    f.grid.resize(900, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.load();
    f.grid.view()->setFocus();
    // The standard Find shortcut opens the grid's dialog, whose widgets are found by their object
    // names.
    QTest::keySequence(f.grid.view(), QKeySequence::Find);
    auto *dialog = f.grid.findChild<QDialog *>(u"findDialog"_qs);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"查找"_qs);
    auto *text = dialog->findChild<QLineEdit *>(u"findText"_qs);
    auto *column = dialog->findChild<QComboBox *>(u"findColumn"_qs);
    auto *next = dialog->findChild<QPushButton *>(u"findNextButton"_qs);
    QVERIFY(text && column && next);
    QCOMPARE(column->itemText(0), u"全部列"_qs);
    // After 全部列, one item a grid column.
    const int floorItem = f.grid.columnOf(u"louceng"_qs) + 1;
    QCOMPARE(column->itemText(floorItem), u"楼层"_qs);
    text->setText(u"10楼"_qs);
    column->setCurrentIndex(floorItem);
    next->click();
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 2);
    text->setText(u"没有"_qs);
    // Set up before the click that leads to the message box; seen records whether the box was
    // answered and what it said.
    auto seen = answerModal(u"确定"_qs);
    next->click();
    QTRY_VERIFY(seen->answered);
    QVERIFY2(seen->text.contains(u"没有"_qs), qPrintable(seen->text));
    // A search that finds nothing leaves id 2 current.
    QCOMPARE(f.grid.currentValue(u"id"_qs).toInt(), 2);
}

void TestGrid::cellHookCheckBoxesAndDoubleClick()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(
        db, u"insert into zhanghao(zhanghao, mima, del, rygl) values ('a', 'x', 1, 0), ('b', 'y', 0, 1)"_qs);
    MemTable table;
    DataGrid grid;
    // del is shown as check boxes.
    grid.setColumns({GridColumn::of(u"zhanghao", {}, 100), GridColumn::of(u"del", {}, 100).checkBoxes()});
    grid.setTable(&table);
    const int account = grid.columnOf(u"zhanghao"_qs);
    const int right = grid.columnOf(u"del"_qs);
    // The hook replaces the shown text of any cell: account b is blanked, and every other text
    // passes through.
    grid.setCellTextHook([account](int, int column, const QString &text) {
        return column == account && text == u"b"_qs ? QString() : text;
    });
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    table.load(db, u"select * from zhanghao order by id"_qs);
    QAbstractItemModel *model = grid.view()->model();
    QCOMPARE(model->index(0, account).data().toString(), u"a"_qs);
    QCOMPARE(model->index(1, account).data().toString(), QString());
    // 1 reads as checked and 0 as unchecked, and the check-box column shows no text.
    QCOMPARE(model->index(0, right).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, right).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->index(0, right).data().toString(), QString());
    // Row 0 gets the background 225, 255, 255, and row 1 gets none.
    QCOMPARE(model->index(0, account).data(Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 255));
    QVERIFY(!model->index(1, account).data(Qt::BackgroundRole).isValid());
    // Row headers number rows from 1.
    QCOMPARE(model->headerData(1, Qt::Vertical).toInt(), 2);
    QSignalSpy doubleClicked(&grid, &DataGrid::rowDoubleClicked);
    QTableView *view = grid.view();
    const QRect second = view->visualRect(model->index(1, account));
    // A click and then a double click on row 1 give one rowDoubleClicked and make row 1 current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(grid.currentSourceRow(), 1);
    // Columns fill the width, in the proportions of their widths.
    QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->sectionSize(account) + header->sectionSize(right), view->viewport()->width());
}

// A reload after a save keeps the operator on his row and the view where it was: the first load starts at
// the top; a row added above moves the current one down; a row deleted leaves its position current.
void TestGrid::reloadKeepsTheOperatorsPlace()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // 200 names, 住户100 to 住户299, all of which sort after the 住户000 added later.
    for (int i = 0; i < 200; ++i)
        runChange(db, u"insert into ryxx(xingming) values(:n)"_qs, {{u"n"_qs, u"住户%1"_qs.arg(i + 100)}});
    NamesPage page(db);
    page.resize(400, 300);
    page.show();
    // The first open loads the list with the first row current and the view at the top.
    page.open();
    DataGrid *grid = page.grid();
    QCOMPARE(grid->view()->currentIndex().row(), 0);
    QScrollBar *scroll = grid->view()->verticalScrollBar();
    QCOMPARE(scroll->value(), 0);

    // Row 150 is far enough down that the view has to scroll.
    grid->setCurrentShownRow(150);
    const QVariant id = grid->currentValue(u"id"_qs);
    const int scrolled = scroll->value();
    QVERIFY(scrolled > 0);
    // 住户000 sorts above every existing name, so the current record moves down to row 151.
    runChange(db, u"insert into ryxx(xingming) values('住户000')"_qs);
    page.reloadList();
    QCOMPARE(grid->currentValue(u"id"_qs), id);
    QCOMPARE(grid->view()->currentIndex().row(), 151);
    // The scroll position may differ by one step.
    QVERIFY2(std::abs(scroll->value() - scrolled) <= 1, qPrintable(QString::number(scroll->value())));

    // Deleting the current record: after the reload, row 151 stays current and now holds the next
    // name.
    runChange(db, u"delete from ryxx where id=:id"_qs, {{u"id"_qs, id}});
    page.reloadList();
    QCOMPARE(grid->view()->currentIndex().row(), 151);
    QVERIFY(grid->currentValue(u"id"_qs) != id);
    // Opening the page again (a menu button) is a reload too.
    page.open();
    QCOMPARE(grid->view()->currentIndex().row(), 151);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every test slot of TestGrid.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
