/*
 * Builds the room-board page and routes data between the database, the BoardView and the side
 * panel. loadBuilding reads one building with loadBoard into the view, then refills the department
 * and floor choices from it, turns the filter widgets into a BoardFilter and sets the totals. The
 * view's signals drive the residents list, direct check-in and the per-tile menu. Transfer and
 * check-out run their dialogs here; after a write the building is read again, the room is found
 * again by its louceng and fangjianhao, and occupancyChanged is emitted. m_stale defers every read
 * until the page is shown.
 */
#include "roomboard/roomboardpage.h"

#include "core/dateformat.h"
#include "residents/askingwrite.h"
#include "residents/checkoutdialog.h"
#include "residents/frontdeskstore.h"
#include "residents/residentnames.h"
#include "roomboard/boardlegend.h"
#include "roomboard/boardprint.h"
#include "roomboard/boardview.h"
#include "roomboard/transferintodialog.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Always item 0 of the sex combo; applyFilter and filterText treat index 0 as no restriction, so
// this text never reaches the filter.
const QString anySex = QStringLiteral("全部");
// Kept as item 0 by refillFilterChoices, so index 0 means any department however the list below it
// changes.
const QString anyDepartment = QStringLiteral("全部部门");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(yaheiFont(12));
    return label;
}

// The object name comes from Latin-1 text; tip and font are set here so every tool button looks
// alike.
QPushButton *toolButton(const char *name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setFont(yaheiFont(12));
    button->setAutoDefault(false);
    return button;
}

// Sets the combo's items, keeping the current text when it is still offered.
void refill(QComboBox *box, const QStringList &items)
{
    // Clearing and refilling would emit currentIndexChanged, which is wired to applyFilter;
    // blocking lets the caller apply once, after all combos are refilled.
    const QSignalBlocker quiet(box);
    const QString current = box->currentText();
    box->clear();
    box->addItems(items);
    // Keeps the choice by its text, e.g. a department still present in the new building stays
    // chosen, while one it lacks falls back to item 0, the open choice.
    const int again = box->findText(current);
    box->setCurrentIndex(again >= 0 ? again : 0);
}

} // namespace

