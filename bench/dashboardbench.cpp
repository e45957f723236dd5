/*
 * Times the home page's figures against a row-by-row version of the same sums, then times the page
 * refreshed and drawn. fill builds the data around the real current date, so the page's month and
 * week figures find rows. The database lives in its own temporary folder and named connection. It
 * is opened inside a block, so every handle and the page are gone before the connection is
 * removed.
 */
#include "dashboardbench.h"

#include "dashboard/dashboardpage.h"
#include "dashboard/dashboardstore.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/memtable.h"
#include "readings/readingstore.h"
#include "residents/occupancy.h"
#include "timing.h"

#include <QDir>
#include <QHash>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

namespace {

// The page counts from the real today, so the data are laid around it.
const QDate today = QDate::currentDate();

// 20 buildings x 20 floors x 25 rooms; 100,000 residents over two years, 80,000 still lodged; a reading a
// month for a year in every room.
void fill(const QSqlDatabase &db)
{
    Transaction transaction(db);
    // Seed 7 keeps the generated rooms and residents the same between runs; only their dates move
    // with today.
    QRandomGenerator random(7);
    QSqlQuery room(db);
    room.prepare(QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values(?,?,?,?)"));
    QSqlQuery reading(db);
    reading.prepare(QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
                                   "values(?,?,?,?,?,?,'admin')"));
    struct Place
    {
        qint64 id;
        QString louhao, louceng, fangjianhao;
    };
    QList<Place> places;
    // 20 buildings x 20 floors x 25 rooms make 10,000 rooms. Each room gets twelve readings,
    // 120,000 in all.
    for (int b = 1; b <= 20; ++b)
        for (int f = 1; f <= 20; ++f)
            for (int r = 1; r <= 25; ++r) {
                // Place keeps each room's id and texts, so residents can reuse them without
                // reading the rooms back.
                Place p{0, QString::number(b), QStringLiteral("%1楼").arg(f),
                        QStringLiteral("%1%2").arg(f).arg(r, 2, 10, QLatin1Char('0'))};
                room.addBindValue(p.louhao);
                room.addBindValue(p.louceng);
                room.addBindValue(p.fangjianhao);
                // bounded excludes its upper end, so biaopei is 6 to 10.
                room.addBindValue(int(random.bounded(6, 11)));
                room.exec();
                p.id = room.lastInsertId().toLongLong();
                places << p;
                for (int m = 0; m < 12; ++m) {
                    const int water = int(random.bounded(5, 30));
                    const int power = int(random.bounded(50, 300));
                    reading.addBindValue(p.id);
                    // m runs from 0 to 11, giving the first day of each month from eleven months
                    // back up to the current month.
                    reading.addBindValue(QDate(today.year(), today.month(), 1)
                                             .addMonths(m - 11)
                                             .toString(QStringLiteral("yyyy-MM-dd")) +
                                         QStringLiteral(" 00:00:00.000"));
                    reading.addBindValue(water);
                    reading.addBindValue(power);
                    // Amounts are 3.5 per water unit and 0.6 per power unit: 10 units of water
                    // give 35.0.
                    reading.addBindValue(water * 3.5);
                    reading.addBindValue(power * 0.6);
                    reading.exec();
                }
            }
    QSqlQuery resident(db);
    resident.prepare(QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao,"
                                    "ruzhushijian,tfsj) values(?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < 100000; ++i) {
        const Place &p = places.at(int(random.bounded(qint64(places.size()))));
        // Move-in falls up to 729 days before today.
        const QDate in = today.addDays(-int(random.bounded(730)));
        resident.addBindValue(p.id);
        resident.addBindValue(QStringLiteral("住户%1").arg(i));
        resident.addBindValue(p.louhao);
        resident.addBindValue(p.louceng);
        resident.addBindValue(p.fangjianhao);
        resident.addBindValue(QStringLiteral("1101%1").arg(i, 8, 10, QLatin1Char('0')));
        resident.addBindValue(in.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000"));
        // The first 80,000 residents stay lodged; the rest move out 1 to 399 days after moving in.
        resident.addBindValue(i < 80000 ? QVariant()
                                        : QVariant(in.addDays(int(random.bounded(1, 400)))
                                                       .toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"))));
        resident.exec();
    }
    shujuhengli(db);
    transaction.commit();
}

// The same figures the row-by-row way: the occupancy, readings and residents lists loaded as their pages
// load them, then summed in a loop.
// Returns the week's count, so that the walk it measures is not dropped.
int rowByRowFigures(const QSqlDatabase &db)
{
    // Reads SGXX as the occupancy list does, then sums rooms, beds and lodged per floor in a hash.
    MemTable occupancy;
    occupancy.load(db, QStringLiteral("SELECT ID,LOUHAO,LOUCENG,FANGJIANHAO,DANGQIANREN,BIAOPEIREN,PEOP,\n"
                                      "  BIAOPEIREN-DANGQIANREN AS kcl\nFROM SGXX\nORDER BY LOUHAO,LOUCENG"));
    QHash<QString, OccupancyFigures> floors;
    for (int row = 0; row < occupancy.rowCount(); ++row) {
        const QString lh = occupancy.text(row, QStringLiteral("louhao"));
        const QString lc = occupancy.text(row, QStringLiteral("louceng"));
        // Building and floor are joined with a newline, so building 1 on floor 12楼 and building 11
        // on floor 2楼 do not share a key.
        OccupancyFigures &f = floors[lh + QLatin1Char('\n') + lc];
        f.louhao = lh;
        f.louceng = lc;
        ++f.rooms;
        f.beds += occupancy.value(row, QStringLiteral("biaopeiren")).toLongLong();
        f.lodged += occupancy.value(row, QStringLiteral("dangqianren")).toLongLong();
    }
    MemTable readings;
    readings.setDateTimeFields({QStringLiteral("sfpcrq")});
    readings.load(db, readingsListStatement());
    const QDate thisMonth(today.year(), today.month(), 1);
    // Row 0 holds this month's sums and row 1 last month's. The columns follow sf, df, shuifeijine
    // and dianfeijine in that order.
    double sums[2][4] = {};
    for (int row = 0; row < readings.rowCount(); ++row) {
        const QDate date = readings.value(row, QStringLiteral("sfpcrq")).toDateTime().date();
        // A reading in the current month goes to 0 and one in the month before to 1. Anything
        // older gets -1 and is skipped, as are readings past this month and those marked 初始.
        const int month = date >= thisMonth ? 0 : date >= thisMonth.addMonths(-1) ? 1 : -1;
        if (month < 0 || date >= thisMonth.addMonths(1) ||
            readings.text(row, QStringLiteral("csbz")) == QStringLiteral("初始"))
            continue;
        int i = 0;
        for (const char *field : {"sf", "df", "shuifeijine", "dianfeijine"})
            sums[month][i++] += readings.value(row, QString::fromLatin1(field)).toDouble();
    }
    MemTable residents;
    residents.setDateTimeFields({QStringLiteral("ruzhushijian"), QStringLiteral("tfsj")});
    residents.load(db, QStringLiteral("select * from ryxx"));
    // dayOfWeek is 1 for Monday through 7 for Sunday, so on a Wednesday this steps back two days.
    // The week runs from that Monday up to, but not including, the next Monday.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    int in = 0;
    int out = 0;
    // Each resident adds one for a move-in and one for a move-out inside the week.
    for (int row = 0; row < residents.rowCount(); ++row) {
        const auto inWeek = [&](const char *field) {
            const QDate d = residents.value(row, QString::fromLatin1(field)).toDateTime().date();
            return d >= monday && d < monday.addDays(7);
        };
        in += inWeek("ruzhushijian");
        out += inWeek("tfsj");
    }
    return in + out;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

void runDashboardBenchmarks(QTextStream &out)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("bench-dashboard");
    {
        QSqlDatabase db = openDatabase(QDir(dir.path()).filePath(databaseFileName()), name);
        prepareSchema(db);
        fill(db);
        // Five runs put the median at sorted index 2.
        const int runs = 5;
        out << "Home page: median milliseconds, 10,000 rooms, 100,000 residents (80,000 lodged), 120,000 "
               "readings"
            << Qt::endl;
        out << QStringLiteral("operation").leftJustified(40) << QStringLiteral("ours").rightJustified(10)
            << QStringLiteral("ours cpu").rightJustified(10)
            << QStringLiteral("row-by-row").rightJustified(12) << QStringLiteral("ratio").rightJustified(8)
            << QStringLiteral("   runs") << Qt::endl;
        // The two aggregate calls' results are discarded; only their time is kept.
        const Timing ours = medianTiming(runs, [&] {
            occupancyByFloor(db);
            dashboardActivity(db, today);
        });
        int weekCount = 0;
        const Timing baseline = medianTiming(runs, [&] { weekCount = rowByRowFigures(db); });
        // In the row below, %1/%1 prints 5/5, the run count of both compared columns.
        Q_UNUSED(weekCount)
        out << QStringLiteral("figures (2 aggregate statements)").leftJustified(40)
            << ms(ours.wall).rightJustified(10) << ms(ours.cpu).rightJustified(10)
            << ms(baseline.wall).rightJustified(12)
            << (QString::number(baseline.wall / ours.wall, 'f', 0) + QLatin1Char('x')).rightJustified(8)
            << QStringLiteral("   %1/%1").arg(runs) << Qt::endl;

        // The page as the main window shows it at 1366 x 768: figures read, tables and chart drawn.
        DashboardPage page(db);
        page.resize(1360, 640);
        // One refresh and grab run before timing, so first-time work on the page stays out of the
        // median.
        page.refresh();
        page.grab();
        const Timing drawn = medianTiming(runs, [&] {
            page.refresh();
            page.grab();
        });
        out << QStringLiteral("page refreshed and drawn, 1360x640").leftJustified(40)
            << ms(drawn.wall).rightJustified(10) << ms(drawn.cpu).rightJustified(10)
            << QStringLiteral("—").rightJustified(12) << QString().rightJustified(8)
            << QStringLiteral("   %1").arg(runs) << Qt::endl;
        out << Qt::endl;
        // The handle closes here and leaves scope with the page, before removeDatabase below.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
