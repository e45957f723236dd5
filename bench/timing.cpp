/*
 * Measures an operation's median wall and processor time over several runs, and reads this
 * process's resident memory from the kernel's status file.
 */
#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <algorithm>
#include <ctime>

Timing medianTiming(int runs, const std::function<void()> &operation)
{
    QList<double> walls;
    QList<double> cpus;
    for (int i = 0; i < runs; ++i) {
        // Pending events are handled before the clocks start, so work queued earlier is not
        // counted in this run.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t started = std::clock();
        operation();
        cpus.append(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
        walls.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    // Each sorted list is indexed on its own, so the wall and cpu medians may come from different
    // runs.
    return {walls.at(runs / 2), cpus.at(runs / 2)};
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
