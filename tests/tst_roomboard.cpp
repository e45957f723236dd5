/*
 * Drives the main window's room board from end to end against a seeded SQL database, and checks
 * what it shows against the program's own tables. seedBuilding fills one building with a room of
 * each fill state, plus a neighbour that reuses its room numbers, and then rebuilds the occupancy
 * table. Each test opens the board through Board, which clicks the menu button and the tab and
 * then picks the building. Tile state is checked against direct queries on sgxx and fjset, so the
 * board and the occupancy table must agree. Menus and modal dialogs block the click that opens
 * them, so polling timers that answer them are armed before that click.
 */
#include "app/mainwindow.h"
#include "db/registry.h"
#include "db/sql.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "roomboard/boardlegend.h"
#include "roomboard/boardprint.h"
#include "roomboard/boardview.h"
#include "roomboard/roomboardpage.h"
#include "roomboard/roomboardstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// The building every board test shows. The neighbour 8号楼 reuses its floor and room numbers, so a
// leak across buildings would show up as wrong counts here.
const QString building = u"7号楼"_s;

// Sets sex and department on a resident already stored, matched by id; lodge calls it right after
// addResident.
void setPerson(const QSqlDatabase &db, int id, const QString &sex, const QString &bumen)
{
    runChange(db, u"update ryxx set sex=:sex, bumen=:bumen where id=:id"_s,
              {{u"sex"_s, sex}, {u"bumen"_s, bumen}, {u"id"_s, id}});
}

// Stores a resident in a room named by its building, floor and room texts, sets sex and
// department, and returns the new id. An empty tfsj leaves the resident lodged. A check-out text
// is stored as given, which the seed uses for history rows.
int lodge(const QSqlDatabase &db, const QString &name, const QString &floor, const QString &room,
          const QString &sex, const QString &bumen = u"文学院"_s, const QString &tfsj = QString(),
          const QString &louhao = building)
{
    // The id text is built from the name, e.g. 赵一 gets 赵一-id, so each seeded resident's is
    // distinct.
    const int id = addResident(db, name, louhao, floor, room, tfsj, name + u"-id"_s);
    setPerson(db, id, sex, bumen);
    return id;
}

