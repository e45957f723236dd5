#include "grid/listpage.h"

#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ui/errorreport.h"

ListPage::ListPage(const QSqlDatabase &db, const QString &listName, const QString &gridName, QWidget *parent)
    : QWidget(parent), m_db(db), m_list(new MemTable(this)), m_grid(new DataGrid(this))
{
    m_list->setObjectName(listName);
    m_grid->setObjectName(gridName);
    m_grid->setTable(m_list);
}

void ListPage::open()
{
    ensureOpen(m_db);
    reloadList();
    opened();
}

void ListPage::listChanged()
{
    if (isVisible())
        reloadList();
    else
        m_stale = true;
}

void ListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        runReported([this] { reloadList(); });
}

void ListPage::reloadList()
{
    m_stale = false;
    ensureOpen(m_db);
    const QString slice = sliceStatement();
    // A sorted or filtered grid would place every slice among its rows: such a list is read at once.
    if (slice.isEmpty() || m_grid->isArranged())
        m_list->load(m_db, listStatement());
    else
        m_list->loadInSlices(m_db, listStatement(), slice, QStringLiteral("id"));
    if (m_grid->shownRowCount() > 0)
        m_grid->setCurrentShownRow(0);
}
