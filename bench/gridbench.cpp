/*
 * Builds a residents table of the requested size in a temporary database file, then times the
 * grid's own work over it: loading the list into a MemTable, sorting, a filter keystroke and the
 * footers, each as the median of five runs. fillResidents writes the rows; runGridBenchmarks loads
 * them, shows a DataGrid over the MemTable and drives sorts and filters through the grid, while
 * QSortFilterProxyModel and RowByRowFilter run the naive versions over the same table. Each
 * measurement becomes a Line, and the lines are printed together only after every timing has run,
 * with the ratio of naive to ours.
 */
#include "gridbench.h"

#include "core/dateformat.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/filterexpression.h"
#include "grid/memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

// Every medianMs call runs its work this many times; after sorting, the median is the entry at
// index 2, the third of five.
constexpr int runs = 5;

// The grid's former filter: Qt's proxy asking the filter row by row, refiltering with Qt's own
// invalidateRowsFilter().
struct RowByRowFilter : QSortFilterProxyModel
{
    // Must point at the same table as the source model before any filtering, since
    // filterAcceptsRow dereferences it for every row.
    const MemTable *table = nullptr;
    // Assigned a resolved expression for a timed run and a default-constructed one to let every
    // row through again.
    FilterExpression filter;
    // Called once per source row by the proxy, so the whole cost of a refilter is this call times
    // the row count.
    bool filterAcceptsRow(int row, const QModelIndex &) const override { return filter.accepts(*table, row); }
    // Exposes the protected invalidateRowsFilter, which reruns only the row filter and not the
    // sort.
    void refilter() { invalidateRowsFilter(); }
};

// Median of several runs, in milliseconds; prepare() runs untimed before each.
double medianMs(const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    // One wall time per run; the prepare step never enters these numbers.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        // Drains events left by prepare() or the previous run, so they are not charged to this
        // run's timer.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        work();
        // The shown grid's own repaint and relayout count too.
        QCoreApplication::processEvents();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    // Sorting before picking the middle entry keeps a single slow run, such as one interrupted by
    // the system, out of the result.
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The grid's columns for the benchmark: twelve ryxx fields at width 100, of which the check-in
// time gets a count footer and fj_id a sum footer, the two footers the footer timing recalculates.
QList<GridColumn> residentColumns()
{
    const char16_t *fields[] = {u"xingming",     u"sex",     u"moblie",      u"bumen",
                                u"louhao",       u"louceng", u"fangjianhao", u"chuanghao",
                                u"ruzhushijian", u"tfsj",    u"dengjiren",   u"fj_id"};
    QList<GridColumn> columns;
    for (const char16_t *field : fields) {
        GridColumn column = GridColumn::of(field, field, 100);
        if (column.field == u"ruzhushijian")
            column.count(u"入住：0人");
        else if (column.field == u"fj_id")
            column.sum(u"合计:0");
        columns << column;
    }
    return columns;
}

// One printed row of results; an empty naiveWhat means no naive counterpart, and then naive is
// ignored and no ratio is printed.
struct Line
{
    QString what;
    double ours;
    QString naiveWhat;
    double naive;
};

} // namespace