// Nothing is read from the database here: m_stale starts true, so the first showEvent calls
// reload.
RoomBoardPage::RoomBoardPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("roomBoardPage"));
    m_view = new BoardView(this);
    m_view->setObjectName(QStringLiteral("boardView"));

    auto *legend = new BoardLegend(this);
    legend->setObjectName(QStringLiteral("boardLegend"));
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("boardTotals"));
    m_totals->setFont(yaheiFont(12, true));
    auto *keyLine = new QHBoxLayout;
    keyLine->addWidget(legend);
    keyLine->addStretch(1);
    keyLine->addWidget(m_totals);

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_roomTitle = new QLabel(QStringLiteral("单击房间查看住宿人员"), side);
    m_roomTitle->setObjectName(QStringLiteral("boardRoomTitle"));
    m_roomTitle->setFont(yaheiFont(13, true));
    m_roomTitle->setWordWrap(true);
    // Starts with no rows; showRoom sets the count for the chosen room.
    m_residents = new QTableWidget(0, 3, side);
    m_residents->setObjectName(QStringLiteral("boardResidents"));
    m_residents->setHorizontalHeaderLabels(
        {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("部门")});
    m_residents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection is what residentsToCheckOut relies on, since selectedRows reports only
    // rows that are fully selected.
    m_residents->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_residents->verticalHeader()->hide();
    m_residents->horizontalHeader()->setStretchLastSection(true);
    m_residents->setColumnWidth(0, 80);
    m_residents->setColumnWidth(1, 40);
    sideLayout->addWidget(buildTools(side));
    sideLayout->addWidget(m_roomTitle);
    sideLayout->addWidget(m_residents, 1);

    auto *split = new QSplitter(this);
    split->setObjectName(QStringLiteral("boardSplitter"));
    split->addWidget(m_view);
    split->addWidget(side);
    // Extra width goes to the board; 760 and 220 are only the starting split.
    split->setStretchFactor(0, 1);
    split->setSizes({760, 220});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildFilters());
    layout->addLayout(keyLine);
    layout->addWidget(split, 1);

    // An index of -1 (no room) resets the title and empties the list.
    connect(m_view, &BoardView::currentRoomChanged, this,
            [this](int index) { runReported([&] { showRoom(index); }); });
    connect(m_view, &BoardView::roomActivated, this, [this](int index) {
        // A free bed: straight to the check-in; a full room only shows who lives there.
        if (index >= 0 && m_view->building().rooms.at(index).freeBeds() > 0 &&
            m_view->building().rooms.at(index).id != 0)
            runReported([&] { checkInTo(index); });
    });
    connect(m_view, &BoardView::roomMenuRequested, this, [this](int index, const QPoint &at) {
        QMenu *menu = tileMenu(index, this);
        // The menu is built anew for each request and parented to the page; popup does not block,
        // so the menu frees itself when it closes rather than being deleted here.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
}

QWidget *RoomBoardPage::buildFilters()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("boardFilters"));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(0, 0, 0, 0);
    m_building = new QComboBox(bar);
    m_building->setObjectName(QStringLiteral("boardBuilding"));
    m_building->setMinimumContentsLength(6);
    m_sex = new QComboBox(bar);
    m_sex->setObjectName(QStringLiteral("boardSex"));
    m_sex->addItems({anySex, QStringLiteral("男"), QStringLiteral("女")});
    m_sex->setMinimumWidth(62);
    m_sex->setToolTip(QStringLiteral("只住该性别人员的房间和空房间"));
    m_department = new QComboBox(bar);
    m_department->setObjectName(QStringLiteral("boardDepartment"));
    m_department->setMinimumContentsLength(8);
    m_department->addItem(anyDepartment);
    m_department->setToolTip(QStringLiteral("住有该部门人员的房间"));
    m_minFree = new QSpinBox(bar);
    m_minFree->setObjectName(QStringLiteral("boardMinFree"));
    // 0 is passed on as minFreeBeds and is left out of filterText.
    m_minFree->setRange(0, 99);
    m_minFree->setToolTip(QStringLiteral("至少有这么多空床的房间；0 为不限"));
    m_floorFrom = new QComboBox(bar);
    m_floorFrom->setObjectName(QStringLiteral("boardFloorFrom"));
    m_floorTo = new QComboBox(bar);
    m_floorTo->setObjectName(QStringLiteral("boardFloorTo"));
    for (QComboBox *box : {m_building, m_sex, m_department, m_floorFrom, m_floorTo})
        box->setFont(yaheiFont(12));
    m_minFree->setFont(yaheiFont(12));

    line->addWidget(caption(QStringLiteral("楼号"), bar));
    line->addWidget(m_building);
    line->addWidget(caption(QStringLiteral("性别"), bar));
    line->addWidget(m_sex);
    line->addWidget(caption(QStringLiteral("部门"), bar));
    line->addWidget(m_department);
    line->addWidget(caption(QStringLiteral("空床至少"), bar));
    line->addWidget(m_minFree);
    line->addWidget(caption(QStringLiteral("楼层"), bar));
    line->addWidget(m_floorFrom);
    line->addWidget(caption(QStringLiteral("至"), bar));
    line->addWidget(m_floorTo);
    line->addStretch(1);

    // A building change reads the whole building again; the other filters below only re-filter the
    // building already loaded.
    connect(m_building, &QComboBox::currentIndexChanged, this, reported([this] { loadBuilding(); }));
    for (QComboBox *box : {m_sex, m_department, m_floorFrom, m_floorTo})
        connect(box, &QComboBox::currentIndexChanged, this, reported([this] { applyFilter(); }));
    connect(m_minFree, &QSpinBox::valueChanged, this, reported([this] { applyFilter(); }));
    return bar;
}