// One building of every kind of room, and a neighbour with the same room numbers that must not leak in:
//   1楼 101 empty (an unpaid reading), 102 partly (two men, an open repair), 103 full (two women, a repair
//   done), 104 over (three in two beds, a paid reading), 105 partly with history (one lodged, one whose
//   check-out is the zero date, two checked out), 106 stored with blanks around its texts and residents
//   typed without them; 2楼 201 mixed; 3楼 301 named only by a resident; 10楼 1001 empty.
void seedBuilding(const QSqlDatabase &db)
{
    // Ids are kept only for rooms that later get a reading, a repair or a direct fj_id link. The
    // bed counts set the fills, e.g. two women in the two-bed 103 make it full.
    const int r101 = addRoom(db, building, u"1楼"_s, u"101"_s, 4);
    const int r102 = addRoom(db, building, u"1楼"_s, u"102"_s, 4);
    const int r103 = addRoom(db, building, u"1楼"_s, u"103"_s, 2);
    const int r104 = addRoom(db, building, u"1楼"_s, u"104"_s, 2);
    addRoom(db, building, u"1楼"_s, u"105"_s, 4);
    // All three of 106's stored texts carry blanks, so any lookup by exact text would miss it; the
    // tile test still expects 2 of 2 beds and a full tile.
    const int r106 = addRoom(db, building + u" "_s, u" 1楼"_s, u"106 "_s, 2);
    addRoom(db, building, u"2楼"_s, u"201"_s, 4);
    addRoom(db, building, u"10楼"_s, u"1001"_s, 6);
    // Same floor and number as 7号楼's 101. Its four residents, seeded below, must never count on
    // 7号楼's empty 101.
    addRoom(db, u"8号楼"_s, u"1楼"_s, u"101"_s, 4);

    lodge(db, u"赵一"_s, u"1楼"_s, u"102"_s, u"男"_s, u"艺术学院"_s);
    lodge(db, u"钱二"_s, u"1楼"_s, u"102"_s, u"男"_s, u"艺术学院"_s);
    lodge(db, u"孙三"_s, u"1楼"_s, u"103"_s, u"女"_s, u"艺术学院"_s);
    lodge(db, u"李四"_s, u"1楼"_s, u"103"_s, u"女"_s, u"文学院"_s);
    // Three men in the two-bed 104 make it over-full.
    for (const QString &name : {u"周五"_s, u"吴六"_s, u"郑七"_s})
        lodge(db, name, u"1楼"_s, u"104"_s, u"男"_s);
    lodge(db, u"王八"_s, u"1楼"_s, u"105"_s, u"女"_s);
    // 冯九's check-out is the zero date and still counts as lodged: the "history left out" row
    // expects 105 at 2 of 4 and all women, so only the two men, who did check out, are left out.
    lodge(db, u"冯九"_s, u"1楼"_s, u"105"_s, u"女"_s, u"文学院"_s, u"1899-12-30"_s);
    lodge(db, u"陈十"_s, u"1楼"_s, u"105"_s, u"男"_s, u"文学院"_s, u"2020-01-05 00:00:00.000"_s);
    lodge(db, u"褚甲"_s, u"1楼"_s, u"105"_s, u"男"_s, u"文学院"_s, u"2021-07-01"_s);
    for (const QString &name : {u"卫乙"_s, u"蒋丙"_s}) {
        // The residents' floor and room texts have blanks on the other sides from the stored
        // room's, and fj_id is then pointed straight at 106's id, so the board has to join them to
        // the room despite the mismatched texts.
        const int id = lodge(db, name, u"1楼 "_s, u" 106"_s, u"女"_s);
        runChange(db, u"update ryxx set fj_id=:fj where id=:id"_s, {{u"fj"_s, r106}, {u"id"_s, id}});
    }
    lodge(db, u"沈丁"_s, u"2楼"_s, u"201"_s, u"男"_s);
    lodge(db, u"韩戊"_s, u"2楼"_s, u"201"_s, u"女"_s);
    // 301 has no stored room, only this resident. The data row expects a tile with 0 beds, and so
    // an over-full one.
    lodge(db, u"杨己"_s, u"3楼"_s, u"301"_s, u"男"_s);
    for (const QString &name : {u"朱庚"_s, u"秦辛"_s, u"尤壬"_s, u"许癸"_s})
        lodge(db, name, u"1楼"_s, u"101"_s, u"男"_s, u"文学院"_s, QString(), u"8号楼"_s);

    // An unpaid reading of 101; 104's is paid; a setup reading without money marks nothing.
    const int unpaid = addStoredReading(db, r101, u"3"_s);
    // The water charge is set after the reading is stored, so 101's reading carries money and has
    // no payment row; this is the one unpaid tile.
    runChange(db, u"update shuidianfei set shuifeijine=12.5 where id=:id"_s, {{u"id"_s, unpaid}});
    const int paid = addStoredReading(db, r104, u"3"_s);
    runChange(db, u"update shuidianfei set dianfeijine=8 where id=:id"_s, {{u"id"_s, paid}});
    // A payment row with zt=1 against 104's reading is what makes it paid, so 104's tile expects
    // no unpaid mark.
    ensureTable(db, u"jiaofei"_s);
    runChange(db, u"insert into jiaofei(sdf_id,zt,jfrq,czy) values(:id,1,'2016-03-01','admin')"_s,
              {{u"id"_s, paid}});
    addStoredReading(db, r103, u"0"_s, u"0"_s, u"初始"_s);
    ensureTable(db, u"baoxiu"_s);
    // 102's repair is still 维修中 and expected to set openRepair; 103's is 已修好 and must not.
    runChange(db,
              u"insert into baoxiu(fj_id,louhao,louceng,fangjianhao,baoxiuren,bxrq,neirong,zt) "
              "values(:fj,'7号楼','1楼','102','赵一','2016-03-01','灯坏了','维修中')"_s,
              {{u"fj"_s, r102}});
    runChange(db,
              u"insert into baoxiu(fj_id,louhao,louceng,fangjianhao,baoxiuren,bxrq,neirong,zt) "
              "values(:fj,'7号楼','1楼','103','孙三','2016-03-01','门锁','已修好')"_s,
              {{u"fj"_s, r103}});
    // Runs last, once every room and resident exists, because the tests compare the tiles with the
    // sgxx rows this writes.
    rebuildOccupancy(db);
}

// The occupancy table's lodged and beds for a room, texts compared trimmed.
QPair<int, int> occupancyOf(const QSqlDatabase &db, const QString &floor, const QString &room)
{
    // Sums instead of picking a row, so several matching rows add up and no row gives (0,0).
    const QList<QSqlRecord> rows = runLookup(
        db,
        u"select coalesce(sum(dangqianren),0), coalesce(sum(biaopeiren),0) from sgxx where trim(louhao)=:b "
        "and trim(louceng)=:f and trim(fangjianhao)=:r"_s,
        {{u"b"_s, building}, {u"f"_s, floor}, {u"r"_s, room}});
    // An aggregate query with no group by returns exactly one row, so first() always has a record.
    return {sqlInt(rows.first().value(0)), sqlInt(rows.first().value(1))};
}

// The beds of the first room with those texts, all compared trimmed; 0 when none is set up. The occupancy
// table gives a room whose stored texts have blanks around them no beds once it is lodged (its capacity is
// looked up by the trimmed texts among the stored ones), so the board's beds are checked against fjset.
int bedsOf(const QSqlDatabase &db, const QString &floor, const QString &room)
{
    // When several stored rooms trim to the same texts, order by id with limit 1 takes the
    // earliest.
    const QList<QSqlRecord> rows =
        runLookup(db,
                  u"select biaopei from fjset where trim(louhao)=:b and trim(louceng)=:f and "
                  "trim(fangjianhao)=:r order by id limit 1"_s,
                  {{u"b"_s, building}, {u"f"_s, floor}, {u"r"_s, room}});
    // 301 has no fjset row, so this gives 0, matching that row's beds.
    return rows.isEmpty() ? 0 : sqlInt(rows.first().value(0));
}

