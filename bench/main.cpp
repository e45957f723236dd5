#include "backupbench.h"
#include "boardbench.h"
#include "dashboardbench.h"
#include "exportbench.h"
#include "frontdeskbench.h"
#include "gridbench.h"
#include "historybench.h"
#include "importbench.h"
#include "intakebench.h"
#include "oplogbench.h"
#include "roombench.h"
#include "servercopybench.h"
#include "walkbench.h"

#include <QApplication>
#include <QTextStream>

// quorvel_bench [ROWS] [grid] [rooms] [backup]: every part unless some are named.
int main(int argc, char *argv[])
{
    // The grid is a widget; it is timed without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int rows = 100000;
    QList<int> sizes;
    QStringList parts;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        bool number = false;
        const int value = arg.toInt(&number);
        if (number && value > 0) {
            rows = value;
            sizes << value;
        } else if (!number)
            parts << arg;
    }
    // "quorvel_bench [rows] [grid] [export] [rooms] [backup] [home] [frontdesk] [import] [preview] [oplog]
    // [walk] [servercopy] [board] [intake] [history]": the parts named, or all of them but history.
    const auto wanted = [&parts](const char *part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    if (wanted("grid"))
        runGridBenchmarks(out, rows);
    if (wanted("export"))
        runExportBenchmarks(out, rows);
    if (wanted("rooms"))
        runRoomBenchmarks(out);
    if (wanted("backup"))
        runBackupBenchmarks(out);
    if (wanted("home"))
        runDashboardBenchmarks(out);
    if (wanted("frontdesk"))
        runFrontDeskBenchmarks(out);
    if (wanted("import"))
        runImportBenchmarks(out);
    if (wanted("import") || wanted("preview"))
        runImportPreviewBenchmarks(out);
    if (wanted("oplog"))
        runOpLogBenchmarks(out);
    if (wanted("walk"))
        runWalkBenchmarks(out);
    if (wanted("servercopy"))
        runServerCopyBenchmarks(out);
    if (wanted("board"))
        runBoardBenchmarks(out);
    if (wanted("intake"))
        runIntakeBenchmarks(out);
    // Minutes at three million residents: only when named, at the sizes given or 100,000, 1,000,000 and
    // 3,000,000.
    if (parts.contains(QLatin1String("history")))
        runHistoryBenchmarks(out, sizes.isEmpty() ? QList<int>{100000, 1000000, 3000000} : sizes);
    return 0;
}
