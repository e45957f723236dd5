/*
 * A dialog that places newcomers into beds and then lodges them. It loads rows either from
 * registered residents without a room or from an Excel or CSV list, and judges which rows may be
 * placed. allocate then proposes a placement under the rules shown in the widgets. The operator
 * may move or unplace residents before commit writes them to the database after a backup. The grid
 * then turns into a notice that can be printed or exported. m_ready, m_residents and
 * m_allocation.placements run in step, one entry per ready row. Once m_lodged is above 0, propose,
 * moveCurrent and commit do nothing until readRows starts over.
 */
#include "intake/intakedialog.h"

#include "backup/backupflow.h"
#include "core/naturalorder.h"
#include "grid/datagrid.h"
#include "grid/gridexport.h"
#include "grid/memtable.h"
#include "grid/xlsxexport.h"
#include "importing/columnmappingdialog.h"
#include "importing/csvreader.h"
#include "importing/xlsxreader.h"
#include "report/gridreport.h"
#include "ui/errorreport.h"
#include "ui/info.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so pressing Enter in the dialog does not press this button.
    b->setAutoDefault(false);
    return b;
}

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The texts in natural order, each once.
QStringList distinctNaturally(QStringList items)
{
    // Duplicates go before sorting; the building and floor lists are built with one entry per
    // room.
    items.removeDuplicates();
    return sortedNaturally(items);
}

void fillChecked(QListWidget *list, const QStringList &items, const QStringList &checked)
{
    list->clear();
    for (const QString &item : items) {
        auto *entry = new QListWidgetItem(item, list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // An empty checked list ticks every item, the counterpart of ticked() returning empty for
        // all.
        entry->setCheckState(checked.isEmpty() || checked.contains(item) ? Qt::Checked : Qt::Unchecked);
    }
}

// The items ticked; empty when all are (every one may be used, also those added later).
QStringList ticked(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    // All ticked gives an empty list, which the rules read as no restriction. A list with no items
    // also gives empty. For example, 3 buildings with 2 ticked give those 2; with all 3 ticked,
    // the result is empty.
    return out.size() == list->count() ? QStringList() : out;
}

// The fields of a table the dialog fills itself: the columns its grid shows, in their order.
QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList fields;
    for (const GridColumn &column : columns)
        fields << column.field;
    return fields;
}

} // namespace