// Runs the action once the menu of the tile pops up.
void triggerWhenMenuShows(const char *action)
{
    // A menu's exec blocks the caller, so the action is looked up from a timer inside the menu's
    // event loop. Every 10 ms, up to 300 times, it checks for an active popup menu; once one
    // shows, it finds the action by objectName, closes the menu and triggers the action only if it
    // is enabled. Call before the event that opens the menu.
    const QString name = QString::fromLatin1(action);
    // The shared_ptr keeps the function alive for pending timers. The function holds only a
    // weak_ptr to itself to avoid a reference cycle, and each rescheduled timer locks it, so it
    // lives until that timer fires.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [name, weak = std::weak_ptr(poll)](int left) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (left > 0)
                QTimer::singleShot(10, [left, p = weak.lock()] { (*p)(left - 1); });
            return;
        }
        QAction *chosen = menu->findChild<QAction *>(name);
        // The menu is closed even when the action is absent or disabled, so no popup stays open to
        // stall the test.
        menu->close();
        if (chosen && chosen->isEnabled())
            chosen->trigger();
    };
    // The first try comes after 10 ms and leaves 300 retries, about three seconds in all.
    QTimer::singleShot(10, [poll] { (*poll)(300); });
}

// Waits for the file dialog and saves to the path.
void answerFileDialog(const QString &path)
{
    // Works like triggerWhenMenuShows but waits for an active modal QFileDialog, with 500 retries
    // at 10 ms; arm it before the click that opens the dialog, since that click blocks.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [path, weak = std::weak_ptr(poll)](int left) {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (left > 0)
                QTimer::singleShot(10, [left, p = weak.lock()] { (*p)(left - 1); });
            return;
        }
        // selectFile() leaves the name box alone while it has the focus: the path is typed there too.
        dialog->selectFile(path);
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    };
    QTimer::singleShot(10, [poll] { (*poll)(500); });
}