QWidget *RoomBoardPage::buildTools(QWidget *parent)
{
    auto *tools = new QWidget(parent);
    tools->setObjectName(QStringLiteral("boardTools"));
    auto *grid = new QGridLayout(tools);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    QPushButton *smaller =
        toolButton("boardZoomOut", QStringLiteral("缩小"), QStringLiteral("缩小（Ctrl+滚轮）"), tools);
    QPushButton *larger =
        toolButton("boardZoomIn", QStringLiteral("放大"), QStringLiteral("放大（Ctrl+滚轮）"), tools);
    QPushButton *fit =
        toolButton("boardFit", QStringLiteral("适合窗口"), QStringLiteral("整栋楼显示在窗口中"), tools);
    QPushButton *print =
        toolButton("boardPrint", QStringLiteral("打印"), QStringLiteral("打印本楼房态图"), tools);
    QPushButton *pdf =
        toolButton("boardPdf", QStringLiteral("存PDF"), QStringLiteral("本楼房态图保存为PDF"), tools);
    QPushButton *png =
        toolButton("boardPng", QStringLiteral("存图片"), QStringLiteral("本楼房态图保存为PNG图片"), tools);
    grid->addWidget(smaller, 0, 0);
    grid->addWidget(larger, 0, 1);
    grid->addWidget(fit, 0, 2);
    grid->addWidget(print, 1, 0);
    grid->addWidget(pdf, 1, 1);
    grid->addWidget(png, 1, 2);
    // One step multiplies or divides by 1.25, so a click on 放大 then 缩小 returns e.g. 1.0 → 1.25 →
    // 1.0.
    connect(smaller, &QPushButton::clicked, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    connect(larger, &QPushButton::clicked, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    connect(fit, &QPushButton::clicked, this, [this] { m_view->fitToWindow(); });
    // The print preview gets filterText so the sheet states which filters were on.
    connect(print, &QPushButton::clicked, this,
            reported([this] { previewBoard(*m_view, filterText(), this); }));
    connect(pdf, &QPushButton::clicked, this, reported([this] { exportPdf(); }));
    connect(png, &QPushButton::clicked, this, reported([this] { exportPng(); }));
    return tools;
}

void RoomBoardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reads only when marked stale, either from the start or by hideEvent or dataChanged while
    // hidden.
    if (m_stale)
        runReported([this] { reload(); });
}

void RoomBoardPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Payments, readings and repairs change their marks from other pages: shown again, the board reads
    // the building again (one read, well within a building switch).
    m_stale = true;
}

void RoomBoardPage::dataChanged()
{
    // Visible: read at once; hidden: deferred to the next showEvent.
    if (isVisible())
        reload();
    else
        m_stale = true;
}

void RoomBoardPage::reload()
{
    // Cleared first so a show that follows does not read a second time.
    m_stale = false;
    {
        // Signals are blocked because loadBuilding is called once, explicitly, below; otherwise
        // the refill would load the building twice.
        const QSignalBlocker quiet(m_building);
        const QString current = m_building->currentText();
        m_building->clear();
        m_building->addItems(boardBuildings(m_db));
        const int again = m_building->findText(current);
        // Keeps the chosen building by its text; if it is gone, the first one; with no buildings
        // at all, index -1.
        m_building->setCurrentIndex(again >= 0 ? again : (m_building->count() > 0 ? 0 : -1));
    }
    loadBuilding();
}