IntakeDialog::IntakeDialog(const QSqlDatabase &db, const QString &registrar, QWidget *parent)
    : QDialog(parent), m_db(db), m_registrar(registrar)
{
    setObjectName(QStringLiteral("intakeDialog"));
    setWindowTitle(QStringLiteral("分配床位"));
    // Large enough for the sheet's columns, and never beyond the screen.
    resize(QSize(1100, 680).boundedTo(screen()->availableGeometry().size() * 0.95));
    auto *layout = new QVBoxLayout(this);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("人员来源："), this));
    m_source = named(new QComboBox(this), "intakeSource");
    m_source->addItem(QStringLiteral("已登记但没有房间的人员"));
    m_source->addItem(QStringLiteral("Excel 或 CSV 名单"));
    sourceRow->addWidget(m_source);
    m_fileButton = button(this, "intakeFileButton", QStringLiteral("选择文件…"));
    m_mappingButton = button(this, "intakeMappingButton", QStringLiteral("列对应…"));
    sourceRow->addWidget(m_fileButton);
    sourceRow->addWidget(m_mappingButton);
    sourceRow->addStretch(1);
    layout->addLayout(sourceRow);

    auto *rules = new QGroupBox(
        QStringLiteral("分配规则（同一房间只住同一性别；同部门、同班级的人员尽量住在相邻房间和楼层；"
                       "互相填写“同住”的人员尽量住同一房间）"),
        this);
    auto *rulesLayout = new QGridLayout(rules);
    rulesLayout->addWidget(new QLabel(QStringLiteral("可用楼号："), rules), 0, 0);
    rulesLayout->addWidget(new QLabel(QStringLiteral("可用楼层："), rules), 0, 1);
    rulesLayout->addWidget(new QLabel(QStringLiteral("保留房间（每行一间：楼号 楼层 房间）："), rules), 0, 2);
    m_buildings = named(new QListWidget(rules), "ruleBuildings");
    m_floors = named(new QListWidget(rules), "ruleFloors");
    m_heldBack = named(new QPlainTextEdit(rules), "ruleHeldBack");
    for (QWidget *w : {static_cast<QWidget *>(m_buildings), static_cast<QWidget *>(m_floors),
                       static_cast<QWidget *>(m_heldBack)})
        w->setMaximumHeight(76);
    rulesLayout->addWidget(m_buildings, 1, 0);
    rulesLayout->addWidget(m_floors, 1, 1);
    rulesLayout->addWidget(m_heldBack, 1, 2);
    auto *fillColumn = new QVBoxLayout;
    fillColumn->addWidget(new QLabel(QStringLiteral("入住顺序："), rules));
    m_fill = named(new QComboBox(rules), "ruleFill");
    m_fill->addItem(QStringLiteral("逐间住满"));
    m_fill->addItem(QStringLiteral("平均分散"));
    m_fill->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillColumn->addWidget(m_fill);
    QPushButton *proposeButton = button(rules, "proposeButton", QStringLiteral("按规则分配"));
    fillColumn->addWidget(proposeButton);
    fillColumn->addStretch(1);
    rulesLayout->addLayout(fillColumn, 1, 3);
    for (int column = 0; column < 3; ++column)
        rulesLayout->setColumnStretch(column, 1);
    // Width for the longer choice's text, plus room for the arrow and margins, since
    // AdjustToContents alone may measure only the current item.
    m_fill->setMinimumWidth(m_fill->fontMetrics().horizontalAdvance(QStringLiteral("平均分散")) + 48);
    layout->addWidget(rules);

    m_figures = named(new QLabel(this), "intakeFigures");
    QFont bold = m_figures->font();
    bold.setBold(true);
    m_figures->setFont(bold);
    layout->addWidget(m_figures);

    m_table_ = named(new MemTable(this), "MemTableIntake");
    m_grid = named(new DataGrid(this), "intakeGrid");
    m_grid->setTable(m_table_);
    // The rooms the proposal uses, as they will be once it is written.
    m_roomTable = named(new MemTable(this), "MemTableIntakeRooms");
    m_roomGrid = named(new DataGrid(this), "intakeRoomsGrid");
    m_roomGrid->setTable(m_roomTable);
    auto *tabs = named(new QTabWidget(this), "intakeTabs");
    tabs->addTab(m_grid, QStringLiteral("人员"));
    tabs->addTab(m_roomGrid, QStringLiteral("分配后的房间"));
    layout->addWidget(tabs, 1);

    auto *moveRow = new QHBoxLayout;
    moveRow->addWidget(new QLabel(QStringLiteral("把选中的人员改到："), this));
    m_moveBuilding = named(new QComboBox(this), "moveBuilding");
    m_moveFloor = named(new QComboBox(this), "moveFloor");
    m_moveRoom = named(new QComboBox(this), "moveRoom");
    for (QComboBox *box : {m_moveBuilding, m_moveFloor, m_moveRoom})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_moveBuilding->setMinimumContentsLength(6);
    m_moveFloor->setMinimumContentsLength(5);
    m_moveRoom->setMinimumContentsLength(9);
    moveRow->addWidget(m_moveBuilding);
    moveRow->addWidget(m_moveFloor);
    moveRow->addWidget(m_moveRoom);
    m_moveButton = button(this, "moveButton", QStringLiteral("改到此房间"));
    m_unplaceButton = button(this, "unplaceButton", QStringLiteral("不分配"));
    moveRow->addWidget(m_moveButton);
    moveRow->addWidget(m_unplaceButton);
    moveRow->addStretch(1);
    m_commitButton = button(this, "commitButton", QStringLiteral("确定"));
    m_printButton = button(this, "printNoticeButton", QStringLiteral("打印通知"));
    m_exportButton = button(this, "exportNoticeButton", QStringLiteral("导出通知"));
    QPushButton *closeButton = button(this, "closeButton", QStringLiteral("关闭"));
    m_printButton->setEnabled(false);
    m_exportButton->setEnabled(false);
    for (QPushButton *b : {m_commitButton, m_printButton, m_exportButton, closeButton})
        moveRow->addWidget(b);
    layout->addLayout(moveRow);

    // Prints whatever m_grid shows, which after commit is the notice.
    m_print = new GridPrint(m_grid, noticeTemplateFileName(), this);
    connect(m_source, &QComboBox::activated, this, reported([this] { sourceChanged(); }));
    connect(m_fileButton, &QPushButton::clicked, this, reported([this] { chooseFile(); }));
    connect(m_mappingButton, &QPushButton::clicked, this, reported([this] { editMapping(); }));
    connect(proposeButton, &QPushButton::clicked, this, reported([this] { propose(); }));
    connect(m_moveBuilding, &QComboBox::activated, this, reported([this] { fillMoveFloors(); }));
    connect(m_moveFloor, &QComboBox::activated, this, reported([this] { fillMoveRooms(); }));
    connect(m_moveButton, &QPushButton::clicked, this, reported([this] { moveCurrent(false); }));
    connect(m_unplaceButton, &QPushButton::clicked, this, reported([this] { moveCurrent(true); }));
    connect(m_commitButton, &QPushButton::clicked, this, reported([this] { commit(); }));
    connect(m_printButton, &QPushButton::clicked, this, reported([this] { m_print->print(); }));
    connect(m_exportButton, &QPushButton::clicked, this, reported([this] {
                const QString path = QFileDialog::getSaveFileName(
                    this, QStringLiteral("导出分配通知"),
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                        QStringLiteral("/分配通知.xlsx"),
                    QStringLiteral("Excel 工作簿 (*.xlsx)"));
                if (!path.isEmpty())
                    exportNotice(path);
            }));
    // Closing accepts the dialog, whether or not anything was committed.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The stored rules go into the widgets before the first readRows, whose proposal reads them
    // back through rulesShown.
    showRules(storedAllocationRules(m_db));
    useResidentsWithoutRoom();
}

