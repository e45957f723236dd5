#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "testsupport.h"

#include <QCollator>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <numeric>

// A sorted grid whose rows are added, changed and removed one by one, as the pages bring their lists up
// to date: after every step the rows show in the order a fresh sort of the same rows gives, and in the
// order the sort rule gives when applied pair by pair (NULL first, then numbers by value, then texts in
// natural order; ties keep the loaded order, also when descending).

namespace {

using FieldKeys = QList<QPair<QString, Qt::SortOrder>>;

struct Step
{
    enum Kind
    {
        Add,
        Change,
        Remove
    };
    Kind kind = Add;
    qint64 id = 0; // the row changed or removed
    QVariant floor;
    QVariant room;
};
using Steps = QList<Step>;
// The rows first loaded: floor (louceng) and room key (fj_id) of each.
using Rows = QList<QPair<QVariant, QVariant>>;

Step add(const QVariant &floor, const QVariant &room = QVariant())
{
    return {Step::Add, 0, floor, room};
}

Step change(qint64 id, const QVariant &floor, const QVariant &room = QVariant())
{
    return {Step::Change, id, floor, room};
}

Step removeRow(qint64 id)
{
    return {Step::Remove, id, QVariant(), QVariant()};
}

QList<GridColumn> columns()
{
    return {GridColumn::of(u"id", u"编号", 50), GridColumn::of(u"xingming", u"姓名", 80),
            GridColumn::of(u"louceng", u"楼层", 60), GridColumn::of(u"fj_id", u"房间", 60)};
}

const QString rowStatement = QStringLiteral("select * from ryxx where id=:key");

// The office's order of texts: the Chinese collation (pinyin) with numbers by value, texts it holds equal
// in code-point order.
int textCompare(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setNumericMode(true);
        return c;
    }();
    const int c = collator.compare(a, b);
    if (c != 0)
        return c;
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())
               ? -1
               : (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1 : 0);
}

// The rule, pair by pair, without the grid: kinds first, numbers exactly by value, texts in the office's
// order.
int ruleCompare(const QVariant &a, const QVariant &b)
{
    const auto kind = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        const int type = v.typeId();
        return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ? 1 : 2;
    };
    if (kind(a) != kind(b))
        return kind(a) < kind(b) ? -1 : 1;
    if (kind(a) == 0)
        return 0;
    if (kind(a) == 2)
        return textCompare(a.toString(), b.toString());
    const auto number = [](const QVariant &v) {
        // 64 bits of mantissa: every integer and double of the test exactly.
        return v.typeId() == QMetaType::Double ? static_cast<long double>(v.toDouble())
                                               : static_cast<long double>(v.toLongLong());
    };
    const long double x = number(a);
    const long double y = number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QStringList ruleOrder(const MemTable &table, const FieldKeys &keys)
{
    QList<int> rows(table.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const auto &[field, order] : keys) {
            const int c = ruleCompare(table.value(a, field), table.value(b, field));
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    QStringList ids;
    for (int row : rows)
        ids << table.text(row, QStringLiteral("id"));
    return ids;
}

struct SortedList
{
    MemTable table;
    DataGrid grid;

    SortedList(const QSqlDatabase &db, const FieldKeys &keys)
    {
        grid.setColumns(columns());
        grid.setTable(&table);
        table.load(db, QStringLiteral("select * from ryxx"));
        QList<QPair<int, Qt::SortOrder>> sort;
        for (const auto &[field, order] : keys)
            sort.append({grid.columnOf(field), order});
        grid.setSortColumns(sort);
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < grid.shownRowCount(); ++row)
            ids << table.text(grid.sourceRow(row), QStringLiteral("id"));
        return ids;
    }
};

// Bound as given, so that a number stays a number and an empty text is not NULL.
qint64 insertRow(const QSqlDatabase &db, const QVariant &floor, const QVariant &room)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into ryxx(xingming, louceng, fj_id) values('某', :floor, :room)"));
    q.bindValue(QStringLiteral(":floor"), floor);
    q.bindValue(QStringLiteral(":room"), room);
    if (!q.exec())
        qFatal("insert failed");
    return q.lastInsertId().toLongLong();
}

void changeRow(const QSqlDatabase &db, qint64 id, const QVariant &floor, const QVariant &room)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update ryxx set louceng=:floor, fj_id=:room where id=:id"));
    q.bindValue(QStringLiteral(":floor"), floor);
    q.bindValue(QStringLiteral(":room"), room);
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        qFatal("update failed");
}