void RoomBoardPage::showPlace(const QString &louhao, const QString &louceng)
{
    m_stale = false;
    {
        const QSignalBlocker quiet(m_building);
        m_building->clear();
        m_building->addItems(boardBuildings(m_db));
        // A louhao not in the list falls back to the first building (findText gives -1, max makes
        // it 0).
        m_building->setCurrentIndex(std::max(0, m_building->findText(louhao.trimmed())));
    }
    // Must run before the floor lookup, since it refills the floor combos from the new building.
    loadBuilding();
    const QString floor = louceng.trimmed();
    // Item 0 of m_floorFrom is the open end, so a found floor is at index 1 or more.
    const int at = m_floorFrom->findText(floor);
    {
        // Both ends are set before a single applyFilter, so the board is not filtered on a
        // half-set range.
        const QSignalBlocker quietFrom(m_floorFrom);
        const QSignalBlocker quietTo(m_floorTo);
        // Both ends on the same item restrict the board to that one floor, e.g. item 3 gives
        // lowestFloor = highestFloor = 2; an empty or unknown floor leaves both ends open.
        m_floorFrom->setCurrentIndex(floor.isEmpty() || at < 0 ? 0 : at);
        m_floorTo->setCurrentIndex(floor.isEmpty() || at < 0 ? 0 : at);
    }
    applyFilter();
    // Scrolls only when a floor was given; it is not checked that the text was found.
    if (!floor.isEmpty())
        m_view->scrollToFloor(floor);
}

void RoomBoardPage::loadBuilding()
{
    // setBuilding comes first because the refill below reads departments and floors from the
    // view's building.
    m_view->setBuilding(loadBoard(m_db, m_building->currentText()));
    refillFilterChoices();
    applyFilter();
    // The totals come from the whole building, not only the rows the filter matches.
    m_totals->setText(boardTotalsText(boardTotals(m_view->building())));
}

void RoomBoardPage::refillFilterChoices()
{
    // boardDepartments gives the departments of the view's building, listed after the open choice.
    refill(m_department, QStringList{anyDepartment} + boardDepartments(m_view->building()));
    // Floors by their texts; the first item leaves the end open.
    QStringList floors = m_view->building().floors;
    // Item i + 1 is building().floors[i]; applyFilter subtracts one to get that index back.
    refill(m_floorFrom, QStringList{QStringLiteral("最低")} + floors);
    refill(m_floorTo, QStringList{QStringLiteral("最高")} + floors);
}

void RoomBoardPage::applyFilter()
{
    BoardFilter filter;
    // Index 0 is the open choice, so the filter field stays empty, meaning any.
    if (m_sex->currentIndex() > 0)
        filter.sex = m_sex->currentText();
    if (m_department->currentIndex() > 0)
        filter.department = m_department->currentText();
    filter.minFreeBeds = m_minFree->value();
    // Item 0 gives -1, the open end; item 1 gives 0, the first entry of building().floors. E.g. 最低
    // to item 4 gives lowestFloor = -1, highestFloor = 3.
    filter.lowestFloor = m_floorFrom->currentIndex() - 1;
    filter.highestFloor = m_floorTo->currentIndex() - 1;
    m_view->setFilter(filter);
}

// Empty when no filter is set; otherwise the set filters joined by a full-width comma.
QString RoomBoardPage::filterText() const
{
    QStringList parts;
    if (m_sex->currentIndex() > 0)
        parts << QStringLiteral("性别 ") + m_sex->currentText();
    if (m_department->currentIndex() > 0)
        parts << QStringLiteral("部门 ") + m_department->currentText();
    if (m_minFree->value() > 0)
        parts << QStringLiteral("空床至少 %1").arg(m_minFree->value());
    // Shown when either end is set; the open end appears as its own item text (最低 or 最高).
    if (m_floorFrom->currentIndex() > 0 || m_floorTo->currentIndex() > 0)
        parts << QStringLiteral("楼层 %1 至 %2").arg(m_floorFrom->currentText(), m_floorTo->currentText());
    return parts.join(QStringLiteral("，"));
}

