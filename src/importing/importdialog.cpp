/*
 * Builds the import dialog and drives one list file through it: the path is read into m_table, the
 * sheet's titles are matched to m_kind.fields into m_mapping, the kind's preview fills m_preview
 * with one verdict per row, and showPreview rebuilds the grid from those three. The table must be
 * read before it is matched, and a preview is run only once every required field has a column.
 * Importing runs the kind's import on the same table and mapping, keeps that outcome in
 * m_imported, and copies it into m_preview so the grid shows what was written. The rows left out
 * can then be saved as CSV. Each long step runs under a QProgressDialog through progressOf, whose
 * callback lets the operator cancel it.
 */
#include "importing/importdialog.h"

#include "grid/csvexport.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "grid/xlsxexport.h"
#include "importing/columnmappingdialog.h"
#include "importing/xlsxreader.h"
#include "intake/intakestore.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Passed to setMinimumDuration, so a progress dialog appears only when the work takes longer than
// half a second.
constexpr int progressAfterMs = 500;

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, pressing Enter in the dialog does not press whichever button has the
    // focus.
    b->setAutoDefault(false);
    return b;
}

// Wide enough for a mobile number, an identity number and a date-time; narrow for the short texts.
int columnWidth(const QString &field)
{
    if (field == u"chuanghao")
        return 160;
    if (field == u"moblie" || field == u"ruzhushijian")
        return 110;
    return 70;
}

} // namespace