void IntakeDialog::setNoticeTemplateFolder(const QString &folder)
{
    // An empty folder leaves the print object's template folder as it was.
    if (!folder.isEmpty())
        m_print->setTemplateFolder(folder);
}

void IntakeDialog::useResidentsWithoutRoom()
{
    m_source->setCurrentIndex(0);
    m_fromSheet = false;
    // The sheet and its mapping are dropped, so readRows takes the registered residents instead.
    m_table = {};
    m_mapping = {};
    readRows();
}

void IntakeDialog::sourceChanged()
{
    // Choosing the list entry opens the file dialog straight away.
    if (m_source->currentIndex() == 0)
        useResidentsWithoutRoom();
    else
        chooseFile();
}

void IntakeDialog::chooseFile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择新生名单"),
                                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                     QStringLiteral("Excel 或 CSV 文件 (*.xlsx *.csv *.txt);;所有文件 (*)"));
    if (!path.isEmpty())
        openSheet(path);
    // The combo is set back to match what is loaded, so cancelling the file dialog does not leave
    // the list entry selected over registered residents.
    m_source->setCurrentIndex(m_fromSheet ? 1 : 0);
}

bool IntakeDialog::openSheet(const QString &path)
{
    // Progress runs in thousandths. The window appears only after half a second, so quick reads
    // show nothing.
    QProgressDialog progress(QStringLiteral("正在读取“%1”…").arg(QFileInfo(path).fileName()),
                             QStringLiteral("取消"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    SheetResult result;
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        result = readXlsx(path, [&progress](qint64 done, qint64 total) {
            // With total unknown (0), the bar stays at the start. Returning false once the
            // operator cancels asks the reader to stop.
            progress.setValue(int(total > 0 ? done * 1000 / total : 0));
            return !progress.wasCanceled();
        });
    else
        result = readCsv(path, CsvEncoding::Detect);
    progress.reset();
    // Only a failure is reported. Any other result that read() rejects ends quietly and leaves the
    // current rows as they are.
    if (result.status == SheetResult::Status::Failed)
        info(QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.cause), this);
    if (!result.read())
        return false;
    takeSheet(result.table);
    return true;
}

void IntakeDialog::takeSheet(const SheetTable &table)
{
    m_source->setCurrentIndex(1);
    m_fromSheet = true;
    m_table = table;
    // Columns are matched to the intake fields by their titles in the sheet's first row.
    m_mapping = matchColumns(intakeFields(), m_table.titles);
    const QStringList missing = missingRequired(intakeFields(), m_mapping);
    if (!missing.isEmpty()) {
        info(QStringLiteral("文件第一行的标题中没有找到“%1”，请指定对应的列。")
                 .arg(missing.join(QStringLiteral("”、“"))),
             this);
        ColumnMappingDialog dialog(intakeFields(), m_table.titles, m_mapping, this);
        // If the operator cancels, the mapping stays incomplete, and readRows then shows no rows
        // from the sheet.
        if (dialog.exec() == QDialog::Accepted)
            m_mapping = dialog.mapping();
    }
    readRows();
}

void IntakeDialog::editMapping()
{
    if (!m_fromSheet) {
        info(QStringLiteral("请先选择名单文件。"), this);
        return;
    }
    ColumnMappingDialog dialog(intakeFields(), m_table.titles, m_mapping, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_mapping = dialog.mapping();
    readRows();
}

// Rebuilds everything from the source: rows, verdicts, the ready list, rooms and rule lists.
// Manual moves are lost, and m_lodged is reset, so a committed dialog becomes editable again with
// fresh data.
void IntakeDialog::readRows()
{
    m_rows.clear();
    if (!m_fromSheet)
        m_rows = residentsWithoutRoom(m_db);
    else if (missingRequired(intakeFields(), m_mapping).isEmpty())
        m_rows = intakeRowsOfSheet(m_table, m_mapping, QDate::currentDate());
    m_verdicts = judgeIntake(m_db, m_rows);
    m_ready.clear();
    m_residents.clear();
    // m_ready[k] is the row index of the k-th placeable resident, and m_residents[k] is that
    // resident. Placements use the same k.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_verdicts.at(i).ready) {
            m_ready << int(i);
            m_residents << intakeResidents({m_rows.at(i)}).first();
        }
    // Rooms are read again, so the proposal starts from the beds as they stand now.
    m_rooms = intakeRooms(m_db);
    fillRuleLists();
    m_lodged = 0;
    m_commitButton->setEnabled(true);
    m_printButton->setEnabled(false);
    m_exportButton->setEnabled(false);
    propose();
}

void IntakeDialog::fillRuleLists()
{
    // The ticks in force before the lists are refilled, empty meaning all; they carry over to
    // buildings and floors still present.
    const AllocationRules shown = rulesShown();
    QStringList buildings;
    QStringList floors;
    for (const IntakeRoom &room : m_rooms.rooms) {
        buildings << room.building;
        floors << room.floor;
    }
    fillChecked(m_buildings, distinctNaturally(buildings), shown.buildings);
    fillChecked(m_floors, distinctNaturally(floors), shown.floors);
    // The move combos list every building, whether or not the rules allow it.
    m_moveBuilding->clear();
    m_moveBuilding->addItems(distinctNaturally(buildings));
    fillMoveFloors();
}

AllocationRules IntakeDialog::rulesShown() const
{
    AllocationRules rules;
    rules.buildings = ticked(m_buildings);
    rules.floors = ticked(m_floors);
    // A held-back room as typed: its three texts separated by any blanks.
    for (const QString &line : m_heldBack->toPlainText().split(u'\n', Qt::SkipEmptyParts)) {
        // simplified() collapses runs of blanks, so "1  3   301" still gives three parts. A line
        // with any other number of parts is ignored.
        const QStringList parts = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3)
            rules.heldBack << roomKey(parts.at(0), parts.at(1), parts.at(2));
    }
    // The combo's second item is the even spread; any other index fills rooms one by one.
    rules.fill = m_fill->currentIndex() == 1 ? FillOrder::Evenly : FillOrder::OneByOne;
    return rules;
}