void RoomBoardPage::showRoom(int index)
{
    // Cleared first so that neither -1 nor a new room keeps the previous room's rows.
    m_residents->setRowCount(0);
    if (index < 0) {
        m_roomTitle->setText(QStringLiteral("单击房间查看住宿人员"));
        return;
    }
    const BoardRoom &room = m_view->building().rooms.at(index);
    // Two lines: the building's louhao with the room's louceng and fangjianhao, then lodged()
    // against beds.
    m_roomTitle->setText(QStringLiteral("%1 %2 %3\n住%4人，标配%5人")
                             .arg(m_view->building().louhao, room.louceng, room.fangjianhao)
                             .arg(room.lodged())
                             .arg(room.beds));
    // One row per lodged resident, read from room.residents in the same order.
    m_residents->setRowCount(room.lodged());
    for (int row = 0; row < room.lodged(); ++row) {
        const BoardResident &r = room.residents.at(row);
        const QStringList texts = {r.xingming, r.sex, r.bumen};
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new QTableWidgetItem(texts.at(column));
            // Every cell of a row holds the resident's id; residentsToCheckOut reads it from
            // column 0.
            cell->setData(Qt::UserRole, r.id);
            m_residents->setItem(row, column, cell);
        }
    }
}

// index must be valid in building().rooms, which at() requires; the louhao comes from the building
// and the rest from the room.
LodgingPlace RoomBoardPage::placeOf(int index) const
{
    const BoardRoom &room = m_view->building().rooms.at(index);
    return {m_view->building().louhao, room.louceng, room.fangjianhao};
}

QMenu *RoomBoardPage::tileMenu(int index, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("boardTileMenu"));
    const BoardRoom &room = m_view->building().rooms.at(index);
    // One entry per menu action: object name, text, the member to call, and whether it is enabled.
    const struct
    {
        const char *name;
        QString text;
        void (RoomBoardPage::*act)(int);
        bool enabled;
    } actions[] = {
        {"boardCheckIn", QStringLiteral("入住…"), &RoomBoardPage::checkInTo, room.id != 0},
        {"boardTransferIn", QStringLiteral("调房到此房间…"), &RoomBoardPage::transferInto, room.id != 0},
        {"boardCheckOut", QStringLiteral("退房…"), &RoomBoardPage::checkOutOf, room.lodged() > 0},
        {"boardRepair", QStringLiteral("报修…"), &RoomBoardPage::repairOf, room.id != 0},
    };
    for (const auto &a : actions) {
        QAction *action = menu->addAction(a.text);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setEnabled(a.enabled);
        // The member pointer and index are copied into the slot, so the action acts on the tile
        // the menu was opened for.
        const auto act = a.act;
        // Each slot is wrapped by reported, like the page's other actions.
        connect(action, &QAction::triggered, this, reported([this, act, index] { (this->*act)(index); }));
    }
    return menu;
}

void RoomBoardPage::checkInTo(int index)
{
    // Only hands the room on; that page writes, so the board is not read again here.
    emit checkInRequested(placeOf(index));
}

void RoomBoardPage::repairOf(int index)
{
    emit repairRequested(placeOf(index));
}

// Moves a chosen resident into the room; the board is read again only when the dialog is accepted.
void RoomBoardPage::transferInto(int index)
{
    const LodgingPlace target = placeOf(index);
    // The callback is built before the dialog exists, so it captures this pointer by reference; it
    // is set before exec, so writeAsking gets the dialog when the callback runs.
    TransferIntoDialog *shown = nullptr;
    TransferIntoDialog dialog(
        m_db, target,
        [&](int id) {
            // Each question the move asks (a full room, the other sex) is answered before it is written.
            return writeAsking(
                       [&](ResidentConsent consent) {
                           // The consent from writeAsking is passed to transferResident together
                           // with the operator's account.
                           return transferResident(m_db, id, target, m_login.account, consent);
                       },
                       shown) != 0;
        },
        this);
    shown = &dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Occupancy changed, so the building is read again; the room's index may then differ, so it is
    // found again by louceng and fangjianhao (-1 if gone).
    loadBuilding();
    m_view->setCurrentRoom(m_view->roomIndex(target.louceng, target.fangjianhao));
    emit occupancyChanged();
}

