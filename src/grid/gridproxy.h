#pragma once

#include "grid/filterexpression.h"
#include "grid/textranks.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QVector>
#include <functional>

class GridModel;

// Sorts the grid's rows by several columns at once and keeps the rows its filter accepts. Sorting uses the
// typed values (numbers as numbers, dates as dates, texts in the office's order: 李 before 张, 2楼 before
// 10楼, grid/textranks.*; NULL first);
// rows that tie keep the loaded order. Shown rows are tinted by record number and numbered in the row header.
//
// The order is one array of list rows, sorted as a whole by codes (a radix sort, no comparisons), and the
// shown rows are that array walked through the filter, with the inverse for mapping back. Rows added,
// removed or changed one by one are placed by binary search on their keys, keeping the current row.
class GridProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit GridProxy(QObject *parent = nullptr);

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }
    // Both take effect on the next invalidate().
    void setSortKeys(const QList<QPair<int, Qt::SortOrder>> &keys);
    void setFilter(const FilterExpression &filter);
    const FilterExpression &filter() const { return m_filter; }
    // Sorts and filters as set, in one layout change that keeps the persistent indexes (the current row).
    void invalidate();

    // Told how far the ranking of a long text column has gone (the distinct texts keyed, of how many).
    void setRankingProgress(std::function<void(qsizetype done, qsizetype total)> progress)
    {
        m_rankingProgress = std::move(progress);
    }

    // The list rows shown, in shown order.
    const QList<int> &shownSourceRows() const { return m_shown; }

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The shown rows changed through the list (rows added, removed or changed one by one), after the
    // model's own signals: once per change of the list.
    void rowsUpdated();

private:
    struct SortKey
    {
        qint64 value = 0; // a whole number, a date's key, a text's rank, or a real's bits
        quint8 rank = 0;  // NULL, number, text: the engine's order of kinds
        bool isReal = false;
        double real() const;
    };
    // The keys of one field, by list row, kept while the list changes one row at a time.
    struct FieldKeys
    {
        QVector<SortKey> keys;
        TextRanks texts;
    };
    struct KeyColumn
    {
        int field = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        const FieldKeys *keys = nullptr; // in m_fieldKeys, bound once every key field is there
    };

    int sourceRows() const;
    void resetFromSource();
    // The keys of a field, made when first asked; the last few fields sorted on keep theirs.
    FieldKeys &keysOf(int field);
    void buildKeys(int field, FieldKeys &keys) const;
    SortKey keyOfValue(const QVariant &value, QString *text) const;
    // The key of one row, ranked among the field's texts; false when its texts must be ranked again.
    bool rankedKey(FieldKeys &keys, int field, int row, SortKey &key) const;
    void updateKeys(int first, int last);
    bool before(int left, int right) const;
    static int compare(const SortKey &a, const SortKey &b);
    QList<int> sortedRows();
    // The order by sortable codes: the bits that differ of every key in one word and one radix sort, or
    // key by key from the least significant; false when a column's numbers cannot be coded exactly (a real
    // beside a very large integer, NaN).
    bool orderByCodes(QList<int> &order);
    static bool codesOf(const FieldKeys &keys, Qt::SortOrder order, QList<quint64> &values,
                        QList<quint64> &kinds);
    void resolveFilter();
    void rebuildPlaces();
    // Replaces the shown rows inside a layout change, moving the persistent indexes with their rows.
    void relayout(QList<int> shown);

    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(int first, int last, const QList<int> &roles);

    GridModel *m_model = nullptr;
    FilterExpression m_filter;
    FilterExpression m_applied; // the filter the shown rows went through
    bool m_filterStale = true;
    QList<QPair<int, Qt::SortOrder>> m_sortKeys;
    QList<KeyColumn> m_keyColumns;
    bool m_sortStale = true;
    QHash<int, FieldKeys> m_fieldKeys;
    QList<int> m_recentFields; // most recently sorted on first
    QList<int> m_sorted;       // every list row, in sorted order
    QList<int> m_shown;        // the rows of m_sorted the filter lets through
    QList<int> m_place;        // by list row: its shown row, or -1
    bool m_removedShown = false;
    std::function<void(qsizetype done, qsizetype total)> m_rankingProgress;
};
