/*
 * Builds the payments page: the readings and fees in m_grid, an unpaid summary in a second grid
 * fed from a MemTable, a panel to enter accommodation fees and one to mark, delete, print or
 * export the selected rows. Each action reads the selection through chosenKeys, calls the payment
 * store and then reloadList, which reloads the main list and the summary together. Both grids are
 * guarded for personal data, each logged under its own list name.
 */
#include "payments/paymentspage.h"

#include "core/dateformat.h"
#include "core/personaldata.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "oplog/personaldataguard.h"
#include "payments/paymentcolumns.h"
#include "payments/receiptprint.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QList<GridColumn> unpaidColumns(UnpaidGrouping grouping)
{
    QList<GridColumn> columns = {
        GridColumn::of(UnpaidColumn::louhao, u"楼号", 60),
        GridColumn::of(UnpaidColumn::louceng, u"楼层", 50),
        GridColumn::of(UnpaidColumn::fangjianhao, u"房间号", 60),
        GridColumn::of(UnpaidColumn::bs, u"未缴笔数", 70).sum(u"#"),
        GridColumn::of(UnpaidColumn::je, u"未缴金额", 90).format(u"￥0.00").sum(u"￥0.00"),
    };
    // By resident a 姓名 column is put first, counts 共0人 and is marked as a name so the guard masks
    // it; by room the 楼号 column counts 共0间.
    if (grouping == UnpaidGrouping::Resident)
        columns.prepend(GridColumn::of(UnpaidColumn::xingming, u"姓名", 70)
                            .count(u"共0人")
                            .personalData(PersonalKind::Name));
    else
        columns.first().count(u"共0间");
    return columns;
}

} // namespace

// The template folder starts as the executable's folder; setTemplateFolder can change it before
// printing.
PaymentsPage::PaymentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, receiptDataset, QStringLiteral("DBGridPayments"), parent), m_login(login),
      m_templateFolder(executableFolder())
{
    setObjectName(QStringLiteral("paymentsPage"));
    m_grid->setColumns({
        GridColumn::of(PaymentColumn::lb, u"类别", 60).count(u"共0条"),
        GridColumn::of(PaymentColumn::louhao, u"楼号", 50),
        GridColumn::of(PaymentColumn::louceng, u"楼层", 50),
        GridColumn::of(PaymentColumn::fangjianhao, u"房间号", 55),
        GridColumn::of(PaymentColumn::xingming, u"姓名", 60).personalData(PersonalKind::Name),
        GridColumn::of(PaymentColumn::xiangmu, u"项目", 85),
        GridColumn::of(PaymentColumn::jine, u"金额", 80).format(u"￥0.00").sum(u"￥0.00"),
        GridColumn::of(PaymentColumn::zt, u"状态", 45),
        GridColumn::of(PaymentColumn::jfrq, u"缴费日期", 85),
        GridColumn::of(PaymentColumn::czy, u"经办人", 60),
    });
    // Several rows can be selected, so marking, deleting and printing all act on a set of keys.
    m_grid->setMultiSelect(true);
    m_grid->exporter()->setTitle(QStringLiteral("缴费管理"));
    guardPersonalData(m_grid, m_db, m_login, QStringLiteral("缴费管理"));

    // The unpaid summary lives in its own in-memory table, filled only by reloadUnpaid.
    m_unpaid = new MemTable(this);
    m_unpaid->setObjectName(QStringLiteral("MemTableUnpaid"));
    m_unpaidGrid = new DataGrid(this);
    m_unpaidGrid->setObjectName(QStringLiteral("DBGridUnpaid"));
    m_unpaidGrid->setTable(m_unpaid);
    m_unpaidGrid->setColumns(unpaidColumns(UnpaidGrouping::Room));
    m_unpaidGrid->exporter()->setTitle(QStringLiteral("未缴清单"));
    guardPersonalData(m_unpaidGrid, m_db, m_login, QStringLiteral("未缴清单"));
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(QStringLiteral("unpaidGrouping"));
    // Index 0 groups by room and index 1 by resident; reloadUnpaid relies on this order.
    m_grouping->addItems({QStringLiteral("按房间"), QStringLiteral("按人员（住宿费）")});

    auto *unpaidBar = new QHBoxLayout;
    unpaidBar->addWidget(new QLabel(QStringLiteral("未缴清单"), this));
    unpaidBar->addWidget(m_grouping);
    unpaidBar->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_grid, 3);
    right->addLayout(unpaidBar);
    right->addWidget(m_unpaidGrid, 2);

    auto *left = new QVBoxLayout;
    left->addWidget(buildFeePanel());
    left->addWidget(buildStatusPanel());
    left->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Changing the grouping swaps the summary's columns and reloads it.
    connect(m_grouping, &QComboBox::currentIndexChanged, this, reported([this] { reloadUnpaid(); }));
}