QList<int> RoomBoardPage::residentsToCheckOut(int index, QStringList &names) const
{
    // Names are appended to the caller's list in the same order as the returned ids.
    const BoardRoom &room = m_view->building().rooms.at(index);
    QList<int> ids;
    // Rows chosen in the list beside the board, when it shows this room.
    if (index == m_view->currentRoom())
        for (const QModelIndex &row : m_residents->selectionModel()->selectedRows()) {
            ids << m_residents->item(row.row(), 0)->data(Qt::UserRole).toInt();
            names << m_residents->item(row.row(), 0)->text();
        }
    // A selection within the current room wins; with no selection, or for another room, every
    // resident of the room is taken.
    if (!ids.isEmpty())
        return ids;
    for (const BoardResident &r : room.residents) {
        ids << r.id;
        names << r.xingming;
    }
    return ids;
}

void RoomBoardPage::checkOutOf(int index)
{
    QStringList names;
    const QList<int> ids = residentsToCheckOut(index, names);
    // Reached when the room has no residents; nothing is asked or written.
    if (ids.isEmpty()) {
        info(QStringLiteral("该房间没有住宿人员！"), this);
        return;
    }
    const LodgingPlace place = placeOf(index);
    CheckOutResult result;
    // The question names every resident about to leave.
    CheckOutDialog dialog(
        checkOutQuestion(names, {}),
        [&](const QDateTime &when) {
            // A non-empty refusal for a date after today is returned before checkOutResidents
            // runs, so nothing is written; an empty return means the write went through.
            const QString future = dateAfterTodayRefusal(QStringLiteral("退房时间"), when.date());
            if (!future.isEmpty())
                return future;
            // result is captured by reference and read after the dialog closes.
            result = checkOutResidents(m_db, ids, when, m_login.account);
            // When refused, the message lists the residents in result.checkInLater.
            return result.refused() ? QStringLiteral("退房时间不能早于入住时间！（%1）")
                                          .arg(namesPreview(result.checkInLater))
                                    : QString();
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The board is read again even if nobody left, then the room is found again by louceng and
    // fangjianhao.
    loadBuilding();
    m_view->setCurrentRoom(m_view->roomIndex(place.louceng, place.fangjianhao));
    // Nobody was checked out because all were already out, so occupancyChanged is not emitted.
    if (result.checkedOut.isEmpty()) {
        info(QStringLiteral("所选人员都已退房：%1").arg(namesPreview(result.alreadyOut)), this);
        return;
    }
    emit occupancyChanged();
}

void RoomBoardPage::exportPdf()
{
    // The default name is made from the louhao and today's date as yyyy-MM-dd, placed in the
    // user's Documents folder.
    const QString name =
        QStringLiteral("房态图%1_%2.pdf")
            .arg(m_view->building().louhao, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(this, QStringLiteral("保存为PDF"), QDir(folder).filePath(name));
    dialog.setObjectName(QStringLiteral("boardFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
    // Appends .pdf when the typed name lacks a suffix.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // saveBoardPdf returns an empty text on success and the cause otherwise, shown with the path
    // in native separators.
    if (const QString cause = saveBoardPdf(*m_view, filterText(), QDate::currentDate(), path);
        !cause.isEmpty())
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), cause), this);
}

// Same path as exportPdf, with PNG as the filter, suffix and writer.
void RoomBoardPage::exportPng()
{
    const QString name =
        QStringLiteral("房态图%1_%2.png")
            .arg(m_view->building().louhao, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(this, QStringLiteral("保存为图片"), QDir(folder).filePath(name));
    dialog.setObjectName(QStringLiteral("boardFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // A non-empty cause from saveBoardPng is reported; success shows nothing.
    if (const QString cause = saveBoardPng(*m_view, filterText(), QDate::currentDate(), path);
        !cause.isEmpty())
        info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), cause), this);
}
