#include "rooms/equipmentpage.h"

#include "core/equipment.h"
#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "report/gridreport.h"
#include "rooms/equipmentcolumns.h"
#include "rooms/roomstore.h"

#include <QVBoxLayout>

EquipmentPage::EquipmentPage(const QSqlDatabase &db, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh4"), QStringLiteral("DBGridEh5"), parent)
{
    setObjectName(QStringLiteral("equipmentPage"));
    QList<GridColumn> columns = {
        GridColumn::of(EquipmentColumn::louhao, u"楼号", 50),
        GridColumn::of(EquipmentColumn::louceng, u"楼层", 50),
        GridColumn::of(EquipmentColumn::fangjianhao, u"房间号", 74),
    };
    // One column per kind of equipment: how many each room has, summed in the footer over the rooms the
    // filter row leaves (">0" finds the rooms that have a kind).
    for (const EquipmentKind &kind : equipmentKinds())
        columns.append(
            GridColumn::of(kind.field, kind.caption, kind.width).format(u"#").sum(u"#").unsorted());
    m_grid->setColumns(columns);
    m_grid->exporter()->setTitle(QStringLiteral("房间设备信息"));
    m_grid->addAction((new GridPrint(m_grid, QStringLiteral("fjsb.apt"), this))->action());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

QString EquipmentPage::listStatement() const
{
    return equipmentListStatement();
}
