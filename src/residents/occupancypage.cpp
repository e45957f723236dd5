/*
 * Shows the occupancy list in a grid with sums of lodged and standard beds and a free-bed footer,
 * and can narrow it to a building or a floor. The constructor sets the columns, the export title
 * and a print action. It then ties the grid's sumListAfterRecalcAll signal to recountFreeBeds,
 * which reads the cells of the shown rows from m_list and writes the difference into the 空床量
 * footer. listStatement hands occupancyListStatement to the ListPage override, and filterTo
 * rewrites the grid's column filters.
 */
#include "residents/occupancypage.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "grid/cellvalue.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "report/gridreport.h"
#include "residents/occupancy.h"
#include "residents/occupancycolumns.h"
#include "ui/errorreport.h"

#include <QVBoxLayout>
#include <cmath>

OccupancyPage::OccupancyPage(const QSqlDatabase &db, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh1"), QStringLiteral("DBGridEh15"), parent)
{
    setObjectName(QStringLiteral("occupancyPage"));
    m_grid->setColumns({
        GridColumn::of(OccupancyColumn::louhao, u"楼号", 100),
        GridColumn::of(OccupancyColumn::louceng, u"楼层", 100),
        GridColumn::of(OccupancyColumn::fangjianhao, u"房间号", 100),
        GridColumn::of(OccupancyColumn::dangqianren, u"当前人数", 100).format(u"#").sum(u"总人数:0人"),
        GridColumn::of(OccupancyColumn::biaopeiren, u"标配人数", 100).sum(u"标配总数:0人"),
        GridColumn::of(OccupancyColumn::kcl, u"空床量", 81).freeText(),
        GridColumn::of(OccupancyColumn::peop, u"房间人员", 100).personalData(PersonalKind::Name),
    });
    m_grid->exporter()->setTitle(QStringLiteral("房间信息"));
    m_grid->addAction((new GridPrint(m_grid, QStringLiteral("fjxx.apt"), this))->action());

    // The free-bed footer is recounted on the same signal the grid's own sums follow, so all three
    // footers cover the same filtered rows.
    connect(m_grid, &DataGrid::sumListAfterRecalcAll, this, reported([this] { recountFreeBeds(); }));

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
    // Filters are cleared first, so an empty place shows every room. Only the first two entries
    // are used, on columns 0 and 1, which the column list makes building and floor; a third entry
    // is ignored.
    m_grid->clearFilters();
    // "=" matches the whole text, so building 1 does not also show building 11.
    for (int column = 0; column < place.size() && column < 2; ++column)
        m_grid->setFilterText(column, QLatin1Char('=') + place.at(column));
}

void OccupancyPage::recountFreeBeds()
{
    // Beds less lodged over the rows the grid shows, as the two sums beside it: a filter keystroke asks no
    // database. Empty over rows without a number, as the engine's sum of nothing is.
    const int beds = m_list->fieldIndex(OccupancyColumn::biaopeiren);
    const int lodged = m_list->fieldIndex(OccupancyColumn::dangqianren);
    double bedSum = 0;
    double lodgedSum = 0;
    bool anyBeds = false;
    bool anyLodged = false;
    m_grid->forEachShownRow([&](int row) {
        double value = 0;
        if (beds >= 0 && CellValue::toDouble(m_list->cell(row, beds), &value)) {
            bedSum += value;
            anyBeds = true;
        }
        if (lodged >= 0 && CellValue::toDouble(m_list->cell(row, lodged), &value)) {
            lodgedSum += value;
            anyLodged = true;
        }
    });
    const double difference = bedSum - lodgedSum;
    QString free;
    // Both columns need at least one number, or the footer shows the label alone. A whole
    // difference prints without decimals (beds 12, lodged 9 gives 3); a fractional one such as 2.5
    // goes through CellValue::realText.
    if (anyBeds && anyLodged)
        free = difference == std::trunc(difference) ? QString::number(qint64(difference))
                                                    : CellValue::realText(difference);
    m_grid->setFooterText(m_grid->columnOf(OccupancyColumn::kcl), QStringLiteral("空床量:") + free);
}
