/*
 * Times the residents import on fresh files of 10,000 rooms, and the import dialog's preview of
 * large or forged files. writeList builds a 5,000-row workbook through XlsxExport, and readList
 * reads it back and maps its columns. Each stage (read, preview, import, row-by-row check-ins,
 * verdicts with and without statement reuse) runs inside medianOnFreshFiles, which fills a new
 * BenchFile before starting the clock. The preview half writes CSV and hand-built XLSX files and
 * opens each through an ImportDialog while a timer closes any refusal message. It then reads the
 * peak memory that resetPeak cleared just before the open.
 */
#include "importbench.h"

#include "benchdata.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/exporttable.h"
#include "grid/memtable.h"
#include "grid/xlsxexport.h"
#include "importing/csvreader.h"
#include "importing/importcolumns.h"
#include "importing/importdialog.h"
#include "importing/importkind.h"
#include "importing/residentimportstore.h"
#include "importing/xlsxreader.h"
#include "residents/residentstore.h"
#include "rooms/roomstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <zip.h>

namespace {

// Rows in the generated workbook, and also the factor the row-by-row sample is scaled up to.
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
        // Before the modulo the index is exactly 2·i: i = 0 → 0, i = 1 → 2, i = 2 → 4, i = 3 → 6.
        // So only even entries of places are used, one person each, and the modulo folds the index
        // back only once (i / 2) * 4 reaches places.size().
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
    // Columns are found by matching the sheet's titles against residentImportFields(), and that
    // mapping turns each sheet row into a ResidentImportRow; QDate(2026, 9, 1) is passed along
    // unchanged.
    const SheetResult sheet = readXlsx(path);
    return residentImportRows(sheet.table, matchColumns(residentImportFields(), sheet.table.titles),
                              QDate(2026, 9, 1));
}

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // nsecsElapsed gives nanoseconds; dividing by 1e6 keeps fractions of a millisecond.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Median of three runs, each on a fresh file of 10,000 rooms.
double medianOnFreshFiles(const std::function<void(const QSqlDatabase &)> &work)
{
    QList<double> times;
    for (int run = 0; run < 3; ++run) {
        // Only the work is inside the clock: the BenchFile and its fill come first, and the file
        // goes out of scope before the next run builds another.
        BenchFile file;
        fill(file.db, 100, 100, 0, 0, 0);
        times.append(timedMs([&] { work(file.db); }));
    }
    std::sort(times.begin(), times.end());
    // After sorting the three times, index 1 is the middle one.
    return times.at(1);
}

// The process's peak resident memory (VmHWM) in MB since the last reset, and the reset.
double peakMb()
{
    // Works on Linux only: elsewhere the file cannot be opened and 0 is returned, as it is when no
    // VmHWM line is found.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets the kernel's peak resident size to the current one, so the
    // next peakMb reports only what happens after. If the open fails, the peak runs from process
    // start.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A residents list of `rows` rows over building "2", as an office's CSV holds it.
QString writeCsv(const QString &folder, int rows)
{
    const QString path = folder + QStringLiteral("/名单%1.csv").arg(rows);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray text = "姓名,性别,手机,部门,楼号,楼层,房间,身份证,入住时间\n";
    for (int i = 0; i < rows; ++i) {
        // Floor and room follow i: i = 250 gives floor 51 (1 + 250 % 100) and room 5103 (51 * 100
        // + 1 + 250 / 100 % 100). The pair repeats only every 10,000 rows.
        text += "新生" + QByteArray::number(i) + (i % 2 ? ",女," : ",男,") +
                QByteArray::number(13800000000LL + i) + ",学院" + QByteArray::number(i % 12) + ",2," +
                QByteArray::number(1 + i % 100) + "楼," +
                QByteArray::number((1 + i % 100) * 100 + 1 + (i / 100) % 100) + ",3301012006" +
                QByteArray::number(10000000 + i) + ",2026-09-01\n";
        // The text is written out once it passes 16 MiB, so the million-row file never sits whole
        // in memory.
        if (text.size() > (1 << 24)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return path;
}

// Forged workbooks: 20,000 rows, each with a cell in the last column (XFD), and, when `giant`, a 100 MB
// shared string for the first row's name.
QString writeHostileXlsx(const QString &folder, bool giant)
{
    const QString path = folder + (giant ? QStringLiteral("/giant.xlsx") : QStringLiteral("/wide.xlsx"));
    // The archive is built directly with minizip, so its parts hold exactly the bytes assembled
    // here.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    const auto part = [zip](const char *name, const QByteArray &bytes) {
        // Each part is deflated at compression level 1.
        zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    };
    QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>楼号</t></is></c><c r=\"C1\" t=\"inlineStr\"><is>"
        "<t>楼层</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>房间</t></is></c></row>";
    for (int r = 2; r <= 20001; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Row 2 points at shared string 0 (the large one when giant) and every later row at string
        // 1. The XFD cell puts each row's last column at 16,384.
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + (r == 2 ? "0" : "1") +
                 "</v></c><c r=\"XFD" + n + "\"><v>1</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    // Without giant the first string is four bytes, so the two files differ only in that string's
    // size.
    part("xl/sharedStrings.xml", "<sst><si><t>" + QByteArray(giant ? 100 * 1024 * 1024 : 4, 'x') +
                                     "</t></si><si><t>张三</t></si></sst>");
    part("xl/worksheets/sheet1.xml", sheet);
    zipClose(zip, nullptr);
    return path;
}

// One preview through the import dialog as an operator opens it: the time, the peak memory and the
// outcome (rows shown, or the dialog's refusal).
void previewRow(QTextStream &out, const QString &label, const QString &path)
{
    BenchFile file;
    fill(file.db, 100, 100, 0, 0, 0);
    ImportDialog dialog(residentImportKind(file.db, QStringLiteral("admin")));
    QString refusal;
    // The refusal comes as a message: answered at once, its first words kept.
    QTimer poll;
    // The timer can fire while openFile waits in a modal message box's own event loop. The box is
    // found as the active modal widget, its text after the first full-width colon is cut to 24
    // characters, and accept() lets openFile go on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refusal = box->text().section(u'：', 1).left(24);
            box->accept();
        }
    });
    poll.start(20);
    // The peak is reset just before the open, so it reflects the preview and not the file written
    // before it.
    resetPeak();
    const double ms = timedMs([&] { dialog.openFile(path); });
    const double peak = peakMb();
    poll.stop();
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // The bound column is 10 × file size + 200 MB, so a 50 MB file gives 700.
    out << label.leftJustified(34) << QString::number(fileMb, 'f', 1).rightJustified(9)
        << QString::number(ms, 'f', 0).rightJustified(10) << QString::number(peak, 'f', 0).rightJustified(9)
        << QString::number(10 * fileMb + 200, 'f', 0).rightJustified(9) << "   "
        << (refusal.isEmpty() ? QStringLiteral("%1 rows shown").arg(dialog.previewGrid()->table()->rowCount())
                              : refusal + QStringLiteral("…"))
        << Qt::endl;
}

} // namespace

