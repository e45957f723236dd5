/*
 * Times room creation and the occupancy rebuild on generated database files, and prints each
 * result beside a row-by-row baseline. medianMs gives every run a fresh BenchFile and runs the
 * optional prepare step before the clock starts. It returns the median of the sorted times, and
 * row prints one aligned line with the baseline-to-ours ratio. runRoomBenchmarks hands the same
 * place list to the batched createRooms and to the baseline, so both sides write identical rooms.
 * In the 10,000-room cases the baseline runs once, so its figure is a single timing rather than a
 * median.
 */
#include "roombench.h"

#include "benchdata.h"
#include "core/equipment.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancy.h"
#include "rooms/roomstore.h"
#include "rowbyrowoccupancy.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace {

// The row-by-row way: every statement on its own, each committed by the engine.
void rowByRowRoomStatements(const QSqlDatabase &db, const RoomDetails &details, const QList<RoomPlace> &rooms)
{
    // The position of each name pairs it with the count at the same index in details.counts below.
    const QStringList &fields = equipmentFields();
    for (const RoomPlace &place : rooms) {
        // The three place bindings are kept in one list so the same values serve both the insert
        // and the id lookup that follows.
        const SqlParams texts = {{QStringLiteral("louhao"), details.louhao},
                                 {QStringLiteral("louceng"), place.louceng},
                                 {QStringLiteral("fangjianhao"), place.fangjianhao}};
        // No Transaction is opened anywhere in this function, unlike statementsOnly in
        // runRoomBenchmarks.
        runChange(db,
                  QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei)\n"
                                 "values(:louhao,:louceng,:fangjianhao,:biaopei)"),
                  texts + SqlParams{{QStringLiteral("biaopei"), details.biaopei}});
        // The new row's id is looked up again by its place rather than taken from the insert,
        // which costs one more query per room.
        QSqlQuery id =
            runSelect(db,
                      QStringLiteral("select id from fjset where louhao=:louhao and louceng=:louceng "
                                     "and fangjianhao=:fangjianhao"),
                      texts);
        // When the lookup finds no row, the readings and equipment for that place are skipped and
        // the loop goes on to the next place.
        if (!id.next())
            continue;
        const QString fjId = readText(id, QStringLiteral("id"));
        // Releases the select before the following statements run on the same connection.
        id.finish();
        sdf(db, fjId, details.readingDate, details.sf, details.df, QStringLiteral("初始"),
            details.operatorName);
        // Equipment rows already held for this id are cleared first, so the insert below leaves
        // exactly one row for the room.
        runChange(db, QStringLiteral("delete from fangjianshebei where fj_id=:fj_id"),
                  {{QStringLiteral("fj_id"), fjId}});
        SqlParams equipment = {{QStringLiteral("fj_id"), fjId}};
        // counts.value(i) yields 0 past the end of counts, so a short list writes zeros for the
        // remaining fields.
        for (int i = 0; i < fields.size(); ++i)
            equipment.append({fields.at(i), QString::number(details.counts.value(i))});
        runChange(
            db,
            QStringLiteral("insert into fangjianshebei(fj_id,ds,xyj,kt,drc,src,zz,yz,td,yg,dh,scc,drh)\n"
                           "values(:fj_id,:ds,:xyj,:kt,:drc,:src,:zz,:yz,:td,:yg,:dh,:scc,:drh)"),
            equipment);
    }
}

// The full baseline for a save: the per-room statements, then the rebuild over the whole file.
void rowByRowRooms(const QSqlDatabase &db, const RoomDetails &details, const QList<RoomPlace> &rooms)
{
    rowByRowRoomStatements(db, details, rooms);
    rowByRowShujuhengli(db);
}

// ---- Timing ----

// Median milliseconds of runs, each on a fresh file prepared outside the timing.
double medianMs(int runs, const std::function<void(const QSqlDatabase &)> &prepare,
                const std::function<void(const QSqlDatabase &)> &operation)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // A new file for each run, so no run sees rows left by the run before it.
        BenchFile file;
        // An empty std::function, passed as {}, skips preparation and leaves the file as BenchFile
        // opens it.
        if (prepare)
            prepare(file.db);
        // The timer starts only after prepare, so filling the file is never counted.
        QElapsedTimer timer;
        timer.start();
        operation(file.db);
        // Nanoseconds to fractional milliseconds, e.g. 2,500,000 ns becomes 2.5 ms.
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 5 runs the index is 2, the middle value. With 1 run it is the only time. With an even
    // count it is the upper middle value, e.g. 4 runs give index 2.
    return times.at(times.size() / 2);
}

