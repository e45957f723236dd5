// The room board (房态图) over a generated building, as the operator sees it:
//   quorvel_boardshot OUTPUT_FOLDER
// writes roomboard.png (the main window on the board, a room chosen), roomboard-filtered.png (women's
// rooms with two free beds on the lower floors) and that board as roomboard.pdf. Runs offscreen
// (QT_QPA_PLATFORM=offscreen).
#include "app/mainwindow.h"
#include "app/skin.h"
#include "db/registry.h"
#include "db/sql.h"
#include "residents/occupancy.h"
#include "roomboard/boardprint.h"
#include "roomboard/boardview.h"
#include "roomboard/roomboardpage.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// 5 floors of 12 rooms in 3号楼: men below, women above, beds 4 or 6, every fill; a few open repairs and
// unpaid readings, departments of four schools.
void seedBuilding(const QSqlDatabase &db)
{
    // A fixed seed gives the same building on every run, but only while the random calls keep
    // their order. Adding, removing or reordering any bounded() call below shifts every later
    // room, name and department.
    QRandomGenerator random(3);
    const QStringList surnames = {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
                                  QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨"),
                                  QStringLiteral("赵"), QStringLiteral("黄"), QStringLiteral("周"),
                                  QStringLiteral("吴")};
    const QStringList given = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"),
                               QStringLiteral("洋"), QStringLiteral("静"), QStringLiteral("磊"),
                               QStringLiteral("敏"), QStringLiteral("强")};
    const QStringList schools = {QStringLiteral("艺术学院"), QStringLiteral("文学院"),
                                 QStringLiteral("理学院"), QStringLiteral("工学院")};
    ensureTable(db, QStringLiteral("baoxiu"));
    int person = 0;
    for (int floor = 1; floor <= 5; ++floor) {
        for (int room = 1; room <= 12; ++room) {
            const QString louceng = QStringLiteral("%1楼").arg(floor);
            // The number is the floor followed by a two-digit room: floor 3, room 4 gives "304",
            // and floor 1, room 12 gives "112".
            const QString number = QStringLiteral("%1%2").arg(floor).arg(room, 2, 10, QLatin1Char('0'));
            // Rooms 3, 6, 9 and 12 of each floor have six beds; the other eight rooms have four.
            const int beds = room % 3 == 0 ? 6 : 4;
            const int id = addRoom(db, QStringLiteral("3号楼"), louceng, number, beds);
            // bounded(0, beds + 1) yields 0 to beds, so every room is at most full except 207,
            // which gets one resident more than its four beds.
            const int lodged = room == 7 && floor == 2 ? beds + 1 : int(random.bounded(0, beds + 1));
            for (int i = 0; i < lodged; ++i) {
                const QString name =
                    surnames.at(int(random.bounded(10))) + given.at(int(random.bounded(8))) + given.at(i % 8);
                const int resident =
                    addResident(db, name, QStringLiteral("3号楼"), louceng, number, QString(),
                                QStringLiteral("4401%1").arg(++person, 10, 10, QLatin1Char('0')));
                runChange(db, QStringLiteral("update ryxx set sex=:sex, bumen=:bumen where id=:id"),
                          {{QStringLiteral("sex"), floor <= 2 || (floor == 3 && room == 4 && i == 0)
                                                       ? QStringLiteral("男")
                                                       : QStringLiteral("女")},
                           {QStringLiteral("bumen"), schools.at(int(random.bounded(4)))},
                           {QStringLiteral("id"), resident}});
            }
            // About one room in nine gets an open baoxiu row in state 待修, keyed by the id that
            // addRoom returned.
            if (random.bounded(9) == 0)
                runChange(
                    db,
                    QStringLiteral("insert into baoxiu(fj_id,louhao,louceng,fangjianhao,baoxiuren,bxrq,"
                                   "neirong,zt) values(:id,'3号楼',:lc,:fh,'宿管','2026-11-02','水龙头漏水',"
                                   "'待修')"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("lc"), louceng},
                     {QStringLiteral("fh"), number}});
            if (random.bounded(7) == 0) {
                // About one room in seven gets a stored reading, whose amounts are then set to 42
                // and 48 through the id it returns.
                const int reading = addStoredReading(db, id, QStringLiteral("12"), QStringLiteral("80"));
                runChange(
                    db, QStringLiteral("update shuidianfei set shuifeijine=42, dianfeijine=48 where id=:id"),
                    {{QStringLiteral("id"), reading}});
            }
        }
    }
    // This second building holds one room. It is added after the loop, so it draws no random
    // numbers.
    addRoom(db, QStringLiteral("4号楼"), QStringLiteral("1楼"), QStringLiteral("101"));
    // This runs once, after every room and resident is written.
    rebuildOccupancy(db);
}

} // namespace

int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    loadChineseTranslations(app);
    // Without an output folder the run exits with 2, which keeps it apart from the 1 of a failed
    // output.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    TestFolder folder(TestFolder::Engine::File);
    seedBuilding(folder.db());
    loadSkin(app, QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));
    auto window = startMainWindow(folder);
    if (!window)
        return 1;
    window->show();
    // The menu button is clicked before the board page is made current in RzPageControl1. Pending
    // events then run before a room is chosen.
    window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1"))->click();
    auto *page = window->findChild<RoomBoardPage *>(QStringLiteral("roomBoardPage"));
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    tabs->setCurrentWidget(page);
    QCoreApplication::processEvents();
    BoardView *view = page->view();
    // Room 304 on 3楼 is the chosen room in the first picture.
    view->setCurrentRoom(view->roomIndex(QStringLiteral("3楼"), QStringLiteral("304")));
    QCoreApplication::processEvents();
    // saved gathers every outcome. Each later save is written before "&& saved", so it still runs
    // after an earlier failure.
    bool saved = window->grab().save(QDir(out).filePath(QStringLiteral("roomboard.png")));
    // findText gives -1 for a missing entry, which leaves the box with no current item instead of
    // failing.
    auto choose = [page](const char *name, const QString &text) {
        auto *box = page->findChild<QComboBox *>(QString::fromLatin1(name));
        box->setCurrentIndex(box->findText(text));
    };
    // These set the second picture's filter: 女, at least two free beds, floors up to 4楼.
    choose("boardSex", QStringLiteral("女"));
    page->findChild<QSpinBox *>(QStringLiteral("boardMinFree"))->setValue(2);
    choose("boardFloorTo", QStringLiteral("4楼"));
    QCoreApplication::processEvents();
    saved = window->grab().save(QDir(out).filePath(QStringLiteral("roomboard-filtered.png"))) && saved;
    // The filtered board as its PDF, one page.
    saved = saveBoardPdf(*view, page->filterText(), QDate::currentDate(),
                         QDir(out).filePath(QStringLiteral("roomboard.pdf")))
                .isEmpty() &&
            saved;
    return saved ? 0 : 1;
}