// Every value follows from the row index i, so equal sizes give equal files. For i = 45: floor 1 +
// 45 % 20 = 6, room 1 + (45 / 20) % 40 = 3, so fangjianhao "603"; fj_id 1 + 45 / 4 = 12, shared by
// rows 44 to 47; louhao 1 + 45 % 7 = 4; moblie "13800000045".
void fillResidents(const QSqlDatabase &db, int rows)
{
    const QStringList names = {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
                               QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈")};
    const QStringList departments = {QStringLiteral("后勤"), QStringLiteral("财务"), QStringLiteral("生产"),
                                     QStringLiteral("销售")};
    // All inserts share one transaction, committed once after the loop.
    Transaction transaction(db);
    // One prepared statement, rebound for every row.
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "insert into ryxx(fj_id, xingming, sex, old, moblie, bumen, louhao, louceng, fangjianhao, chuanghao, "
        "ruzhushijian, dengjiren, tfsj, pict, sfz, rzsj, zt) values(:fj_id, :xingming, :sex, '99', :moblie, "
        ":bumen, :louhao, :louceng, :fangjianhao, :chuanghao, :ruzhushijian, '管理员', :tfsj, null, null, "
        "null, null)"));
    const QDate first(2014, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const int floor = 1 + i % 20;
        const int room = 1 + (i / 20) % 40;
        q.bindValue(QStringLiteral(":fj_id"), 1 + i / 4);
        q.bindValue(QStringLiteral(":xingming"), names.at(i % names.size()) + QString::number(i));
        q.bindValue(QStringLiteral(":sex"), i % 3 == 0 ? QStringLiteral("女") : QStringLiteral("男"));
        q.bindValue(QStringLiteral(":moblie"), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":bumen"), departments.at(i % departments.size()));
        q.bindValue(QStringLiteral(":louhao"), QString::number(1 + i % 7));
        q.bindValue(QStringLiteral(":louceng"), QStringLiteral("%1楼").arg(floor));
        q.bindValue(QStringLiteral(":fangjianhao"),
                    QStringLiteral("%1%2").arg(floor).arg(room, 2, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":chuanghao"),
                    QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0')));
        // Check-in dates cycle over 1000 days from 2014-01-01, so rows 1000 apart share a date.
        const QDate in = first.addDays(i % 1000);
        q.bindValue(QStringLiteral(":ruzhushijian"), formatStoredDateTime(QDateTime(in, QTime(0, 0))));
        // Every fifth row has checked out 30 days after coming in; the rest have no check-out
        // time.
        q.bindValue(QStringLiteral(":tfsj"),
                    i % 5 == 0 ? QVariant(formatStoredDateTime(QDateTime(in.addDays(30), QTime(0, 0))))
                               : sqlNullText());
        q.exec();
    }
    transaction.commit();
}

