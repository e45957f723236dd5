/*
 * Shows the operation log over a date range, with buttons to export it. The constructor sets the
 * grid's columns and the range pickers, which default to the last 30 days. It also adds Excel and
 * CSV buttons that pass their format to the grid's exporter. reloadList checks the range, then
 * loads the list with from and to bound as whole days. listStatement picks the statement by
 * whether the log table exists.
 */
#include "oplog/oplogpage.h"

#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "oplog/oplogcolumns.h"
#include "oplog/oplogstore.h"
#include "ui/datepicker.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OpLogPage::OpLogPage(const QSqlDatabase &db, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableOpLog"), QStringLiteral("DBGridOpLog"), parent)
{
    setObjectName(QStringLiteral("oplogPage"));
    m_list->setDateTimeFields({OperationLogColumn::sj});
    m_grid->setColumns({
        GridColumn::of(OperationLogColumn::sj, u"时间", 140).count(u"共0条"),
        GridColumn::of(OperationLogColumn::zhanghao, u"帐号", 70),
        GridColumn::of(OperationLogColumn::dongzuo, u"动作", 90),
        GridColumn::of(OperationLogColumn::louhao, u"楼号", 60),
        GridColumn::of(OperationLogColumn::louceng, u"楼层", 50),
        GridColumn::of(OperationLogColumn::fangjianhao, u"房间号", 60),
        GridColumn::of(OperationLogColumn::xingming, u"姓名", 70).personalData(PersonalKind::Name),
        GridColumn::of(OperationLogColumn::neirong, u"内容", 300).personalData(PersonalKind::Mentions),
    });
    m_grid->exporter()->setTitle(QStringLiteral("操作日志"));

    m_from = new DatePicker(this);
    m_from->setObjectName(QStringLiteral("oplogFrom"));
    // The default range starts 30 days before today and ends today.
    m_from->setDate(QDate::currentDate().addDays(-30));
    m_to = new DatePicker(this);
    m_to->setObjectName(QStringLiteral("oplogTo"));
    m_to->setDate(QDate::currentDate());
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("oplogQuery"));

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("日期从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addWidget(m_query);
    range->addStretch(1);
    // Each entry gives an export button its object name, caption and format; the loop below
    // creates and wires one button per entry.
    const struct
    {
        const char *name;
        QString caption;
        ExportFormat format;
    } exports[] = {{"oplogExcelButton", QStringLiteral("导出Excel"), ExportFormat::Xlsx},
                   {"oplogCsvButton", QStringLiteral("导出CSV"), ExportFormat::Csv}};
    for (const auto &e : exports) {
        auto *button = new QPushButton(e.caption, this);
        button->setObjectName(QString::fromLatin1(e.name));
        range->addWidget(button);
        // The format is copied into a local so each lambda captures its own button's format by
        // value.
        const ExportFormat format = e.format;
        connect(button, &QPushButton::clicked, this,
                reported([this, format] { m_grid->exporter()->exportFile(format); }));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(range);
    layout->addWidget(m_grid, 1);

    connect(m_query, &QPushButton::clicked, this, reported([this] { reloadList(); }));
}

QString OpLogPage::listStatement() const
{
    return operationLogStatement(hasOperationLog(m_db));
}

void OpLogPage::reloadList()
{
    // A reversed range is refused with a message before anything is read, so the grid keeps its
    // rows.
    if (m_from->date() > m_to->date()) {
        info(QStringLiteral("开始日期不能晚于结束日期！"), this);
        return;
    }
    ensureOpen(m_db);
    // The end bound is midnight after m_to; picking the 1st to the 17th binds the 1st at 00:00 and
    // the 18th at 00:00, so all of the 17th is included.
    loadList(listStatement(), {{QStringLiteral("from"), QDateTime(m_from->date(), QTime(0, 0))},
                               {QStringLiteral("to"), QDateTime(m_to->date().addDays(1), QTime(0, 0))}});
}