// Runs pdftotext on the file, by default with -layout; "-" sends the text to standard output,
// which is returned decoded as UTF-8. A failure to finish within 30 s or a non-zero exit gives a
// fixed marker text, which contains() checks then fail on and print.
QString pdfText(const QString &pdf, const QStringList &options = {u"-layout"_s})
{
    QProcess process;
    process.start(u"pdftotext"_s, options + QStringList{pdf, u"-"_s});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return u"<pdftotext failed>"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The main window with the board of the building shown, its controls found by name.
struct Board
{
    // Owns the window; tabs, page and view are its children and live only as long as it does.
    std::unique_ptr<TForm1> window;
    QTabWidget *tabs = nullptr;
    RoomBoardPage *page = nullptr;
    BoardView *view = nullptr;

    // Reaches the board as a user would: it shows the window, clicks the menu button, which must
    // make the board's tab visible, clicks that tab, and only then chooses the building.
    explicit Board(TestFolder &folder) : window(startMainWindow(folder))
    {
        QVERIFY(window);
        // A fixed size gives the view the same viewport on each run, and the geometry and pixel
        // checks read from that viewport.
        window->resize(1018, 683);
        window->show();
        tabs = window->findChild<QTabWidget *>(u"RzPageControl1"_s);
        window->findChild<QToolButton *>(u"RzMenuButton1"_s)->click();
        page = window->findChild<RoomBoardPage *>(u"roomBoardPage"_s);
        QVERIFY(page && tabs->isTabVisible(tabs->indexOf(page)));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
        QCOMPARE(tabs->currentWidget(), page);
        view = page->findChild<BoardView *>(u"boardView"_s);
        choose("boardBuilding", building);
        // Choosing the building in the combo must switch the view at once, with no further event
        // processing.
        QCOMPARE(view->building().louhao, building);
    }

    // Stops the whole run with the control's name rather than returning null, so a renamed control
    // fails plainly instead of crashing later.
    template <typename T> T *find(const char *name) const
    {
        T *found = page->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Chooses an item by its exact text. When the text is absent, QVERIFY2 fails with the text and
    // returns, leaving the box as it was.
    void choose(const char *combo, const QString &text) const
    {
        auto *box = find<QComboBox>(combo);
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
    }
    // Index into view->building().rooms; tilesAgainstOccupancy requires it to be >= 0 before using
    // it.
    int tile(const QString &floor, const QString &room) const { return view->roomIndex(floor, room); }
    // Passes tile()'s index to at() unchecked, so use it only for rooms known to be on the board.
    const BoardRoom &room(const QString &floor, const QString &number) const
    {
        return view->building().rooms.at(tile(floor, number));
    }
    // Centre of the tile in viewport coordinates, where the mouse and help events are sent.
    QPoint centre(const QString &floor, const QString &number) const
    {
        return view->tileRect(tile(floor, number)).center();
    }
};

} // namespace

class TestRoomBoard : public QObject
{
    Q_OBJECT
private slots:
    void tilesAgainstOccupancy_data();
    void tilesAgainstOccupancy();
    void layoutOrderAndTotals();
    void filtersDimTheOthers_data();
    void filtersDimTheOthers();
    void hoverKeysAndZoom();
    void doubleClickChecksInThere();
    void menuWritesChangeTilesAtOnce();
    void boardReadBackAsPdfAndPng();
    void homeClickOpensBoard();
};

// Fill and sex go into int columns and are compared as int in the test. 301 has 0 beds and one
// resident, so it counts as over-full.
void TestRoomBoard::tilesAgainstOccupancy_data()
{
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("lodged");
    QTest::addColumn<int>("beds");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("sex");
    QTest::addColumn<bool>("repair");
    QTest::addColumn<bool>("unpaid");
    const auto row = [](const char *name, const QString &floor, const QString &room, int lodged, int beds,
                        RoomFill fill, RoomSex sex, bool repair, bool unpaid) {
        QTest::newRow(name) << floor << room << lodged << beds << int(fill) << int(sex) << repair << unpaid;
    };
    row("empty, unpaid reading", u"1楼"_s, u"101"_s, 0, 4, RoomFill::Empty, RoomSex::None, false, true);
    row("partly, open repair", u"1楼"_s, u"102"_s, 2, 4, RoomFill::Partly, RoomSex::Male, true, false);
    row("full, repair done", u"1楼"_s, u"103"_s, 2, 2, RoomFill::Full, RoomSex::Female, false, false);
    row("over, reading paid", u"1楼"_s, u"104"_s, 3, 2, RoomFill::Over, RoomSex::Male, false, false);
    row("history left out", u"1楼"_s, u"105"_s, 2, 4, RoomFill::Partly, RoomSex::Female, false, false);
    row("blanks around keys", u"1楼"_s, u"106"_s, 2, 2, RoomFill::Full, RoomSex::Female, false, false);
    row("mixed", u"2楼"_s, u"201"_s, 2, 4, RoomFill::Partly, RoomSex::Mixed, false, false);
    row("named by residents only", u"3楼"_s, u"301"_s, 1, 0, RoomFill::Over, RoomSex::Male, false, false);
    row("empty, top floor", u"10楼"_s, u"1001"_s, 0, 6, RoomFill::Empty, RoomSex::None, false, false);
}

// Each row builds a fresh database and window and then checks one tile three ways: its own counts,
// the tables and its painted colour.
void TestRoomBoard::tilesAgainstOccupancy()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(int, lodged);
    QFETCH(int, beds);
    QFETCH(int, fill);
    QFETCH(int, sex);
    QFETCH(bool, repair);
    QFETCH(bool, unpaid);
    TestFolder folder;
    seedBuilding(folder.db());
    Board board(folder);
    const int index = board.tile(floor, room);
    QVERIFY(index >= 0);
    const BoardRoom &tile = board.room(floor, room);
    QCOMPARE(tile.lodged(), lodged);
    QCOMPARE(tile.beds, beds);
    // The occupancy table, rebuilt by the program's own rule, lodges the same; the rooms hold the beds.
    QCOMPARE(occupancyOf(folder.db(), floor, room).first, lodged);
    QCOMPARE(bedsOf(folder.db(), floor, room), beds);
    // Only the 106 row skips the sgxx beds check; its beds were checked against fjset just above.
    // The null check covers a run with no data tag.
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "blanks around keys")
        QCOMPARE(occupancyOf(folder.db(), floor, room).second, beds);
    QCOMPARE(int(tile.fill()), fill);
    QCOMPARE(int(tile.sex()), sex);
    QCOMPARE(tile.openRepair, repair);
    QCOMPARE(tile.unpaidReading, unpaid);
    QVERIFY(!board.view->isDimmed(index));

    // The tile is painted in its fill's colour (a point clear of texts and marks).
    board.view->setCurrentRoom(-1);
    const QRect rect = board.view->tileRect(index);
    const QImage shot = board.view->viewport()->grab().toImage();
    // Comparing name() ignores alpha and prints a readable colour on a mismatch.
    QCOMPARE(QColor(shot.pixel(rect.left() + 60, rect.top() + 23)).name(),
             BoardView::fillColor(RoomFill(fill)).name());
}

