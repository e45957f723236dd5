/*
 * Drives the inspections ledger page end to end, each test on a fresh TestFolder database. Rooms
 * and inspections are seeded directly through saveFloorInspection. InspectionsWindow then opens
 * the page as an account and works its floor sheet, grids and buttons by object name, as the
 * operator would. Results are read back in SQL through storedScores and logged, which return an
 * empty list while their table does not exist yet, so a check can run before the first write.
 * Where a message is expected, answerModal is set up before the action that raises it, and its
 * record is checked afterwards. Data-driven tests cover score validation, delete rights, listing
 * below a score and dropping unsaved input.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "hygiene/hygienestore.h"
#include "ledgerdriver.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The inspections page, driven as the operator drives it.
struct InspectionsWindow : LedgerWindow
{
    // Opens the ledger on inspectionsPage as the given account, admin with secret by default; each
    // test verifies page before using the window.
    explicit InspectionsWindow(TestFolder &folder, const QString &account = u"admin"_s,
                               const QString &password = u"secret"_s)
        : LedgerWindow(openLedger(folder, u"inspectionsPage"_s, account, password))
    {
    }

    // Each accessor looks its widget up by object name on every call rather than keeping a
    // pointer.
    QTableWidget *sheet() const { return find<QTableWidget>("floorSheet"); }
    DataGrid *grid() const { return find<DataGrid>("DBGridInspections"); }
    DataGrid *averages() const { return find<DataGrid>("DBGridInspectionAverages"); }

    // Picks by visible text, building first so the floor is looked up in the floor combo as it
    // stands after the building change; findText gives -1 for an absent text, and
    // setCurrentIndex(-1) clears the selection instead of failing.
    void pickFloor(const QString &louhao, const QString &louceng) const
    {
        auto *building = find<QComboBox>("inspectionBuilding");
        building->setCurrentIndex(building->findText(louhao));
        auto *floor = find<QComboBox>("inspectionFloor");
        floor->setCurrentIndex(floor->findText(louceng));
    }

    // Collects one column's texts from the top row down; as type() uses them, column 0 holds the
    // room number, 1 the score and 2 the remark.
    QStringList sheetColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < sheet()->rowCount(); ++row)
            texts << sheet()->item(row, column)->text();
        return texts;
    }

    // Types the scores (and remarks) of the sheet's rooms, by room number.
    void type(const QString &fangjianhao, const QString &score, const QString &remark = {}) const
    {
        // Only the first row whose room number matches is written.
        for (int row = 0; row < sheet()->rowCount(); ++row)
            if (sheet()->item(row, 0)->text() == fangjianhao) {
                sheet()->item(row, 1)->setText(score);
                sheet()->item(row, 2)->setText(remark);
                return;
            }
        // QFAIL returns from this helper only; the calling test goes on, with the failure already
        // recorded.
        QFAIL(qPrintable(u"room "_s + fangjianhao + u" is not on the sheet"_s));
    }

    void save() const { find<QPushButton>("saveFloorSheet")->click(); }
};

// Rooms are added in the order given, so a test can seed them unsorted and check the order the
// sheet shows them in.
void addFloor(const QSqlDatabase &db, const QString &louhao, const QString &louceng, const QStringList &rooms)
{
    for (const QString &room : rooms)
        addRoom(db, louhao, louceng, room);
}

// The stored inspections as "room:score:remark", by room.
QStringList storedScores(const QSqlDatabase &db)
{
    // Guards the query, because the inspections table only exists once something has been written.
    if (!hasInspections(db))
        return {};
    // Ordered by building and then room so comparisons are stable; a null remark comes out empty,
    // giving for example "101:90:".
    return selectTexts(db,
                       u"select b.fangjianhao||':'||a.fenshu||':'||coalesce(a.beizhu,'') from weisheng as a "
                       "join fjset as b on a.fj_id=b.id order by b.louhao, b.fangjianhao"_s);
}

QStringList logged(const QSqlDatabase &db)
{
    // The log table may be absent until the first write, so this gives an empty list rather than a
    // failing query.
    if (!db.tables().contains(u"caozuorizhi"_s))
        return {};
    // Ordered by id, so entries come in write order and a test can skip earlier ones with mid().
    return selectTexts(db, u"select dongzuo||' '||zhanghao||' '||fangjianhao||' '||neirong from caozuorizhi "
                           "order by id"_s);
}

// Uses the same yyyy-MM-dd form that the log texts and the stored date are compared against.
QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

} // namespace

class TestInspections : public QObject
{
    Q_OBJECT
private slots:
    void ledgerTabOpensTheLedgerShown();
    void sheetListsTheFloorsRoomsPrefilled();
    void floorSavedAtOnceAndChangedInPlace();
    void refusedSheetWritesNothing_data();
    void refusedSheetWritesNothing();
    void deleteNeedsTheRight_data();
    void deleteNeedsTheRight();
    void roomsBelowAScore_data();
    void roomsBelowAScore();
    void averagesPerBuildingAndFloor();
    void originalFileGainsOnlyItsTable();
    void unsavedScoresKeptUnlessDropped_data();
    void unsavedScoresKeptUnlessDropped();
    void scoreRule_data();
    void scoreRule();
};

// 日常登记 is a tab of its own; each ledger reads the file when it comes into view.
void TestInspections::ledgerTabOpensTheLedgerShown()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s});
    // Saves a score of 90 for room 101 on the given day; an empty returned string means the save
    // was accepted.
    const auto inspect = [&](const QDate &day) {
        QCOMPARE(saveFloorInspection(db, {u"1"_s, u"1楼"_s, day, {{u"101"_s, u"90"_s, {}}}, u"admin"_s}),
                 QString());
    };
    // Seeded before the window starts, so the first read of the ledger already finds one row.
    inspect(QDate::currentDate());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    auto *pages = window->findChild<QTabWidget *>(u"RzPageControl1"_s);
    auto *tabs = window->findChild<QTabWidget *>(u"ledgerTabs"_s);
    QVERIFY(tabs);
    QStringList captions;
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
        names << tabs->widget(i)->objectName();
    }
    QCOMPARE(captions,
             (QStringList{u"报修管理"_s, u"访客登记"_s, u"晚归登记"_s, u"卫生检查"_s, u"缴费管理"_s}));
    QCOMPARE(names, (QStringList{u"repairsPage"_s, u"visitorsPage"_s, u"lateReturnsPage"_s,
                                 u"inspectionsPage"_s, u"paymentsPage"_s}));
    // The grid starts empty even though a row is stored, because the ledger has not come into view
    // yet.
    const int inspections = names.indexOf(u"inspectionsPage"_s);
    auto *grid = tabs->widget(inspections)->findChild<DataGrid *>(u"DBGridInspections"_s);
    QCOMPARE(grid->shownRowCount(), 0);
    tabs->setCurrentIndex(inspections);

    const int sheet = pages->indexOf(window->findChild<QWidget *>(u"TabSheet8"_s));
    QCOMPARE(pages->tabText(sheet), u"日常登记"_s);
    // Clicks at the centre of the tab's rectangle so the switch comes through the tab bar as a
    // mouse click would.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(sheet).center());
    QCOMPARE(pages->currentIndex(), sheet);
    QCOMPARE(grid->shownRowCount(), 1);

    // Written elsewhere meanwhile: shown the next time the ledger comes into view.
    inspect(QDate::currentDate().addDays(-1));
    // While another page is current the count stays at 1; the second row appears only after coming
    // back.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    QCOMPARE(grid->shownRowCount(), 1);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(sheet).center());
    QCOMPARE(grid->shownRowCount(), 2);
    inspect(QDate::currentDate().addDays(-2));
    // Switching the inner tabs away and back also counts as coming into view, so the third row is
    // read.
    tabs->setCurrentIndex(inspections + 1);
    tabs->setCurrentIndex(inspections);
    QCOMPARE(grid->shownRowCount(), 3);
}

void TestInspections::sheetListsTheFloorsRoomsPrefilled()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Rooms are seeded as 110, 102, 101 to check that the sheet lists them by number: 101, 102,
    // 110.
    addFloor(db, u"1"_s, u"1楼"_s, {u"110"_s, u"102"_s, u"101"_s});
    addFloor(db, u"1"_s, u"2楼"_s, {u"201"_s});
    QCOMPARE(
        saveFloorInspection(
            db, {u"1"_s, u"1楼"_s, QDate::currentDate(), {{u"102"_s, u"75"_s, u"地面脏"_s}}, u"admin"_s}),
        QString());
    // Another day's score is not today's.
    QCOMPARE(
        saveFloorInspection(
            db, {u"1"_s, u"1楼"_s, QDate::currentDate().addDays(-1), {{u"101"_s, u"60"_s, {}}}, u"admin"_s}),
        QString());
    InspectionsWindow w(folder);
    QVERIFY(w.page);

    w.pickFloor(u"1"_s, u"1楼"_s);
    QCOMPARE(w.sheetColumn(0), (QStringList{u"101"_s, u"102"_s, u"110"_s}));
    // Only today's score for 102 is prefilled; yesterday's 60 for 101 stays off until that day is
    // picked.
    QCOMPARE(w.sheetColumn(1), (QStringList{QString(), u"75"_s, QString()}));
    QCOMPARE(w.sheetColumn(2), (QStringList{QString(), u"地面脏"_s, QString()}));
    // The room number is not typed over.
    QVERIFY(!(w.sheet()->item(0, 0)->flags() & Qt::ItemIsEditable));

    // Changing the day reads the sheet again: 101 now shows 60 and 102 is blank.
    w.find<DatePicker>("inspectionDate")->setDate(QDate::currentDate().addDays(-1));
    QCOMPARE(w.sheetColumn(1), (QStringList{u"60"_s, QString(), QString()}));
    // Another floor replaces the rows with that floor's single room.
    w.pickFloor(u"1"_s, u"2楼"_s);
    QCOMPARE(w.sheetColumn(0), QStringList{u"201"_s});
}

void TestInspections::floorSavedAtOnceAndChangedInPlace()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s, u"103"_s});
    InspectionsWindow w(folder);
    QVERIFY(w.page);
    w.pickFloor(u"1"_s, u"1楼"_s);
    w.type(u"101"_s, u"90"_s);
    // The blanks around 75 are dropped: the stored score is 75.
    w.type(u"102"_s, u" 75 "_s, u"地面脏"_s);
    w.save();

    // A room left blank is not inspected.
    QCOMPARE(storedScores(db), (QStringList{u"101:90:"_s, u"102:75:地面脏"_s}));
    QCOMPARE(w.grid()->shownRowCount(), 2);
    QCOMPARE(footerOf(w.grid(), u"louhao"_s), u"共2条"_s);
    // The footer average is (90 + 75) / 2 = 82.5.
    QCOMPARE(footerOf(w.grid(), u"fenshu"_s), u"平均82.5"_s);
    QCOMPARE(logged(db), (QStringList{u"卫生检查 admin 101 "_s + today() + u"：分数 90"_s,
                                      u"卫生检查 admin 102 "_s + today() + u"：分数 75，备注 地面脏"_s}));
    // After saving, the sheet keeps the saved scores, and 103, left blank, stays blank.
    QCOMPARE(w.sheetColumn(1), (QStringList{u"90"_s, u"75"_s, QString()}));

    // The same day again: the changed room is rewritten in place, the unchanged one not logged again.
    w.type(u"102"_s, u"80"_s, u"地面脏"_s);
    w.type(u"103"_s, u"100"_s);
    w.save();
    QCOMPARE(storedScores(db), (QStringList{u"101:90:"_s, u"102:80:地面脏"_s, u"103:100:"_s}));
    QCOMPARE(logged(db).mid(2), (QStringList{u"卫生修改 admin 102 "_s + today() + u"：分数 75 → 80"_s,
                                             u"卫生检查 admin 103 "_s + today() + u"：分数 100"_s}));
    // Now (90 + 80 + 100) / 3 = 90.0.
    QCOMPARE(footerOf(w.grid(), u"fenshu"_s), u"平均90.0"_s);

    // The filter row narrows the list and the footers follow it.
    w.grid()->setFilterText(w.grid()->columnOf(u"fangjianhao"_s), u"10"_s);
    QCOMPARE(w.grid()->shownRowCount(), 3);
    // With the remark filter added, only 102 is left, so the footers show one row averaging 80.0.
    w.grid()->setFilterText(w.grid()->columnOf(u"beizhu"_s), u"脏"_s);
    QCOMPARE(w.grid()->shownRowCount(), 1);
    QCOMPARE(footerOf(w.grid(), u"louhao"_s), u"共1条"_s);
    QCOMPARE(footerOf(w.grid(), u"fenshu"_s), u"平均80.0"_s);
}

void TestInspections::refusedSheetWritesNothing_data()
{
    // Each row types a score and remark for room 101 and a score for 102, and gives the one
    // message expected.
    QTest::addColumn<QString>("score101");
    QTest::addColumn<QString>("remark101");
    QTest::addColumn<QString>("score102");
    QTest::addColumn<QString>("message");
    QTest::newRow("above 100") << u"90"_s << QString() << u"101"_s
                               << u"房间 102 的分数“101”不是 0 到 100 的整数！"_s;
    QTest::newRow("negative") << u"90"_s << QString() << u"-1"_s
                              << u"房间 102 的分数“-1”不是 0 到 100 的整数！"_s;
    QTest::newRow("fraction") << u"90"_s << QString() << u"8.5"_s
                              << u"房间 102 的分数“8.5”不是 0 到 100 的整数！"_s;
    QTest::newRow("letters") << u"90"_s << QString() << u"abc"_s
                             << u"房间 102 的分数“abc”不是 0 到 100 的整数！"_s;
    // Full-width digits are refused like letters.
    QTest::newRow("wide digits") << u"90"_s << QString() << u"９０"_s
                                 << u"房间 102 的分数“９０”不是 0 到 100 的整数！"_s;
    QTest::newRow("remark without score")
        << QString() << u"窗户坏"_s << u"80"_s << u"房间 101 有备注但分数没有输入"_s;
    // Room 102 gets only blanks, which counts as no score, so the whole floor has nothing typed.
    QTest::newRow("nothing typed") << QString() << QString() << u"  "_s << u"本层没有输入任何分数"_s;
}

void TestInspections::refusedSheetWritesNothing()
{
    QFETCH(QString, score101);
    QFETCH(QString, remark101);
    QFETCH(QString, score102);
    QFETCH(QString, message);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s});
    // Snapshot taken before the page opens, to prove afterwards that no table was created.
    const QStringList tables = tableNamesOf(db);
    InspectionsWindow w(folder);
    QVERIFY(w.page);
    w.pickFloor(u"1"_s, u"1楼"_s);
    w.type(u"101"_s, score101, remark101);
    w.type(u"102"_s, score102);

    // Set up before the click so that the message raised by saving is answered and recorded.
    auto seen = answerModal(u"确定"_s);
    w.save();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    // Not even the tables: the sheet is checked whole before anything is written.
    QCOMPARE(tableNamesOf(db), tables);
    // The grid stays empty as nothing was stored.
    QCOMPARE(w.grid()->shownRowCount(), 0);
}

void TestInspections::deleteNeedsTheRight_data()
{
    // Each row gives the account, the button pressed on the message, the message expected and the
    // rooms left afterwards.
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList both = {u"101:90:"_s, u"102:70:"_s};
    // The clerk gets the refusal and both rows stay, with no confirmation asked.
    QTest::newRow("without the right") << u"clerk"_s << u"确定"_s << u"没有删除权限！？"_s << both;
    QTest::newRow("cancelled") << u"admin"_s << u"取消"_s << u"请确认要删除！？"_s << both;
    QTest::newRow("confirmed") << u"admin"_s << u"确定"_s << u"请确认要删除！？"_s
                               << QStringList{u"101:90:"_s};
}

void TestInspections::deleteNeedsTheRight()
{
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    // The accounts differ only in the third argument; here admin may delete and clerk may not.
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    folder.addAccount(u"clerk"_s, u"pw"_s, 0, 1);
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s});
    QCOMPARE(saveFloorInspection(db, {u"1"_s,
                                      u"1楼"_s,
                                      QDate::currentDate(),
                                      {{u"101"_s, u"90"_s, {}}, {u"102"_s, u"70"_s, {}}},
                                      u"admin"_s}),
             QString());
    // Counted before the delete so that only entries written by it are compared.
    const int logRows = logged(db).size();
    InspectionsWindow w(folder, account, account == u"admin"_s ? u"secret"_s : u"pw"_s);
    QVERIFY(w.page);
    // Sorted by room ascending, shown row 1 is room 102, which the confirmed case removes, leaving
    // 101.
    w.grid()->setSortColumns({{w.grid()->columnOf(u"fangjianhao"_s), Qt::AscendingOrder}});
    w.grid()->setCurrentShownRow(1);

    auto seen = answerModal(answer);
    w.find<QPushButton>("deleteInspection")->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(storedScores(db), remaining);
    QCOMPARE(w.grid()->shownRowCount(), remaining.size());
    const QStringList log = logged(db).mid(logRows);
    // A refused or cancelled delete logs nothing; a confirmed one logs the removed score.
    if (remaining.size() == 2)
        QCOMPARE(log, QStringList());
    else
        QCOMPARE(log, QStringList{u"删除卫生 admin 102 "_s + today() + u"：分数 70"_s});
}

void TestInspections::roomsBelowAScore_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rooms");
    // Scores are 90, 59 and 70: below 60 only 102 is listed.
    QTest::newRow("below 60") << u"60"_s << QString() << QStringList{u"102"_s};
    // Blanks around the typed line are dropped, and both 59 and 70 are below 80.
    QTest::newRow("below 80, lowest first") << u" 80 "_s << QString() << QStringList{u"102"_s, u"103"_s};
    // No room scores below 0, so the list comes back empty.
    QTest::newRow("below 0") << u"0"_s << QString() << QStringList{};
    // A refused line shows the message and leaves all three rooms listed.
    QTest::newRow("not a score") << u"abc"_s << u"分数线“abc”不是 0 到 100 的整数！"_s
                                 << QStringList{u"101"_s, u"102"_s, u"103"_s};
    QTest::newRow("above 100") << u"120"_s << u"分数线“120”不是 0 到 100 的整数！"_s
                               << QStringList{u"101"_s, u"102"_s, u"103"_s};
}

void TestInspections::roomsBelowAScore()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, rooms);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s, u"103"_s});
    QCOMPARE(
        saveFloorInspection(db, {u"1"_s,
                                 u"1楼"_s,
                                 QDate::currentDate(),
                                 {{u"101"_s, u"90"_s, {}}, {u"102"_s, u"59"_s, {}}, {u"103"_s, u"70"_s, {}}},
                                 u"admin"_s}),
        QString());
    InspectionsWindow w(folder);
    QVERIFY(w.page);
    // Sorted by room so that the full list in the refused cases compares in room order.
    w.grid()->setSortColumns({{w.grid()->columnOf(u"fangjianhao"_s), Qt::AscendingOrder}});
    w.find<QLineEdit>("belowScore")->setText(typed);

    // A valid line raises no message, so an answerer is set up only when one is expected.
    std::shared_ptr<ModalSeen> seen;
    if (!message.isEmpty())
        seen = answerModal(u"确定"_s);
    w.find<QPushButton>("listBelowScore")->click();
    if (seen)
        QCOMPARE(seen->text, message);
    QStringList shown;
    for (int row = 0; row < w.grid()->shownRowCount(); ++row)
        shown << cellOf(w.grid(), row, u"fangjianhao"_s);
    QCOMPARE(shown, rooms);
}

void TestInspections::averagesPerBuildingAndFloor()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s});
    addFloor(db, u"1"_s, u"2楼"_s, {u"201"_s});
    addFloor(db, u"2"_s, u"1楼"_s, {u"101"_s});
    const QDate day = QDate::currentDate();
    QCOMPARE(saveFloorInspection(
                 db, {u"1"_s, u"1楼"_s, day, {{u"101"_s, u"90"_s, {}}, {u"102"_s, u"75"_s, {}}}, u"admin"_s}),
             QString());
    QCOMPARE(
        saveFloorInspection(db, {u"1"_s, u"2楼"_s, day.addDays(-2), {{u"201"_s, u"60"_s, {}}}, u"admin"_s}),
        QString());
    QCOMPARE(saveFloorInspection(db, {u"2"_s, u"1楼"_s, day, {{u"101"_s, u"100"_s, {}}}, u"admin"_s}),
             QString());
    // Outside the days picked: not counted.
    QCOMPARE(
        saveFloorInspection(db, {u"2"_s, u"1楼"_s, day.addDays(-40), {{u"101"_s, u"10"_s, {}}}, u"admin"_s}),
        QString());
    InspectionsWindow w(folder);
    QVERIFY(w.page);

    QStringList rows;
    for (int row = 0; row < w.averages()->shownRowCount(); ++row)
        rows << QStringList{cellOf(w.averages(), row, u"louhao"_s), cellOf(w.averages(), row, u"louceng"_s),
                            cellOf(w.averages(), row, u"cs"_s), cellOf(w.averages(), row, u"pjf"_s),
                            cellOf(w.averages(), row, u"zdf"_s)}
                    .join(u' ');
    // Building 1 as a whole has 90, 75 and 60: three scores, (90 + 75 + 60) / 3 = 75.0, lowest 60.
    // Its first floor alone has 90 and 75, giving 82.5 with lowest 75. Building 2 has only 100,
    // because the 10 from forty days back falls outside the range the page starts with.
    QCOMPARE(rows, (QStringList{u"1 全楼 3 75.0 60"_s, u"1 1楼 2 82.5 75"_s, u"1 2楼 1 60.0 60"_s,
                                u"2 全楼 1 100.0 100"_s, u"2 1楼 1 100.0 100"_s}));

    // A narrower range reads both lists again.
    w.find<DatePicker>("inspectionFrom")->setDate(day.addDays(-1));
    w.find<QPushButton>("inspectionQuery")->click();
    QCOMPARE(w.grid()->shownRowCount(), 3);
    QCOMPARE(w.averages()->shownRowCount(), 4);
    QCOMPARE(cellOf(w.averages(), 0, u"pjf"_s), u"82.5"_s);
}

// A file of the original layout: opening the page writes nothing; the first inspection adds its table (and
// the log) and leaves every other table as it was.
void TestInspections::originalFileGainsOnlyItsTable()
{
    TestFolder folder;
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s});
    addResident(db, u"张三"_s, u"1"_s, u"1楼"_s, u"101"_s);
    addStoredReading(db, 1, u"5"_s);
    // Snapshot of the table names before the page opens, used both for the no-write check and for
    // the layout check.
    const QStringList tables = tableNamesOf(db);
    // The old tables keep their rows; the log, which a server has from its start, grows with the write.
    QStringList oldTables = tables;
    oldTables.removeAll(u"caozuorizhi"_s);
    QStringList layout;
    // Each table's columns are recorded as one line, so a changed column in any table shows up in
    // the comparison.
    for (const QString &table : tables)
        layout << table + u": "_s + columnNamesOf(db, table).join(u',');
    const QStringList before = tableContents(db, oldTables);
    InspectionsWindow w(folder);
    QVERIFY(w.page);
    w.pickFloor(u"1"_s, u"1楼"_s);
    // Opening the page and picking a floor creates no table.
    QCOMPARE(tableNamesOf(db), tables);
    QCOMPARE(w.grid()->shownRowCount(), 0);
    QCOMPARE(w.averages()->shownRowCount(), 0);

    w.type(u"101"_s, u"95"_s);
    w.save();
    // A server has the log from its start; a file of the original layout gains it with the first write.
    QStringList grown = QStringList(tables) << u"caozuorizhi"_s << u"weisheng"_s;
    grown.removeDuplicates();
    grown.sort();
    QCOMPARE(tableNamesOf(db), grown);
    QCOMPARE(tableContents(db, oldTables), before);
    QStringList layoutAfter;
    for (const QString &table : tables)
        layoutAfter << table + u": "_s + columnNamesOf(db, table).join(u',');
    // Every table that existed before keeps its columns unchanged.
    QCOMPARE(layoutAfter, layout);
    // The new table is created with exactly these columns in this order.
    QCOMPARE(columnNamesOf(db, u"weisheng"_s),
             (QStringList{u"id"_s, u"fj_id"_s, u"jcrq"_s, u"fenshu"_s, u"beizhu"_s, u"czy"_s}));
}

void TestInspections::unsavedScoresKeptUnlessDropped_data()
{
    // Each row picks something else after typing 88 for room 101, answers the discard question,
    // and gives the scores the sheet then shows.
    QTest::addColumn<QString>("change"); // what is picked after typing: "floor", "building" or "day"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("sheetAfter");
    const QStringList kept = {u"88"_s, QString()};
    QTest::newRow("other floor, kept") << u"floor"_s << u"取消"_s << kept;
    // Dropped for another floor: the sheet shows 2楼's single room, blank.
    QTest::newRow("other floor, dropped") << u"floor"_s << u"确定"_s << QStringList{QString()};
    QTest::newRow("other building, kept") << u"building"_s << u"取消"_s << kept;
    QTest::newRow("other building, dropped") << u"building"_s << u"确定"_s << QStringList();
    QTest::newRow("other day, kept") << u"day"_s << u"取消"_s << kept;
    // Dropped for another day: the same two rooms, both blank, as nothing is stored for yesterday.
    QTest::newRow("other day, dropped") << u"day"_s << u"确定"_s << QStringList{QString(), QString()};
}

void TestInspections::unsavedScoresKeptUnlessDropped()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(QStringList, sheetAfter);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addFloor(db, u"1"_s, u"1楼"_s, {u"101"_s, u"102"_s});
    addFloor(db, u"1"_s, u"2楼"_s, {u"201"_s});
    addFloor(db, u"2"_s, u"1楼"_s, {u"101"_s});
    InspectionsWindow w(folder);
    QVERIFY(w.page);
    w.pickFloor(u"1"_s, u"1楼"_s);
    w.type(u"101"_s, u"88"_s);

    // Set up before the change, which raises the discard question.
    auto seen = answerModal(answer);
    auto *building = w.find<QComboBox>("inspectionBuilding");
    auto *floor = w.find<QComboBox>("inspectionFloor");
    if (change == u"floor"_s)
        floor->setCurrentIndex(floor->findText(u"2楼"_s));
    else if (change == u"building"_s)
        building->setCurrentIndex(building->findText(u"2"_s));
    else
        w.find<DatePicker>("inspectionDate")->setDate(QDate::currentDate().addDays(-1));
    QVERIFY(seen->answered);
    // The question names the sheet's own building, floor and day, not the ones just picked.
    QCOMPARE(seen->text, u"1 1楼 "_s + today() + u" 输入的分数尚未保存，放弃这些输入吗？"_s);
    QCOMPARE(w.sheetColumn(1), sheetAfter);
    if (answer == u"确定"_s)
        return;
    // Kept: the sheet's own floor and day are shown again, and saving stores them there.
    QCOMPARE(building->currentText(), u"1"_s);
    QCOMPARE(floor->currentText(), u"1楼"_s);
    QCOMPARE(w.find<DatePicker>("inspectionDate")->date(), QDate::currentDate());
    w.save();
    QCOMPARE(storedScores(db), QStringList{u"101:88:"_s});
    // Saved on the sheet's day, which reads back as today at midnight.
    QCOMPARE(scalar(db, u"select jcrq from weisheng"_s).toString(), today() + u" 00:00:00.000"_s);
}

void TestInspections::scoreRule_data()
{
    // Feeds readScore directly; the -1 in the expected column marks a refused input.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("score"); // -1: refused
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("hundred") << u"100"_s << 100;
    QTest::newRow("blanks around") << u" 85 "_s << 85;
    // A leading zero is accepted within three digits, while "0100", four digits, is refused even
    // though its value is 100.
    QTest::newRow("leading zero") << u"085"_s << 85;
    QTest::newRow("above") << u"101"_s << -1;
    // An explicit sign is refused, even for a value in range.
    QTest::newRow("sign") << u"+5"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("four digits") << u"0100"_s << -1;
}

void TestInspections::scoreRule()
{
    QFETCH(QString, typed);
    QFETCH(int, score);
    // An empty optional means refused; value_or(-1) turns that into the -1 marker the rows use.
    const std::optional<int> read = readScore(typed);
    QCOMPARE(read.value_or(-1), score);
}

QTEST_MAIN(TestInspections)
#include "tst_hygiene.moc"
