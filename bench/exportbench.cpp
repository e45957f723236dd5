/*
 * Times exporting the residents page's grid to XLSX and CSV. The work is split three ways: reading
 * what the grid shows, writing a table already read, and the whole export as the grid's exporter
 * runs it, with a plain QTextStream CSV beside them. The database is generated in a temporary
 * folder with the row count the caller gives, and the page is shown and sorted before anything is
 * timed.
 */
#include "exportbench.h"

#include "accounts/loginstate.h"
#include "db/connection.h"
#include "db/schema.h"
#include "grid/csvexport.h"
#include "grid/datagrid.h"
#include "grid/gridexport.h"
#include "grid/gridexporter.h"
#include "grid/xlsxexport.h"
#include "gridbench.h"
#include "residents/residentspage.h"
#include "timing.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace {

// Three runs put the median at the second sorted value.
constexpr int runs = 3;

// The usual way: every shown text through a QTextStream, each field quoted.
void textStreamCsv(const DataGrid &grid, const QString &path)
{
    QFile file(path);
    // A file that cannot be opened writes nothing, and the run is still timed.
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream stream(&file);
    const QAbstractItemModel *model = grid.view()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            QString text = model->index(r, c).data().toString();
            // Every field is quoted and inner quotes are doubled, so the text a"b is written as
            // "a""b".
            stream << (c > 0 ? "," : "") << '"' << text.replace(QLatin1Char('"'), QStringLiteral("\"\""))
                   << '"';
        }
        // Rows end in CR LF.
        stream << "\r\n";
    }
}

} // namespace

void runExportBenchmarks(QTextStream &out, int rows)
{
    QTemporaryDir dir;
    const QString connection = QStringLiteral("exportbench");
    {
        QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("bench.s3db")), connection);
        prepareSchema(db);
        fillResidents(db, rows);
        const LoginState login{QStringLiteral("admin"), 1, 1};
        ResidentsPage page(db, login);
        page.resize(1000, 600);
        page.show();
        page.reloadList();
        // Events queued by show and reloadList are handled here, before the grid is looked up and
        // sorted.
        QCoreApplication::processEvents();
        auto *grid = page.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        // Ascending louceng, then descending fangjianhao within a floor.
        grid->setSortColumns({{grid->columnOf(QStringLiteral("louceng")), Qt::AscendingOrder},
                              {grid->columnOf(QStringLiteral("fangjianhao")), Qt::DescendingOrder}});
        out << "export benchmarks: the residents page's grid, " << grid->shownRowCount() << " rows x "
            << grid->view()->model()->columnCount() << " columns, sorted by two keys; median of " << runs
            << " runs\n";

        const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        const QString plainCsv = dir.filePath(QStringLiteral("plain.csv"));
        // One table is read up front and reused, so the two write timings cover writing alone.
        const ExportTable table = *shownTable(*grid, QStringLiteral("人员信息"));
        const Timing read = medianTiming(runs, [&] { shownTable(*grid, QStringLiteral("人员信息")); });
        const Timing writeXlsx = medianTiming(runs, [&] { XlsxExport().write(table, xlsx); });
        const Timing writeCsv = medianTiming(runs, [&] { CsvExport().write(table, csv); });
        GridExporter *exporter = grid->exporter();
        // These go through the exporter, reading and writing together, into the same files as the
        // writes above. The sizes printed below therefore come from these later exports.
        const Timing wholeXlsx = medianTiming(runs, [&] { exporter->exportTo(xlsx, ExportFormat::Xlsx); });
        const Timing wholeCsv = medianTiming(runs, [&] { exporter->exportTo(csv, ExportFormat::Csv); });
        const Timing plain = medianTiming(runs, [&] { textStreamCsv(*grid, plainCsv); });

        // arg with width -40 left-justifies the name in 40 characters; the two times are
        // right-justified in 9.
        auto line = [&out](const QString &what, Timing ms, const QString &note = QString()) {
            out << QStringLiteral("%1 %2 %3  %4\n")
                       .arg(what, -40)
                       .arg(ms.wall, 9, 'f', 1)
                       .arg(ms.cpu, 9, 'f', 1)
                       .arg(note);
        };
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(QStringLiteral("operation"), -40)
                   .arg(QStringLiteral("wall ms"), 9)
                   .arg(QStringLiteral("cpu ms"), 9);
        line(QStringLiteral("read what the grid shows"), read);
        line(QStringLiteral("write XLSX"), writeXlsx,
             QStringLiteral("%1 MB").arg(QFileInfo(xlsx).size() / 1e6, 0, 'f', 1));
        line(QStringLiteral("write CSV"), writeCsv,
             QStringLiteral("%1 MB").arg(QFileInfo(csv).size() / 1e6, 0, 'f', 1));
        line(QStringLiteral("导出Excel as the operator runs it"), wholeXlsx, QStringLiteral("target < 3000"));
        line(QStringLiteral("导出CSV as the operator runs it"), wholeCsv, QStringLiteral("target < 500"));
        line(QStringLiteral("(plain QTextStream CSV of shown texts)"), plain);
        out.flush();
    }
    QSqlDatabase::removeDatabase(connection);
}
