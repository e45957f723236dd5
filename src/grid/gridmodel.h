#pragma once

#include "grid/gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>

class MemTable;

// The grid's columns over an in-memory list: what each cell shows (display format, the page's cell
// hook, check boxes), titles with their sort marks, and the typed value for sorting and sums.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using CellTextHook = std::function<QString(int sourceRow, int column, const QString &text)>;

    explicit GridModel(QObject *parent = nullptr);

    void setTable(MemTable *table);
    MemTable *table() const { return m_table; }
    // An empty list of columns shows every field of the list under its own name.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    QList<GridColumn> effectiveColumns() const;
    int fieldIndex(int column) const; // the list's field index of a grid column, -1 when absent
    void setCellTextHook(CellTextHook hook);
    // Whether the operator may see personal data in clear, asked at every cell; without a rule it shows.
    void setPersonalDataShown(std::function<bool()> shown) { m_personalShown = std::move(shown); }
    bool masksPersonalData() const { return m_personalShown && !m_personalShown(); }
    void setSortMark(int column, const QString &mark);
    void clearSortMarks();
    void refreshTitles();

    // What the cell shows, by list row and grid column: its plain text through the page's hook.
    QString cellText(int sourceRow, int column) const;
    // The value in the column's display format, masked when personal and not shown, before the page's hook
    // (empty for a check box).
    QString plainText(int sourceRow, int column) const;
    QString hookedText(int sourceRow, int column, const QString &plain) const
    {
        return m_hook ? m_hook(sourceRow, column, plain) : plain;
    }
    const QVariant &rawValue(int sourceRow, int column) const;
    bool isChecked(int sourceRow, int column) const;

    // Without the base class's virtual row and column counts: a sort asks for two indexes per comparison.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapFields();

    QPointer<MemTable> m_table;
    QList<GridColumn> m_columns;
    QList<GridColumn> m_shown; // m_columns, or the list's fields when none were given
    QList<int> m_fieldIndex;
    QHash<int, QString> m_sortMarks;
    CellTextHook m_hook;
    std::function<bool()> m_personalShown;
    QList<QMetaObject::Connection> m_connections;
};