void TestRoomBoard::layoutOrderAndTotals()
{
    TestFolder folder;
    seedBuilding(folder.db());
    // Trimmed and in natural order, whether named by rooms or by the occupancy.
    QCOMPARE(boardBuildings(folder.db()), (QStringList{u"7号楼"_s, u"8号楼"_s}));
    Board board(folder);
    QCOMPARE(board.view->building().floors, (QStringList{u"1楼"_s, u"2楼"_s, u"3楼"_s, u"10楼"_s}));
    // Top floor first; rooms of a floor left to right in natural order.
    const auto top = [&](const QString &floor, const QString &room) {
        return board.view->tileRect(board.tile(floor, room)).top();
    };
    QVERIFY(top(u"10楼"_s, u"1001"_s) < top(u"3楼"_s, u"301"_s));
    QVERIFY(top(u"3楼"_s, u"301"_s) < top(u"2楼"_s, u"201"_s));
    QVERIFY(top(u"2楼"_s, u"201"_s) < top(u"1楼"_s, u"101"_s));
    // i from 1 to 5 compares 101 with 102, up to 105 with 106: same row, strictly left to right.
    for (int i = 1; i <= 5; ++i) {
        const QRect left = board.view->tileRect(board.tile(u"1楼"_s, u"10%1"_s.arg(i)));
        const QRect right = board.view->tileRect(board.tile(u"1楼"_s, u"10%1"_s.arg(i + 1)));
        QCOMPARE(left.top(), right.top());
        QVERIFY(left.right() < right.left());
    }
    // The other building's 101 stays there.
    QCOMPARE(board.room(u"1楼"_s, u"101"_s).lodged(), 0);
    // Totals against the tables: rooms and lodged as the occupancy counts them, beds as the rooms hold
    // them, free beds per room, never below 0.
    const QList<QSqlRecord> sums =
        runLookup(folder.db(), u"select count(*), sum(dangqianren) from sgxx where trim(louhao)='7号楼'"_s);
    const BoardTotals totals = boardTotals(board.view->building());
    QCOMPARE(totals.rooms, sqlInt(sums.first().value(0)));
    QCOMPARE(totals.lodged, sqlInt(sums.first().value(1)));
    QCOMPARE(totals.beds,
             scalarInt(folder.db(), u"select sum(biaopei) from fjset where trim(louhao)='7号楼'"_s));
    // Clamping each room at 0 keeps over-full rooms from taking free beds away from the others:
    // 104 gives max(0, 2-3)=0, not -1, and 301 gives max(0, 0-1)=0.
    int freeBeds = 0;
    for (const BoardRoom &room : board.view->building().rooms)
        freeBeds += std::max(0, bedsOf(folder.db(), room.louceng, room.fangjianhao) -
                                    occupancyOf(folder.db(), room.louceng, room.fangjianhao).first);
    QCOMPARE(totals.freeBeds, freeBeds);
    // Every seeded resident is 男 or 女, so the two counts add up to the lodged total.
    QCOMPARE(totals.males + totals.females, totals.lodged);
    // Two over-full rooms: 104 (3 in 2 beds) and 301 (1 in 0).
    QCOMPARE(totals.overRooms, 2);
    QCOMPARE(board.find<QLabel>("boardTotals")->text(), boardTotalsText(totals));
    // Nine rooms: 101 to 106, 201, 301 and 1001.
    QVERIFY(board.find<QLabel>("boardTotals")->text().contains(u"房间 9 间"_s));

    // A room of no building is on no board, not even the board of no building chosen.
    addRoom(folder.db(), QString(), u"1楼"_s, u"999"_s);
    QCOMPARE(boardBuildings(folder.db()), (QStringList{u"7号楼"_s, u"8号楼"_s}));
    QVERIFY(loadBoard(folder.db(), QString()).rooms.isEmpty());

    // The other building: one switch, its own rooms.
    board.choose("boardBuilding", u"8号楼"_s);
    QCOMPARE(board.view->building().rooms.size(), 1);
    QCOMPARE(board.room(u"1楼"_s, u"101"_s).lodged(), 4);
}

void TestRoomBoard::filtersDimTheOthers_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("department");
    QTest::addColumn<int>("minFree");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("shown");
    const QString all = u"全部"_s;
    const QString anyDepartment = u"全部部门"_s;
    // The lists follow the order of building().rooms, floor by floor from the lowest, which
    // differs from the drawn order, where the top floor comes first.
    QTest::newRow("none") << all << anyDepartment << 0 << u"最低"_s << u"最高"_s
                          << QStringList{u"101"_s, u"102"_s, u"103"_s, u"104"_s, u"105"_s,
                                         u"106"_s, u"201"_s, u"301"_s, u"1001"_s};
    // A sex filter keeps rooms of that sex and also empty rooms: 101 and 1001. It drops the mixed
    // 201.
    QTest::newRow("women's and empty rooms")
        << u"女"_s << anyDepartment << 0 << u"最低"_s << u"最高"_s
        << QStringList{u"101"_s, u"103"_s, u"105"_s, u"106"_s, u"1001"_s};
    QTest::newRow("men's and empty rooms") << u"男"_s << anyDepartment << 0 << u"最低"_s << u"最高"_s
                                           << QStringList{u"101"_s, u"102"_s, u"104"_s, u"301"_s, u"1001"_s};
    // Two or more free beds: 101 (4), 102 (2), 105 (2), 201 (2) and 1001 (6). Full or over-full
    // rooms have 0.
    QTest::newRow("two free beds") << all << anyDepartment << 2 << u"最低"_s << u"最高"_s
                                   << QStringList{u"101"_s, u"102"_s, u"105"_s, u"201"_s, u"1001"_s};
    // A room matches when any of its residents is in the department: 102 has two, 103 has 孙三.
    QTest::newRow("department") << all << u"艺术学院"_s << 0 << u"最低"_s << u"最高"_s
                                << QStringList{u"102"_s, u"103"_s};
    QTest::newRow("floors") << all << anyDepartment << 0 << u"2楼"_s << u"3楼"_s
                            << QStringList{u"201"_s, u"301"_s};
    // The filters combine: 103 and 106 are full, 201 is mixed, and 1001 is above 2楼, which leaves
    // 101 and 105.
    QTest::newRow("a free bed for a woman, low floors")
        << u"女"_s << anyDepartment << 1 << u"最低"_s << u"2楼"_s << QStringList{u"101"_s, u"105"_s};
}

