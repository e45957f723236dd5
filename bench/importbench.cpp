#include "importbench.h"

#include "benchdata.h"
#include "grid/exporttable.h"
#include "grid/xlsxexport.h"
#include "importing/importcolumns.h"
#include "importing/residentimportstore.h"
#include "importing/xlsxreader.h"
#include "residents/residentstore.h"
#include "rooms/roomstore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

constexpr int listSize = 5000;
// Checked in one by one, each with its own rebuild, the whole list would take minutes: this many rows are
// timed and the figure scaled to the list.
constexpr int rowByRowSample = 200;

// 5,000 people over the 10,000 rooms of building "2" (two to a room, every other room), as an office's
// list holds them: mobile numbers as numbers, dates as dates, titles in their own order.
QString writeList(const QString &folder)
{
    ExportTable table;
    table.name = QStringLiteral("名单");
    for (const QString &title :
         {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("手机"),
          QStringLiteral("部门"), QStringLiteral("楼号"), QStringLiteral("楼层"), QStringLiteral("房间"),
          QStringLiteral("身份证"), QStringLiteral("入住时间")})
        table.columns.append(ExportColumn{title, 80, {}});
    const QList<RoomPlace> places = batchRooms({1, 100}, {1, 100});
    for (int i = 0; i < listSize; ++i) {
        const RoomPlace &place = places.at((i / 2) * 4 % places.size() + (i % 2) * 2);
        table.rows.append(
            {ExportCell::ofNumber(i + 1, QString::number(i + 1)),
             ExportCell::ofText(QStringLiteral("新生%1").arg(i)),
             ExportCell::ofText(i % 2 ? QStringLiteral("女") : QStringLiteral("男")),
             ExportCell::ofNumber(13800000000.0 + i, QString()),
             ExportCell::ofText(QStringLiteral("学院%1").arg(i % 12)),
             ExportCell::ofText(QStringLiteral("2")), ExportCell::ofText(place.louceng),
             ExportCell::ofText(place.fangjianhao),
             ExportCell::ofText(QStringLiteral("3301012006%1").arg(i, 8, 10, QLatin1Char('0'))),
             ExportCell::ofDateTime(QDateTime(QDate(2026, 9, 1 + i % 5), QTime(0, 0)), QString())});
    }
    const QString path = folder + QStringLiteral("/名单.xlsx");
    XlsxExport().write(table, path);
    return path;
}

QList<ResidentImportRow> readList(const QString &path)
{
    const SheetResult sheet = readXlsx(path);
    return residentImportRows(sheet.table, matchColumns(residentImportFields(), sheet.table.titles),
                              QDate(2026, 9, 1));
}

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Median of three runs, each on a fresh file of 10,000 rooms.
double medianOnFreshFiles(const std::function<void(const QSqlDatabase &)> &work)
{
    QList<double> times;
    for (int run = 0; run < 3; ++run) {
        BenchFile file;
        fill(file.db, 100, 100, 0, 0, 0);
        times.append(timedMs([&] { work(file.db); }));
    }
    std::sort(times.begin(), times.end());
    return times.at(1);
}

} // namespace

void runImportBenchmarks(QTextStream &out)
{
    QTemporaryDir folder;
    const QString path = writeList(folder.path());
    int ready = 0;
    out << "Residents import: 5,000 rows of XLSX into a file of 10,000 rooms, median of 3 fresh files, ms"
        << Qt::endl;
    const double read = medianOnFreshFiles([&](const QSqlDatabase &) { readList(path); });
    const double preview = medianOnFreshFiles(
        [&](const QSqlDatabase &db) { ready = previewResidents(db, readList(path)).ready; });
    const double import = medianOnFreshFiles([&](const QSqlDatabase &db) {
        ready = importResidents(db, readList(path), QStringLiteral("admin")).ready;
    });
    const QList<ResidentImportRow> rows = readList(path).mid(0, rowByRowSample);
    const double rowByRow = medianOnFreshFiles([&](const QSqlDatabase &db) {
        for (const ResidentImportRow &row : rows)
            saveResident(db, row.input, QStringLiteral("admin"));
    });
    const double rowByRowScaled = rowByRow * listSize / rowByRowSample;
    out << QStringLiteral("read XLSX and map columns").leftJustified(58) << QString::number(read, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("preview: read + verdict per row (%1 ready)").arg(ready).leftJustified(58)
        << QString::number(preview, 'f', 1) << Qt::endl;
    out << QStringLiteral("import: read + verdicts + insert + one rebuild").leftJustified(58)
        << QString::number(import, 'f', 1) << Qt::endl;
    out << QStringLiteral("row by row: one check-in each, %1 rows timed, scaled")
               .arg(rowByRowSample)
               .leftJustified(58)
        << QString::number(rowByRowScaled, 'f', 1)
        << QStringLiteral("   (%1x the import)").arg(rowByRowScaled / import, 0, 'f', 0) << Qt::endl
        << Qt::endl;
}