// Writes the step; the id of the row it touched.
qint64 applyStep(const QSqlDatabase &db, const Step &step)
{
    if (step.kind == Step::Add)
        return insertRow(db, step.floor, step.room);
    if (step.kind == Step::Change)
        changeRow(db, step.id, step.floor, step.room);
    else
        runChange(db, QStringLiteral("delete from ryxx where id=:id"), {{QStringLiteral("id"), step.id}});
    return step.id;
}

QVariant text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

// Each text just above "a" and below the one before ("ab", "aab", "aaab", ...): every new text is ranked
// between the same lower neighbour and the last one added, until no rank is left between them.
Steps squeezedAboveA(int count)
{
    Steps steps;
    for (int k = 1; k <= count; ++k)
        steps << add(QString(k, u'a') + u'b');
    return steps;
}

} // namespace

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Rows)

class TestGridSort : public QObject
{
    Q_OBJECT
private slots:
    void rowsUpdatedOneByOneKeepTheSortedOrder_data();
    void rowsUpdatedOneByOneKeepTheSortedOrder();
    void filteredRowsFollowTheirChanges_data();
    void filteredRowsFollowTheirChanges();
    void textsInTheOfficesOrder_data();
    void textsInTheOfficesOrder();
};

void TestGridSort::rowsUpdatedOneByOneKeepTheSortedOrder_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<FieldKeys>("keys");
    QTest::addColumn<Steps>("steps");
    const Rows floors = {{text(u"1楼"), 4}, {text(u"3楼"), 2}, {text(u"10楼"), 1}, {text(u"3楼"), 3}};
    const FieldKeys byFloor = {{u"louceng"_qs, Qt::AscendingOrder}};
    const FieldKeys byFloorDown = {{u"louceng"_qs, Qt::DescendingOrder}};
    QTest::newRow("texts between, before and after the ranked ones")
        << floors << byFloor
        << Steps{add(text(u"2楼")), add(text(u"5楼")), add(text(u"11楼")), add(text(u"0楼")),
                 add(text(u"2楼A"))};
    QTest::newRow("texts between, descending")
        << floors << byFloorDown << Steps{add(text(u"2楼")), add(text(u"11楼")), add(text(u"0楼"))};
    QTest::newRow("texts equal to ranked ones, changed and added")
        << floors << byFloor
        << Steps{add(text(u"3楼")), change(1, text(u"10楼")), add(text(u"1楼")), change(3, text(u"1楼"))};
    QTest::newRow("no rank left between two texts")
        << Rows{{text(u"a"), 1}, {text(u"b"), 2}, {text(u"a"), 3}} << byFloor << squeezedAboveA(26);
    QTest::newRow("no rank left between two texts, descending")
        << Rows{{text(u"a"), 1}, {text(u"b"), 2}} << byFloorDown << squeezedAboveA(26);
    Steps belowAll;
    for (int k = 1; k <= 26; ++k)
        belowAll << add(QString(k, u'a') + u'c');
    QTest::newRow("no rank left below the first text")
        << Rows{{text(u"b"), 1}, {text(u"d"), 2}} << byFloor << belowAll;
    Steps changedIntoTheGap;
    for (int k = 1; k <= 24; ++k)
        changedIntoTheGap << add(text(u"z")) << change(3 + k, QString(k, u'a') + u'b');
    QTest::newRow("rows changed into a closing gap")
        << Rows{{text(u"a"), 1}, {text(u"b"), 2}, {text(u"c"), 3}} << byFloor << changedIntoTheGap;
    QTest::newRow("empty cells and removed rows")
        << floors << byFloor
        << Steps{add(QVariant()),       add(text(u"")), removeRow(2),     add(text(u"3楼")),
                 change(4, QVariant()), removeRow(1),   add(text(u"1楼"))};
    QTest::newRow("two keys: floor, then room descending")
        << floors << FieldKeys{{u"louceng"_qs, Qt::AscendingOrder}, {u"fj_id"_qs, Qt::DescendingOrder}}
        << Steps{add(text(u"3楼"), 2), add(text(u"3楼"), 5),
                 add(text(u"2楼"), 1), change(1, text(u"3楼"), 3),
                 add(text(u"3楼"), 3), change(3, text(u"3楼"), QVariant()),
                 removeRow(2)};
    QTest::newRow("two keys: room descending, then floor")
        << floors << FieldKeys{{u"fj_id"_qs, Qt::DescendingOrder}, {u"louceng"_qs, Qt::AscendingOrder}}
        << Steps{add(text(u"2楼"), 2), add(text(u"0楼"), 2), change(2, text(u"9楼"), 4), add(QVariant(), 4)};
    const Rows mixed = {{text(u"1楼"), 1},
                        {text(u"1楼"), 12.5},
                        {text(u"1楼"), text(u"a9")},
                        {text(u"1楼"), QVariant()},
                        {text(u"1楼"), -3}};
    const Steps mixedSteps = {add(text(u"1楼"), 2.5),
                              add(text(u"1楼"), text(u"a10")),
                              add(text(u"1楼"), -4),
                              change(1, text(u"1楼"), 12.5),
                              add(text(u"1楼"), 12),
                              add(text(u"1楼"), QVariant()),
                              change(4, text(u"1楼"), text(u"a1")),
                              add(text(u"1楼"), -0.5)};
    QTest::newRow("numbers, reals, texts and NULL in one column")
        << mixed << FieldKeys{{u"fj_id"_qs, Qt::AscendingOrder}} << mixedSteps;
    QTest::newRow("numbers, reals, texts and NULL in one column, descending")
        << mixed << FieldKeys{{u"fj_id"_qs, Qt::DescendingOrder}} << mixedSteps;
    // Past 2^53 a double no longer holds every integer: the comparison stays exact.
    QTest::newRow("a very large integer beside reals")
        << mixed << FieldKeys{{u"fj_id"_qs, Qt::AscendingOrder}}
        << Steps{add(text(u"1楼"), Q_INT64_C(9007199254740993)), add(text(u"1楼"), 9007199254740992.0),
                 add(text(u"1楼"), Q_INT64_C(9007199254740991)),
                 add(text(u"1楼"), Q_INT64_C(-9007199254740993))};
}

