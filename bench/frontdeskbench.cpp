#include "frontdeskbench.h"

#include "benchdata.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"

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
    out << Qt::endl;
}
