#include "exportbench.h"
#include "gridbench.h"
#include "roombench.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The grid is a widget; it is timed without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // "quorvel_bench 100000 export" runs the export benchmarks alone.
    const bool all = argc <= 2 || QString::fromLocal8Bit(argv[2]) != QStringLiteral("export");
    if (all)
        runGridBenchmarks(out, rows > 0 ? rows : 100000);
    runExportBenchmarks(out, rows > 0 ? rows : 100000);
    if (all)
        runRoomBenchmarks(out);
    return 0;
}