ImportDialog::ImportDialog(ImportKind kind, QWidget *parent) : QDialog(parent), m_kind(std::move(kind))
{
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(m_kind.title);
    resize(980, 560);
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("文件："), this));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("importPath"));
    m_pathEdit->setReadOnly(true);
    fileRow->addWidget(m_pathEdit, 1);
    QPushButton *chooseButton = button(this, "chooseFileButton", QStringLiteral("选择文件…"));
    fileRow->addWidget(chooseButton);
    fileRow->addWidget(new QLabel(QStringLiteral("CSV编码："), this));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("encodingBox"));
    // Each item carries its CsvEncoding as an int, which readFile reads back with
    // currentData().toInt().
    m_encoding->addItem(QStringLiteral("自动识别"), int(CsvEncoding::Detect));
    m_encoding->addItem(QStringLiteral("UTF-8"), int(CsvEncoding::Utf8));
    m_encoding->addItem(QStringLiteral("GB18030（GBK）"), int(CsvEncoding::Gb18030));
    fileRow->addWidget(m_encoding);
    m_mappingButton = button(this, "mappingButton", QStringLiteral("列对应…"));
    m_mappingButton->setEnabled(false);
    fileRow->addWidget(m_mappingButton);
    QPushButton *templateButton = button(this, "templateButton", QStringLiteral("导出模板"));
    fileRow->addWidget(templateButton);
    layout->addLayout(fileRow);

    m_summary = new QLabel(QStringLiteral("请选择要导入的Excel（.xlsx）或CSV文件。"), this);
    m_summary->setObjectName(QStringLiteral("previewSummary"));
    layout->addWidget(m_summary);

    m_rows = new MemTable(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("previewGrid"));
    m_grid->setTable(m_rows);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_importButton = button(this, "importButton", QStringLiteral("导入可导入的行"));
    m_importButton->setEnabled(false);
    QPushButton *closeButton = button(this, "closeButton", QStringLiteral("关闭"));
    m_allocateButton = button(this, "allocateBedsButton", QStringLiteral("分配床位…"));
    // The button is shown only for a kind that has an allocate function; the rooms kind sets none.
    // showPreview enables it through offersAllocation.
    m_allocateButton->setVisible(bool(m_kind.allocate));
    m_allocateButton->setEnabled(false);
    buttons->addWidget(m_allocateButton);
    buttons->addWidget(m_importButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(chooseButton, &QPushButton::clicked, this, reported([this] { chooseFile(); }));
    connect(templateButton, &QPushButton::clicked, this, reported([this] { chooseTemplatePath(); }));
    connect(m_mappingButton, &QPushButton::clicked, this, reported([this] { editMapping(); }));
    // activated fires only on the operator's choice, even when the same item is chosen again, so
    // the file is read again each time.
    connect(m_encoding, &QComboBox::activated, this, reported([this] { encodingChanged(); }));
    connect(m_importButton, &QPushButton::clicked, this, reported([this] {
                // The offer to save refused rows comes only after an import that wrote something.
                if (importReady())
                    offerRejected();
            }));
    connect(m_allocateButton, &QPushButton::clicked, this, reported([this] { allocate(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The callback scales progress onto 0..1000; for example, 3 rows done of 7 gives 3*1000/7 = 428,
// and a total of 0 gives 0. The product is taken in qint64. The callback returns false once Cancel
// is pressed, which the readers and stores treat as cancel. It holds the dialog by reference, so
// each caller keeps its QProgressDialog on the stack until the run returns.
ImportProgress ImportDialog::progressOf(QProgressDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("importProgress"));
    dialog.setWindowTitle(m_kind.title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(progressAfterMs);
    dialog.setRange(0, 1000);
    dialog.setValue(0);
    return [&dialog](qint64 done, qint64 total) {
        dialog.setValue(int(total > 0 ? done * 1000 / total : 0));
        return !dialog.wasCanceled();
    };
}

void ImportDialog::chooseFile()
{
    // The first time, the file dialog starts in Documents; after that, it starts in the folder of
    // the last file.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择要导入的文件"),
        m_path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         : QFileInfo(m_path).absolutePath(),
        QStringLiteral("Excel 或 CSV 文件 (*.xlsx *.csv *.txt);;所有文件 (*)"));
    if (!path.isEmpty())
        openFile(path);
}

bool ImportDialog::openFile(const QString &path)
{
    m_path = path;
    m_pathEdit->setText(QDir::toNativeSeparators(path));
    // readFile has already cleared the grid and reported the failure.
    if (!readFile())
        return false;
    // The titles are matched afresh on every open, so a mapping the operator set for an earlier
    // file is dropped.
    m_mapping = matchColumns(m_kind.fields, m_table.titles);
    m_mappingButton->setEnabled(true);
    const QStringList missing = missingRequired(m_kind.fields, m_mapping);
    // A list without room columns is an intake: 分配床位 is offered rather than a mapping to fill.
    if (!missing.isEmpty() && offersAllocation()) {
        showPreview();
        return true;
    }
    if (!missing.isEmpty()) {
        info(QStringLiteral("文件第一行的标题中没有找到“%1”，请指定对应的列。")
                 .arg(missing.join(QStringLiteral("”、“"))),
             this);
        ColumnMappingDialog dialog(m_kind.fields, m_table.titles, m_mapping, this);
        // When the mapping dialog is cancelled, the file stays read but the grid is empty. The
        // mapping button stays enabled, so the columns can still be assigned later.
        if (dialog.exec() != QDialog::Accepted) {
            m_preview = {};
            showPreview();
            return true;
        }
        m_mapping = dialog.mapping();
    }
    preview();
    return true;
}

bool ImportDialog::readFile()
{
    // The format is chosen by extension alone, ignoring case; every other file is read as CSV.
    const bool xlsx = m_path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    m_encoding->setEnabled(!xlsx);
    QProgressDialog progress(QStringLiteral("正在读取“%1”…").arg(QFileInfo(m_path).fileName()),
                             QStringLiteral("取消"), 0, 1000, this);
    SheetResult result;
    if (xlsx) {
        // Only the xlsx reader gets a progress callback. The CSV reader gets none, so its progress
        // dialog never moves.
        result = readXlsx(m_path, progressOf(progress));
    } else {
        CsvEncoding used = CsvEncoding::Detect;
        result = readCsv(m_path, CsvEncoding(m_encoding->currentData().toInt()), &used);
        // The tooltip names the encoding actually used, which matters when the box is set to
        // detect it.
        m_encoding->setToolTip(QStringLiteral("按 %1 读取").arg(csvEncodingName(used)));
    }
    progress.reset();
    // The previous file's rows and verdicts are cleared before the result is checked, so a failed
    // read never leaves them on screen.
    m_table = {};
    m_preview = {};
    // A message appears only for Failed. Any other result that is not read just leaves the grid
    // empty.
    if (result.status == SheetResult::Status::Failed)
        info(QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(m_path), result.cause),
             this);
    if (!result.read()) {
        showPreview();
        return false;
    }
    m_table = std::move(result.table);
    return true;
}

void ImportDialog::encodingChanged()
{
    // An xlsx file has no encoding choice, and with no file there is nothing to read again.
    if (m_path.isEmpty() || m_path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return;
    // Read again, titles matched again: in the other encoding they may read differently.
    openFile(m_path);
}

void ImportDialog::editMapping()
{
    ColumnMappingDialog dialog(m_kind.fields, m_table.titles, m_mapping, this);
    // A cancelled mapping dialog leaves both the mapping and the preview as they were.
    if (dialog.exec() == QDialog::Accepted)
        setMapping(dialog.mapping());
}

void ImportDialog::setMapping(const ColumnMapping &mapping)
{
    m_mapping = mapping;
    preview();
}

void ImportDialog::preview()
{
    m_preview = {};
    // While a required field has no column, the preview stays empty, so the grid shows no rows and
    // nothing can be imported.
    if (missingRequired(m_kind.fields, m_mapping).isEmpty()) {
        QProgressDialog progress(QStringLiteral("正在检查每一行…"), QStringLiteral("取消"), 0, 1000, this);
        m_preview = m_kind.preview(m_table, m_mapping, progressOf(progress));
        progress.reset();
        // A cancelled check returns verdicts for only the first rows, so they are discarded rather
        // than shown as if they covered the list.
        if (m_preview.cancelled)
            m_preview = {};
    }
    showPreview();
}

void ImportDialog::showPreview()
{
    // The grid shows the line and verdict columns first, then only the fields that have a column,
    // in field order. Using value(f, -1) also tolerates a mapping shorter than the field list.
    const GridColumn verdict = GridColumn::of(u"jieguo", u"结果", 220).freeText();
    QList<GridColumn> columns = {GridColumn::of(u"hang", u"行号", 50).count(u"共0行"), verdict};
    for (qsizetype f = 0; f < m_kind.fields.size(); ++f) {
        if (m_mapping.value(f, -1) < 0)
            continue;
        columns << GridColumn::of(m_kind.fields.at(f).field, m_kind.fields.at(f).title,
                                  columnWidth(m_kind.fields.at(f).field));
    }
    // The table's fields are the grid's columns, in their order: the cells below follow it.
    QStringList fields;
    for (const GridColumn &column : std::as_const(columns))
        fields << column.field;
    QVector<QVariant> cells;
    // The rows shown are the rows that have verdicts. Row r of the table is paired with verdict r,
    // relying on the kind returning one verdict per sheet row, in order.
    const qsizetype shown = m_preview.verdicts.size();
    cells.reserve(shown * fields.size());
    for (qsizetype r = 0; r < shown; ++r) {
        const SheetRow &row = m_table.rows.at(r);
        cells << QVariant(qlonglong(row.line)) << m_preview.verdicts.at(r).text;
        // This applies the same mapped-field test as the column loop above, so each row's cells
        // line up with the fields list.
        for (qsizetype f = 0; f < m_kind.fields.size(); ++f)
            if (m_mapping.value(f, -1) >= 0)
                cells << mappedCell(m_mapping, int(f), row);
    }
    m_rows->setRows(fields, std::move(cells));
    m_grid->setColumns(columns);
    // For example, 120 verdicts with 115 ready gives 5 rows refused.
    const int refused = int(shown) - m_preview.ready;
    m_grid->setFooterText(m_grid->columnOf(verdict.field), QStringLiteral("可导入%1行").arg(m_preview.ready));
    // A file with no titles keeps the previous summary text.
    if (!m_table.titles.isEmpty())
        m_summary->setText(QStringLiteral("共%1行：可导入%2行，不能导入%3行。")
                               .arg(shown)
                               .arg(m_preview.ready)
                               .arg(refused));
    m_importButton->setEnabled(m_preview.ready > 0);
    m_allocateButton->setEnabled(offersAllocation());
    // When allocation is offered, this text replaces the summary above and counts every table row,
    // since no verdicts apply to it.
    if (offersAllocation())
        m_summary->setText(
            QStringLiteral("共%1行，名单中没有楼号、楼层和房间：可以按“分配床位…”按规则分配床位。")
                .arg(m_table.rows.size()));
}

bool ImportDialog::offersAllocation() const
{
    // The names found (the first field), the rooms not.
    return m_kind.allocate && m_mapping.value(0, -1) >= 0 && !m_table.rows.isEmpty() &&
           sheetNamesNoRoom(m_table, m_mapping);
}

void ImportDialog::allocate()
{
    // imported is emitted only when the allocation lodged at least one row.
    if (m_kind.allocate(m_table, this))
        emit imported();
}

bool ImportDialog::importReady()
{
    if (m_preview.ready == 0) {
        info(QStringLiteral("没有可导入的行。"), this);
        return false;
    }
    const int refused = int(m_preview.verdicts.size()) - m_preview.ready;
    QString question = QStringLiteral("确定导入%1行%2吗？").arg(m_preview.ready).arg(m_kind.noun);
    if (refused > 0)
        question += QStringLiteral("\n另有%1行不能导入，将不会写入。").arg(refused);
    // Any answer but Ok leaves nothing written.
    if (info(question, this, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return false;
    QProgressDialog progress(QStringLiteral("正在导入…"), QStringLiteral("取消"), 0, 1000, this);
    // The kind builds its rows from m_table again and judges every row anew, so the verdicts may
    // differ from the preview's.
    m_imported = m_kind.import(m_table, m_mapping, progressOf(progress));
    progress.reset();
    if (m_imported.cancelled) {
        info(QStringLiteral("导入已取消，没有写入任何%1。").arg(m_kind.noun), this);
        return false;
    }
    // The file may have changed since the preview: what was imported is the new preview.
    m_preview = m_imported;
    // Only the verdict text of ready rows changes; refused rows keep their reasons for
    // saveRejected.
    for (ImportVerdict &verdict : m_preview.verdicts)
        if (verdict.ready)
            verdict.text = QStringLiteral("已导入");
    showPreview();
    // This must follow showPreview, which enables the button whenever rows are ready; disabling it
    // stops the same rows from being imported twice.
    m_importButton->setEnabled(false);
    emit imported();
    return true;
}

void ImportDialog::offerRejected()
{
    // The counts come from m_imported. m_preview holds the same ready count, with only its texts
    // changed.
    const int refused = int(m_imported.verdicts.size()) - m_imported.ready;
    QString text = QStringLiteral("已导入%1行%2。").arg(m_imported.ready).arg(m_kind.noun);
    if (refused == 0) {
        notice(text, this);
        return;
    }
    text += QStringLiteral("\n有%1行未导入。是否把未导入的行另存为CSV文件，改正后再导入？").arg(refused);
    if (info(text, this) != InfoAnswer::Ok)
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("保存未导入的行"),
                                     QFileInfo(m_path).absolutePath() + QStringLiteral("/未导入的行.csv"),
                                     QStringLiteral("CSV 文件 (*.csv)"));
    if (!path.isEmpty())
        saveRejected(path);
}

bool ImportDialog::saveRejected(const QString &path)
{
    ExportTable table;
    table.name = QStringLiteral("未导入的行");
    // The saved file has the line and reason columns, then every title of the sheet, mapped or
    // not, with each cell's text in its original column position.
    table.columns = {ExportColumn{QStringLiteral("行号"), 50, {}},
                     ExportColumn{QStringLiteral("原因"), 200, {}}};
    for (const QString &title : m_table.titles)
        table.columns.append(ExportColumn{title, 90, {}});
    // Only rows whose verdict is not ready are written. After an import these are the rows the
    // import refused; before one, they are the rows the preview refused.
    for (qsizetype r = 0; r < m_preview.verdicts.size(); ++r) {
        if (m_preview.verdicts.at(r).ready)
            continue;
        const SheetRow &row = m_table.rows.at(r);
        QList<ExportCell> cells = {ExportCell::ofText(QString::number(row.line)),
                                   ExportCell::ofText(m_preview.verdicts.at(r).text)};
        for (qsizetype c = 0; c < m_table.titles.size(); ++c)
            cells.append(ExportCell::ofText(row.text(int(c))));
        table.rows.append(cells);
    }
    const ExportResult result = CsvExport().write(table, path);
    if (!result.written())
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.cause), this);
    return result.written();
}

void ImportDialog::chooseTemplatePath()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出模板"),
                                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                         u'/' + m_kind.templateName + QStringLiteral(".xlsx"),
                                     QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (!path.isEmpty())
        exportTemplate(path);
}

bool ImportDialog::exportTemplate(const QString &path)
{
    ExportTable table;
    table.name = m_kind.templateName;
    // The template is one header row holding each field's title in field order, with no data rows.
    for (const ImportField &field : m_kind.fields)
        table.columns.append(ExportColumn{field.title, 90, {}});
    const ExportResult result = XlsxExport().write(table, path);
    if (!result.written())
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.cause), this);
    return result.written();
}