void TestGridSort::rowsUpdatedOneByOneKeepTheSortedOrder()
{
    QFETCH(Rows, rows);
    QFETCH(FieldKeys, keys);
    QFETCH(Steps, steps);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    for (const auto &[floor, room] : rows)
        insertRow(db, floor, room);
    SortedList shown(db, keys);
    QCOMPARE(shown.shownIds(), ruleOrder(shown.table, keys));
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const qint64 id = applyStep(db, step);
        shown.table.refreshRows(db, QStringLiteral("id"), {id}, rowStatement);
        const SortedList fresh(db, keys);
        const QString what = QStringLiteral("step %1").arg(i + 1);
        QVERIFY2(shown.table.rowCount() == fresh.table.rowCount(), qPrintable(what));
        QVERIFY2(shown.shownIds() == ruleOrder(fresh.table, keys), qPrintable(what));
        QVERIFY2(shown.shownIds() == fresh.shownIds(), qPrintable(what));
        // A filter typed afterwards sorts the rows it keeps again as a whole.
        const int idColumn = shown.grid.columnOf(QStringLiteral("id"));
        shown.grid.setFilterText(idColumn, QStringLiteral(">0"));
        QVERIFY2(shown.shownIds() == fresh.shownIds(), qPrintable(what + QStringLiteral(", filtered")));
        shown.grid.setFilterText(idColumn, QString());
        QVERIFY2(shown.shownIds() == fresh.shownIds(), qPrintable(what + QStringLiteral(", filter cleared")));
    }
}

void TestGridSort::filteredRowsFollowTheirChanges_data()
{
    QTest::addColumn<FieldKeys>("keys");
    QTest::newRow("loaded order") << FieldKeys{};
    QTest::newRow("by floor") << FieldKeys{{u"louceng"_qs, Qt::AscendingOrder}};
    QTest::newRow("floor descending, then room")
        << FieldKeys{{u"louceng"_qs, Qt::DescendingOrder}, {u"fj_id"_qs, Qt::AscendingOrder}};
}

