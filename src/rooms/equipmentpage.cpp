#include "rooms/equipmentpage.h"

#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "report/gridreport.h"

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
    const struct
    {
        const char16_t *field;
        const char16_t *title;
        int width;
    } counts[] = {{u"ds", u"电视", 50},    {u"xyj", u"洗衣机", 62}, {u"kt", u"空调", 50},
                  {u"drc", u"单人床", 96}, {u"src", u"双人床", 87}, {u"zz", u"桌子", 50},
                  {u"yz", u"椅子", 50},    {u"td", u"台灯", 50},    {u"yg", u"衣柜", 50},
                  {u"dh", u"电话", 50},    {u"scc", u"双层床", 83}, {u"drh", u"电热壶", 80}};
    for (const auto &t : counts)
        columns.append(
            GridColumn::of(t.field, t.title, t.width).format(u"#").sum(u"#").unsorted().unfiltered());
    m_grid->setColumns(columns);
    m_grid->setFilterRowVisible(false);
    m_grid->setTable(m_list);
    m_grid->exporter()->setTitle(QStringLiteral("房间设备信息"));
    m_grid->addAction((new GridPrint(m_grid, QStringLiteral("fjsb.apt"), this))->action());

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
    m_list->load(
        m_db,
        QStringLiteral("select ds,xyj,kt,drc,src,zz,yz,td,yg,dh,scc,drh,b.louhao,b.louceng,b.fangjianhao\n"
                       "from fangjianshebei as a ,fjset  as b \n on a.fj_id=b.id"));
    m_grid->setCurrentShownRow(0);
}
