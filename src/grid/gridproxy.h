#pragma once

#include "grid/filterexpression.h"

#include <QList>
#include <QPair>
#include <QSortFilterProxyModel>
#include <QVector>

class GridModel;

// Sorts the grid's rows by several columns at once and keeps the rows its filter accepts. Sorting uses the
// typed values (numbers as numbers, dates as dates, texts in natural order: 2楼 before 10楼, NULL first);
// rows that tie keep the loaded order. Shown rows are tinted by record number and numbered in the row header.
class GridProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridProxy(QObject *parent = nullptr);

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }
    // Both take effect on the next invalidate().
    void setSortKeys(const QList<QPair<int, Qt::SortOrder>> &keys);
    void setFilter(const FilterExpression &filter)
    {
        m_filter = filter;
        m_filterStale = true;
    }
    const FilterExpression &filter() const { return m_filter; }
    // After a new filter: rows are accepted again, the sort of those kept stays as it is.
    void refilter() { invalidateRowsFilter(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct SortKey
    {
        quint8 rank = 0; // NULL, number, text: the engine's order of kinds
        bool isInteger = true;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };
    struct KeyColumn
    {
        Qt::SortOrder order = Qt::AscendingOrder;
        QVector<SortKey> keys;
    };
    void buildKeys() const;
    SortKey keyOf(int sourceRow, int field) const;
    // The keys of rows added, removed or changed one by one, before the base class places them.
    void keysInserted(int first, int last);
    void keysRemoved(int first, int last);
    void keysChanged(int first, int last);
    static int compare(const SortKey &a, const SortKey &b);

    GridModel *m_model = nullptr;
    mutable FilterExpression m_filter;
    mutable bool m_filterStale = true;
    QList<QPair<int, Qt::SortOrder>> m_sortKeys;
    mutable QList<KeyColumn> m_keyColumns;
    mutable bool m_keysStale = true;
};