void runImportPreviewBenchmarks(QTextStream &out)
{
    // The temporary folder and every file written into it go when it leaves scope.
    QTemporaryDir folder;
    out << "Import preview through the dialog (read, verdict per row, grid), file of 10,000 rooms"
        << Qt::endl;
    out << QStringLiteral("file").leftJustified(34) << "  file MB"
        << "        ms"
        << "  peak MB"
        << " bound MB"
        << "   outcome" << Qt::endl;
    // Each file is written before its previewRow call, so the writing is outside the timed open.
    previewRow(out, QStringLiteral("CSV, 100,000 rows"), writeCsv(folder.path(), 100000));
    previewRow(out, QStringLiteral("CSV, 1,000,000 rows"), writeCsv(folder.path(), 1000000));
    previewRow(out, QStringLiteral("XLSX, 20,000 rows to column XFD"),
               writeHostileXlsx(folder.path(), false));
    previewRow(out, QStringLiteral("XLSX, a 100 MB shared string"), writeHostileXlsx(folder.path(), true));
    out << Qt::endl;
}

void runImportBenchmarks(QTextStream &out)
{
    QTemporaryDir folder;
    const QString path = writeList(folder.path());
    // Set by the preview runs and then by the import runs, so when printed it holds the last
    // import run's count.
    int ready = 0;
    out << "Residents import: 5,000 rows of XLSX into a file of 10,000 rooms, median of 3 fresh files, ms"
        << Qt::endl;
    const double read = medianOnFreshFiles([&](const QSqlDatabase &) { readList(path); });
    const double preview = medianOnFreshFiles(
        [&](const QSqlDatabase &db) { ready = previewResidents(db, readList(path)).ready; });
    const double import = medianOnFreshFiles([&](const QSqlDatabase &db) {
        ready = importResidents(db, readList(path), QStringLiteral("admin")).ready;
    });
    // Only the first rowByRowSample rows are saved, each through its own saveResident call.
    const QList<ResidentImportRow> rows = readList(path).mid(0, rowByRowSample);
    const double rowByRow = medianOnFreshFiles([&](const QSqlDatabase &db) {
        for (const ResidentImportRow &row : rows)
            saveResident(db, row.input, QStringLiteral("admin"));
    });
    // For example, 200 rows in 800 ms scale to 800 × 5,000 / 200 = 20,000 ms.
    const double rowByRowScaled = rowByRow * listSize / rowByRowSample;
    // The verdicts alone, as the preview runs them (lodged in a transaction that is rolled back), with each
    // check's statement parsed once for the list and, as before, once a row.
    const QList<ResidentImportRow> all = readList(path);
    const auto verdicts = [&](bool reuse) {
        return medianOnFreshFiles([&](const QSqlDatabase &db) {
            Transaction transaction(db);
            // Declared after the transaction, so the reuse scope ends before the transaction does.
            std::optional<StatementReuse> scope;
            if (reuse)
                scope.emplace(db);
            for (const ResidentImportRow &row : all)
                lodgeResident(db, row.input, QString());
        });
    };
    const double parsedOnce = verdicts(true);
    const double parsedPerRow = verdicts(false);
    out << QStringLiteral("read XLSX and map columns").leftJustified(58) << QString::number(read, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("preview: read + verdict per row (%1 ready)").arg(ready).leftJustified(58)
        << QString::number(preview, 'f', 1) << Qt::endl;
    out << QStringLiteral("verdicts only, checks parsed once for the list").leftJustified(58)
        << QString::number(parsedOnce, 'f', 1) << Qt::endl;
    out << QStringLiteral("verdicts only, checks parsed again for every row").leftJustified(58)
        << QString::number(parsedPerRow, 'f', 1)
        << QStringLiteral("   (%1x)").arg(parsedPerRow / parsedOnce, 0, 'f', 1) << Qt::endl;
    out << QStringLiteral("import: read + verdicts + insert + one rebuild").leftJustified(58)
        << QString::number(import, 'f', 1) << Qt::endl;
    // The scaled row-by-row figure is also shown as a multiple of the one-call import, rounded to
    // a whole number.
    out << QStringLiteral("row by row: one check-in each, %1 rows timed, scaled")
               .arg(rowByRowSample)
               .leftJustified(58)
        << QString::number(rowByRowScaled, 'f', 1)
        << QStringLiteral("   (%1x the import)").arg(rowByRowScaled / import, 0, 'f', 0) << Qt::endl
        << Qt::endl;
}
