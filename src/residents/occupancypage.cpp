#include "residents/occupancypage.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "report/gridreport.h"
#include "residents/occupancy.h"
#include "ui/errorreport.h"

#include <QPushButton>
#include <QVBoxLayout>

OccupancyPage::OccupancyPage(const QSqlDatabase &db, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh1"), QStringLiteral("DBGridEh15"), parent)
{
    setObjectName(QStringLiteral("occupancyPage"));
    m_grid->setColumns({
        GridColumn::of(u"louhao", u"楼号", 100),
        GridColumn::of(u"louceng", u"楼层", 100),
        GridColumn::of(u"fangjianhao", u"房间号", 100),
        GridColumn::of(u"dangqianren", u"当前人数", 100).format(u"#").sum(u"总人数:0人"),
        GridColumn::of(u"biaopeiren", u"标配人数", 100).sum(u"标配总数:0人"),
        GridColumn::of(u"kcl", u"空床量", 81).freeText(),
        GridColumn::of(u"peop", u"房间人员", 100),
    });
    m_grid->setSqlExpression(QStringLiteral("kcl"), QStringLiteral("biaopeiren-dangqianren"));
    m_grid->exporter()->setTitle(QStringLiteral("房间信息"));
    m_grid->addAction((new GridPrint(m_grid, QStringLiteral("fjxx.apt"), this))->action());

    // Never shown: the grid's footer event is what runs it.
    auto *button2 = new QPushButton(this);
    button2->setObjectName(QStringLiteral("Button2"));
    button2->hide();
    connect(button2, &QPushButton::clicked, this, reported([this] { Button2Click(); }));
    connect(m_grid, &DataGrid::sumListAfterRecalcAll, this, reported([this] { Button2Click(); }));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

QString OccupancyPage::listStatement() const
{
    return occupancyListStatement();
}

void OccupancyPage::filterTo(const QStringList &place)
{
    m_grid->clearFilters();
    // "=" matches the whole text, so building 1 does not also show building 11.
    for (int column = 0; column < place.size() && column < 2; ++column)
        m_grid->setFilterText(column, QLatin1Char('=') + place.at(column));
}

void OccupancyPage::Button2Click()
{
    if (!m_db.isOpen())
        return;
    m_grid->setFooterText(m_grid->columnOf(QStringLiteral("kcl")),
                          QStringLiteral("空床人数:") +
                              freeBedsText(m_db, m_grid->sqlFilter(engineOf(m_db))));
}
