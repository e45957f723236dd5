#include "rooms/equipmentpage.h"

#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"

#include <QVBoxLayout>

EquipmentPage::EquipmentPage(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent), m_db(db), m_list(new MemTable(this)), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("equipmentPage"));
    m_list->setObjectName(QStringLiteral("MemTableEh4"));
    m_grid->setObjectName(QStringLiteral("DBGridEh5"));
    const struct
    {
        const char *field;
        const char *title;
        int width;
    } texts[] = {{"louhao", "楼号", 50}, {"louceng", "楼层", 50}, {"fangjianhao", "房间号", 74}},
      counts[] = {{"ds", "电视", 50},    {"xyj", "洗衣机", 62}, {"kt", "空调", 50},    {"drc", "单人床", 96},
                  {"src", "双人床", 87}, {"zz", "桌子", 50},    {"yz", "椅子", 50},    {"td", "台灯", 50},
                  {"yg", "衣柜", 50},    {"dh", "电话", 50},    {"scc", "双层床", 83}, {"drh", "电热壶", 80}};
    QList<GridColumn> columns;
    for (const auto &t : texts) {
        GridColumn c;
        c.field = QString::fromLatin1(t.field);
        c.title = QString::fromUtf8(t.title);
        c.width = t.width;
        c.filterable = false;
        columns.append(c);
    }
    for (const auto &t : counts) {
        GridColumn c;
        c.field = QString::fromLatin1(t.field);
        c.title = QString::fromUtf8(t.title);
        c.width = t.width;
        c.displayFormat = QStringLiteral("#");
        c.footer = GridColumn::Footer::Sum;
        c.footerFormat = QStringLiteral("#");
        c.sortable = false;
        c.filterable = false;
        columns.append(c);
    }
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
    m_list->load(
        m_db,
        QStringLiteral("select ds,xyj,kt,drc,src,zz,yz,td,yg,dh,scc,drh,b.louhao,b.louceng,b.fangjianhao\n"
                       "from fangjianshebei as a ,fjset  as b \n on a.fj_id=b.id"));
    m_grid->setCurrentShownRow(0);
}
