/*
 * Runs the visitors page: a side panel that registers visitors, marks departures and deletes
 * records, next to a grid of one chosen day's visits. Each button handler calls the visitor store,
 * shows any refusal, and reads the list again; changing the viewed day reloads it too. The arrival
 * time input remembers whether the operator changed it, so an untouched time records the moment 登记
 * is pressed. Printing takes the grid's shown rows through a report template in the executable's
 * folder.
 */
#include "visitors/visitorspage.h"

#include "core/dateformat.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "oplog/personaldataguard.h"
#include "report/reportpreview.h"
#include "residents/residentchooser.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"
#include "visitors/visitorcolumns.h"
#include "visitors/visitorstore.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// limitInput caps the length and, unless a tool tip is already set, makes the limit text the tool
// tip.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maximum, const QString &caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    limitInput(edit, maximum, caption);
    return edit;
}

} // namespace

VisitorsPage::VisitorsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableVisitors"), QStringLiteral("DBGridVisitors"), parent),
      m_login(login), m_templateFolder(executableFolder())
{
    setObjectName(QStringLiteral("visitorsPage"));
    // lfsj and lksj are treated as date-time fields, which the cell hook and the day report rely
    // on.
    m_list->setDateTimeFields({VisitorColumn::lfsj, VisitorColumn::lksj});
    // Columns appear in this order. Visitor name, identity number, phone and the visited person
    // are marked as personal data of their kinds.
    m_grid->setColumns({
        GridColumn::of(VisitorColumn::lfsj, u"来访时间", 140).count(u"共0人次").fits(u"2026-12-31 23:59:59"),
        GridColumn::of(VisitorColumn::xingming, u"访客姓名", 70).personalData(PersonalKind::Name),
        GridColumn::of(VisitorColumn::sfz, u"身份证号", 150)
            .fits(u"110101199003071234")
            .personalData(PersonalKind::IdentityNumber),
        GridColumn::of(VisitorColumn::dianhua, u"电话", 100)
            .fits(u"13800001111")
            .personalData(PersonalKind::Phone),
        GridColumn::of(VisitorColumn::bfr, u"被访人", 70).personalData(PersonalKind::Name),
        GridColumn::of(VisitorColumn::louhao, u"楼号", 60).fits(u"10号楼"),
        GridColumn::of(VisitorColumn::louceng, u"楼层", 50),
        GridColumn::of(VisitorColumn::fangjianhao, u"房号", 50),
        GridColumn::of(VisitorColumn::lksj, u"离开时间", 140).fits(u"2026-12-31 23:59:59"),
        GridColumn::of(VisitorColumn::czy, u"登记人", 70),
    });
    // The departure column index is found once, so the hook compares indexes only.
    const int outColumn = m_grid->columnOf(VisitorColumn::lksj);
    m_grid->setCellTextHook([this, outColumn](int row, int column, const QString &text) {
        // A departure time that isZeroDate accepts is shown as "（未离开）" instead of its text.
        if (column == outColumn && isZeroDate(sqlDateTime(m_list->value(row, VisitorColumn::lksj))))
            return QStringLiteral("（未离开）");
        return text;
    });
    m_grid->exporter()->setTitle(QStringLiteral("访客登记"));
    guardPersonalData(m_grid, m_db, m_login, QStringLiteral("访客登记"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildInputPanel());
    // The grid takes all the stretch, so only it widens while the panel keeps its fixed 230
    // pixels.
    layout->addWidget(m_grid, 1);

    // The panel must be built first, because these connects use the buttons and day picker it
    // creates.
    connect(m_add, &QPushButton::clicked, this, reported([this] { addClick(); }));
    connect(m_leave, &QPushButton::clicked, this, reported([this] { leaveClick(); }));
    connect(m_delete, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(m_print, &QPushButton::clicked, this, reported([this] { printClick(); }));
    // Changing the viewed day reads that day's visits again.
    connect(m_day, &QDateEdit::dateChanged, this, reported([this] { reloadList(); }));
}

// Creates every panel widget and stores it in its member. Nothing is connected here except the
// arrival time's change flag.
QWidget *VisitorsPage::buildInputPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("访客登记"), this);
    panel->setObjectName(QStringLiteral("visitorInputPanel"));
    panel->setFont(yaheiFont(12));
    panel->setFixedWidth(230);
    m_name = lineEdit(panel, "visitorName", VisitorLimit::name, QStringLiteral("访客姓名"));
    m_identity = lineEdit(panel, "visitorIdentity", VisitorLimit::identity, QStringLiteral("身份证号"));
    m_phone = lineEdit(panel, "visitorPhone", VisitorLimit::phone, QStringLiteral("电话"));
    m_visited = new ResidentChooser(m_db, QStringLiteral("visitor"), panel);
    m_timeIn = new QDateTimeEdit(panel);
    m_timeIn->setObjectName(QStringLiteral("visitorTimeIn"));
    typeOverSections(m_timeIn);
    m_timeIn->setDisplayFormat(DateFormat::shortDate + QLatin1Char(' ') + DateFormat::shortTime);
    m_timeIn->setCalendarPopup(true);
    m_timeIn->setToolTip(QStringLiteral("不改动时，按按下“登记”的时刻记录"));
    // Any change of the arrival time, from typing or the calendar, marks it as set by the
    // operator. showNow blocks this signal when it puts in the current time.
    connect(m_timeIn, &QDateTimeEdit::dateTimeChanged, this, [this] { m_timeTyped = true; });
    m_add = button(panel, "visitorAddButton", QStringLiteral("登记"));
    m_leave = button(panel, "visitorLeaveButton", QStringLiteral("离开"));
    m_leave->setToolTip(QStringLiteral("给列表中选中的访客记下此刻为离开时间"));
    m_delete = button(panel, "visitorDeleteButton", QStringLiteral("删除"));
    m_day = new DatePicker(panel);
    m_day->setObjectName(QStringLiteral("visitorDay"));
    // Set before the constructor connects dateChanged, so this raises no reload.
    m_day->setDate(QDate::currentDate());
    m_print = button(panel, "visitorPrintButton", QStringLiteral("打印当天登记表"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("访客姓名"), m_name);
    form->addRow(QStringLiteral("身份证号"), m_identity);
    form->addRow(QStringLiteral("电话"), m_phone);
    form->addRow(QStringLiteral("被访人"), m_visited);
    form->addRow(QStringLiteral("来访时间"), m_timeIn);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_leave);
    buttons->addWidget(m_delete);
    auto *day = new QFormLayout;
    day->addRow(QStringLiteral("查看日期"), m_day);

    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addLayout(buttons);
    column->addSpacing(12);
    column->addLayout(day);
    column->addWidget(m_print);
    column->addStretch(1);
    return panel;
}

