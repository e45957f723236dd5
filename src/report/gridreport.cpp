/*
 * Turns the rows a grid shows into printable texts and hands them to the report preview.
 * printShownRows reads the list, checks that there is a row to print and that the template file
 * exists and parses against the grid's own fields and object name, asks before a long print, maps
 * the screen order to table rows, builds the texts under a cancellable progress dialog and opens
 * the preview. Each print or PDF made from the preview is passed to the grid's recorder with the
 * row count. GridPrint keeps the template's name and folder and binds its action to that call.
 */
#include "report/gridreport.h"

#include "core/dateformat.h"
#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "report/reportpreview.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>

QList<QStringList> reportRows(const ReportTemplate &report, const MemTable &table, const QList<int> &rows,
                              const std::function<PersonalKind(const QString &field)> &masked,
                              const std::function<bool(qsizetype done)> &progress)
{
    // The masking kind is looked up once per column, not once per cell; without a masked callback
    // every column prints as the list shows it.
    QList<PersonalKind> kinds;
    for (const ReportColumn &column : report.columns)
        kinds << (masked ? masked(column.field) : PersonalKind::None);
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (int row : rows) {
        // Progress is asked at rows 0, 1000, 2000 and so on. For 2500 rows it hears 0, 1000 and
        // 2000, and a false answer returns the lines made so far.
        if (progress && texts.size() % 1000 == 0 && !progress(texts.size()))
            break;
        QStringList line;
        for (int c = 0; c < report.columns.size(); ++c) {
            const QString &field = report.columns.at(c).field;
            const QVariant value = table.value(row, field);
            // Masking is checked before the date test, so a masked field prints through
            // maskPersonal of the list's text even when its value is a date.
            if (kinds.at(c) != PersonalKind::None)
                line << maskPersonal(kinds.at(c), table.text(row, field));
            else if (value.typeId() == QMetaType::QDateTime)
                line << (isZeroDate(value.toDateTime()) ? QString() : formatDate(value.toDateTime()));
            else
                line << table.text(row, field);
        }
        texts << line;
    }
    return texts;
}

void printShownRows(const DataGrid &grid, const QString &templateFolder, const QString &templateFileName,
                    QWidget *parent)
{
    // Called first, so that the count and the row mapping below are taken after the whole list has
    // been read.
    grid.readWholeList();
    const int shown = grid.shownRowCount();
    const MemTable *table = grid.table();
    if (shown == 0 || !table) {
        info(QStringLiteral("列表中没有可打印的记录。"), parent);
        return;
    }
    const QString path = QDir(templateFolder).filePath(templateFileName);
    if (!QFile::exists(path)) {
        info(QStringLiteral("找不到打印模板“%1”（应放在 %2），无法打印。")
                 .arg(templateFileName, QDir::toNativeSeparators(QDir(templateFolder).absolutePath())),
             parent);
        return;
    }
    const ReportTemplateResult loaded = loadReportTemplate(path, table->fieldNames(), table->objectName());
    if (!loaded.ok) {
        info(reportTemplateMessage(templateFileName, loaded), parent);
        return;
    }
    // The question is asked only above longPrintRows, and any answer other than Ok stops the
    // print.
    if (shown > longPrintRows &&
        info(QStringLiteral("列表中有%1条记录，打印预览要先生成全部页面，可能需要几分钟。\n"
                            "可先用筛选行缩小范围。确定要打印全部%1条记录吗？")
                 .arg(shown),
             parent, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return;
    // The list as the operator sees it: filtered and sorted on screen.
    QList<int> rows;
    rows.reserve(shown);
    for (int i = 0; i < shown; ++i)
        rows << grid.sourceRow(i);
    bool cancelled = false;
    const QList<QStringList> texts = [&] {
        // Gone before the preview opens.
        QProgressDialog progress(QStringLiteral("正在准备打印的%1条记录…").arg(shown), QStringLiteral("取消"),
                                 0, shown, parent);
        progress.setObjectName(QStringLiteral("printProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        QList<QStringList> made = reportRows(
            loaded.report, *table, rows, [&grid](const QString &field) { return grid.maskedKind(field); },
            [&progress](qsizetype done) {
                progress.setValue(int(done));
                return !progress.wasCanceled();
            });
        // Read while the dialog still exists. A cancelled build prints nothing, not even the rows
        // already made.
        cancelled = progress.wasCanceled();
        return made;
    }();
    if (cancelled)
        return;
    // The recorder gets the shown count rather than the number of lines made, because a cancelled
    // build never reaches this call.
    showReportPreview(loaded.report, texts, parent, [&grid, shown](const QString &output) {
        grid.recordOutput(QStringLiteral("打印"), output, shown);
    });
}

// Parented to the page, so it goes when the page does. The action is parented to this object, and
// the template folder is the executable's until setTemplateFolder changes it.
GridPrint::GridPrint(DataGrid *grid, const QString &templateFileName, QWidget *page)
    : QObject(page), m_grid(grid), m_page(page), m_fileName(templateFileName), m_folder(executableFolder()),
      m_action(new QAction(QStringLiteral("打印"), this))
{
    setObjectName(QStringLiteral("gridPrint"));
    m_action->setObjectName(QStringLiteral("printAction"));
    connect(m_action, &QAction::triggered, this, reported([this] { print(); }));
}

void GridPrint::print()
{
    printShownRows(*m_grid, m_folder, m_fileName, m_page);
}
