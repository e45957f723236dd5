/*
 * Benchmarks the room board on a generated campus and prints one row per measurement. fillCampus
 * builds the data once in the BenchFile. The building read, page switch, drawing, hover and memory
 * figures then all work on the largest building, and the drawing and hover steps reuse the board
 * that the timed read leaves in building. Most rows are medians from medianTiming. The page switch
 * keeps its own wall and CPU lists, because the two buildings alternate inside one loop.
 */
#include "boardbench.h"

#include "accounts/loginstate.h"
#include "benchdata.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancy.h"
#include "roomboard/boardview.h"
#include "roomboard/roomboardpage.h"
#include "roomboard/roomboardstore.h"
#include "timing.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlQuery>
#include <algorithm>
#include <ctime>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The building with 20 floors, and so 2,000 rooms, twice the size of any other.
const QString largest = QStringLiteral("1号楼");

// Building 1号楼: 20 floors of 100 rooms; 2号楼 to 9号楼: 10 floors of 100 rooms: 10,000 rooms. Beds 4 to 6,
// each room lodged from empty to one over; men on odd floors, women on even ones; 10,000 residents
// checked out; a reading with money per room, half of them paid; 600 repairs, half done.
void fillCampus(const QSqlDatabase &db)
{
    Transaction transaction(db);
    // The repair and payment tables are ensured before the inserts below write into them.
    ensureTable(db, QStringLiteral("baoxiu"));
    ensureTable(db, QStringLiteral("jiaofei"));
    // Seed 11 makes the campus the same on every run.
    QRandomGenerator random(11);
    QSqlQuery room(db);
    room.prepare(QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values(?,?,?,?)"));
    QSqlQuery resident(db);
    resident.prepare(QStringLiteral("insert into ryxx(fj_id,xingming,sex,bumen,louhao,louceng,fangjianhao,"
                                    "chuanghao,ruzhushijian,tfsj) values(?,?,?,?,?,?,?,?,'2025-09-01',?)"));
    QSqlQuery reading(db);
    reading.prepare(QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
                                   "values(?,'2026-11-01 00:00:00.000',10,100,35,60,'admin')"));
    QSqlQuery paid(db);
    paid.prepare(QStringLiteral("insert into jiaofei(sdf_id,zt,jfrq,czy) values(?,1,'2026-11-20','admin')"));
    QSqlQuery repair(db);
    repair.prepare(
        QStringLiteral("insert into baoxiu(fj_id,louhao,louceng,fangjianhao,baoxiuren,bxrq,neirong,"
                       "zt) values(?,?,?,?,'住户','2026-11-02','灯坏了',?)"));
    const QStringList departments = {
        QStringLiteral("艺术学院"), QStringLiteral("文学院"),   QStringLiteral("理学院"),
        QStringLiteral("工学院"),   QStringLiteral("医学院"),   QStringLiteral("法学院"),
        QStringLiteral("商学院"),   QStringLiteral("外语学院"), QStringLiteral("教育学院"),
        QStringLiteral("农学院"),   QStringLiteral("体育学院"), QStringLiteral("音乐学院")};
    int person = 0;
    for (int b = 1; b <= 9; ++b) {
        const QString louhao = QStringLiteral("%1号楼").arg(b);
        // Building 1 has 20 floors and the other eight have 10, each floor with 100 rooms: 2,000
        // plus 8,000 gives 10,000 rooms.
        for (int f = 1; f <= (b == 1 ? 20 : 10); ++f) {
            const QString louceng = QStringLiteral("%1楼").arg(f);
            for (int r = 1; r <= 100; ++r) {
                // The room number is the floor followed by the room padded to two digits. Floor 3,
                // room 7 gives 307. Floor 12, room 100 gives 12100, because padding never cuts
                // digits.
                const QString fangjianhao = QStringLiteral("%1%2").arg(f).arg(r, 2, 10, QLatin1Char('0'));
                const int beds = int(random.bounded(4, 7));
                room.addBindValue(louhao);
                room.addBindValue(louceng);
                room.addBindValue(fangjianhao);
                room.addBindValue(beds);
                room.exec();
                const qint64 id = room.lastInsertId().toLongLong();
                // bounded excludes its upper end, so beds is 4 to 6 and lodged runs from 0 to one
                // more than the beds.
                const int lodged = int(random.bounded(0, beds + 2));
                // When the running resident count is a multiple of 4 as the room starts, one more
                // resident is added after the lodged ones. Only that resident has i at or past
                // lodged, so only it gets a move-out date.
                for (int i = 0; i < lodged + (person % 4 == 0 ? 1 : 0); ++i) {
                    const bool left = i >= lodged;
                    resident.addBindValue(id);
                    resident.addBindValue(QStringLiteral("住户%1").arg(person));
                    resident.addBindValue(f % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                    resident.addBindValue(departments.at(int(random.bounded(qint64(departments.size())))));
                    resident.addBindValue(louhao);
                    resident.addBindValue(louceng);
                    resident.addBindValue(fangjianhao);
                    // person is unique and padded to eight digits, so every chuanghao differs
                    // across the campus.
                    resident.addBindValue(QStringLiteral("1101%1").arg(person, 8, 10, QLatin1Char('0')));
                    resident.addBindValue(left ? QVariant(QStringLiteral("2026-06-30")) : QVariant());
                    resident.exec();
                    ++person;
                }
                reading.addBindValue(id);
                reading.exec();
                if (random.bounded(2) == 0) {
                    // About half the readings get a payment row pointing at the reading just
                    // inserted.
                    paid.addBindValue(reading.lastInsertId());
                    paid.exec();
                }
                // About 6 rooms in 100 get a repair, and about half of those are still 待修.
                if (random.bounded(100) < 6) {
                    repair.addBindValue(id);
                    repair.addBindValue(louhao);
                    repair.addBindValue(louceng);
                    repair.addBindValue(fangjianhao);
                    repair.addBindValue(random.bounded(2) ? QStringLiteral("待修")
                                                          : QStringLiteral("已修好"));
                    repair.exec();
                }
            }
        }
    }
    shujuhengli(db);
    transaction.commit();
}

// The same figures one statement per room: its lodged residents, then its two marks.
int roomByRoom(const QSqlDatabase &db, const QString &louhao)
{
    // One statement lists the rooms, then two more run per room, so the 2,000 rooms of the largest
    // building cost 4,001 statements. Only the lodged count is returned; the marks query runs for
    // its cost alone.
    int lodged = 0;
    const QList<QSqlRecord> rooms =
        runLookup(db, QStringLiteral("select id, louceng, fangjianhao from fjset where louhao=:lh"),
                  {{QStringLiteral("lh"), louhao}});
    for (const QSqlRecord &room : rooms) {
        // A resident counts as lodged when tfsj is null or empty.
        lodged +=
            int(runLookup(db,
                          QStringLiteral("select id, xingming, sex, bumen from ryxx where louhao=:lh and "
                                         "louceng=:lc and fangjianhao=:fh and (tfsj is null or tfsj='')"),
                          {{QStringLiteral("lh"), louhao},
                           {QStringLiteral("lc"), room.value(1)},
                           {QStringLiteral("fh"), room.value(2)}})
                    .size());
        runLookup(
            db,
            QStringLiteral("select exists(select 1 from baoxiu where fj_id=:id and zt<>'已修好'), "
                           "exists(select 1 from shuidianfei as a left join jiaofei as j on j.sdf_id=a.id "
                           "where a.fj_id=:id and coalesce(j.zt,0)<>1)"),
            {{QStringLiteral("id"), room.value(0)}});
    }
    return lodged;
}

QString ms(double value)
{
    // Three decimals below one millisecond, one decimal above: 0.0423 prints 0.042 and 12.34
    // prints 12.3.
    return QString::number(value, 'f', value < 1 ? 3 : 1);
}

void row(QTextStream &out, const QString &operation, const Timing &ours, const QString &baseline,
         const QString &ratio, const QString &target, int runs)
{
    // The column widths 52, 9, 9, 11, 8 and 9 match the heading printed by runBoardBenchmarks.
    out << operation.leftJustified(52) << ms(ours.wall).rightJustified(9) << ms(ours.cpu).rightJustified(9)
        << baseline.rightJustified(11) << ratio.rightJustified(8) << target.rightJustified(9)
        << QStringLiteral("   %1").arg(runs) << Qt::endl;
}

qint64 heapInUse()
{
#ifdef __GLIBC__
    // This is glibc's count of bytes in allocated blocks. On other C libraries the function
    // returns 0 and the memory row shows 0.0 MB.
    return qint64(mallinfo2().uordblks);
#else
    return 0;
#endif
}

} // namespace

