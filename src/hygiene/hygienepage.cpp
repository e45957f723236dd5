/*
 * Shows hygiene inspections. A left panel holds a sheet where the scores and remarks of every room
 * on one floor for one day are typed and saved together. On the right is a list over a date range,
 * with the average score of the shown rows in its footer, and a second grid of building and floor
 * averages over the same range. The sheet remembers the place it was filled for (m_sheetBuilding,
 * m_sheetFloor, m_sheetDay) and whether anything was typed since (m_sheetTyped). A change of
 * building, floor or day asks before discarding typed scores and otherwise puts the pickers back.
 */
#include "hygiene/hygienepage.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "hygiene/hygienecolumns.h"
#include "hygiene/hygienestore.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the entry sheet, in the order of its header labels.
enum SheetColumn
{
    RoomColumn,
    ScoreColumn,
    RemarkColumn,
};

// Remarks longer than this many QString characters are refused when saving.
constexpr int remarkLimit = 50;

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

DatePicker *datePicker(QWidget *parent, const char *name, const QDate &day)
{
    auto *picker = new DatePicker(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDate(day);
    return picker;
}

} // namespace

InspectionsPage::InspectionsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableInspections"), QStringLiteral("DBGridInspections"), parent),
      m_login(login)
{
    setObjectName(QStringLiteral("inspectionsPage"));
    m_list->setDateTimeFields({InspectionColumn::jcrq});
    m_grid->setColumns({
        GridColumn::of(InspectionColumn::louhao, u"楼号", 60).count(u"共0条"),
        GridColumn::of(InspectionColumn::louceng, u"楼层", 50),
        GridColumn::of(InspectionColumn::fangjianhao, u"房间号", 60),
        GridColumn::of(InspectionColumn::jcrq, u"检查日期", 90),
        GridColumn::of(InspectionColumn::fenshu, u"分数", 70).freeText(),
        GridColumn::of(InspectionColumn::beizhu, u"备注", 200),
        GridColumn::of(InspectionColumn::czy, u"检查人", 70),
    });
    // Several rows can be selected, so one delete removes them all.
    m_grid->setMultiSelect(true);
    m_grid->exporter()->setTitle(QStringLiteral("卫生检查"));

    // Filled by reloadList with the same date range as the list.
    m_averages = new MemTable(this);
    m_averages->setObjectName(QStringLiteral("MemTableInspectionAverages"));
    m_averagesGrid = new DataGrid(this);
    m_averagesGrid->setObjectName(QStringLiteral("DBGridInspectionAverages"));
    m_averagesGrid->setTable(m_averages);
    m_averagesGrid->setColumns({
        GridColumn::of(InspectionAverageColumn::louhao, u"楼号", 60),
        GridColumn::of(InspectionAverageColumn::louceng, u"楼层", 60),
        GridColumn::of(InspectionAverageColumn::cs, u"检查次数", 70),
        GridColumn::of(InspectionAverageColumn::pjf, u"平均分", 70).format(u"0.0"),
        GridColumn::of(InspectionAverageColumn::zdf, u"最低分", 70),
    });
    m_averagesGrid->setFilterRowVisible(false);
    m_averagesGrid->setFooterVisible(false);
    m_averagesGrid->exporter()->setTitle(QStringLiteral("卫生检查平均分"));

    auto *right = new QVBoxLayout;
    right->addLayout(buildListBar());
    // The list gets three parts of the height for every one part given to the averages grid.
    right->addWidget(m_grid, 3);
    auto *averagesTitle = new QLabel(QStringLiteral("各楼、各层平均分"), this);
    right->addWidget(averagesTitle);
    right->addWidget(m_averagesGrid, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildEntryPanel());
    layout->addLayout(right, 1);

    // Each time the grid recalculates its sums, the score footer is replaced with the average of
    // the rows it shows.
    connect(m_grid, &DataGrid::sumListAfterRecalcAll, this, [this] { showAverageScore(); });
}