void TestRoomBoard::filtersDimTheOthers()
{
    QFETCH(QString, sex);
    QFETCH(QString, department);
    QFETCH(int, minFree);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, shown);
    TestFolder folder;
    seedBuilding(folder.db());
    Board board(folder);
    // Recorded before filtering, so the comparison below proves that filtering leaves the layout
    // alone.
    const QRect before = board.view->tileRect(0);
    board.choose("boardSex", sex);
    board.choose("boardDepartment", department);
    board.find<QSpinBox>("boardMinFree")->setValue(minFree);
    board.choose("boardFloorFrom", from);
    board.choose("boardFloorTo", to);
    QStringList undimmed;
    // Collects room numbers in the order of building().rooms, so the comparison also checks that
    // order.
    for (int i = 0; i < board.view->building().rooms.size(); ++i)
        if (!board.view->isDimmed(i))
            undimmed << board.view->building().rooms.at(i).fangjianhao;
    QCOMPARE(undimmed, shown);
    // Dimmed, not hidden: the plan keeps its shape.
    QCOMPARE(board.view->building().rooms.size(), 9);
    QCOMPARE(board.view->tileRect(0), before);
    // A dimmed tile is painted paler than its colour.
    for (int i = 0; i < board.view->building().rooms.size(); ++i) {
        if (!board.view->isDimmed(i))
            continue;
        const QRect rect = board.view->tileRect(i);
        const QImage shot = board.view->viewport()->grab().toImage();
        const QColor painted = shot.pixel(rect.left() + 60, rect.top() + 23);
        const QColor colour = BoardView::fillColor(board.view->building().rooms.at(i).fill());
        QVERIFY(painted.lightness() > colour.lightness());
        break;
    }
}

void TestRoomBoard::hoverKeysAndZoom()
{
    TestFolder folder;
    seedBuilding(folder.db());
    Board board(folder);
    BoardView *view = board.view;
    // At each zoom, every tile whose centre is visible must hit-test to itself at its centre and
    // one pixel inside its top-left corner; 3 px right of its edge is the gap.
    for (double zoom : {1.0, 0.5, 1.6}) {
        view->setZoom(zoom);
        for (int i = 0; i < view->building().rooms.size(); ++i) {
            const QRect rect = view->tileRect(i);
            if (!view->viewport()->rect().contains(rect.center()))
                continue;
            QCOMPARE(view->roomAt(rect.center()), i);
            QCOMPARE(view->roomAt(rect.topLeft() + QPoint(1, 1)), i);
            // The gap to the right of a tile and the floor's label belong to no tile.
            QCOMPARE(view->roomAt(QPoint(rect.right() + 3, rect.center().y())), -1);
        }
        QCOMPARE(view->roomAt(QPoint(2, 2)), -1);
    }
    view->setZoom(1.0);

    // Hover shows the residents' names and departments.
    const QPoint at = board.centre(u"1楼"_s, u"103"_s);
    // A ToolTip help event sent to the viewport asks the view for its tip the way Qt does;
    // QToolTip::text() then reads what was shown.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    const QString tip = QToolTip::text();
    for (const QString &part : {u"103"_s, u"孙三"_s, u"艺术学院"_s, u"李四"_s, u"文学院"_s})
        QVERIFY2(tip.contains(part), qPrintable(tip));
    // 赵一 lodges in 102, so his name must not appear in 103's tip.
    QVERIFY(!tip.contains(u"赵一"_s));
    QVERIFY(view->roomToolTip(board.tile(u"1楼"_s, u"102"_s)).contains(u"未修好"_s));

    // A click selects the room and lists its residents beside the board.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(view->currentRoom(), board.tile(u"1楼"_s, u"103"_s));
    auto *residents = board.find<QTableWidget>("boardResidents");
    // 103 lists 孙三 first and 李四 second; column 2 holds the department.
    QCOMPARE(residents->rowCount(), 2);
    QCOMPARE(residents->item(0, 0)->text(), u"孙三"_s);
    QCOMPARE(residents->item(1, 2)->text(), u"文学院"_s);

    // Arrows: along the floor, and to the floor above (top floor first) at the nearest room.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentRoom(), board.tile(u"1楼"_s, u"104"_s));
    // Up from 104 goes to 2楼, whose only room, 201, is the nearest. Two more presses reach 3楼's
    // 301 and then 10楼's 1001, and Up on the top floor stays put.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentRoom(), board.tile(u"2楼"_s, u"201"_s));
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentRoom(), board.tile(u"10楼"_s, u"1001"_s));
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentRoom(), board.tile(u"10楼"_s, u"1001"_s));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentRoom(), board.tile(u"3楼"_s, u"301"_s));
    // Only the first line of the title is compared.
    QCOMPARE(board.find<QLabel>("boardRoomTitle")->text().section(u'\n', 0, 0), u"7号楼 3楼 301"_s);

    // Ctrl+wheel zooms about the mouse; the fit button shows the whole building.
    const double zoom = view->zoom();
    // An angleDelta of 120 is one notch forward; with Ctrl held it zooms. The check after it needs
    // the tile under the mouse to still be 103, so the zoom keeps the point under the mouse fixed.
    QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->zoom() > zoom);
    QCOMPARE(view->roomAt(board.centre(u"1楼"_s, u"103"_s)), board.tile(u"1楼"_s, u"103"_s));
    board.find<QPushButton>("boardFit")->click();
    // The first and last rooms in the list are 1楼 101 and 10楼 1001, the bottom-left and top of the
    // plan, so their union spans the drawn building.
    const QRect whole = view->tileRect(0).united(view->tileRect(int(view->building().rooms.size()) - 1));
    QVERIFY(view->viewport()->rect().contains(whole));
}