QWidget *PaymentsPage::buildFeePanel()
{
    auto *panel = new QGroupBox(QStringLiteral("住宿费录入"), this);
    panel->setObjectName(QStringLiteral("feePanel"));
    panel->setFont(yaheiFont(11));
    panel->setFixedWidth(220);
    m_picker = new RoomPicker(m_db, RoomPicker::Mode::ListOnly, panel, QStringLiteral("paymentBuilding"),
                              QStringLiteral("paymentFloor"), QStringLiteral("paymentRoom"));
    m_resident = new QComboBox(panel);
    m_resident->setObjectName(QStringLiteral("paymentResident"));
    m_term = lineEdit(panel, "feeTerm");
    m_term->setPlaceholderText(QStringLiteral("如 2026年春季"));
    limitInput(m_term, termLimit, QStringLiteral("学期"));
    m_amount = lineEdit(panel, "feeAmount");
    QPushButton *add = button(panel, "addFee", QStringLiteral("添加住宿费"));
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("楼号"), m_picker->buildingBox());
    form->addRow(QStringLiteral("楼层"), m_picker->floorBox());
    form->addRow(QStringLiteral("房间"), m_picker->roomBox());
    form->addRow(QStringLiteral("姓名"), m_resident);
    form->addRow(QStringLiteral("学期"), m_term);
    form->addRow(QStringLiteral("金额"), m_amount);
    form->addRow(add);
    // The resident list follows the chosen room.
    connect(m_picker->roomBox(), &QComboBox::currentIndexChanged, this,
            reported([this] { refillResidents(); }));
    connect(add, &QPushButton::clicked, this, reported([this] { addFeeClick(); }));
    return panel;
}

QWidget *PaymentsPage::buildStatusPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("缴费"), this);
    panel->setObjectName(QStringLiteral("statusPanel"));
    panel->setFont(yaheiFont(11));
    panel->setFixedWidth(220);
    m_day = new DatePicker(panel);
    m_day->setObjectName(QStringLiteral("paymentDate"));
    QPushButton *paid = button(panel, "markPaid", QStringLiteral("标记已缴"));
    QPushButton *unpaid = button(panel, "markUnpaid", QStringLiteral("标记未缴"));
    QPushButton *receipt = button(panel, "printReceipt", QStringLiteral("打印收据"));
    QPushButton *remove = button(panel, "deletePayment", QStringLiteral("删除住宿费"));
    QPushButton *excel = button(panel, "paymentExcelButton", QStringLiteral("导出Excel"));
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("缴费日期"), m_day);
    auto *marks = new QHBoxLayout;
    marks->addWidget(paid);
    marks->addWidget(unpaid);
    form->addRow(marks);
    form->addRow(receipt);
    form->addRow(remove);
    form->addRow(excel);
    form->addRow(new QLabel(QStringLiteral("在列表中按住 Ctrl 或 Shift\n可选中多项"), panel));
    connect(paid, &QPushButton::clicked, this, reported([this] { markClick(true); }));
    connect(unpaid, &QPushButton::clicked, this, reported([this] { markClick(false); }));
    connect(receipt, &QPushButton::clicked, this, reported([this] { printClick(); }));
    connect(remove, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(excel, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Xlsx); }));
    return panel;
}

QString PaymentsPage::listStatement() const
{
    return paymentsListStatement(m_db);
}

QStringList PaymentsPage::keyFields() const
{
    return {PaymentColumn::lb, PaymentColumn::yid};
}

// Each time the page opens, the building list is refilled and the payment date goes back to today.
void PaymentsPage::opened()
{
    m_picker->refillBuildings();
    m_day->setDate(QDate::currentDate());
}

void PaymentsPage::reloadList()
{
    // The base class reloads the payments list first, then the summary, so every action that calls
    // reloadList refreshes both.
    ListPage::reloadList();
    reloadUnpaid();
}

void PaymentsPage::reloadUnpaid()
{
    // Opened here as well, since reloadUnpaid also runs on its own from the grouping box.
    ensureOpen(m_db);
    const UnpaidGrouping grouping =
        m_grouping->currentIndex() == 1 ? UnpaidGrouping::Resident : UnpaidGrouping::Room;
    // Columns are set before loading so the grid's columns match those the grouping's statement
    // returns.
    m_unpaidGrid->setColumns(unpaidColumns(grouping));
    m_unpaid->load(m_db, unpaidListStatement(m_db, grouping));
}

