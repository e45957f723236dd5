#pragma once

#include "grid/filterexpression.h"
#include "grid/textranks.h"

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
        m_wholeSortAhead = true;
    }
    const FilterExpression &filter() const { return m_filter; }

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
        qint64 integer = 0; // a text's rank in its column
        double real = 0;
    };
    struct KeyColumn
    {
        Qt::SortOrder order = Qt::AscendingOrder;
        QVector<SortKey> keys;
        TextRanks texts;
    };
    void sortByKeys();
    void buildKeys() const;
    // Every row's place in the sorted order, so that a whole sort compares two integers per step.
    void buildPositions() const;
    bool keysBefore(int left, int right) const;
    // The order by sortable codes, column by column from the least significant; false when a column's
    // numbers cannot be coded exactly (a real beside a very large integer, NaN).
    bool orderByCodes(QList<int> &order) const;
    static bool codesOf(const KeyColumn &column, QList<quint64> &values, QList<quint64> &kinds);
    // The key of a row; a text comes back in `text` for its column to rank.
    SortKey keyOf(int sourceRow, int field, QString *text) const;
    // The key of a row added or changed, ranked in the column as it is; false when the column must be
    // ranked again.
    bool rankedKey(KeyColumn &column, int sourceRow, int field, SortKey &key) const;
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
    // By source row; out of date once rows are added or changed one by one (those are placed by their
    // keys), made again at the next whole sort.
    mutable QList<int> m_positions;
    mutable bool m_positionsValid = false;
    mutable bool m_wholeSortAhead = false;
};
