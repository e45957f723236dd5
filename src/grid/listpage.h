#pragma once

#include "db/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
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

    // Reloads the page's list alone, keeping the operator's place (loadList).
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
    // The fields that name a row of the list, so that a reload finds the row that was current.
    virtual QStringList keyFields() const { return {QStringLiteral("id")}; }
    // Loads the statement into the list. The first load starts at the first row; a reload (after a save, a
    // refresh, a new period) keeps the row that was current, found by its key, else the same position, and
    // the view scrolled where it was, so the operator does not lose his place.
    void loadList(const QString &statement, const SqlParams &params = {});
    virtual void opened() {}
    void showEvent(QShowEvent *event) override;

    QSqlDatabase m_db;
    MemTable *m_list;
    DataGrid *m_grid;

private:
    QVariantList currentKey() const;
    int shownRowOfKey(const QVariantList &key) const;

    bool m_stale = false;
    bool m_loaded = false;
};