QWidget *InspectionsPage::buildEntryPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("按楼层录入"), this);
    panel->setObjectName(QStringLiteral("inspectionEntryPanel"));
    panel->setFont(yaheiFont(11));
    panel->setFixedWidth(300);
    // Only the building and floor boxes are used: the sheet lists every room of the floor, so the
    // room box is hidden.
    m_picker = new RoomPicker(m_db, RoomPicker::Mode::ListOnly, panel, QStringLiteral("inspectionBuilding"),
                              QStringLiteral("inspectionFloor"), QStringLiteral("inspectionRoom"));
    m_picker->roomBox()->hide();
    m_day = datePicker(panel, "inspectionDate", QDate::currentDate());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("楼号"), m_picker->buildingBox());
    form->addRow(QStringLiteral("楼层"), m_picker->floorBox());
    form->addRow(QStringLiteral("检查日期"), m_day);

    // Starts with no rows; fillSheet sets one row per room.
    m_sheet = new QTableWidget(0, 3, panel);
    m_sheet->setObjectName(QStringLiteral("floorSheet"));
    m_sheet->setHorizontalHeaderLabels(
        {QStringLiteral("房间号"), QStringLiteral("分数"), QStringLiteral("备注")});
    m_sheet->horizontalHeader()->setStretchLastSection(true);
    m_sheet->setColumnWidth(RoomColumn, 60);
    m_sheet->setColumnWidth(ScoreColumn, 50);
    m_sheet->verticalHeader()->hide();
    // Any trigger starts editing, so typing into a cell edits it at once.
    m_sheet->setEditTriggers(QAbstractItemView::AllEditTriggers);

    QPushButton *save = button(panel, "saveFloorSheet", QStringLiteral("保存本层"));
    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addWidget(m_sheet, 1);
    column->addWidget(save);

    // The picker refills the floors first: it connected before this page did.
    connect(m_picker->buildingBox(), &QComboBox::currentIndexChanged, this,
            reported([this] { sheetPlaceChanged(); }));
    connect(m_picker->floorBox(), &QComboBox::currentIndexChanged, this,
            reported([this] { sheetPlaceChanged(); }));
    // A new day is a new place as well, since the sheet holds one day's scores.
    connect(m_day, &QDateEdit::dateChanged, this, reported([this] { sheetPlaceChanged(); }));
    // Any cell change marks the sheet as typed; fillSheet blocks the sheet's signals so its own
    // filling does not.
    connect(m_sheet, &QTableWidget::itemChanged, this, [this] { m_sheetTyped = true; });
    connect(save, &QPushButton::clicked, this, reported([this] { saveSheet(); }));
    return panel;
}

QLayout *InspectionsPage::buildListBar()
{
    // The list starts with the last 30 days up to today.
    m_from = datePicker(this, "inspectionFrom", QDate::currentDate().addDays(-30));
    m_to = datePicker(this, "inspectionTo", QDate::currentDate());
    QPushButton *query = button(this, "inspectionQuery", QStringLiteral("查询"));
    m_below = new QLineEdit(this);
    m_below->setObjectName(QStringLiteral("belowScore"));
    m_below->setFixedWidth(50);
    limitInput(m_below, 3, QStringLiteral("分数线"));
    QPushButton *below = button(this, "listBelowScore", QStringLiteral("列出低于此分的房间"));
    QPushButton *remove = button(this, "deleteInspection", QStringLiteral("删除"));
    QPushButton *excel = button(this, "inspectionExcelButton", QStringLiteral("导出Excel"));

    // Two rows, so that the bar fits beside the entry panel on a 1024-pixel screen.
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("日期从"), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(m_to);
    dates->addWidget(query);
    dates->addStretch(1);
    dates->addWidget(remove);
    dates->addWidget(excel);
    auto *scores = new QHBoxLayout;
    scores->addWidget(new QLabel(QStringLiteral("分数线"), this));
    scores->addWidget(m_below);
    scores->addWidget(below);
    scores->addStretch(1);
    auto *bar = new QVBoxLayout;
    bar->addLayout(dates);
    bar->addLayout(scores);

    connect(query, &QPushButton::clicked, this, reported([this] { reloadList(); }));
    connect(below, &QPushButton::clicked, this, reported([this] { listBelowScore(); }));
    connect(remove, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    // Exports the inspections list, not the averages grid.
    connect(excel, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Xlsx); }));
    return bar;
}