void TestRoomBoard::doubleClickChecksInThere()
{
    TestFolder folder;
    seedBuilding(folder.db());
    // Only 7号楼 stores a room 102, so this id is unambiguous.
    const int room102 = scalarInt(folder.db(), u"select id from fjset where fangjianhao='102'"_s);
    Board board(folder);
    // A full room: the double-click only selects it.
    QTest::mouseDClick(board.view->viewport(), Qt::LeftButton, {}, board.centre(u"1楼"_s, u"103"_s));
    QCOMPARE(board.tabs->currentWidget(), board.page);

    // 102 has free beds, so the double-click opens the residents' page with its building, floor
    // and room already chosen and an empty name, ready to check in.
    QTest::mouseDClick(board.view->viewport(), Qt::LeftButton, {}, board.centre(u"1楼"_s, u"102"_s));
    auto *residents = board.window->findChild<ResidentsPage *>(u"TabSheet3"_s);
    QCOMPARE(board.tabs->currentWidget(), residents);
    const auto text = [&](const char *name) {
        return residents->findChild<QComboBox *>(QString::fromLatin1(name))->currentText();
    };
    QCOMPARE(text("RzComboBox1"), building);
    QCOMPARE(text("RzComboBox3"), u"1楼"_s);
    QCOMPARE(text("RzComboBox4"), u"102"_s);
    QVERIFY(residents->findChild<QLineEdit *>(u"RzEdit3"_s)->text().isEmpty());
    residents->findChild<QLineEdit *>(u"RzEdit3"_s)->setText(u"新生甲"_s);
    residents->findChild<QComboBox *>(u"rzedit4"_s)->setEditText(u"男"_s);
    residents->findChild<QPushButton *>(u"RzBitBtn3"_s)->click();
    // The new resident must be linked to 102 by id, not only by text.
    QCOMPARE(scalarInt(folder.db(), u"select fj_id from ryxx where xingming='新生甲'"_s), room102);

    // Back on the board the tile counts the newcomer.
    board.window->findChild<QToolButton *>(u"RzMenuButton1"_s)->click();
    QTest::mouseClick(board.tabs->tabBar(), Qt::LeftButton, {},
                      board.tabs->tabBar()->tabRect(board.tabs->indexOf(board.page)).center());
    QCOMPARE(board.tabs->currentWidget(), board.page);
    QCOMPARE(board.room(u"1楼"_s, u"102"_s).lodged(), 3);
    QCOMPARE(occupancyOf(folder.db(), u"1楼"_s, u"102"_s).first, 3);
}

void TestRoomBoard::menuWritesChangeTilesAtOnce()
{
    TestFolder folder;
    seedBuilding(folder.db());
    Board board(folder);
    BoardView *view = board.view;
    const auto openMenu = [&](const QString &floor, const QString &room) {
        const QPoint at = board.centre(floor, room);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    };

    // 退房 of the full room's residents: the tile empties at once, the occupancy with it.
    triggerWhenMenuShows("boardCheckOut");
    auto seen = answerModal(u"确定"_s);
    openMenu(u"1楼"_s, u"103"_s);
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->objectName, u"checkOutDialog"_s);
    QCOMPARE(board.room(u"1楼"_s, u"103"_s).lodged(), 0);
    QCOMPARE(board.room(u"1楼"_s, u"103"_s).fill(), RoomFill::Empty);
    QCOMPARE(occupancyOf(folder.db(), u"1楼"_s, u"103"_s).first, 0);
    QCOMPARE(scalarInt(folder.db(), u"select count(*) from ryxx where xingming in ('孙三','李四') and "
                                    "tfsj is not null and tfsj<>''"_s),
             2);
    // One log row for each of the two residents checked out.
    QCOMPARE(scalarInt(folder.db(), u"select count(*) from caozuorizhi where dongzuo like '%退房%'"_s), 2);

    // 调房 into the empty room: 赵一 leaves 102 for 101.
    triggerWhenMenuShows("boardTransferIn");
    // The setup callback types the resident's name into the dialog's search box before 确定 is
    // pressed.
    answerModal(u"确定"_s, [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(u"boardTransferResidentSearch"_s)->setText(u"赵一"_s);
    });
    openMenu(u"1楼"_s, u"101"_s);
    // Retries until the board shows 赵一 in 101. 102 drops from 2 to 1, and the selection follows
    // him to 101.
    QTRY_COMPARE(board.room(u"1楼"_s, u"101"_s).lodged(), 1);
    QCOMPARE(board.room(u"1楼"_s, u"101"_s).residents.first().xingming, u"赵一"_s);
    QCOMPARE(board.room(u"1楼"_s, u"102"_s).lodged(), 1);
    QCOMPARE(view->currentRoom(), board.tile(u"1楼"_s, u"101"_s));
    QCOMPARE(occupancyOf(folder.db(), u"1楼"_s, u"101"_s).first, 1);

    // 报修 hands the room to the repairs' form.
    triggerWhenMenuShows("boardRepair");
    openMenu(u"2楼"_s, u"201"_s);
    // 报修 switches to the repairs tab with the room filled in. The room combo's text only has to
    // start with 201, since it may carry more after the number.
    QTRY_COMPARE(board.tabs->currentWidget()->objectName(), u"TabSheet8"_s);
    auto *repairs = board.window->findChild<QWidget *>(u"repairsPage"_s);
    QVERIFY(repairs && repairs->isVisible());
    QCOMPARE(repairs->findChild<QComboBox *>(u"repairBuilding"_s)->currentText(), building);
    QCOMPARE(repairs->findChild<QComboBox *>(u"repairFloor"_s)->currentText(), u"2楼"_s);
    QVERIFY(repairs->findChild<QComboBox *>(u"repairRoom"_s)->currentText().startsWith(u"201"_s));
}