void IntakeDialog::showRules(const AllocationRules &rules)
{
    // Only the rule's own names are listed, each ticked; an empty rule leaves the lists empty
    // until fillRuleLists fills them.
    fillChecked(m_buildings, rules.buildings, {});
    fillChecked(m_floors, rules.floors, {});
    m_heldBack->setPlainText(rules.heldBack.join(u'\n'));
    m_fill->setCurrentIndex(rules.fill == FillOrder::Evenly ? 1 : 0);
}

void IntakeDialog::propose()
{
    // After commit, the notice stays on screen and no new proposal replaces it.
    if (m_lodged > 0)
        return;
    // A new proposal starts from the rules alone and discards every manual move.
    m_allocation = allocate(m_residents, m_rooms.rooms, rulesShown());
    showRows();
}

void IntakeDialog::showRows()
{
    const QList<GridColumn> columns = {
        GridColumn::of(u"hang", m_fromSheet ? u"行号" : u"序号", 50).count(u"共0人"),
        GridColumn::of(u"xingming", u"姓名", 80),
        GridColumn::of(u"sex", u"性别", 40),
        GridColumn::of(u"bumen", u"部门", 90),
        GridColumn::of(u"banji", u"班级", 60),
        GridColumn::of(u"chuanghao", u"身份证", 150),
        GridColumn::of(u"louhao", u"楼号", 70),
        GridColumn::of(u"louceng", u"楼层", 50),
        GridColumn::of(u"fangjianhao", u"房间", 60),
        GridColumn::of(u"chuangwei", u"床位", 40),
        GridColumn::of(u"shuoming", u"说明", 320).freeText()};
    const QStringList fields = fieldsOf(columns);
    QVector<QVariant> cells;
    cells.reserve(m_rows.size() * fields.size());
    int next = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const IntakeRow &row = m_rows.at(i);
        const bool ready = m_verdicts.at(i).ready;
        // next advances only on ready rows, so it walks the placements in step with m_ready. Rows
        // that are not ready show their verdict text in place of a reason.
        const Placement placement = ready ? m_allocation.placements.at(next++) : Placement{};
        const IntakeRoom *room = placement.placed() ? &m_rooms.rooms.at(placement.room) : nullptr;
        cells << QVariant(qlonglong(row.line > 0 ? row.line : i + 1)) << row.input.xingming << row.input.sex
              << row.input.bumen << row.className << row.input.chuanghao
              << (room ? room->building : QString()) << (room ? room->floor : QString())
              << (room ? room->room : QString())
              << (room ? QVariant(qlonglong(placement.bed)) : QVariant(QMetaType::fromType<qlonglong>()))
              << (ready ? placement.reason : m_verdicts.at(i).text);
    }
    // The current row is remembered by source row and found again among the shown rows, which the
    // grid may order or filter differently.
    const int current = m_grid->currentSourceRow();
    m_table_->setRows(fields, std::move(cells));
    m_grid->setColumns(columns);
    for (int shown = 0; current >= 0 && shown < m_grid->shownRowCount(); ++shown)
        if (m_grid->sourceRow(shown) == current) {
            m_grid->setCurrentShownRow(shown);
            break;
        }
    showFigures();
    showRooms();
    fillMoveRooms();
}