void PaymentsPage::refillResidents()
{
    // Cleared first, so a room with no residents, or no room chosen, leaves the box empty.
    m_resident->clear();
    if (m_picker->roomBox()->currentIndex() < 0)
        return;
    const QList<FeeResident> residents = lodgedResidents(
        m_db, trimBlanks(m_picker->building()), trimBlanks(m_picker->floor()), trimBlanks(m_picker->room()));
    for (const FeeResident &resident : residents) {
        // Namesakes in one room are told apart by their beds.
        const bool namesake = std::count_if(residents.begin(), residents.end(), [&](const FeeResident &r) {
                                  return r.xingming == resident.xingming;
                              }) > 1;
        // The field holds an identity number in most files: masked like every other.
        const QString bed =
            m_login.mayViewPersonalData() ? resident.chuanghao : maskIdentityNumber(resident.chuanghao);
        // Each item carries the resident's id as its data, which addFeeClick passes on; the
        // display text may be masked, the id never is.
        m_resident->addItem(namesake ? QStringLiteral("%1（%2床）").arg(resident.xingming, bed)
                                     : resident.xingming,
                            resident.id);
    }
}

void PaymentsPage::addFeeClick()
{
    // Texts go in as typed; addFee checks them and returns a refusal text, empty on success. With
    // no resident chosen currentData is invalid and toInt gives 0.
    const FeeInput input{
        m_picker->building(), m_picker->floor(), m_picker->room(), m_resident->currentText(),
        m_term->text(),       m_amount->text(),  m_login.account,  m_resident->currentData().toInt()};
    const QString refusal = addFee(m_db, input);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // Only the amount is cleared; the other fields keep their values for the next fee.
    m_amount->clear();
    reloadList();
}

QList<PaymentKey> PaymentsPage::chosenKeys() const
{
    QList<PaymentKey> keys;
    // An empty shown list yields no keys, whatever the selection holds.
    if (m_grid->shownRowCount() == 0)
        return keys;
    // Selected rows are taken as source rows of m_list, so sorting or filtering the grid does not
    // change which record is read; a row whose 类别 is no known kind is skipped.
    for (int row : m_grid->selectedSourceRows())
        if (const std::optional<PaymentKind> kind = paymentKindOf(m_list->text(row, PaymentColumn::lb)))
            keys.append({*kind, sqlInt(m_list->value(row, PaymentColumn::yid))});
    return keys;
}

void PaymentsPage::markClick(bool paid)
{
    const QList<PaymentKey> keys = chosenKeys();
    if (keys.isEmpty()) {
        info(QStringLiteral("请先在列表中选择要标记的项目！"), this);
        return;
    }
    // Only marking as paid refuses a date after today; the date is passed to setPaid in both
    // cases.
    if (paid) {
        if (const QString future = dateAfterTodayRefusal(QStringLiteral("缴费日期"), m_day->date());
            !future.isEmpty()) {
            info(future, this);
            return;
        }
    }
    // setPaid returns how many rows changed; 0 means every chosen row was already in the asked
    // state, and the list is not reloaded.
    if (setPaid(m_db, keys, paid, m_day->date(), m_login.account) == 0) {
        info(paid ? QStringLiteral("所选项目都已是已缴！") : QStringLiteral("所选项目都已是未缴！"), this);
        return;
    }
    reloadList();
}

void PaymentsPage::deleteClick()
{
    const QList<PaymentKey> keys = chosenKeys();
    if (keys.isEmpty()) {
        info(QStringLiteral("请先在列表中选择要删除的住宿费！"), this);
        return;
    }
    QList<int> fees;
    // One reading among the selection cancels the whole delete, so nothing is removed in part.
    for (const PaymentKey &key : keys) {
        if (key.kind == PaymentKind::Reading) {
            info(QStringLiteral("水电费记录请在“水费电费信息”页删除，这里只能删除住宿费！"), this);
            return;
        }
        fees << key.id;
    }
    // confirmDelete is given whether this operator may delete; when it returns false nothing is
    // deleted.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    deleteFees(m_db, fees, m_login.account);
    reloadList();
}

void PaymentsPage::printClick()
{
    const QList<ReceiptItem> items = receiptItems(m_db, chosenKeys());
    // No selection gives no items and only the prompt.
    if (items.isEmpty()) {
        info(QStringLiteral("请先在列表中选择要打印收据的项目！"), this);
        return;
    }
    // The first unpaid item stops printing altogether and is named in the message.
    for (const ReceiptItem &item : items)
        if (!item.paid) {
            info(QStringLiteral("“%1 %2”尚未缴费，只能为已缴的项目打印收据！").arg(item.lb, item.xiangmu),
                 this);
            return;
        }
    // The receipt number is issued through a callback, so it is drawn only when printReceipt calls
    // it, with today's date and the operator's account.
    printReceipt(
        items, m_templateFolder,
        [&] { return issueReceiptNumber(m_db, items, m_login.account, QDate::currentDate()); }, this);
}