QString VisitorsPage::listStatement() const
{
    // Chooses the statement by whether the file has the visitors table, checked on each call.
    return visitorsListStatement(hasVisitorsTable(m_db));
}

void VisitorsPage::reloadList()
{
    ensureOpen(m_db);
    const QDate day = m_day->date();
    // Binds the chosen day from its midnight to the next midnight: day D gives D 00:00 as :from
    // and D+1 00:00 as :to.
    loadList(listStatement(), {{QStringLiteral("from"), QDateTime(day, QTime(0, 0))},
                               {QStringLiteral("to"), QDateTime(day.addDays(1), QTime(0, 0))}});
}

// Each opening refills the resident chooser and resets the arrival time to now, marked as
// untouched.
void VisitorsPage::opened()
{
    m_visited->refill();
    showNow();
}

void VisitorsPage::showNow()
{
    // With the signal blocked, setting the time does not mark it as typed; the flag is then
    // cleared as well.
    const QSignalBlocker blocker(m_timeIn);
    m_timeIn->setDateTime(QDateTime::currentDateTime());
    m_timeTyped = false;
}

void VisitorsPage::addClick()
{
    VisitorInput input;
    input.xingming = m_name->text();
    input.sfz = m_identity->text();
    input.dianhua = m_phone->text();
    input.residentId = m_visited->residentId();
    // The page may have been open for minutes: an untouched time is the moment of 登记.
    input.lfsj = QDateTime::currentDateTime();
    if (m_timeTyped) {
        // As typed, to the second: the input shows no fraction.
        const QDateTime typed = m_timeIn->dateTime();
        const QTime t = typed.time();
        // Milliseconds are dropped, so 10:15:30.250 is recorded as 10:15:30.
        input.lfsj = QDateTime(typed.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    // Only the date is compared, so a later hour of today passes, while a time on a later day is
    // refused before anything is stored.
    if (const QString future = dateAfterTodayRefusal(QStringLiteral("来访时间"), input.lfsj.date());
        !future.isEmpty()) {
        info(future, this);
        return;
    }
    input.account = m_login.account;
    // A refusal leaves every input as typed so it can be corrected.
    const QString refusal = addVisitor(m_db, input);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // Only after the visit is stored are the inputs cleared, the time reset and the list read
    // again.
    for (QLineEdit *edit : {m_name, m_identity, m_phone})
        edit->clear();
    m_visited->clear();
    showNow();
    reloadList();
}

void VisitorsPage::leaveClick()
{
    // The row in the list behind the grid; a negative value means no row is selected.
    const int row = m_grid->currentSourceRow();
    if (row < 0) {
        info(QStringLiteral("请先在列表中选中离开的访客！"), this);
        return;
    }
    // The departure is stamped with the current moment and the operator's account. A refusal
    // leaves the list unread.
    const QString refusal = stampLeaving(m_db, sqlInt(m_list->value(row, VisitorColumn::id)),
                                         QDateTime::currentDateTime(), m_login.account);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    reloadList();
}

void VisitorsPage::deleteClick()
{
    // confirmDelete is told whether this login may delete. A false answer stops before any row is
    // read.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    const int row = m_grid->currentSourceRow();
    // A record another operator deleted meanwhile is said so; the list is read again either way.
    if (row >= 0)
        if (const QString refusal =
                deleteVisitor(m_db, sqlInt(m_list->value(row, VisitorColumn::id)), m_login.account);
            !refusal.isEmpty())
            info(refusal, this);
    reloadList();
}

// On a failed template load, returns at once and leaves rows untouched. Otherwise rows is refilled
// with one line per row the grid shows, in the grid's order, with one text per template column.
ReportTemplateResult VisitorsPage::dayReport(QList<QStringList> *rows) const
{
    ReportTemplateResult loaded = loadReportTemplate(QDir(m_templateFolder).filePath(templateFileName()),
                                                     m_list->fieldNames(), m_list->objectName());
    if (!loaded.ok)
        return loaded;
    const QDate day = m_day->date();
    // The viewed day is added to the title in full-width parentheses.
    loaded.report.title += QStringLiteral("（%1）").arg(formatDate(day));
    // Times of the day printed alone; another day's with its date.
    const auto timeText = [&day](const QDateTime &value) {
        if (isZeroDate(value))
            return QString();
        const QString time = value.toString(DateFormat::shortTime);
        return value.date() == day ? time : formatDate(value) + QLatin1Char(' ') + time;
    };
    rows->clear();
    for (int shown = 0; shown < m_grid->shownRowCount(); ++shown) {
        const int row = m_grid->sourceRow(shown);
        QStringList line;
        for (const ReportColumn &column : std::as_const(loaded.report.columns)) {
            const QVariant value = m_list->value(row, column.field);
            // Date-time fields go through timeText. Other fields go through the grid's
            // personalText, so the print shows personal data the way the grid does.
            line << (m_list->isDateTimeField(column.field)
                         ? timeText(sqlDateTime(value))
                         : m_grid->personalText(column.field, m_list->text(row, column.field)));
        }
        *rows << line;
    }
    return loaded;
}

void VisitorsPage::printClick()
{
    QList<QStringList> rows;
    const ReportTemplateResult loaded = dayReport(&rows);
    // A template that fails to load is reported with its full path, and nothing is previewed.
    if (!loaded.ok) {
        info(reportTemplateMessage(QDir(m_templateFolder).filePath(templateFileName()), loaded), this);
        return;
    }
    // An empty day is told and not previewed.
    if (rows.isEmpty()) {
        info(QStringLiteral("%1没有访客登记，不用打印。").arg(formatDate(m_day->date())), this);
        return;
    }
    // The printed row count is kept for the callback, which records each output of the preview
    // under "打印" with this count.
    const int printed = int(rows.size());
    showReportPreview(loaded.report, rows, this, [this, printed](const QString &output) {
        m_grid->recordOutput(QStringLiteral("打印"), output, printed);
    });
}