void TestRoomBoard::boardReadBackAsPdfAndPng()
{
    TestFolder folder;
    seedBuilding(folder.db());
    Board board(folder);
    // With the 女 filter on, the sheet must still print men's rooms such as 301 and the over-full
    // marks, so dimming leaves rooms on the sheet.
    board.choose("boardSex", u"女"_s);
    QTemporaryDir out;
    const QString pdf = out.filePath(u"board.pdf"_s);
    answerFileDialog(pdf);
    // The click blocks in the file dialog until answerFileDialog accepts it, so the file exists
    // once it returns.
    board.find<QPushButton>("boardPdf")->click();
    QVERIFY(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    for (const QString &part : {u"房态图"_s, building, u"房间 9 间"_s, u"筛选：性别 女"_s, u"1001"_s,
                                u"301"_s, u"106"_s, u"10楼"_s, u"超员"_s, u"报修未修好"_s})
        QVERIFY2(text.contains(part), qPrintable(part + u" missing in:\n"_s + text));
    // One building, one page.
    QCOMPARE(text.count(u'\f'), 1);
    // Top floor first on the sheet as on the screen.
    QVERIFY(text.indexOf(u"1001"_s) < text.indexOf(u"201"_s));
    QVERIFY(text.indexOf(u"201"_s) < text.indexOf(u"101"_s));

    const QString png = out.filePath(u"board.png"_s);
    answerFileDialog(png);
    board.find<QPushButton>("boardPng")->click();
    const QImage image(png);
    QVERIFY(!image.isNull());
    // The image is exactly boardSheetSize of the current view.
    QCOMPARE(image.size(), boardSheetSize(*board.view));
    // The rooms the filter keeps are painted in their fills' colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y) & 0xffffff);
    for (RoomFill fill : {RoomFill::Empty, RoomFill::Partly, RoomFill::Full})
        QVERIFY(colours.contains(BoardView::fillColor(fill).rgb() & 0xffffff));
}

void TestRoomBoard::homeClickOpensBoard()
{
    TestFolder folder;
    seedBuilding(folder.db());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    auto *tabs = window->findChild<QTabWidget *>(u"RzPageControl1"_s);
    auto *home = window->findChild<QWidget *>(u"TabSheet1"_s);
    auto *board = window->findChild<RoomBoardPage *>(u"roomBoardPage"_s);
    // Clicks the centre of column 1 of the given row.
    const auto clickRow = [](QTableWidget *table, int row) {
        const QRect rect = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    };

    // A building: its board, the occupancy list beside it filtered to it.
    auto *buildings = home->findChild<QTableWidget *>(u"buildingTable"_s);
    // Row 1 of the buildings table must be 8号楼, the second building in natural order.
    QCOMPARE(buildings->item(1, 0)->text(), u"8号楼"_s);
    clickRow(buildings, 1);
    QCOMPARE(tabs->currentWidget(), board);
    // Opening a building also shows the occupancy list's tab, TabSheet2.
    QVERIFY(tabs->isTabVisible(tabs->indexOf(window->findChild<QWidget *>(u"TabSheet2"_s))));
    QCOMPARE(board->view()->building().louhao, u"8号楼"_s);

    // A floor: the building's board with that floor's rooms matched and the others dimmed.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    auto *floorBuilding = home->findChild<QComboBox *>(u"floorBuilding"_s);
    floorBuilding->setCurrentIndex(floorBuilding->findText(building));
    auto *floors = home->findChild<QTableWidget *>(u"floorTable"_s);
    int row = 0;
    while (floors->item(row, 0)->text() != u"2楼"_s)
        ++row;
    clickRow(floors, row);
    QCOMPARE(tabs->currentWidget(), board);
    BoardView *view = board->view();
    QCOMPARE(view->building().louhao, building);
    // A floor click sets both ends of the floor range to that floor, which dims every other
    // floor's rooms.
    QCOMPARE(board->findChild<QComboBox *>(u"boardFloorFrom"_s)->currentText(), u"2楼"_s);
    QCOMPARE(board->findChild<QComboBox *>(u"boardFloorTo"_s)->currentText(), u"2楼"_s);
    QVERIFY(!view->isDimmed(view->roomIndex(u"2楼"_s, u"201"_s)));
    QVERIFY(view->isDimmed(view->roomIndex(u"1楼"_s, u"101"_s)));
    QVERIFY(view->isDimmed(view->roomIndex(u"10楼"_s, u"1001"_s)));
}

QTEST_MAIN(TestRoomBoard)
#include "tst_roomboard.moc"
