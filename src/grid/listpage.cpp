/*
 * Loads a list into an in-memory table that a data grid shows, and reloads it when the list
 * changes, or when the page is next shown if it changed while hidden. A reload keeps the user's
 * place. It reads the key fields of the current row, loads, then looks for a shown row with equal
 * values. Failing that, it takes the old row position, clamped to the new row count, and restores
 * the scroll offset. The first load with rows selects shown row 0.
 */
#include "grid/listpage.h"

#include "db/connection.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ui/errorreport.h"

#include <QScrollBar>
#include <QTableView>
#include <algorithm>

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
    ensureOpen(m_db);
    loadList(listStatement());
}

void ListPage::loadList(const QString &statement, const SqlParams &params)
{
    m_stale = false;
    const QVariantList key = currentKey();
    // Read before loading, since the load replaces the rows that the current index and scroll
    // offset refer to.
    const int position = m_grid->shownRowCount() > 0 ? m_grid->view()->currentIndex().row() : 0;
    const int scrolled = m_grid->view()->verticalScrollBar()->value();
    m_list->load(m_db, statement, params);
    const int shown = m_grid->shownRowCount();
    if (shown == 0)
        return;
    if (!m_loaded) {
        m_loaded = true;
        m_grid->setCurrentShownRow(0);
        return;
    }
    int row = key.isEmpty() ? -1 : shownRowOfKey(key);
    // If the key is gone, for example from row 7 with 5 rows now shown, the current row becomes 4.
    if (row < 0)
        row = std::clamp(position, 0, shown - 1);
    m_grid->view()->verticalScrollBar()->setValue(scrolled);
    m_grid->setCurrentShownRow(row);
}

QVariantList ListPage::currentKey() const
{
    const int source = m_grid->currentSourceRow();
    QVariantList key;
    if (source < 0)
        return key;
    // If any key field is missing from the list, the key is empty, so the place is kept by
    // position only.
    for (const QString &field : keyFields()) {
        if (m_list->fieldIndex(field) < 0)
            return {};
        key << m_list->value(source, field);
    }
    return key;
}

int ListPage::shownRowOfKey(const QVariantList &key) const
{
    const QStringList fields = keyFields();
    for (const QString &field : fields)
        if (m_list->fieldIndex(field) < 0)
            return -1;
    for (int row = 0; row < m_grid->shownRowCount(); ++row) {
        const int source = m_grid->sourceRow(row);
        bool same = true;
        for (int i = 0; same && i < fields.size(); ++i)
            same = m_list->value(source, fields.at(i)) == key.at(i);
        if (same)
            return row;
    }
    return -1;
}
