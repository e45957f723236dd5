#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QWidget>

class DataGrid;
class MemTable;

// A page that keeps one list: an in-memory copy of a store's statement shown in a DataGrid. Opening the
// page reconnects when needed and reloads the list; the page adds what else it refills in opened().
class ListPage : public QWidget
{
    Q_OBJECT
public:
    // The page's opening operation.
    void open();

    // Reloads the page's list alone, first row current.
    virtual void reloadList();
    // What the list shows was changed elsewhere: reloaded now when shown, else when next shown.
    void listChanged();

    DataGrid *grid() const { return m_grid; }
    MemTable *list() const { return m_list; }

protected:
    // The list and the grid get the object names the operators' habits and the tests know them by.
    ListPage(const QSqlDatabase &db, const QString &listName, const QString &gridName, QWidget *parent);

    // The store's statement of the list.
    virtual QString listStatement() const = 0;
    virtual void opened() {}
    // A long list is read in slices when its page names a statement of one slice (see
    // MemTable::loadInSlices, keyed by "id"); empty reads the list at once.
    virtual QString sliceStatement() const { return QString(); }
    void showEvent(QShowEvent *event) override;

    QSqlDatabase m_db;
    MemTable *m_list;
    DataGrid *m_grid;

private:
    bool m_stale = false;
};