void IntakeDialog::showRooms()
{
    // A room's sex is that of its last newcomer. allocate and moveResident never mix sexes in a
    // room, so any newcomer would give the same.
    QList<int> placedIn(m_rooms.rooms.size(), 0);
    QList<QString> sexOf(m_rooms.rooms.size());
    for (qsizetype i = 0; i < m_allocation.placements.size(); ++i)
        if (const Placement &p = m_allocation.placements.at(i); p.placed()) {
            ++placedIn[p.room];
            sexOf[p.room] = m_residents.at(i).sex;
        }
    QList<int> used;
    // Only rooms that receive newcomers are listed, in natural order of building, floor and room.
    for (qsizetype r = 0; r < m_rooms.rooms.size(); ++r)
        if (placedIn.at(r) > 0)
            used << int(r);
    std::sort(used.begin(), used.end(), [this](int a, int b) {
        const IntakeRoom &x = m_rooms.rooms.at(a);
        const IntakeRoom &y = m_rooms.rooms.at(b);
        if (const int c = compareNatural(x.building, y.building))
            return c < 0;
        if (const int c = compareNatural(x.floor, y.floor))
            return c < 0;
        return compareNatural(x.room, y.room) < 0;
    });
    const QList<GridColumn> columns = {GridColumn::of(u"louhao", u"楼号", 80).count(u"共0间"),
                                       GridColumn::of(u"louceng", u"楼层", 60),
                                       GridColumn::of(u"fangjianhao", u"房间", 70),
                                       GridColumn::of(u"xingbie", u"性别", 50),
                                       GridColumn::of(u"biaopei", u"标配", 50).sum(u"#"),
                                       GridColumn::of(u"yuanzhu", u"原住", 50).sum(u"#"),
                                       GridColumn::of(u"xinfenpei", u"新分配", 60).sum(u"#"),
                                       GridColumn::of(u"kongchuang", u"分配后空床", 80).sum(u"#")};
    const QStringList fields = fieldsOf(columns);
    QVector<QVariant> cells;
    for (int r : used) {
        const IntakeRoom &room = m_rooms.rooms.at(r);
        cells << room.building << room.floor << room.room << sexOf.at(r) << QVariant(qlonglong(room.beds))
              << QVariant(qlonglong(room.lodged)) << QVariant(qlonglong(placedIn.at(r)))
              << QVariant(qlonglong(room.beds - room.lodged - placedIn.at(r)));
    }
    m_roomTable->setRows(fields, std::move(cells));
    m_roomGrid->setColumns(columns);
}

