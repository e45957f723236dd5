#include "rooms/equipmentpage.h"

#include "core/equipment.h"
#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "rooms/roomstore.h"

#include <QVBoxLayout>

EquipmentPage::EquipmentPage(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent), m_db(db), m_list(new MemTable(this)), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("equipmentPage"));
    m_list->setObjectName(QStringLiteral("MemTableEh4"));
    m_grid->setObjectName(QStringLiteral("DBGridEh5"));
    QList<GridColumn> columns = {
        GridColumn::of(u"louhao", u"楼号", 50).unfiltered(),
        GridColumn::of(u"louceng", u"楼层", 50).unfiltered(),
        GridColumn::of(u"fangjianhao", u"房间号", 74).unfiltered(),
    };
    // One column per kind of equipment: how many each room has, summed in the footer.
    for (const EquipmentKind &kind : equipmentKinds())
        columns.append(GridColumn::of(kind.field, kind.caption, kind.width)
                           .format(u"#")
                           .sum(u"#")
                           .unsorted()
                           .unfiltered());
    m_grid->setColumns(columns);
    m_grid->setFilterRowVisible(false);
    m_grid->setTable(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void EquipmentPage::open()
{
    ensureOpen(m_db);
    reloadList();
}

void EquipmentPage::reloadList()
{
    m_list->load(m_db, equipmentListStatement());
    m_grid->setCurrentShownRow(0);
}