void runGridBenchmarks(QTextStream &out, int rows)
{
    // The database file lives in this directory, which QTemporaryDir deletes when the function
    // returns.
    QTemporaryDir dir;
    const QString connection = QStringLiteral("gridbench");
    {
        QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("bench.s3db")), connection);
        prepareSchema(db);
        QElapsedTimer fill;
        fill.start();
        fillResidents(db, rows);
        out << "grid benchmarks: " << rows << " residents (ryxx, 18 columns), filled in " << fill.elapsed()
            << " ms; median of " << runs << " runs\n";
        out.flush();

        const QString statement = QStringLiteral("select * from ryxx");
        QList<Line> lines;

        MemTable table;
        // The date-time columns are named before any load, so every load, timed or not, reads them
        // the same way.
        table.setDateTimeFields(
            {QStringLiteral("ruzhushijian"), QStringLiteral("tfsj"), QStringLiteral("rzsj")});
        const double load = medianMs([&] { table.load(db, statement); });
        // Qt's floor: copying every value out of a forward-only query, no conversions at all.
        const double floor = medianMs([&] {
            QSqlQuery q = runSelect(db, statement);
            const int columns = q.record().count();
            QVector<QVariant> cells;
            cells.reserve(qsizetype(rows) * columns);
            while (q.next())
                for (int c = 0; c < columns; ++c)
                    cells.append(q.value(c));
        });
        // Naive: a scrollable query read by field name.
        const double naiveLoad = medianMs([&] {
            // A default QSqlQuery is scrollable, and value(name) looks up the field's index on
            // every call; both are the costs this naive load shows.
            QSqlQuery q(db);
            q.exec(statement);
            const QStringList names = table.fieldNames();
            QVector<QVariant> cells;
            while (q.next())
                for (const QString &name : names)
                    cells.append(q.value(name));
        });
        lines << Line{QStringLiteral("load into MemTable"), load, QStringLiteral("scrollable query, by name"),
                      naiveLoad};
        lines << Line{QStringLiteral("(Qt floor: forward-only copy)"), floor, QString(), 0};

        DataGrid grid;
        grid.setColumns(residentColumns());
        grid.setTable(&table);
        grid.resize(1000, 600);
        // Shown, so that the repaints and relayouts medianMs drains after each run are real ones.
        grid.show();
        // One untimed load and event pass, so the grid's first paint falls in no timing.
        table.load(db, statement);
        QCoreApplication::processEvents();
        // Grid columns are counted in the grid's own column order; the proxy below uses the
        // table's field indices instead, hence the two sets of lookups.
        const int gridName = grid.columnOf(QStringLiteral("xingming"));
        const int gridSex = grid.columnOf(QStringLiteral("sex"));
        const int gridFloor = grid.columnOf(QStringLiteral("louceng"));
        const int gridRoom = grid.columnOf(QStringLiteral("fangjianhao"));
        const int gridCheckIn = grid.columnOf(QStringLiteral("ruzhushijian"));
        const int gridRoomKey = grid.columnOf(QStringLiteral("fj_id"));

        const double reload = medianMs([&] { table.load(db, statement); });
        lines << Line{QStringLiteral("reload with the grid shown"), reload, QString(), 0};

        // Naive sorting and filtering: Qt's own proxy straight over the list.
        QSortFilterProxyModel naive;
        naive.setSourceModel(&table);
        const int louceng = table.fieldIndex(QStringLiteral("louceng"));
        const int xingming = table.fieldIndex(QStringLiteral("xingming"));
        const int fjId = table.fieldIndex(QStringLiteral("fj_id"));

        // Alternates the order on every run, so each run really reorders the rows instead of
        // reapplying the order already there; it carries on from one sort timing to the next.
        bool flip = false;
        const double sortOne = medianMs([&] {
            grid.setSortColumns({{gridFloor, flip ? Qt::DescendingOrder : Qt::AscendingOrder}});
            flip = !flip;
        });
        const double naiveSortOne = medianMs([&] {
            naive.sort(louceng, flip ? Qt::DescendingOrder : Qt::AscendingOrder);
            // Asking the proxy for its row count inside the timed work makes it build its sorted
            // mapping there.
            naive.rowCount();
            flip = !flip;
        });
        lines << Line{QStringLiteral("sort by floor (text)"), sortOne,
                      QStringLiteral("QSortFilterProxyModel::sort"), naiveSortOne};
        const double sortTwo = medianMs([&] {
            grid.setSortColumns({{gridFloor, flip ? Qt::DescendingOrder : Qt::AscendingOrder},
                                 {gridRoom, Qt::AscendingOrder}});
            flip = !flip;
        });
        lines << Line{QStringLiteral("sort by floor, room (two keys)"), sortTwo, QString(), 0};
        const double sortDate = medianMs([&] {
            grid.setSortColumns({{gridCheckIn, flip ? Qt::DescendingOrder : Qt::AscendingOrder}});
            flip = !flip;
        });
        lines << Line{QStringLiteral("sort by check-in date"), sortDate, QString(), 0};
        // Back to source order, so the naive filter below runs over unsorted rows.
        naive.sort(-1);

        // Passed as prepare(), so every filter run starts from no filter at all.
        const auto clearFilters = [&] { grid.clearFilters(); };
        const double filterText =
            medianMs([&] { grid.setFilterText(gridName, QStringLiteral("张1")); }, clearFilters);
        const double naiveFilter = medianMs(
            [&] {
                naive.setFilterKeyColumn(xingming);
                naive.setFilterFixedString(QStringLiteral("张1"));
                naive.rowCount();
            },
            [&] { naive.setFilterFixedString(QString()); });
        lines << Line{QStringLiteral("filter: name contains"), filterText,
                      QStringLiteral("setFilterFixedString"), naiveFilter};
        // fj_id runs from 1 to about rows / 4, so rows / 8 is its middle; with 100,000 rows this
        // gives ">=12500", and rows 49,996 onwards pass, about half of them.
        const QString half = QStringLiteral(">=%1").arg(rows / 8);
        const double filterNumber = medianMs([&] { grid.setFilterText(gridRoomKey, half); }, clearFilters);
        // The same filter through the former way, over the list alone.
        RowByRowFilter former;
        former.table = &table;
        former.setSourceModel(&table);
        // Built and resolved against the table once, outside the timing, so only the per-row test
        // and the proxy's refilter are timed.
        FilterExpression roomKeyFilter;
        roomKeyFilter.add(QStringLiteral("fj_id"), half);
        roomKeyFilter.resolve(table);
        const double filterRowByRow = medianMs(
            [&] {
                former.filter = roomKeyFilter;
                former.refilter();
                former.rowCount();
            },
            [&] {
                // Resetting and refiltering before each run lets every row through again, so each
                // timed refilter starts from the full list.
                former.filter = FilterExpression();
                former.refilter();
            });
        lines << Line{QStringLiteral("filter: room key >= number"), filterNumber,
                      QStringLiteral("QSortFilterProxyModel by row"), filterRowByRow};
        const double filterDate =
            medianMs([&] { grid.setFilterText(gridCheckIn, QStringLiteral(">2015-06-01")); }, clearFilters);
        // Two filter texts set one after another, each its own filtering pass; both are cleared
        // before the next run.
        const double filterTwo = medianMs(
            [&] {
                grid.setFilterText(gridFloor, QStringLiteral("1"));
                grid.setFilterText(gridSex, QStringLiteral("=男"));
            },
            clearFilters);
        lines << Line{QStringLiteral("filter: check-in date > a date"), filterDate, QString(), 0};
        lines << Line{QStringLiteral("filter: two cells, one after other"), filterTwo, QString(), 0};
        // Filtering under a two-key sort, so the filtered rows must be shown in sorted order.
        grid.setSortColumns({{gridFloor, Qt::AscendingOrder}, {gridRoom, Qt::DescendingOrder}});
        const double filterSorted =
            medianMs([&] { grid.setFilterText(gridName, QStringLiteral("张")); }, clearFilters);
        lines << Line{QStringLiteral("filter: name, sorted by two keys"), filterSorted, QString(), 0};
        // Filters and sort cleared, so both footer timings cover every row.
        grid.clearFilters();
        grid.setSortColumns({});

        const double footers = medianMs([&] { grid.recalcFooters(); });
        // The model the view actually shows, so the naive sum walks the same rows through data()
        // and a conversion to double per cell.
        QAbstractItemModel *shown = grid.view()->model();
        const double naiveFooters = medianMs([&] {
            double sum = 0;
            for (int r = 0; r < shown->rowCount(); ++r)
                sum += shown->index(r, gridRoomKey).data().toDouble();
            Q_UNUSED(sum);
        });
        lines << Line{QStringLiteral("footers (a sum and a count)"), footers,
                      QStringLiteral("data() per row"), naiveFooters};
        Q_UNUSED(fjId);

        // A negative field width left-aligns in QString::arg; the widths match those of each
        // result line below.
        out << QStringLiteral("%1 %2  %3 %4 %5\n")
                   .arg(QStringLiteral("operation"), -34)
                   .arg(QStringLiteral("ours ms"), 9)
                   .arg(QStringLiteral("naive"), -28)
                   .arg(QStringLiteral("naive ms"), 9)
                   .arg(QStringLiteral("ratio"), 6);
        for (const Line &line : lines) {
            out << QStringLiteral("%1 %2  ").arg(line.what, -34).arg(line.ours, 9, 'f', 1);
            if (line.naiveWhat.isEmpty())
                out << "\n";
            else
                out << QStringLiteral("%1 %2 %3\n")
                           .arg(line.naiveWhat, -28)
                           .arg(line.naive, 9, 'f', 1)
                           .arg(line.naive / std::max(line.ours, 0.001), 6, 'f', 1);
        }
        out.flush();
    }
    // Only after the scope above has closed and released every handle on the connection.
    QSqlDatabase::removeDatabase(connection);
}
