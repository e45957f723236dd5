/*
 * Reads the dashboard's figures with two aggregate statements and regroups them in memory.
 * occupancyByFloor gives one row per building and floor. byBuilding, floorsOf and totalOf fold or
 * filter that list without touching the database. dashboardActivity reads both months' readings
 * and the week's check-ins and check-outs in one statement. The dialect helpers supply each
 * engine's form, so the same statements serve a file or a server.
 */
#include "dashboard/dashboardstore.h"

#include "db/dialect.h"
#include "db/sql.h"

namespace {

// Dates are bound as yyyy-MM-dd text, so the statements compare them as text with the stored date
// columns.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The row carries the month as a column suffix: with suffix "1" the water amount comes from column
// sj1.
UtilityFigures utilities(const QSqlQuery &query, const QString &suffix)
{
    UtilityFigures figures;
    figures.sf = query.value(QStringLiteral("sf") + suffix).toDouble();
    figures.df = query.value(QStringLiteral("df") + suffix).toDouble();
    figures.shuifeijine = query.value(QStringLiteral("sj") + suffix).toDouble();
    figures.dianfeijine = query.value(QStringLiteral("dj") + suffix).toDouble();
    return figures;
}

} // namespace

QList<OccupancyFigures> occupancyByFloor(const QSqlDatabase &db)
{
    // total() reads NULL as 0, as the list's footer sums do. Numbers in number order (2楼 before 10楼), then
    // names.
    const SqlEngine e = engineOf(db);
    // The leading numbers of the building and floor texts; a text without one reads as 0.
    const QString lh = leadingNumber(e, QStringLiteral("lh"));
    const QString lc = leadingNumber(e, QStringLiteral("lc"));
    // Ordering happens in an outer select, where lh and lc are real columns that expressions may
    // use. %3=0 is false for numbered buildings, so those come first by number (2 before 10), and
    // unnumbered ones follow by text; floors sort the same way within a building. This keeps each
    // building's floors together.
    QSqlQuery query =
        runSelect(db, QStringLiteral(
                          "select * from (select coalesce(trim(louhao),'') as lh, coalesce(trim(louceng),'') "
                          "as lc,\n count(*) as fjs, %1 as bp, %2 as dq\n"
                          "from sgxx group by lh, lc) as floors\n"
                          "order by %3=0, %3, lh,\n %4=0, %4, lc")
                          .arg(sumOrZero(e, QStringLiteral("biaopeiren")),
                               sumOrZero(e, QStringLiteral("dangqianren")), lh, lc));
    QList<OccupancyFigures> floors;
    while (query.next()) {
        OccupancyFigures f;
        f.louhao = readText(query, QStringLiteral("lh"));
        f.louceng = readText(query, QStringLiteral("lc"));
        f.rooms = query.value(QStringLiteral("fjs")).toInt();
        // sumOrZero yields floating sums, so they are rounded to whole beds and persons.
        f.beds = qRound64(query.value(QStringLiteral("bp")).toDouble());
        f.lodged = qRound64(query.value(QStringLiteral("dq")).toDouble());
        floors << f;
    }
    return floors;
}

