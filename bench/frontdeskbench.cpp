#include "frontdeskbench.h"

#include "benchdata.h"
#include "db/connection.h"
#include "db/sql.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>

namespace {

constexpr int floors = 100;
constexpr int roomsPerFloor = 100;
constexpr int lodged = 30000;
constexpr int checkedOut = 70000;

// Lodged residents spread over the file (the first `lodged` ids are the lodged ones).
QList<int> spreadIds(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << 1 + i * (lodged / count);
    return ids;
}

// Milliseconds of the operation on a fresh file filled outside the timing; cpuMs, where given, gets the
// processor time it took, which other programs on a shared machine do not inflate.
double timedMs(const std::function<void(const QSqlDatabase &)> &operation, double *cpuMs = nullptr)
{
    BenchFile file;
    fill(file.db, floors, roomsPerFloor, 0, lodged, checkedOut);
    QElapsedTimer timer;
    const std::clock_t cpu = std::clock();
    timer.start();
    operation(file.db);
    if (cpuMs)
        *cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Median wall and processor milliseconds over runs.
QPair<double, double> medianMs(int runs, const std::function<void(const QSqlDatabase &)> &operation)
{
    QList<double> times;
    QList<double> cpuTimes;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        times << timedMs(operation, &cpu);
        cpuTimes << cpu;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    return {times.at(times.size() / 2), cpuTimes.at(cpuTimes.size() / 2)};
}

// A new resident in the room of id 1 + 997 n, a room of its own each time.
ResidentInput newcomer(const QSqlDatabase &db, int n)
{
    QSqlQuery room =
        runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao from fjset where id=:id"),
                  {{QStringLiteral("id"), 1 + 997 * n % (floors * roomsPerFloor)}});
    room.next();
    ResidentInput input;
    input.xingming = QStringLiteral("新生%1").arg(n);
    input.sex = QStringLiteral("男");
    input.chuanghao = QString::number(n);
    input.louhao = readText(room, QStringLiteral("louhao"));
    input.louceng = readText(room, QStringLiteral("louceng"));
    input.fangjianhao = readText(room, QStringLiteral("fangjianhao"));
    input.ruzhushijian = QDateTime(QDate(2026, 9, 1), QTime(8, 0));
    return input;
}

// The first check-in after the file is opened anew, as after the program starts; `foreign` writes a row
// as another program would first (the counter moves, the stamp is not renewed).
double firstCheckInMs(BenchFile &file, int n, bool foreign)
{
    if (foreign)
        runChange(file.db, QStringLiteral("update ryxx set moblie=coalesce(moblie,'')||'1' where id=1"));
    file.db.close();
    file.db = openDatabase(file.db.databaseName(), file.name);
    const ResidentInput input = newcomer(file.db, n);
    QElapsedTimer timer;
    timer.start();
    const ResidentResult result = saveResident(file.db, input, QStringLiteral("admin"), {true, true});
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return result.written() ? ms : -1;
}

void runFirstWriteBenchmark(QTextStream &out)
{
    out << "First check-in after start, 10,000 rooms / 100,000 residents (30,000 lodged)" << Qt::endl;
    BenchFile file;
    fill(file.db, floors, roomsPerFloor, 0, lodged, checkedOut);
    // A session of this program before: its writes leave the stamp.
    for (int n = 0; n < 2; ++n)
        saveResident(file.db, newcomer(file.db, n), QStringLiteral("admin"), {true, true});
    QList<double> stamped;
    QList<double> unstamped;
    for (int round = 0; round < 5; ++round) {
        unstamped << firstCheckInMs(file, 10 + 3 * round, true);
        // The rest of that session.
        saveResident(file.db, newcomer(file.db, 11 + 3 * round), QStringLiteral("admin"), {true, true});
        stamped << firstCheckInMs(file, 12 + 3 * round, false);
    }
    std::sort(stamped.begin(), stamped.end());
    std::sort(unstamped.begin(), unstamped.end());
    out << QStringLiteral("  the file as this program left it (stamp holds): %1 ms (median of 5, %2–%3)")
               .arg(stamped.at(2), 0, 'f', 1)
               .arg(stamped.first(), 0, 'f', 1)
               .arg(stamped.last(), 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("  after another program's write (whole rebuild, as every first write was): %1 ms "
                          "(median of 5, %2–%3)")
               .arg(unstamped.at(2), 0, 'f', 1)
               .arg(unstamped.first(), 0, 'f', 1)
               .arg(unstamped.last(), 0, 'f', 1)
        << Qt::endl;
}

} // namespace

void runFrontDeskBenchmarks(QTextStream &out)
{
    const int runs = 3;
    const int residents = 500;
    // One by one, each check-out is its own write with its own rebuild, as 修改 of one row at a time was:
    // a sample of them is timed and scaled to the whole count.
    const int sample = 20;
    const QDateTime when(QDate(2026, 12, 13), QTime(0, 0));
    out << "Front desk: 退房 of 500 residents, 10,000 rooms / 100,000 residents (30,000 lodged)" << Qt::endl;
    const auto [ours, oursCpu] = medianMs(runs, [&](const QSqlDatabase &db) {
        const CheckOutResult result =
            checkOutResidents(db, spreadIds(residents), when, QStringLiteral("admin"));
        if (result.checkedOut.size() != residents)
            out << "  unexpected: " << result.checkedOut.size() << " checked out" << Qt::endl;
    });
    const auto [rebuild, rebuildCpu] = medianMs(runs, [](const QSqlDatabase &db) { rebuildOccupancy(db); });
    const double oneByOne = timedMs([&](const QSqlDatabase &db) {
        for (int id : spreadIds(residents).mid(0, sample))
            checkOutResidents(db, {id}, when, QStringLiteral("admin"));
    });
    out << QStringLiteral(
               "  one 退房 of %1, one transaction and one rebuild: %2 ms, processor %3 ms (median of %4)")
               .arg(residents)
               .arg(ours, 0, 'f', 1)
               .arg(oursCpu, 0, 'f', 1)
               .arg(runs)
        << Qt::endl;
    out << QStringLiteral("  of which the occupancy rebuild, timed alone: %1 ms, processor %2 ms")
               .arg(rebuild, 0, 'f', 1)
               .arg(rebuildCpu, 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("  one by one, a write and a rebuild each: %1 ms for %2, so about %3 ms for %4")
               .arg(oneByOne, 0, 'f', 1)
               .arg(sample)
               .arg(oneByOne * residents / sample, 0, 'f', 0)
               .arg(residents)
        << Qt::endl;
    runFirstWriteBenchmark(out);
    out << Qt::endl;
}