// A filtered grid whose rows change one by one: rows enter the filter, leave it, move among the rows it
// keeps and stay out of it, as a fresh grid with the same sort and filter shows them; the current row stays
// current while shown; a keystroke that narrows the filter afterwards keeps what a fresh filter keeps.
void TestGridSort::filteredRowsFollowTheirChanges()
{
    QFETCH(FieldKeys, keys);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const Rows rows = {
        {text(u"1楼"), 4}, {text(u"3楼"), 2}, {text(u"10楼"), 1}, {text(u"3楼"), 3}, {text(u"11楼"), 5}};
    for (const auto &[floor, room] : rows)
        insertRow(db, floor, room);
    const Steps steps = {
        change(2, text(u"12楼"), 2), change(3, text(u"2楼"), 1),  change(1, text(u"21楼"), 4),
        add(text(u"1楼"), 6),        add(text(u"5楼"), 7),        removeRow(5),
        change(4, QVariant(), 3),    change(1, text(u"01楼"), 0), change(6, text(u"4楼"), 6)};
    SortedList shown(db, keys);
    const int floor = shown.grid.columnOf(QStringLiteral("louceng"));
    const auto filtered = [floor](SortedList &list, const QString &text) {
        list.grid.setFilterText(floor, text);
        return list.shownIds();
    };
    filtered(shown, QStringLiteral("1"));
    shown.grid.selectSourceRows({0}); // the row of id 1, never removed
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const qint64 id = applyStep(db, step);
        shown.table.refreshRows(db, QStringLiteral("id"), {id}, rowStatement);
        SortedList fresh(db, keys);
        const QString what = QStringLiteral("step %1").arg(i + 1);
        const QStringList expected = filtered(fresh, QStringLiteral("1"));
        QVERIFY2(shown.shownIds() == expected, qPrintable(what));
        if (expected.contains(QStringLiteral("1")))
            QVERIFY2(shown.grid.currentValue(QStringLiteral("id")).toLongLong() == 1,
                     qPrintable(what + QStringLiteral(", current row")));
        QVERIFY2(filtered(shown, QStringLiteral("1楼")) == filtered(fresh, QStringLiteral("1楼")),
                 qPrintable(what + QStringLiteral(", narrowed")));
        QVERIFY2(filtered(shown, QStringLiteral("1")) == expected,
                 qPrintable(what + QStringLiteral(", widened")));
        shown.grid.selectSourceRows({0});
    }
}

void TestGridSort::textsInTheOfficesOrder_data()
{
    QTest::addColumn<QStringList>("texts");    // loaded in this order, ids 1, 2, ...
    QTest::addColumn<QList<qlonglong>>("ids"); // the ids shown, sorted ascending
    QTest::newRow("names by pinyin") << QStringList{u"张三"_qs, u"李四"_qs, u"王五"_qs, u"赵六"_qs,
                                                    u"陈七"_qs}
                                     << QList<qlonglong>{5, 2, 3, 1, 4};
    QTest::newRow("names sharing a surname")
        << QStringList{u"张伟"_qs, u"张三"_qs, u"张二"_qs, u"李"_qs} << QList<qlonglong>{4, 3, 2, 1};
    QTest::newRow("floors and rooms by number")
        << QStringList{u"10楼"_qs, u"2楼"_qs, u"1楼"_qs, u"2楼"_qs, u"2楼201"_qs, u"2楼30"_qs}
        << QList<qlonglong>{3, 2, 4, 6, 5, 1};
    // Numbers first, then Han characters by pinyin, then Latin letters, a small letter before its capital.
    QTest::newRow("Latin and Chinese")
        << QStringList{u"张a"_qs, u"b"_qs, u"B"_qs, u"李"_qs, u"a"_qs, u"A"_qs, u"9"_qs, u"10"_qs}
        << QList<qlonglong>{7, 8, 4, 1, 5, 6, 2, 3};
    // The same name twice keeps the loaded order; two spellings the collation holds equal (a composed é
    // and an e with its accent apart) go in code-point order, whichever came first.
    QTest::newRow("equal names") << QStringList{u"张三"_qs, u"café"_qs, u"cafe\u0301"_qs, u"张三"_qs,
                                                u"李四"_qs}
                                 << QList<qlonglong>{5, 1, 4, 3, 2};
}

// Texts sort as the office reads them, whatever order they were loaded in: a fresh sort and texts added
// one by one to a sorted grid agree.
void TestGridSort::textsInTheOfficesOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<qlonglong>, ids);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    for (const QString &text : texts)
        insertRow(db, text, QVariant());
    const FieldKeys byFloor = {{u"louceng"_qs, Qt::AscendingOrder}};
    QStringList expected;
    for (const qlonglong id : ids)
        expected << QString::number(id);
    const SortedList fresh(db, byFloor);
    QCOMPARE(fresh.shownIds(), expected);
    QCOMPARE(fresh.shownIds(), ruleOrder(fresh.table, byFloor));

    // The same texts ranked one at a time between those already ranked.
    runChange(db, QStringLiteral("delete from ryxx where id>1"));
    SortedList growing(db, byFloor);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        runChange(db, QStringLiteral("insert into ryxx(id, xingming, louceng) values(:id, '某', :floor)"),
                  {{QStringLiteral("id"), i + 1}, {QStringLiteral("floor"), texts.at(i)}});
        growing.table.refreshRows(db, QStringLiteral("id"), {i + 1}, rowStatement);
    }
    QCOMPARE(growing.shownIds(), expected);
}

QTEST_MAIN(TestGridSort)
#include "tst_gridsort.moc"