DashboardActivity dashboardActivity(const QSqlDatabase &db, const QDate &today)
{
    DashboardActivity activity;
    activity.thisMonth = QDate(today.year(), today.month(), 1);
    activity.lastMonth = activity.thisMonth.addMonths(-1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday steps back 2 days, a Sunday 6,
    // and a Monday stays.
    activity.weekStart = today.addDays(1 - today.dayOfWeek());
    // Both stored date forms begin with yyyy-MM-dd, so a date compares as the start of its day. Readings
    // count as the readings list shows them: joined to a room that still exists; a setup reading does not
    // count.
    const SqlEngine e = engineOf(db);
    QStringList sums;
    // Builds eight sum columns, four per month. Month "1" keeps readings from :m1 on; month "0"
    // keeps those before it. The where clause below bounds both to the range from :m0 to :m2.
    for (const char *month : {"1", "0"}) {
        const QString when = QLatin1String(month) == QLatin1String("1") ? QStringLiteral("a.sfpcrq>=:m1")
                                                                        : QStringLiteral("a.sfpcrq<:m1");
        for (const char *column : {"sf", "df", "shuifeijine", "dianfeijine"}) {
            // With the suffix, shuifeijine for this month becomes sj1, the name utilities reads.
            const QString alias = QLatin1String(column) == QLatin1String("shuifeijine") ? QStringLiteral("sj")
                                  : QLatin1String(column) == QLatin1String("dianfeijine")
                                      ? QStringLiteral("dj")
                                      : QLatin1String(column);
            sums << QStringLiteral("%1 as %2%3")
                        .arg(sumOrZero(e, QStringLiteral("case when %1 then a.%2 end")
                                              .arg(when, QLatin1String(column))),
                             alias, QLatin1String(month));
        }
    }
    // Three one-row aggregates joined without a condition give exactly one row; the week runs
    // Monday through Sunday, with :w1 excluded.
    QSqlQuery query = runSelect(
        db,
        QStringLiteral("select * from\n"
                       "(select %1\n"
                       " from shuidianfei as a join fjset as b on a.fj_id=b.id\n"
                       // A room's setup reading holds its meters' start values, not a use.
                       " where a.sfpcrq>=:m0 and a.sfpcrq<:m2 and coalesce(a.csbz,'')<>'初始') "
                       "as readings,\n"
                       // Two ranges of the dates' indexes: ten years of residents are not read.
                       "(select count(*) as rz from ryxx where ruzhushijian>=:w0 and "
                       "ruzhushijian<:w1) as checkins,\n"
                       "(select count(*) as tf from ryxx where tfsj>=:w0 and tfsj<:w1) as checkouts")
            .arg(sums.join(QStringLiteral(",\n "))),
        {{QStringLiteral("m0"), dateText(activity.lastMonth)},
         {QStringLiteral("m1"), dateText(activity.thisMonth)},
         {QStringLiteral("m2"), dateText(activity.thisMonth.addMonths(1))},
         {QStringLiteral("w0"), dateText(activity.weekStart)},
         {QStringLiteral("w1"), dateText(activity.weekStart.addDays(7))}});
    // Without a row, the activity keeps its dates and zero figures.
    if (query.next()) {
        activity.thisMonthReadings = utilities(query, QStringLiteral("1"));
        activity.lastMonthReadings = utilities(query, QStringLiteral("0"));
        activity.checkedIn = readInt(query, QStringLiteral("rz"));
        activity.checkedOut = readInt(query, QStringLiteral("tf"));
    }
    return activity;
}

QList<OccupancyFigures> byBuilding(const QList<OccupancyFigures> &floors)
{
    QList<OccupancyFigures> buildings;
    for (const OccupancyFigures &floor : floors) {
        // A new building starts only when the name differs from the previous floor's, so the
        // floors must arrive grouped as occupancyByFloor orders them; a building whose floors were
        // split apart would appear twice.
        if (buildings.isEmpty() || buildings.last().louhao != floor.louhao) {
            buildings << OccupancyFigures{};
            buildings.last().louhao = floor.louhao;
        }
        OccupancyFigures &b = buildings.last();
        b.rooms += floor.rooms;
        b.beds += floor.beds;
        b.lodged += floor.lodged;
    }
    return buildings;
}

QList<OccupancyFigures> floorsOf(const QList<OccupancyFigures> &floors, const QString &louhao)
{
    // Matches the building text exactly and keeps the given order; an empty louhao picks the
    // floors without a building.
    QList<OccupancyFigures> list;
    for (const OccupancyFigures &floor : floors)
        if (floor.louhao == louhao)
            list << floor;
    return list;
}

OccupancyFigures totalOf(const QList<OccupancyFigures> &groups)
{
    // louhao and louceng stay empty; with no groups every figure is 0 and rate() is negative.
    OccupancyFigures total;
    for (const OccupancyFigures &g : groups) {
        total.rooms += g.rooms;
        total.beds += g.beds;
        total.lodged += g.lodged;
    }
    return total;
}