void runBoardBenchmarks(QTextStream &out)
{
    BenchFile file;
    fillCampus(file.db);
    const QSqlDatabase &db = file.db;
    // Seven runs put the median at sorted index 3.
    const int runs = 7;
    const int rooms = runLookup(db, QStringLiteral("select count(*) from fjset where louhao=:lh"),
                                {{QStringLiteral("lh"), largest}})
                          .first()
                          .value(0)
                          .toInt();
    const int campus = runLookup(db, QStringLiteral("select count(*) from fjset")).first().value(0).toInt();
    const int lodged =
        runLookup(db, QStringLiteral("select sum(dangqianren) from sgxx")).first().value(0).toInt();
    out << QStringLiteral("Room board: median milliseconds, a building of %1 rooms on a campus of %2 rooms, "
                          "%3 lodged")
               .arg(rooms)
               .arg(campus)
               .arg(lodged)
        << Qt::endl;
    out << QStringLiteral("operation").leftJustified(52) << QStringLiteral("ours").rightJustified(9)
        << QStringLiteral("ours cpu").rightJustified(9) << QStringLiteral("per room").rightJustified(11)
        << QStringLiteral("ratio").rightJustified(8) << QStringLiteral("target").rightJustified(9)
        << QStringLiteral("   runs") << Qt::endl;

    // Reading the building: two statements beside one statement per room.
    BoardBuilding building;
    const Timing read = medianTiming(runs, [&] { building = loadBoard(db, largest); });
    // The slow per-room walk gets only three runs. The ratio divides its median by the
    // two-statement read's median: 300 ms over 6 ms prints 50x.
    const Timing perRoom = medianTiming(3, [&] { roomByRoom(db, largest); });
    row(out, QStringLiteral("building read (2 statements)"), read, ms(perRoom.wall),
        QString::number(perRoom.wall / read.wall, 'f', 0) + QLatin1Char('x'), QString(), runs);

    // Switching buildings on the page: read, laid out, filters refilled, totals.
    LoginState login;
    login.account = QStringLiteral("admin");
    RoomBoardPage page(db, login);
    page.resize(1360, 640);
    // reload fills the building list so the combo can be searched. findText gives -1 for a name
    // that is not in it.
    page.reload();
    auto *choice = page.findChild<QComboBox *>(QStringLiteral("boardBuilding"));
    const int big = choice->findText(largest);
    const int other = choice->findText(QStringLiteral("5号楼"));
    // Each switch timed on its own, the page going back and forth.
    QList<double> walls[2];
    QList<double> cpus[2];
    // Each round switches to the largest building and then to 5号楼. After the first call, every
    // setCurrentIndex therefore changes the selection; repeating the same index would not, since
    // QComboBox signals only on a change.
    for (int i = 0; i < runs; ++i)
        for (int to : {0, 1}) {
            QElapsedTimer timer;
            timer.start();
            const std::clock_t started = std::clock();
            choice->setCurrentIndex(to == 0 ? big : other);
            // std::clock counts process CPU time in ticks; multiplying by 1000 and dividing by
            // CLOCKS_PER_SEC gives milliseconds.
            cpus[to] << double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC;
            walls[to] << double(timer.nsecsElapsed()) / 1e6;
        }
    // Takes the list by value, so sorting leaves the recorded lists as they were. With seven
    // entries it returns index 3.
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    const Timing largestOnly{median(walls[0]), median(cpus[0])};
    const Timing toOther{median(walls[1]), median(cpus[1])};
    row(out, QStringLiteral("switch to a building of 1,000 rooms (page)"), toOther, QStringLiteral("—"),
        QString(), QStringLiteral("< 100"), runs);
    row(out, QStringLiteral("switch to the building of 2,000 rooms (page)"), largestOnly, QStringLiteral("—"),
        QString(), QStringLiteral("< 100"), runs);

    // Drawing: a screenful at zoom 1 (what a scroll step repaints), and the whole building.
    BoardView view;
    view.resize(1100, 560);
    view.setBuilding(building);
    const QSize screen(1100, 560);
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    const Timing screenful = medianTiming(runs, [&] {
        QPainter painter(&image);
        // The painter is moved by minus the clip's corner. Board point (3000, 600) lands at the
        // image's top left, and the area up to (4100, 1160) fills the image.
        const QRect clip(QPoint(3000, 600), screen);
        painter.translate(-clip.topLeft());
        view.paintBoard(painter, clip);
    });
    row(out, QStringLiteral("draw a screenful 1100x560, zoom 1, into an image"), screenful,
        QStringLiteral("—"), QString(), QStringLiteral("< 16.7"), runs);
    const Timing fitted = medianTiming(runs, [&] {
        QPainter painter(&image);
        const QSize size = view.boardSize();
        // The smaller of the two ratios fits both sides while keeping the aspect ratio: a
        // 5000x2000 board gives min(0.22, 0.28) = 0.22.
        const double zoom =
            std::min(double(screen.width()) / size.width(), double(screen.height()) / size.height());
        painter.scale(zoom, zoom);
        view.paintBoard(painter, QRect(QPoint(0, 0), size));
    });
    row(out, QStringLiteral("draw the whole building fitted to 1100x560"), fitted, QStringLiteral("—"),
        QString(), QStringLiteral("< 50"), runs);
    // The image is half the board's size and is drawn at scale 0.5, so every tile and text is
    // painted rather than a clipped part.
    QImage half(view.boardSize() / 2, QImage::Format_ARGB32_Premultiplied);
    const Timing everything = medianTiming(runs, [&] {
        QPainter painter(&half);
        painter.scale(0.5, 0.5);
        view.paintBoard(painter, QRect(QPoint(0, 0), view.boardSize()));
    });
    row(out,
        QStringLiteral("draw the whole building, every text, zoom 0.5 (%1x%2)")
            .arg(half.width())
            .arg(half.height()),
        everything, QStringLiteral("—"), QString(), QStringLiteral("< 50"), runs);
    // Starts from the left edge so the seven steps of 102 pixels move rightward. A value past the
    // scroll bar's maximum is clamped, so later steps would then repaint without moving.
    view.horizontalScrollBar()->setValue(0);
    const Timing scroll = medianTiming(runs, [&] {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 102);
        // grab renders the viewport, so the repaint falls inside the timing.
        view.viewport()->grab();
    });
    row(out, QStringLiteral("scroll a column and repaint the view (widget)"), scroll, QStringLiteral("—"),
        QString(), QStringLiteral("< 16.7"), runs);

    // Hover: the tile under a point found on the layout, with its tooltip, beside a search of every tile.
    QList<QPoint> points;
    QRandomGenerator random(5);
    // A thousand points drawn with seed 5 inside the 1100x560 screen, shared by both hit-tests.
    for (int i = 0; i < 1000; ++i)
        points << QPoint(int(random.bounded(screen.width())), int(random.bounded(screen.height())));
    // found adds up the results so the lookups have an effect; its value is never printed.
    int found = 0;
    const Timing hover = medianTiming(runs, [&] {
        for (const QPoint &p : points) {
            const int index = view.roomAt(p);
            if (index >= 0)
                found += int(view.roomToolTip(index).size());
        }
    });
    // The baseline tests tile rectangles in order and stops at the first one that holds the point,
    // so a point over no tile scans every room.
    const Timing search = medianTiming(runs, [&] {
        for (const QPoint &p : points)
            for (int i = 0; i < view.building().rooms.size(); ++i)
                if (view.tileRect(i).contains(p)) {
                    found += i;
                    break;
                }
    });
    // The row below divides both timings by the 1,000 points to give per-point figures. Its ratio
    // is the search time over the hover time.
    Q_UNUSED(found)
    row(out, QStringLiteral("hover: hit-test and tooltip (per point)"), {hover.wall / 1000, hover.cpu / 1000},
        ms(search.wall / 1000), QString::number(search.wall / hover.wall, 'f', 0) + QLatin1Char('x'),
        QStringLiteral("< 5"), runs);

    // Memory: the heap a board of the building holds (its rooms, residents and layout).
    const qint64 before = heapInUse();
    // The heap is read before and after building a view of the largest building. The building
    // passed to setBuilding is a temporary that is gone before the second reading, so the
    // difference counts what the view keeps. held lives to the end of the function, so it is not
    // freed first.
    auto held = std::make_unique<BoardView>();
    held->setBuilding(loadBoard(db, largest));
    const qint64 after = heapInUse();
    // 37 is the combined width of the ours cpu, per room, ratio and target columns, so the limit
    // lines up under target.
    out << QStringLiteral("memory of the board of %1 rooms (heap in use)").arg(rooms).leftJustified(52)
        << QStringLiteral("%1 MB")
               .arg(double(after - before) / (1024.0 * 1024.0), 0, 'f', 1)
               .rightJustified(9)
        << QStringLiteral("< 20 MB").rightJustified(37) << Qt::endl;
    out << Qt::endl;
}
