/*
 * Builds dashboard test data in one of several shapes, starts the main window on it, and checks
 * that every figure on the home page matches what the occupancy list shows after a click. Each
 * test goes through the same steps: fillShape or direct inserts write rooms, residents and
 * readings inside one transaction, Home finds the window's widgets by object name, and clickRow or
 * goHome drive the UI with mouse clicks. listSums reads the list's shown row count and three
 * footer sums, and compareRow holds a table row to them. The other tests cover the filters a click
 * sets, the chart's bars, the month and week figures, refreshing after other pages change data,
 * and the titles.
 */
#include "app/mainwindow.h"
#include "dashboard/dashboardpage.h"
#include "dashboard/dashboardstore.h"
#include "dashboard/occupancychart.h"
#include "dashboard/occupancytable.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

namespace {

// Each data shape that fillShape can build; figuresEqualOccupancyList_data pairs each one with the
// number of building rows it expects.
enum class Shape
{
    Empty,
    OneBuilding,
    OverbookedLegacy,
    NullBeds,
    Mixed,
};

// A resident with the room key and dates given as they are (an older file's keys and dates).
void addLodger(const QSqlDatabase &db, const QVariant &fjId, const QString &louhao, const QString &louceng,
               const QString &fangjianhao, const QString &name, const QVariant &ruzhushijian = QVariant(),
               const QVariant &tfsj = QVariant())
{
    // Binds each value exactly as given: a null QVariant becomes SQL NULL for fj_id or the dates,
    // and the name is written to both xingming and chuanghao, so every lodger has a chuanghao.
    runChange(
        db,
        QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao,ruzhushijian,"
                       "tfsj) values(:id,:n,:a,:b,:c,:n,:rz,:tf)"),
        {{QStringLiteral("id"), fjId},
         {QStringLiteral("n"), name},
         {QStringLiteral("a"), louhao},
         {QStringLiteral("b"), louceng},
         {QStringLiteral("c"), fangjianhao},
         {QStringLiteral("rz"), ruzhushijian},
         {QStringLiteral("tf"), tfsj}});
}