void IntakeDialog::showFigures()
{
    const AllocationFigures &f = m_allocation.figures;
    // Rows that may not be placed never reach the allocation, so they are added to the unplaced
    // count here.
    const int refused = int(m_rows.size() - m_ready.size());
    QString text;
    if (m_rows.isEmpty())
        text = m_fromSheet ? QStringLiteral("名单中没有人员。")
                           : QStringLiteral("没有已登记但未分配房间的人员。");
    else
        text = QStringLiteral("已分配 %1 人，未分配 %2 人，用房 %3 间，同住意愿满足 %4 / %5")
                   .arg(f.placed)
                   .arg(f.notPlaced + refused)
                   .arg(f.roomsUsed)
                   .arg(f.wishesMet)
                   .arg(f.wishes);
    if (refused > 0)
        text += QStringLiteral("（其中%1人不能分配，原因见说明）").arg(refused);
    m_figures->setText(text);
    // The footer goes under column 10, the reason column, which is the last in showRows.
    m_grid->setFooterText(10, QStringLiteral("已分配%1人").arg(f.placed));
}

void IntakeDialog::fillMoveFloors()
{
    QStringList floors;
    for (const IntakeRoom &room : m_rooms.rooms)
        if (room.building == m_moveBuilding->currentText())
            floors << room.floor;
    m_moveFloor->clear();
    m_moveFloor->addItems(distinctNaturally(floors));
    // Each change of building refills floors and then rooms, keeping the three combos consistent.
    fillMoveRooms();
}

void IntakeDialog::fillMoveRooms()
{
    // Each room with its free beds once the proposal is made, as the residents panel shows them.
    const QList<int> free = freeBedsAfter(m_allocation, m_rooms.rooms);
    // The selection is kept by room index, so a move leaves the same room chosen after the list is
    // rebuilt with new free counts.
    const QVariant kept = m_moveRoom->currentData();
    QList<int> rooms;
    for (qsizetype r = 0; r < m_rooms.rooms.size(); ++r)
        if (m_rooms.rooms.at(r).building == m_moveBuilding->currentText() &&
            m_rooms.rooms.at(r).floor == m_moveFloor->currentText())
            rooms << int(r);
    std::sort(rooms.begin(), rooms.end(), [this](int a, int b) {
        return compareNatural(m_rooms.rooms.at(a).room, m_rooms.rooms.at(b).room) < 0;
    });
    m_moveRoom->clear();
    for (int r : rooms)
        m_moveRoom->addItem(RoomPicker::freeBedsLabel(m_rooms.rooms.at(r).room, free.at(r)), r);
    const int again = kept.isValid() ? m_moveRoom->findData(kept) : -1;
    if (again >= 0)
        m_moveRoom->setCurrentIndex(again);
}

int IntakeDialog::currentResident() const
{
    const int row = m_grid->currentSourceRow();
    // Grid rows are written in m_rows order, so the source row is an index into m_rows.
    if (row < 0 || row >= m_rows.size())
        return -1;
    // The position among ready rows, which is the index into placements; a row that is not ready
    // gives -1.
    return int(m_ready.indexOf(row));
}

void IntakeDialog::moveCurrent(bool unplace)
{
    if (m_lodged > 0)
        return;
    const int resident = currentResident();
    if (resident < 0) {
        info(QStringLiteral("请先在表格中选中一位可分配的人员。"), this);
        return;
    }
    int room = -1;
    if (!unplace) {
        if (m_moveRoom->currentIndex() < 0) {
            info(QStringLiteral("请选择房间！"), this);
            return;
        }
        // A room index as stored by fillMoveRooms.
        room = m_moveRoom->currentData().toInt();
    }
    // On refusal, nothing has changed, so the grid is left as it is.
    const QString refusal = moveResident(m_allocation, m_residents, m_rooms.rooms, resident, room);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    showRows();
}