// The ratio is the baseline over ours, rounded to whole times, e.g. 900.0 against 30.0 prints 30x.
// The last column shows the run counts behind each median.
void row(QTextStream &out, const QString &operation, const QString &size, double ours, double baseline,
         int runs, int baselineRuns)
{
    out << operation.leftJustified(44) << size.leftJustified(36)
        << QString::number(ours, 'f', 1).rightJustified(10)
        << QString::number(baseline, 'f', 1).rightJustified(16)
        << (QString::number(baseline / ours, 'f', 0) + QLatin1Char('x')).rightJustified(9)
        << QStringLiteral("   %1/%2").arg(runs).arg(baselineRuns) << Qt::endl;
}

} // namespace

void runRoomBenchmarks(QTextStream &out)
{
    const int runs = 5;
    // The baseline gets fewer runs where it is slow, and the 10,000-room cases cut it to one.
    const int slowRuns = 3;
    out << "Rooms and occupancy: median milliseconds over fresh temporary files" << Qt::endl;
    out << QStringLiteral("operation").leftJustified(44) << QStringLiteral("data").leftJustified(36)
        << QStringLiteral("ours").rightJustified(10) << QStringLiteral("row-by-row").rightJustified(16)
        << QStringLiteral("ratio").rightJustified(9) << QStringLiteral("   runs") << Qt::endl;

    const RoomDetails details = sampleDetails();
    // Floors and rooms both count from 1, e.g. block(24, 100) gives 24 × 100 = 2,400 places.
    const auto block = [&details](int floors, int rooms) { return batchRooms({1, floors}, {1, rooms}); };

    {
        const QList<RoomPlace> places = block(24, 100);
        row(out, QStringLiteral("block of rooms, with its rebuild"),
            QStringLiteral("2,400 rooms, empty file"),
            medianMs(runs, {}, [&](const QSqlDatabase &db) { createRooms(db, details, places); }),
            medianMs(slowRuns, {}, [&](const QSqlDatabase &db) { rowByRowRooms(db, details, places); }), runs,
            slowRuns);
    }
    {
        const QList<RoomPlace> places = block(100, 100);
        row(out, QStringLiteral("block of rooms, with its rebuild"),
            QStringLiteral("10,000 rooms, empty file"),
            medianMs(runs, {}, [&](const QSqlDatabase &db) { createRooms(db, details, places); }),
            medianMs(1, {}, [&](const QSqlDatabase &db) { rowByRowRooms(db, details, places); }), runs, 1);
    }
    {
        // The same fill runs before every timed run on both sides, so each rebuild starts from an
        // identically filled file.
        const auto prepare = [](const QSqlDatabase &db) { fill(db, 100, 100, 0, 17500, 2500); };
        row(out, QStringLiteral("occupancy rebuild"), QStringLiteral("10,000 rooms, 17,500 lodged"),
            medianMs(runs, prepare, [](const QSqlDatabase &db) { rebuildOccupancy(db); }),
            medianMs(1, prepare, [](const QSqlDatabase &db) { rowByRowShujuhengli(db); }), runs, 1);
    }
    {
        const QList<RoomPlace> one = {{QStringLiteral("1楼"), QStringLiteral("101")}};
        const auto full = [](const QSqlDatabase &db) { fill(db, 100, 100, 12, 0, 0); };
        const auto saveOne = [&](const QSqlDatabase &db) { createRooms(db, details, one); };
        const auto rowByRowOne = [&](const QSqlDatabase &db) { rowByRowRooms(db, details, one); };
        // What the save does for the room itself: the check for an existing room and the room's rows.
        const auto statementsOnly = [&](const QSqlDatabase &db) {
            // One transaction around both the check and the insert; this is the batched
            // counterpart of rowByRowRoomStatements, which opens none.
            Transaction transaction(db);
            // When the room already exists, only the check is timed.
            if (existingRooms(db, details.louhao, one).isEmpty())
                insertRooms(db, details, one);
            transaction.commit();
        };
        const auto rowByRowStatements = [&](const QSqlDatabase &db) {
            rowByRowRoomStatements(db, details, one);
        };
        // Each single-room case runs on an empty file and on the file filled by full, to show how
        // its cost grows with the rows already held.
        row(out, QStringLiteral("one room, its own rows"), QStringLiteral("empty file"),
            medianMs(runs, {}, statementsOnly), medianMs(runs, {}, rowByRowStatements), runs, runs);
        row(out, QStringLiteral("one room, its own rows"), QStringLiteral("10,000 rooms, 120,000 readings"),
            medianMs(runs, full, statementsOnly), medianMs(runs, full, rowByRowStatements), runs, runs);
        row(out, QStringLiteral("one room, with its rebuild"), QStringLiteral("empty file"),
            medianMs(runs, {}, saveOne), medianMs(runs, {}, rowByRowOne), runs, runs);
        row(out, QStringLiteral("one room, with its rebuild"),
            QStringLiteral("10,000 rooms, 120,000 readings"), medianMs(runs, full, saveOne),
            medianMs(slowRuns, full, rowByRowOne), runs, slowRuns);
    }
    out << Qt::endl;
}