QString InspectionsPage::listStatement() const
{
    // The statement depends on what hasInspections reports for this database.
    return inspectionsListStatement(hasInspections(m_db));
}

void InspectionsPage::opened()
{
    // The floor picked stays picked; scores typed and not saved stay too.
    m_picker->refillBuildings();
    // Puts the pickers back on the remembered place, since refilling the buildings may have moved
    // them.
    restoreSheetPlace();
    if (!m_sheetTyped)
        fillSheet();
}

void InspectionsPage::reloadList()
{
    // A reversed range is refused before anything is queried.
    if (m_from->date() > m_to->date()) {
        info(QStringLiteral("开始日期不能晚于结束日期！"), this);
        return;
    }
    ensureOpen(m_db);
    // The end bound is the midnight after the last day, so that whole day is included; a range of
    // a single day spans 24 hours.
    const SqlParams range = {{QStringLiteral("from"), QDateTime(m_from->date(), QTime(0, 0))},
                             {QStringLiteral("to"), QDateTime(m_to->date().addDays(1), QTime(0, 0))}};
    const bool exists = hasInspections(m_db);
    loadList(inspectionsListStatement(exists), range);
    // The averages use the same range as the list.
    m_averages->load(m_db, inspectionAveragesStatement(exists), range);
}

void InspectionsPage::showAverageScore()
{
    // Averages the scores of the rows the grid shows after its filter: shown scores of 80, 90 and
    // 95 sum to 265 and display as 平均88.3. A score that does not read as a number counts as 0.
    const int column = m_grid->columnOf(InspectionColumn::fenshu);
    double sum = 0;
    const int shown = m_grid->shownRowCount();
    for (int row = 0; row < shown; ++row)
        sum += m_list->value(m_grid->sourceRow(row), InspectionColumn::fenshu).toDouble();
    // When no rows are shown the footer is empty, which also avoids dividing by zero.
    m_grid->setFooterText(
        column, shown == 0 ? QString() : QStringLiteral("平均%1").arg(QString::number(sum / shown, 'f', 1)));
}

void InspectionsPage::sheetPlaceChanged()
{
    // With typed scores, any answer but Ok keeps them: the pickers go back to the place they were
    // typed for and the sheet is not refilled.
    if (m_sheetTyped && info(QStringLiteral("%1 %2 %3 输入的分数尚未保存，放弃这些输入吗？")
                                 .arg(m_sheetBuilding, m_sheetFloor, formatDate(m_sheetDay)),
                             this, InfoAnswer::Cancel) != InfoAnswer::Ok) {
        restoreSheetPlace();
        return;
    }
    fillSheet();
}

void InspectionsPage::restoreSheetPlace()
{
    QComboBox *building = m_picker->buildingBox();
    QComboBox *floor = m_picker->floorBox();
    // Blocked so that setting the boxes and the day does not call sheetPlaceChanged again.
    const QSignalBlocker buildingBlocker(building);
    const QSignalBlocker floorBlocker(floor);
    const QSignalBlocker dayBlocker(m_day);
    building->setCurrentIndex(building->findText(m_sheetBuilding));
    // The floors are refilled for the building just set before the floor is looked up in them; a
    // building or floor no longer listed gives index -1, meaning no selection.
    m_picker->refillFloors();
    floor->setCurrentIndex(floor->findText(m_sheetFloor));
    m_day->setDate(m_sheetDay);
}

