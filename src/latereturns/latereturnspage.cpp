/*
 * Builds the late returns page: a form on the left records a lodged resident's late return, and on
 * the right a date range sits above two grids, the records of that range and a count per resident.
 * The constructor lays out both grids and wires the buttons. reloadList loads both grids with the
 * same period parameters. addClick and deleteClick hand the write to the store, show any refusal
 * text with info, then reload. Every button handler is wrapped in reported, and opened puts the
 * form back to the current date and time.
 */
#include "latereturns/latereturnspage.h"

#include "core/dateformat.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "latereturns/latereturncolumns.h"
#include "latereturns/latereturnstore.h"
#include "oplog/personaldataguard.h"
#include "residents/residentchooser.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The date is set before the picker is returned, so each picker starts on its given day.
DatePicker *datePicker(QWidget *parent, const char *name, const QDate &date)
{
    auto *picker = new DatePicker(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDate(date);
    return picker;
}

} // namespace

// The records grid and its table come from ListPage under the given names; the counts grid and its
// MemTable are made here, owned by this page and filled only by reloadList.
LateReturnsPage::LateReturnsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableLateReturns"), QStringLiteral("DBGridLateReturns"), parent),
      m_login(login)
{
    setObjectName(QStringLiteral("lateReturnsPage"));
    // wgsj is read as a date and time, as zuihou is for the counts table below; both are bound as
    // QDateTime.
    m_list->setDateTimeFields({LateReturnColumn::wgsj});
    m_grid->setColumns({
        GridColumn::of(LateReturnColumn::wgsj, u"晚归时间", 140).count(u"共0次").fits(u"2026-12-31 23:59:59"),
        GridColumn::of(LateReturnColumn::xingming, u"姓名", 70).personalData(PersonalKind::Name),
        GridColumn::of(LateReturnColumn::sfz, u"身份证号", 150)
            .fits(u"110101199003071234")
            .personalData(PersonalKind::IdentityNumber),
        GridColumn::of(LateReturnColumn::louhao, u"楼号", 60).fits(u"10号楼"),
        GridColumn::of(LateReturnColumn::louceng, u"楼层", 50),
        GridColumn::of(LateReturnColumn::fangjianhao, u"房号", 50),
        GridColumn::of(LateReturnColumn::yuanyin, u"原因", 160),
        GridColumn::of(LateReturnColumn::czy, u"登记人", 70),
    });
    m_grid->exporter()->setTitle(QStringLiteral("晚归登记"));
    // Each grid gets its own personal data guard, under the same title as its export.
    guardPersonalData(m_grid, m_db, m_login, QStringLiteral("晚归登记"));

    m_counts = new MemTable(this);
    m_counts->setObjectName(QStringLiteral("MemTableLateCounts"));
    m_counts->setDateTimeFields({LateReturnCountColumn::zuihou});
    m_countsGrid = new DataGrid(this);
    m_countsGrid->setObjectName(QStringLiteral("DBGridLateCounts"));
    m_countsGrid->setTable(m_counts);
    // The counts grid footer counts residents on the name column and sums the late returns on
    // cishu.
    m_countsGrid->setColumns({
        GridColumn::of(LateReturnCountColumn::xingming, u"姓名", 70)
            .count(u"共0人")
            .personalData(PersonalKind::Name),
        GridColumn::of(LateReturnCountColumn::sfz, u"身份证号", 150)
            .fits(u"110101199003071234")
            .personalData(PersonalKind::IdentityNumber),
        GridColumn::of(LateReturnCountColumn::cishu, u"晚归次数", 70).sum(u"0"),
        GridColumn::of(LateReturnCountColumn::zuihou, u"最近一次", 140).fits(u"2026-12-31 23:59:59"),
    });
    m_countsGrid->exporter()->setTitle(QStringLiteral("晚归次数统计"));
    guardPersonalData(m_countsGrid, m_db, m_login, QStringLiteral("晚归次数统计"));

    const QDate today = QDate::currentDate();
    // Starts the range on the first of the month: on the 17th, addDays(1 - 17) goes back 16 days
    // to the 1st; on the 1st it adds 0.
    m_from = datePicker(this, "lateFrom", today.addDays(1 - today.day()));
    m_to = datePicker(this, "lateTo", today);
    m_query = button(this, "lateQueryButton", QStringLiteral("查询"));
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("日期从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addWidget(m_query);
    range->addStretch(1);

    auto *countsBox = new QGroupBox(QStringLiteral("每人晚归次数"), this);
    auto *countsLayout = new QVBoxLayout(countsBox);
    countsLayout->setContentsMargins(2, 2, 2, 2);
    countsLayout->addWidget(m_countsGrid);
    auto *grids = new QVBoxLayout;
    // With stretch factors 3 and 2, the records take three fifths of the height and the counts two
    // fifths.
    grids->addWidget(m_grid, 3);
    grids->addWidget(countsBox, 2);
    auto *right = new QVBoxLayout;
    right->addLayout(range);
    right->addLayout(grids, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // buildInputPanel creates m_add and m_delete, so it must run before the connects below use
    // them.
    layout->addWidget(buildInputPanel());
    layout->addLayout(right, 1);

    connect(m_add, &QPushButton::clicked, this, reported([this] { addClick(); }));
    connect(m_delete, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(m_query, &QPushButton::clicked, this, reported([this] { reloadList(); }));
}

QWidget *LateReturnsPage::buildInputPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("晚归登记"), this);
    panel->setObjectName(QStringLiteral("lateInputPanel"));
    panel->setFont(yaheiFont(12));
    panel->setFixedWidth(230);
    m_resident = new ResidentChooser(m_db, QStringLiteral("late"), panel);
    m_date = datePicker(panel, "lateDate", QDate::currentDate());
    m_time = new QTimeEdit(panel);
    m_time->setObjectName(QStringLiteral("lateTime"));
    typeOverSections(m_time);
    m_time->setDisplayFormat(DateFormat::shortTime);
    m_reason = new QLineEdit(panel);
    m_reason->setObjectName(QStringLiteral("lateReason"));
    // The same limit, LateReturnLimit::reason, is checked again by addLateReturn after blanks are
    // trimmed, so text pasted past the field still meets a refusal.
    limitInput(m_reason, LateReturnLimit::reason, QStringLiteral("晚归原因"));
    m_add = button(panel, "lateAddButton", QStringLiteral("登记"));
    m_delete = button(panel, "lateDeleteButton", QStringLiteral("删除"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("人员"), m_resident);
    form->addRow(QStringLiteral("日期"), m_date);
    form->addRow(QStringLiteral("时间"), m_time);
    form->addRow(QStringLiteral("原因"), m_reason);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addLayout(buttons);
    column->addStretch(1);
    return panel;
}

QString LateReturnsPage::listStatement() const
{
    // Asks whether wangui exists on every call; a file without the table gets a statement that
    // lists no rows under the same columns.
    return lateReturnsListStatement(hasLateReturnsTable(m_db));
}

// The end bound is midnight after m_to, and the statements compare wgsj<:to. For example, picking
// the 1st to the 17th binds the 1st at 00:00 and the 18th at 00:00, so a record at 23:59 on the
// 17th is listed.
SqlParams LateReturnsPage::period() const
{
    return {{QStringLiteral("from"), QDateTime(m_from->date(), QTime(0, 0))},
            {QStringLiteral("to"), QDateTime(m_to->date().addDays(1), QTime(0, 0))}};
}

void LateReturnsPage::reloadList()
{
    // A reversed range is refused before anything is read, so both grids keep what they showed.
    if (m_from->date() > m_to->date()) {
        info(QStringLiteral("开始日期不能晚于结束日期！"), this);
        return;
    }
    ensureOpen(m_db);
    // Existence is read once and used for both statements, so the records and the counts are built
    // from the same case.
    const bool exists = hasLateReturnsTable(m_db);
    loadList(lateReturnsListStatement(exists), period());
    m_counts->load(m_db, lateReturnCountsStatement(exists), period());
}

void LateReturnsPage::opened()
{
    m_resident->refill();
    m_date->setDate(QDate::currentDate());
    m_time->setTime(QTime::currentTime());
}

void LateReturnsPage::addClick()
{
    // addLateReturn refuses an input with no resident chosen (id 0), an invalid time, a time more
    // than a minute past now, or a trimmed reason over the limit.
    LateReturnInput input;
    input.residentId = m_resident->residentId();
    input.wgsj = QDateTime(m_date->date(), m_time->time());
    input.yuanyin = m_reason->text();
    input.account = m_login.account;
    const QString refusal = addLateReturn(m_db, input);
    // On a refusal the form keeps what was typed, so it can be corrected and sent again.
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // The reason and the resident are cleared only after a record was written; the date and time
    // stay for the next entry.
    m_reason->clear();
    m_resident->clear();
    // The record just made is listed even when it falls after the period shown.
    if (m_to->date() < m_date->date())
        m_to->setDate(m_date->date());
    // Likewise, a record dated before the range pulls m_from back. The range only grows, so
    // records already shown stay listed.
    if (m_from->date() > m_date->date())
        m_from->setDate(m_date->date());
    reloadList();
}

void LateReturnsPage::deleteClick()
{
    // Stops here unless confirmDelete, given whether this login may delete, lets the deletion go
    // on.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    // currentSourceRow indexes m_list and is negative when no row is current; then nothing is
    // deleted, but the list is still read again.
    const int row = m_grid->currentSourceRow();
    // A record another operator deleted meanwhile is said so; the list is read again either way.
    if (row >= 0)
        if (const QString refusal =
                deleteLateReturn(m_db, sqlInt(m_list->value(row, LateReturnColumn::id)), m_login.account);
            !refusal.isEmpty())
            info(refusal, this);
    reloadList();
}
