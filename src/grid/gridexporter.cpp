/*
 * Runs a grid's export. exportFile asks for a path in a save dialog, remembers its folder and
 * hands over to exportTo. exportTo reads the shown table and writes it as xlsx or csv, all under
 * one progress dialog whose range covers two passes over the rows, reading then writing, so each
 * stage reports with its own offset. A written file is recorded on the grid, and a failure is
 * shown with its cause.
 */
#include "grid/gridexporter.h"

#include "grid/csvexport.h"
#include "grid/datagrid.h"
#include "grid/gridexport.h"
#include "grid/xlsxexport.h"
#include "ui/info.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

GridExporter::GridExporter(DataGrid *grid) : QObject(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("exporter"));
}

QString GridExporter::proposedFileName(ExportFormat format) const
{
    QString name = m_title;
    // Characters that file names may not hold become underscores, and the date follows the title
    // directly: a title "A/B" gives "A_B", then today's date, then the suffix.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return name + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
           (format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

void GridExporter::exportFile(ExportFormat format)
{
    // The first export starts in the documents folder, and each later one starts where the
    // previous one went.
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const bool xlsx = format == ExportFormat::Xlsx;
    QFileDialog dialog(m_grid->window(), xlsx ? QStringLiteral("导出Excel") : QStringLiteral("导出CSV"),
                       QDir(m_folder).filePath(proposedFileName(format)));
    dialog.setObjectName(QStringLiteral("exportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(xlsx ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(path).absolutePath();
    if (exportTo(path, format))
        notice(QStringLiteral("已导出 %1 行到“%2”。")
                   .arg(m_grid->shownRowCount())
                   .arg(QDir::toNativeSeparators(path)),
               m_grid);
}

bool GridExporter::exportTo(const QString &path, ExportFormat format)
{
    const qint64 rows = m_grid->shownRowCount();
    // Two units per row, reading then writing, plus one so that an empty grid still has a range
    // that is not empty.
    QProgressDialog progress(QStringLiteral("正在导出“%1”…").arg(QFileInfo(path).fileName()),
                             QStringLiteral("取消"), 0, int(2 * rows + 1), m_grid->window());
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(m_minimumDuration);
    progress.setValue(0);
    // Reading the grid is the first half of the work, writing the file the second.
    auto stage = [&progress](qint64 offset) {
        // Each stage adds its own offset to its count, and it returns false after a cancel so that
        // stage stops.
        return [&progress, offset](qint64 done, qint64) {
            progress.setValue(int(offset + done));
            return !progress.wasCanceled();
        };
    };
    const std::optional<ExportTable> table = shownTable(*m_grid, m_title, stage(0));
    if (!table)
        return false;
    const ExportResult result = format == ExportFormat::Xlsx ? XlsxExport().write(*table, path, stage(rows))
                                                             : CsvExport().write(*table, path, stage(rows));
    progress.reset();
    if (result.written())
        m_grid->recordOutput(QStringLiteral("导出"), QDir::toNativeSeparators(path), int(table->rows.size()));
    if (result.status == ExportResult::Status::Failed)
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.cause),
             m_grid);
    return result.written();
}