bool IntakeDialog::commit()
{
    if (m_lodged > 0)
        return false;
    QList<IntakePlace> places;
    for (qsizetype i = 0; i < m_ready.size(); ++i) {
        const Placement &p = m_allocation.placements.at(i);
        if (!p.placed())
            continue;
        const IntakeRoom &room = m_rooms.rooms.at(p.room);
        // The row index into m_rows identifies whom commitIntake writes; the bed is the proposed
        // bed number.
        places << IntakePlace{m_ready.at(i), room.building, room.floor, room.room, p.bed};
    }
    if (places.isEmpty()) {
        info(QStringLiteral("没有可以分配床位的人员！"), this);
        return false;
    }
    // The count left out includes rows that could never be placed.
    const int left = int(m_rows.size() - places.size());
    QString question = QStringLiteral("确定为%1人分配床位并登记入住吗？").arg(places.size());
    if (left > 0)
        question += QStringLiteral("\n另有%1人没有分配，不会登记。").arg(left);
    if (info(question, this, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return false;
    // A copy first, as before a restore: many residents are written at once.
    const AutomaticBackup backup = makeAutomaticBackup(m_db, this);
    if (!goOnAfterFailedBackup(backup, QStringLiteral("仍要分配床位吗？分配前的数据将没有备份。"), this))
        return false;
    const IntakeCommit outcome = commitIntake(m_db, m_rows, places, m_registrar);
    if (!outcome.written()) {
        info(outcome.refusal, this);
        // The rooms have changed under the proposal: propose again over what the file holds now.
        readRows();
        return false;
    }
    // A positive count locks propose, moveCurrent and commit until readRows runs again.
    m_lodged = outcome.lodged;
    showNotice();
    emit committed();
    // The rules are remembered once they were used; the residents are lodged whatever happens to this.
    storeAllocationRules(m_db, rulesShown(), m_registrar);
    // Shown after the rules are stored, so that notice comes last.
    notice(QStringLiteral("已为%1人分配床位。可以打印或导出分配通知。").arg(m_lodged), this);
    return true;
}

void IntakeDialog::showNotice()
{
    // The notice: the placed residents only, with their room and bed.
    const QList<GridColumn> columns = {GridColumn::of(u"xingming", u"姓名", 90).count(u"共0人"),
                                       GridColumn::of(u"bumen", u"部门", 120),
                                       GridColumn::of(u"banji", u"班级", 80),
                                       GridColumn::of(u"louhao", u"楼号", 90),
                                       GridColumn::of(u"louceng", u"楼层", 70),
                                       GridColumn::of(u"fangjianhao", u"房间", 70),
                                       GridColumn::of(u"chuangwei", u"床位", 50)};
    const QStringList fields = fieldsOf(columns);
    QVector<QVariant> cells;
    // Only placed residents are listed, in the order of the ready rows.
    for (qsizetype i = 0; i < m_ready.size(); ++i) {
        const Placement &p = m_allocation.placements.at(i);
        if (!p.placed())
            continue;
        const IntakeRow &row = m_rows.at(m_ready.at(i));
        const IntakeRoom &room = m_rooms.rooms.at(p.room);
        cells << row.input.xingming << row.input.bumen << row.className << room.building << room.floor
              << room.room << QVariant(qlonglong(p.bed));
    }
    // The notice replaces the resident rows in the same grid, so print and export pick it up
    // without further steps.
    m_table_->setRows(fields, std::move(cells));
    m_grid->setColumns(columns);
    m_figures->setText(
        QStringLiteral("已为%1人分配床位并登记入住。下表为分配通知，可以打印或导出。").arg(m_lodged));
    m_commitButton->setEnabled(false);
    m_moveButton->setEnabled(false);
    m_unplaceButton->setEnabled(false);
    m_printButton->setEnabled(true);
    m_exportButton->setEnabled(true);
}

bool IntakeDialog::exportNotice(const QString &path)
{
    // Takes the rows as the grid shows them. With nothing to take, the export ends with false and
    // no message.
    const std::optional<ExportTable> table = shownTable(*m_grid, QStringLiteral("分配通知"));
    if (!table)
        return false;
    const ExportResult result = XlsxExport().write(*table, path);
    if (!result.written())
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.cause), this);
    return result.written();
}