// Rooms and residents of one shape, then the occupancy rebuild (and, for NULL beds, occupancy rows as an
// older program may have left them).
void fillShape(const QSqlDatabase &db, Shape shape)
{
    // A fixed seed makes the random rooms and lodger counts the same on every run, so the expected
    // building counts in the data table stay true.
    QRandomGenerator random(19);
    // All inserts and the rebuild share one transaction, and nothing is stored until the commit at
    // the end.
    Transaction transaction(db);
    int resident = 0;
    // Adds count lodgers to one room with names numbered across the whole shape, so names never
    // repeat; a count of 0 leaves the room empty.
    const auto lodge = [&](int room, const QString &b, const QString &f, const QString &r, int count) {
        for (int i = 0; i < count; ++i)
            addLodger(db, room, b, f, r, QStringLiteral("人%1").arg(++resident));
    };
    switch (shape) {
    case Shape::Empty:
        break;
    case Shape::OneBuilding:
        // Eleven floors of four rooms with 4 beds each; floor 3, n 2 gives floor text 3楼 and room
        // 302, with 0 to 4 lodgers per room, so no room here is over its beds.
        for (int floor = 1; floor <= 11; ++floor)
            for (int n = 1; n <= 4; ++n) {
                const QString f = QStringLiteral("%1楼").arg(floor);
                const QString r = QStringLiteral("%1%2").arg(floor).arg(n, 2, 10, QLatin1Char('0'));
                lodge(addRoom(db, QStringLiteral("1"), f, r, 4), QStringLiteral("1"), f, r,
                      int(random.bounded(5)));
            }
        break;
    // Room 101 has 2 beds but gets 5 lodgers, which gives a negative free count; room 102 stays
    // empty.
    case Shape::OverbookedLegacy: {
        const int a = addRoom(db, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
        lodge(a, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"), 5);
        addRoom(db, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("102"), 4);
        // Residents whose texts name no room, with and without a room key.
        addLodger(db, 99999, QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("301"),
                  QStringLiteral("旧甲"));
        // The rows with no room key, together with the empty building below, raise the building
        // count to 3: building 2, the old building text and the empty building.
        addLodger(db, QVariant(), QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("301"),
                  QStringLiteral("旧乙"));
        addLodger(db, QVariant(), QStringLiteral("旧楼"), QStringLiteral("1楼"), QStringLiteral("1"),
                  QStringLiteral("旧丙"));
        // No building at all: listed under an empty building.
        addLodger(db, QVariant(), QString(), QStringLiteral("1楼"), QStringLiteral("1"),
                  QStringLiteral("旧丁"));
        // Checked out: in no count.
        addLodger(db, a, QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"),
                  QStringLiteral("走了"), QVariant(), QStringLiteral("2020-01-01 00:00:00.000"));
        break;
    }
    case Shape::NullBeds:
        // Rooms 101 to 106: odd n gets NULL beds and even n gets 3, and n % 3 gives 1, 2, 0, 1, 2,
        // 0 lodgers.
        for (int n = 1; n <= 6; ++n) {
            const QString r = QStringLiteral("1%1").arg(n, 2, 10, QLatin1Char('0'));
            lodge(
                addRoom(db, QStringLiteral("A"), QStringLiteral("1楼"), r, n % 2 ? QVariant() : QVariant(3)),
                QStringLiteral("A"), QStringLiteral("1楼"), r, n % 3);
        }
        break;
    case Shape::Mixed:
        // 120 random rooms spread over five building texts; the test below expects 4 building rows
        // from them, with the leading-space " 1" counted as building 1.
        for (int i = 0; i < 120; ++i) {
            const QStringList buildings = {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral(" 1"),
                                           QStringLiteral("东区"), QStringLiteral("2")};
            const QString b = buildings.at(int(random.bounded(buildings.size())));
            const int floor = 1 + int(random.bounded(12));
            const QString f = QStringLiteral("%1楼").arg(floor);
            const QString r =
                QStringLiteral("%1%2").arg(floor).arg(1 + random.bounded(9), 2, 10, QLatin1Char('0'));
            // bounded(6) yields 0 to 5; a 5 becomes NULL beds, so rooms with zero beds and rooms
            // with unknown beds both occur.
            const int beds = int(random.bounded(6));
            lodge(addRoom(db, b, f, r, beds == 5 ? QVariant() : QVariant(beds)), b, f, r,
                  int(random.bounded(6)));
        }
        break;
    }
    // The extra occupancy rows are inserted after this call, so they are not touched by it and
    // stay as written until the commit.
    shujuhengli(db);
    if (shape == Shape::NullBeds) {
        // Occupancy rows with NULL counts, beside rows with numbers in the same building and floor.
        runChange(db,
                  QStringLiteral("insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,biaopeiren) "
                                 "values(0,'A','1楼','199',NULL,NULL)"));
        runChange(db,
                  QStringLiteral("insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,biaopeiren) "
                                 "values(0,'A','2楼','201',1,NULL)"));
        runChange(db,
                  QStringLiteral("insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,biaopeiren) "
                                 "values(0,'A','2楼','202',NULL,2)"));
    }
    // Nothing is visible to the main window until this commit, and Home is built only after
    // fillShape returns.
    transaction.commit();
}

// The number in a footer such as "总人数:12人"; 0 for a footer without one.
qint64 footerNumber(const QString &text)
{
    // Takes the first signed integer anywhere in the text: "总人数:12人" gives 12 and "-3" gives -3; a
    // text with no digits gives 0.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(-?\\d+)")).match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The occupancy list's tab, and the room board's beside it.
constexpr int occupancyTab = 1;
// Tab indices of the main tab widget; index 0 is the home page that goHome checks.
constexpr int boardTab = 2;

// Holds the started main window and the dashboard widgets the tests use, each found once by object
// name when the Home is built.
struct Home
{
    std::unique_ptr<TForm1> window;
    DashboardPage *page = nullptr;
    OccupancyTable *buildings = nullptr;
    OccupancyTable *floors = nullptr;
    QComboBox *building = nullptr;
    QTabWidget *tabs = nullptr;
    DataGrid *occupancy = nullptr;

    // Each QVERIFY returns from the constructor on failure, so any member looked up after that
    // check stays null.
    explicit Home(TestFolder &folder) : window(startMainWindow(folder))
    {
        QVERIFY(window);
        page = window->findChild<DashboardPage *>(QStringLiteral("TabSheet1"));
        QVERIFY(page);
        buildings = page->findChild<OccupancyTable *>(QStringLiteral("buildingTable"));
        floors = page->findChild<OccupancyTable *>(QStringLiteral("floorTable"));
        building = page->findChild<QComboBox *>(QStringLiteral("floorBuilding"));
        tabs = window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
        occupancy = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
        QVERIFY(buildings && floors && building && tabs && occupancy);
    }

    // Clicks the home tab.
    void goHome()
    {
        // Clicks the centre of tab 0 in the tab bar instead of calling setCurrentIndex, so the
        // switch goes through the same mouse handling an operator uses.
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // Clicks a row of a table as the operator does.
    static void clickRow(QTableWidget *table, int row)
    {
        // Column 1 is used because every row, including the total, has a cell there;
        // visualItemRect gives viewport coordinates, which is why the click goes to the viewport.
        QTableWidgetItem *cell = table->item(row, 1);
        QVERIFY(cell);
        const QRect rect = table->visualItemRect(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The cell must exist: a missing item would be dereferenced as null.
    QString text(QTableWidget *table, int row, int column) const { return table->item(row, column)->text(); }
};

// What the occupancy list shows after a click: rows and the three footer sums.
struct ListSums
{
    int rows;
    qint64 lodged;
    qint64 beds;
    qint64 free;
};

// Gives the list's shown rows and the footer sums of lodged residents, beds and free beds, read
// through footerNumber, so a footer with no number counts as 0.
ListSums listSums(const DataGrid *grid)
{
    return {grid->shownRowCount(), footerNumber(footerOf(grid, QStringLiteral("dangqianren"))),
            footerNumber(footerOf(grid, QStringLiteral("biaopeiren"))),
            footerNumber(footerOf(grid, QStringLiteral("kcl")))};
}

// Table columns are 1 rooms, 2 beds, 3 lodged, 4 free and 5 rate; for example 1 lodged in 4 beds
// must show "25.0%", and 0 beds must show a dash instead of a rate.
void compareRow(const Home &home, QTableWidget *table, int row, const ListSums &sums)
{
    QCOMPARE(home.text(table, row, 1).toInt(), sums.rows);
    QCOMPARE(home.text(table, row, 2).toLongLong(), sums.beds);
    QCOMPARE(home.text(table, row, 3).toLongLong(), sums.lodged);
    QCOMPARE(home.text(table, row, 4).toLongLong(), sums.free);
    const QString rate = home.text(table, row, 5);
    if (sums.beds > 0)
        QCOMPARE(rate,
                 QString::number(100.0 * double(sums.lodged) / double(sums.beds), 'f', 1) + QLatin1Char('%'));
    else
        QCOMPARE(rate, QStringLiteral("—"));
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
private slots:
    void figuresEqualOccupancyList_data();
    void figuresEqualOccupancyList();
    void clickThroughFiltersExactly();
    void barClickOpensBuilding();
    void monthAndWeekFigures();
    void refreshesAfterChanges();
    void titlesKept();
};

void TestDashboard::figuresEqualOccupancyList_data()
{
    // buildingCount does not include the total row that every building table ends with; an empty
    // file still shows that row.
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("buildingCount");
    QTest::newRow("empty file") << Shape::Empty << 0;
    QTest::newRow("one building") << Shape::OneBuilding << 1;
    QTest::newRow("overbooked legacy rooms") << Shape::OverbookedLegacy << 3;
    QTest::newRow("NULL beds") << Shape::NullBeds << 1;
    QTest::newRow("mixed buildings") << Shape::Mixed << 4;
}

// Every building row, every floor row of every building and both total rows, clicked through to the
// occupancy list: the dashboard shows what the list counts and sums.
void TestDashboard::figuresEqualOccupancyList()
{
    QFETCH(Shape, shape);
    QFETCH(int, buildingCount);
    TestFolder folder;
    fillShape(folder.db(), shape);
    Home home(folder);
    // The total row is always last, so its index equals buildingCount.
    QCOMPARE(home.buildings->rowCount(), buildingCount + 1);
    QCOMPARE(home.text(home.buildings, buildingCount, 0), QStringLiteral("合计"));

    // The loop goes up to and including the total row; goHome runs first each time because a click
    // leaves the home tab.
    for (int b = 0; b <= buildingCount; ++b) {
        home.goHome();
        Home::clickRow(home.buildings, b);
        // A building opens its room board, the total the whole list; the list is filtered either way.
        QCOMPARE(home.tabs->currentIndex(), b < buildingCount ? boardTab : occupancyTab);
        QVERIFY(home.tabs->isTabVisible(occupancyTab));
        compareRow(home, home.buildings, b, listSums(home.occupancy));
        // Stops at the first failed row, so one mismatch is reported without all the checks after
        // it.
        if (QTest::currentTestFailed())
            return;
    }
    // The last click was on the total row, which clears the filters, so the list must now show
    // every occupancy row.
    QCOMPARE(home.occupancy->shownRowCount(),
             scalar(folder.db(), QStringLiteral("select count(*) from sgxx")).toInt());

    for (int b = 0; b < buildingCount; ++b) {
        home.goHome();
        // Relies on the combo's entries being in the same order as the building rows; the next
        // check confirms it through groupName.
        home.building->setCurrentIndex(b);
        QCOMPARE(groupName(home.page->chosenBuilding()), home.text(home.buildings, b, 0));
        // Subtracts the floor table's own total row; that row is then clicked too, because the
        // loop runs up to floorCount.
        const int floorCount = home.floors->rowCount() - 1;
        QVERIFY(floorCount >= 1);
        for (int f = 0; f <= floorCount; ++f) {
            home.goHome();
            Home::clickRow(home.floors, f);
            compareRow(home, home.floors, f, listSums(home.occupancy));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestDashboard::clickThroughFiltersExactly()
{
    TestFolder folder;
    fillShape(folder.db(), Shape::Mixed);
    Home home(folder);
    // Collects the first cell of every row except the last, which is the total row.
    const QStringList names = [&] {
        QStringList list;
        for (int row = 0; row + 1 < home.buildings->rowCount(); ++row)
            list << home.text(home.buildings, row, 0);
        return list;
    }();
    // Numbers in number order; " 1" is building 1 as the list compares trimmed texts.
    QCOMPARE(names, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("11"),
                                 QStringLiteral("东区")}));

    Home::clickRow(home.buildings, 0);
    QCOMPARE(home.tabs->currentIndex(), boardTab);
    QVERIFY(home.tabs->isTabVisible(occupancyTab));
    // Column 0 is the building filter and column 1 the floor filter; a building click sets an
    // exact match on the building and leaves the floor filter empty.
    QCOMPARE(home.occupancy->filterText(0), QStringLiteral("=1"));
    QCOMPARE(home.occupancy->filterText(1), QString());
    for (int row = 0; row < home.occupancy->shownRowCount(); ++row) {
        const int source = home.occupancy->sourceRow(row);
        QCOMPARE(home.occupancy->table()->text(source, QStringLiteral("louhao")), QStringLiteral("1"));
    }

    home.goHome();
    home.building->setCurrentIndex(home.building->findText(QStringLiteral("11")));
    // Row 1 is the second floor of building 11; its text is read before the click so the floor
    // filter can be checked against it.
    const QString floor = home.text(home.floors, 1, 0);
    Home::clickRow(home.floors, 1);
    QCOMPARE(home.occupancy->filterText(0), QStringLiteral("=11"));
    QCOMPARE(home.occupancy->filterText(1), QLatin1Char('=') + floor);

    // The floor table's total: the chosen building; the buildings' total: every room, filters cleared.
    home.goHome();
    // The floor table's total keeps the building filter and clears only the floor filter, while
    // the building table's total below clears both.
    Home::clickRow(home.floors, home.floors->rowCount() - 1);
    QCOMPARE(home.occupancy->filterText(0), QStringLiteral("=11"));
    QCOMPARE(home.occupancy->filterText(1), QString());
    home.goHome();
    Home::clickRow(home.buildings, home.buildings->rowCount() - 1);
    QCOMPARE(home.occupancy->filterText(0), QString());
    QCOMPARE(home.occupancy->filterText(1), QString());
}

void TestDashboard::barClickOpensBuilding()
{
    TestFolder folder;
    fillShape(folder.db(), Shape::Mixed);
    Home home(folder);
    auto *chart = home.page->findChild<OccupancyChart *>(QStringLiteral("occupancyChart"));
    QVERIFY(chart);
    auto *bars = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
    QVERIFY(bars);
    // The bars come from the first series' first set, one bar per building row, in the same order
    // as the table.
    QCOMPARE(bars->barSets().value(0)->count(), 4);
    // A bar says the rate its row of the table says (one decimal), not more digits of it.
    for (int i = 0; i < 4; ++i) {
        const qreal shown = bars->barSets().value(0)->at(i);
        // The table shows one decimal and the bar shows up to four significant digits: 37.5 reads
        // "37.5%" in both, and a table "40.0%" becomes "40%" to match a bar value of 40.
        QCOMPARE(QString::number(shown, 'g', 4) + QLatin1Char('%'),
                 home.text(home.buildings, i, 5).replace(QStringLiteral(".0%"), QStringLiteral("%")));
    }
    // The middle of the bar of the third building (11), as the chart draws it.
    const qreal rate = bars->barSets().value(0)->at(2);
    QVERIFY(rate > 0);
    // Half the bar's height at index 2 is inside the bar even when the rate is small, as long as
    // it is above 0; mapToPosition gives scene coordinates, which mapFromScene turns into viewport
    // coordinates for the click.
    const QPointF scene = chart->chart()->mapToPosition(QPointF(2, rate / 2), bars);
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->mapFromScene(scene));
    QCOMPARE(home.tabs->currentIndex(), boardTab);
    QCOMPARE(home.occupancy->filterText(0), QStringLiteral("=11"));
}

void TestDashboard::monthAndWeekFigures()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // A Wednesday, so the week checked below runs from Monday 2026-03-02 to Sunday 2026-03-08.
    const QDate today = QDate(2026, 3, 4); // a Wednesday
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    // A room key that is never created, so its reading belongs to no room.
    const int gone = 424242;
    const auto reading = [&](int fjId, const QString &date, const QString &sf, const QString &df,
                             const QString &sj, const QString &dj) {
        runChange(db,
                  QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
                                 "values(:f,:d,:sf,:df,:sj,:dj,'admin')"),
                  {{QStringLiteral("f"), fjId},
                   {QStringLiteral("d"), date},
                   {QStringLiteral("sf"), sf},
                   {QStringLiteral("df"), df},
                   {QStringLiteral("sj"), sj},
                   {QStringLiteral("dj"), dj}});
    };
    // March readings are on March 1 and 31: sf 10 + 2.5 = 12.5, df 100 plus an empty value = 100,
    // water 30.5 plus empty = 30.5, and electricity 60 + 1.25 = 61.25.
    reading(room, QStringLiteral("2026-03-01 00:00:00.000"), QStringLiteral("10"), QStringLiteral("100"),
            QStringLiteral("30.5"), QStringLiteral("60"));
    // Written as a date with no time, in the same column as the timestamp texts, so both written
    // forms must fall in the same month.
    reading(room, QStringLiteral("2026-03-31"), QStringLiteral("2.5"), QString(), QString(),
            QStringLiteral("1.25"));
    reading(room, QStringLiteral("2026-02-01"), QStringLiteral("7"), QStringLiteral("70"),
            QStringLiteral("21"), QStringLiteral("42"));
    reading(room, QStringLiteral("2026-02-28 00:00:00.000"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("1"));
    // January 31 and April 1 lie just outside the months checked; their 500s would show up in any
    // sum that took them in.
    reading(room, QStringLiteral("2026-01-31 00:00:00.000"), QStringLiteral("500"), QStringLiteral("500"),
            QStringLiteral("500"), QStringLiteral("500"));
    reading(room, QStringLiteral("2026-04-01"), QStringLiteral("500"), QStringLiteral("500"),
            QStringLiteral("500"), QStringLiteral("500"));
    // The readings list does not show a reading whose room is gone; neither does the dashboard.
    reading(gone, QStringLiteral("2026-03-02"), QStringLiteral("500"), QStringLiteral("500"),
            QStringLiteral("500"), QStringLiteral("500"));

    const auto resident = [&](const QString &in, const QVariant &out) {
        addLodger(db, room, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                  QStringLiteral("某"), in, out);
    };
    // Check-ins counted this week: March 2 and March 8, giving 2; March 1 is the Sunday before and
    // March 9 the Monday after.
    resident(QStringLiteral("2026-03-02 00:00:00.000"), QVariant()); // Monday: in
    resident(QStringLiteral("2026-03-08 00:00:00.000"), QStringLiteral("2026-03-08 00:00:00.000")); // Sunday
    resident(QStringLiteral("2026-03-01 00:00:00.000"), QStringLiteral("2026-03-04 00:00:00.000")); // out
    resident(QStringLiteral("2026-03-09 00:00:00.000"), QStringLiteral(""));           // next week
    // Check-outs counted this week: March 4 and March 8, giving 2; the March 1 check-out is in the
    // week before, and an empty check-out text counts as none.
    resident(QStringLiteral("2026-02-20"), QStringLiteral("2026-03-01 00:00:00.000")); // last week

    const DashboardActivity activity = dashboardActivity(db, today);
    QCOMPARE(activity.thisMonth, QDate(2026, 3, 1));
    QCOMPARE(activity.lastMonth, QDate(2026, 2, 1));
    QCOMPARE(activity.weekStart, QDate(2026, 3, 2));
    QCOMPARE(activity.thisMonthReadings.sf, 12.5);
    QCOMPARE(activity.thisMonthReadings.df, 100.0);
    QCOMPARE(activity.thisMonthReadings.shuifeijine, 30.5);
    QCOMPARE(activity.thisMonthReadings.dianfeijine, 61.25);
    // February readings: sf 7 + 1 = 8, df 70 + 1 = 71, water 21 + 1 = 22, electricity 42 + 1 = 43.
    QCOMPARE(activity.lastMonthReadings.sf, 8.0);
    QCOMPARE(activity.lastMonthReadings.df, 71.0);
    QCOMPARE(activity.lastMonthReadings.shuifeijine, 22.0);
    QCOMPARE(activity.lastMonthReadings.dianfeijine, 43.0);
    QCOMPARE(activity.checkedIn, 2);
    QCOMPARE(activity.checkedOut, 2);

    // January: last month of February, across the year.
    const DashboardActivity january = dashboardActivity(db, QDate(2026, 2, 10));
    // A February date makes January the last month, across the year boundary, and only the January
    // 31 reading of 500 falls in it.
    QCOMPARE(january.lastMonth, QDate(2026, 1, 1));
    QCOMPARE(january.lastMonthReadings.sf, 500.0);
}

// The home page shows the figures of the moment after a page changed data and the home tab is shown again.
void TestDashboard::refreshesAfterChanges()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    rebuildOccupancy(db);
    Home home(folder);
    // Column 3 of the first building row is the lodged count, which is 0 before the check-in.
    QCOMPARE(home.text(home.buildings, 0, 3), QStringLiteral("0"));
    auto *week = home.page->findChild<QLabel *>(QStringLiteral("weekActivity"));
    QVERIFY(week->text().contains(QStringLiteral("入住 0 人")));

    // A check-in on the residents page.
    home.window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
    auto *residents = home.window->findChild<QWidget *>(QStringLiteral("TabSheet3"));
    residents->findChild<QLineEdit *>(QStringLiteral("RzEdit3"))->setText(QStringLiteral("张三"));
    residents->findChild<QComboBox *>(QStringLiteral("rzedit4"))->setEditText(QStringLiteral("男"));
    residents->findChild<QPlainTextEdit *>(QStringLiteral("rzedit7"))
        ->setPlainText(QStringLiteral("110101199001011237"));
    residents->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->setEditText(QStringLiteral("1"));
    residents->findChild<QComboBox *>(QStringLiteral("RzComboBox3"))->setEditText(QStringLiteral("1楼"));
    residents->findChild<QComboBox *>(QStringLiteral("RzComboBox4"))->setEditText(QStringLiteral("101"));
    // The check-in must reach the database before going home, or the dashboard would have nothing
    // new to show.
    residents->findChild<QPushButton *>(QStringLiteral("RzBitBtn3"))->click();
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from ryxx")).toInt(), 1);
    home.goHome();
    QCOMPARE(home.text(home.buildings, 0, 3), QStringLiteral("1"));
    // One resident in the room's 4 beds: 1 / 4 = 25.0%.
    QCOMPARE(home.text(home.buildings, 0, 5), QStringLiteral("25.0%"));
    QVERIFY(week->text().contains(QStringLiteral("入住 1 人")));

    // A reading on the readings page.
    home.window->findChild<QToolButton *>(QStringLiteral("RzMenuButton6"))->click();
    auto *readings = home.window->findChild<QWidget *>(QStringLiteral("TabSheet6"));
    // Chooses an existing combo entry by its text; a text that is not listed would give index -1.
    const auto pick = [&](const char *name, const QString &text) {
        auto *combo = readings->findChild<QComboBox *>(QString::fromLatin1(name));
        combo->setCurrentIndex(combo->findText(text));
    };
    pick("RzComboBox2", QStringLiteral("1"));
    pick("RzComboBox6", QStringLiteral("1楼"));
    pick("RzComboBox7", QStringLiteral("101"));
    readings->findChild<QLineEdit *>(QStringLiteral("RzEdit1"))->setText(QStringLiteral("7.5"));
    readings->findChild<QLineEdit *>(QStringLiteral("RzEdit10"))->setText(QStringLiteral("22.5"));
    readings->findChild<QPushButton *>(QStringLiteral("RzBitBtn9"))->click();
    home.goHome();
    auto *utilities = home.page->findChild<QTableWidget *>(QStringLiteral("utilityTable"));
    // Only the 7.5 reading entered here counts for the month, and its amount is shown as ￥22.50.
    QCOMPARE(utilities->item(0, 0)->text(), QStringLiteral("7.5"));
    QCOMPARE(utilities->item(0, 1)->text(), QStringLiteral("￥22.50"));

    // Rooms added in the settings page's room dialog.
    home.window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
    // The dialog's answer is set up before the click that opens it; it fills floors 1-2 and rooms
    // 1-3, which is 2 × 3 = 6 rooms with 2 beds each.
    auto seen = answerModal(QStringLiteral("保 存"), [](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("louhao"))->setEditText(QStringLiteral("2"));
        dialog->findChild<QLineEdit *>(QStringLiteral("louceng"))->setText(QStringLiteral("1-2"));
        dialog->findChild<QLineEdit *>(QStringLiteral("fangjianhao"))->setText(QStringLiteral("1-3"));
        dialog->findChild<QLineEdit *>(QStringLiteral("biaopei"))->setText(QStringLiteral("2"));
        // The meters' start values are no use of this month.
        dialog->findChild<QLineEdit *>(QStringLiteral("sf"))->setText(QStringLiteral("12.75"));
        dialog->findChild<QLineEdit *>(QStringLiteral("df"))->setText(QStringLiteral("100.5"));
    });
    home.window->findChild<QWidget *>(QStringLiteral("TabSheet4"))
        ->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))
        ->click();
    QVERIFY(seen->answered);
    // Each of the six new rooms gets a starting reading that holds the entered sf value.
    QCOMPARE(
        scalarInt(db, QStringLiteral("select count(*) from shuidianfei where csbz='初始' and sf='12.75'")),
        6);
    home.goHome();
    // Building 2 now has a row between building 1 and the total, so there are three rows.
    QCOMPARE(home.buildings->rowCount(), 3);
    // Row 1 is building 2: 6 rooms, and 6 × 2 = 12 beds.
    QCOMPARE(home.text(home.buildings, 1, 1), QStringLiteral("6"));
    QCOMPARE(home.text(home.buildings, 1, 2), QStringLiteral("12"));
    // The starting readings do not add to the month's figures, which stay at the single 7.5
    // reading.
    QCOMPARE(utilities->item(0, 0)->text(), QStringLiteral("7.5"));
    QCOMPARE(utilities->item(0, 2)->text(), QStringLiteral("0"));
}

void TestDashboard::titlesKept()
{
    TestFolder folder;
    Home home(folder);
    QCOMPARE(home.tabs->currentWidget(), home.page);
    QCOMPARE(home.page->findChild<QLabel *>(QStringLiteral("homeTitle"))->text(),
             QStringLiteral("Quorvel宿舍管理系统"));
    QCOMPARE(home.page->findChild<QLabel *>(QStringLiteral("homeSubtitle"))->text(),
             QStringLiteral("VelmoraSuSheGuanLi"));
    // An empty file: a total row of zeros and no rate.
    QCOMPARE(home.text(home.buildings, 0, 0), QStringLiteral("合计"));
    // With no rooms the total has 0 beds, so a dash is shown in place of a rate.
    QCOMPARE(home.text(home.buildings, 0, 5), QStringLiteral("—"));
}

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
