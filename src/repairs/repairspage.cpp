/*
 * Builds the page 报修管理, a grid of repair requests beside a panel for opening a request for a room
 * and starting, closing or deleting the selected one. Each button runs a click handler that checks
 * the form and calls the matching repairstore function. A refusal is shown with info. On success
 * the handler calls afterChange, which makes sure the connection is open, reloads the list,
 * reselects the affected request and emits repairsChanged. The equipment drop-down is refilled
 * from equipmentOfRoom each time the room text changes.
 */
#include "repairs/repairspage.h"

#include "core/dateformat.h"
#include "core/equipment.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "oplog/personaldataguard.h"
#include "repairs/repaircolumns.h"
#include "repairs/repairstore.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Each button gets an object name so that it can be found by that name.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

RepairsPage::RepairsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableRepairs"), QStringLiteral("DBGridRepairs"), parent), m_login(login)
{
    setObjectName(QStringLiteral("repairsPage"));
    // bxrq and wxrq are read as date-times. The cell hook below relies on this to detect the zero
    // date.
    m_list->setDateTimeFields({RepairColumn::bxrq, RepairColumn::wxrq});
    // The first column carries the row count and the cost column carries the sum, both shown in
    // the grid's footer.
    m_grid->setColumns({
        GridColumn::of(RepairColumn::bxrq, u"报修日期", 90).count(u"共0条").fits(u"2026-12-31"),
        GridColumn::of(RepairColumn::louhao, u"楼号", 60).fits(u"10号楼"),
        GridColumn::of(RepairColumn::louceng, u"楼层", 50),
        GridColumn::of(RepairColumn::fangjianhao, u"房号", 50),
        GridColumn::of(RepairColumn::shebei, u"设备", 60).fits(u"电热壶"),
        GridColumn::of(RepairColumn::neirong, u"报修内容", 200),
        GridColumn::of(RepairColumn::baoxiuren, u"报修人", 70).personalData(PersonalKind::Name),
        GridColumn::of(RepairColumn::zt, u"状态", 60).fits(u"维修中"),
        GridColumn::of(RepairColumn::wxrq, u"维修日期", 90).fits(u"2026-12-31"),
        GridColumn::of(RepairColumn::feiyong, u"维修费用", 80).format(u"￥0.00").sum(u"￥0.00"),
        GridColumn::of(RepairColumn::czy, u"登记人", 70),
    });
    // An open request has no repair date and no cost yet: blank, not the zero date or ￥0.00.
    const int fixColumn = m_grid->columnOf(RepairColumn::wxrq);
    const int costColumn = m_grid->columnOf(RepairColumn::feiyong);
    // The column indexes are captured once, after setColumns. The hook looks at the list's stored
    // values, not the formatted text. Example: an open request whose wxrq is the zero date and
    // whose feiyong is null shows two blank cells.
    m_grid->setCellTextHook([this, fixColumn, costColumn](int row, int column, const QString &text) {
        if (column == fixColumn && isZeroDate(sqlDateTime(m_list->value(row, RepairColumn::wxrq))))
            return QString();
        if (column == costColumn && m_list->value(row, RepairColumn::feiyong).isNull())
            return QString();
        return text;
    });
    m_grid->exporter()->setTitle(QStringLiteral("报修管理"));
    // The reporter column is marked as personal data of kind Name, and the guard is applied to
    // this grid under the page's title.
    guardPersonalData(m_grid, m_db, m_login, QStringLiteral("报修管理"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildInputPanel());
    layout->addWidget(m_grid, 1);

    connect(m_add, &QPushButton::clicked, this, reported([this] { addClick(); }));
    connect(m_start, &QPushButton::clicked, this, reported([this] { startClick(); }));
    connect(m_close, &QPushButton::clicked, this, reported([this] { closeClick(); }));
    connect(m_delete, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
}

QWidget *RepairsPage::buildInputPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("报修登记"), this);
    panel->setObjectName(QStringLiteral("repairInputPanel"));
    panel->setFont(yaheiFont(12));
    panel->setFixedWidth(230);
    // The three combo boxes get the object names repairBuilding, repairFloor and repairRoom.
    m_picker = new RoomPicker(m_db, RoomPicker::Mode::ListOnly, panel, QStringLiteral("repairBuilding"),
                              QStringLiteral("repairFloor"), QStringLiteral("repairRoom"));
    m_equipment = new QComboBox(panel);
    m_equipment->setObjectName(QStringLiteral("repairEquipment"));
    // At this point no room is chosen, so the drop-down starts with every equipment kind.
    refillEquipment();
    // What the chosen room has, not every kind there is.
    connect(m_picker->roomBox(), &QComboBox::currentTextChanged, this,
            reported([this] { refillEquipment(); }));
    m_reporter = new QLineEdit(panel);
    m_reporter->setObjectName(QStringLiteral("repairReporter"));
    // Uses the same RepairLimit::reporter that openRepair checks with lengthRefusal, so the input
    // limit and the stored check agree.
    limitInput(m_reporter, RepairLimit::reporter, QStringLiteral("报修人"));
    m_date = new DatePicker(panel);
    m_date->setObjectName(QStringLiteral("repairDate"));
    m_description = new QLineEdit(panel);
    m_description->setObjectName(QStringLiteral("repairDescription"));
    limitInput(m_description, RepairLimit::description, QStringLiteral("报修内容"));
    // The add button sits below the request form. The start and close buttons belong to the group
    // for the selected request.
    m_add = button(panel, "repairAddButton", QStringLiteral("报修"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("楼号"), m_picker->buildingBox());
    form->addRow(QStringLiteral("楼层"), m_picker->floorBox());
    form->addRow(QStringLiteral("房间"), m_picker->roomBox());
    form->addRow(QStringLiteral("设备"), m_equipment);
    form->addRow(QStringLiteral("报修人"), m_reporter);
    form->addRow(QStringLiteral("报修日期"), m_date);
    form->addRow(QStringLiteral("报修内容"), m_description);

    auto *fix = new QGroupBox(QStringLiteral("选中报修的维修"), panel);
    m_fixDate = new DatePicker(fix);
    m_fixDate->setObjectName(QStringLiteral("repairFixDate"));
    m_cost = new QLineEdit(fix);
    m_cost->setObjectName(QStringLiteral("repairCost"));
    m_start = button(fix, "repairStartButton", QStringLiteral("开始维修"));
    m_close = button(fix, "repairCloseButton", QStringLiteral("修好"));
    auto *fixForm = new QFormLayout;
    fixForm->setLabelAlignment(Qt::AlignRight);
    fixForm->addRow(QStringLiteral("维修日期"), m_fixDate);
    fixForm->addRow(QStringLiteral("维修费用"), m_cost);
    auto *fixButtons = new QHBoxLayout;
    fixButtons->addWidget(m_start);
    fixButtons->addWidget(m_close);
    auto *fixColumn = new QVBoxLayout(fix);
    fixColumn->addLayout(fixForm);
    fixColumn->addLayout(fixButtons);

    m_delete = button(panel, "repairDeleteButton", QStringLiteral("删除"));
    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addWidget(m_add);
    column->addSpacing(8);
    column->addWidget(fix);
    column->addSpacing(8);
    column->addWidget(m_delete);
    column->addStretch(1);
    return panel;
}

QString RepairsPage::listStatement() const
{
    // When the table baoxiu does not exist, the statement still returns the same columns, with no
    // rows.
    return repairsListStatement(hasRepairsTable(m_db));
}

void RepairsPage::prefillRoom(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    // Shows the given room in the picker and moves focus to the reporter, the next field to fill
    // in.
    m_picker->showPlace(louhao, louceng, fangjianhao);
    m_reporter->setFocus();
}

void RepairsPage::opened()
{
    // Each time the page opens, the building list is refreshed and both dates are set back to
    // today.
    m_picker->refillBuildings();
    m_date->setDate(QDate::currentDate());
    m_fixDate->setDate(QDate::currentDate());
}

void RepairsPage::addClick()
{
    // The page refuses a future date itself. openRepair refuses one too, for any other caller.
    if (const QString future = dateAfterTodayRefusal(QStringLiteral("报修日期"), m_date->date());
        !future.isEmpty()) {
        info(future, this);
        return;
    }
    RepairInput input;
    input.louhao = m_picker->building();
    input.louceng = m_picker->floor();
    input.fangjianhao = m_picker->room();
    // Takes the item data, not its caption. The first item, "（房间）", carries empty data, which
    // stores an empty shebei, meaning the room itself.
    input.shebei = m_equipment->currentData().toString();
    input.baoxiuren = m_reporter->text();
    input.bxrq = m_date->date();
    input.neirong = m_description->text();
    input.account = m_login.account;
    const QString refusal = openRepair(m_db, input);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // Only the reporter, description and equipment are cleared; the room and date stay for the
    // next request.
    m_reporter->clear();
    m_description->clear();
    m_equipment->setCurrentIndex(0);
    // Passes 0 because the new request's id is not known here, so no row is reselected.
    afterChange(0);
}

void RepairsPage::refillEquipment()
{
    // Before a room is chosen, or for a room whose equipment was never recorded, every kind is offered.
    QStringList kinds;
    // A blank room gives nullopt without a lookup. equipmentOfRoom also gives nullopt for an
    // unknown room or a room with no equipment row, and both cases fall back to every kind.
    const std::optional<QStringList> has =
        m_picker->room().trimmed().isEmpty()
            ? std::nullopt
            : equipmentOfRoom(m_db, m_picker->building(), m_picker->floor(), m_picker->room());
    if (has) {
        kinds = *has;
    } else {
        for (const EquipmentKind &kind : equipmentKinds())
            kinds << kind.caption;
    }
    // The chosen kind is kept before the clear. QSignalBlocker stops the drop-down from signalling
    // while it is refilled.
    const QString chosen = m_equipment->currentData().toString();
    const QSignalBlocker quiet(m_equipment);
    m_equipment->clear();
    m_equipment->addItem(QStringLiteral("（房间）"), QString());
    for (const QString &kind : std::as_const(kinds))
        m_equipment->addItem(kind, kind);
    // findData gives -1 when the kind is no longer offered, and max turns that into index 0,
    // "（房间）". Example: "电热壶" chosen, then a room without one is picked, so the choice falls back
    // to the room.
    m_equipment->setCurrentIndex(std::max(0, m_equipment->findData(chosen)));
}

int RepairsPage::chosenRepair()
{
    // The source row indexes m_list directly, whatever the grid's current view.
    const int row = m_grid->currentSourceRow();
    if (row < 0) {
        info(QStringLiteral("请先在列表中选中一条报修！"), this);
        // 0 means nothing is chosen; the callers stop on it, since the message has already been
        // shown.
        return 0;
    }
    return sqlInt(m_list->value(row, RepairColumn::id));
}

void RepairsPage::startClick()
{
    const int id = chosenRepair();
    if (id == 0)
        return;
    // Starting needs no date or cost; the store checks that the request is still waiting.
    const QString refusal = startRepair(m_db, id, m_login.account);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    afterChange(id);
}

void RepairsPage::closeClick()
{
    const int id = chosenRepair();
    if (id == 0)
        return;
    // The date is checked before the cost here, while closeRepair checks the cost first. A future
    // date is therefore reported from the page before a bad cost.
    if (const QString future = dateAfterTodayRefusal(QStringLiteral("维修日期"), m_fixDate->date());
        !future.isEmpty()) {
        info(future, this);
        return;
    }
    const QString refusal = closeRepair(m_db, id, m_fixDate->date(), m_cost->text(), m_login.account);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // Only the cost is cleared; the repair date stays for closing the next request.
    m_cost->clear();
    afterChange(id);
}

void RepairsPage::deleteClick()
{
    // confirmDelete is given whether the account may delete, and nothing happens unless it returns
    // true.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    // With no current row nothing is deleted, but the list is still reloaded.
    const int row = m_grid->currentSourceRow();
    // A record another operator deleted meanwhile is said so; the list is read again either way.
    if (row >= 0)
        if (const QString refusal =
                deleteRepair(m_db, sqlInt(m_list->value(row, RepairColumn::id)), m_login.account);
            !refusal.isEmpty())
            info(refusal, this);
    afterChange(0);
}

void RepairsPage::afterChange(int id)
{
    // Makes sure the connection is open before the list is read again.
    ensureOpen(m_db);
    reloadList();
    // The loop only runs for a non-zero id, and it selects the row with that id. A request that is
    // gone leaves no selection.
    for (int row = 0; id != 0 && row < m_list->rowCount(); ++row)
        if (sqlInt(m_list->value(row, RepairColumn::id)) == id)
            m_grid->selectSourceRows({row});
    emit repairsChanged();
}