void InspectionsPage::fillSheet()
{
    // The place is remembered before reading, so a later save and the discard question name the
    // place the sheet shows.
    m_sheetBuilding = trimBlanks(m_picker->building());
    m_sheetFloor = trimBlanks(m_picker->floor());
    m_sheetDay = m_day->date();
    // Without a floor, the sheet is emptied.
    const QList<InspectionSheetRow> rows = m_sheetFloor.isEmpty()
                                               ? QList<InspectionSheetRow>()
                                               : floorSheet(m_db, m_sheetBuilding, m_sheetFloor, m_sheetDay);
    // Blocked so that filling does not mark the sheet as typed; the flag is reset here instead.
    const QSignalBlocker blocker(m_sheet);
    m_sheetTyped = false;
    // Clearing to 0 rows first drops the old items before the new rows are filled.
    m_sheet->setRowCount(0);
    m_sheet->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        auto *room = new QTableWidgetItem(rows.at(i).fangjianhao);
        // Room numbers cannot be edited; only the score and remark can.
        room->setFlags(room->flags() & ~Qt::ItemIsEditable);
        m_sheet->setItem(i, RoomColumn, room);
        m_sheet->setItem(i, ScoreColumn, new QTableWidgetItem(rows.at(i).fenshu));
        m_sheet->setItem(i, RemarkColumn, new QTableWidgetItem(rows.at(i).beizhu));
    }
}

void InspectionsPage::saveSheet()
{
    // An empty sheet means no floor is picked or floorSheet returned no rooms.
    if (m_sheet->rowCount() == 0) {
        info(QStringLiteral("请先选择楼号和楼层！"), this);
        return;
    }
    m_sheet->setCurrentItem(nullptr); // commits a cell still being edited
    // Checks the remembered day, the one the sheet was filled for.
    if (const QString future = dateAfterTodayRefusal(QStringLiteral("检查日期"), m_sheetDay);
        !future.isEmpty()) {
        info(future, this);
        return;
    }
    // One FloorInspection carries the whole floor: its place, one row per room, and the account.
    FloorInspection sheet{m_sheetBuilding, m_sheetFloor, m_sheetDay, {}, m_login.account};
    for (int i = 0; i < m_sheet->rowCount(); ++i) {
        // fillSheet sets an item in all three columns of every row, so item() is not null here.
        const QString remark = m_sheet->item(i, RemarkColumn)->text();
        // The first over-long remark stops the save, and nothing is stored.
        if (remark.size() > remarkLimit) {
            info(QStringLiteral("房间 %1 的备注最多 %2 个字")
                     .arg(m_sheet->item(i, RoomColumn)->text())
                     .arg(remarkLimit),
                 this);
            return;
        }
        sheet.rows.append(
            {m_sheet->item(i, RoomColumn)->text(), m_sheet->item(i, ScoreColumn)->text(), remark});
    }
    // A non-empty text from saveFloorInspection means the sheet was refused; it is shown and
    // neither the list nor the sheet is reloaded.
    const QString refusal = saveFloorInspection(m_db, sheet);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // The list is reloaded and the sheet refilled from what was saved, which also clears the typed
    // flag.
    reloadList();
    fillSheet();
}

void InspectionsPage::deleteClick()
{
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    QList<int> ids;
    // Selected grid rows are mapped to rows of the list table before the ids are read.
    for (int row : m_grid->selectedSourceRows())
        ids << sqlInt(m_list->value(row, InspectionColumn::id));
    deleteInspections(m_db, ids, m_login.account);
    reloadList();
    // Deleted inspections may appear on the sheet, so it is read again unless scores have been
    // typed there.
    if (!m_sheetTyped)
        fillSheet();
}

void InspectionsPage::listBelowScore()
{
    // readScore gives no value when the text is not a whole score from 0 to maxScore.
    const std::optional<int> score = readScore(m_below->text());
    if (!score) {
        info(QStringLiteral("分数线“%1”不是 0 到 %2 的整数！").arg(trimBlanks(m_below->text())).arg(maxScore),
             this);
        return;
    }
    // Filters the score column with a text such as "<60" for a line of 60, then sorts that column
    // ascending so the lowest scores come first.
    m_grid->setFilterText(m_grid->columnOf(InspectionColumn::fenshu), QStringLiteral("<%1").arg(*score));
    m_grid->setSortColumns({{m_grid->columnOf(InspectionColumn::fenshu), Qt::AscendingOrder}});
}
