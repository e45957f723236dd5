#include "grid/gridproxy.h"

#include "grid/cellvalue.h"
#include "grid/gridmodel.h"
#include "grid/memtable.h"

#include <QColor>

GridProxy::GridProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

void GridProxy::setGridModel(GridModel *model)
{
    // Connected before the base class connects its own slots, so the keys are marked stale before the
    // proxy rebuilds its mapping.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_keysStale = true;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_keysStale = true;
            m_filterStale = true;
        });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { keysInserted(first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { keysRemoved(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    keysChanged(topLeft.row(), bottomRight.row());
                });
    }
    setSourceModel(model);
    sortByKeys();
}

void GridProxy::setSortKeys(const QList<QPair<int, Qt::SortOrder>> &keys)
{
    m_sortKeys = keys;
    m_keysStale = true;
    sortByKeys();
}

void GridProxy::sortByKeys()
{
    // Without keys the rows stay in the loaded order, with no comparison at all.
    const int column = m_sortKeys.isEmpty() ? -1 : 0;
    if (sortColumn() != column)
        sort(column, Qt::AscendingOrder);
}

GridProxy::SortKey GridProxy::keyOf(int sourceRow, int field, QString *text) const
{
    SortKey k;
    if (field < 0)
        return k;
    const QVariant &v = m_model->table()->cell(sourceRow, field);
    if (v.isNull())
        return k;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        k.rank = 1;
        k.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        k.rank = 1;
        k.isInteger = false;
        k.real = v.toDouble();
        break;
    case QMetaType::QDateTime:
        k.rank = 1;
        k.integer = CellValue::dateTimeKey(v.toDateTime());
        break;
    default:
        k.rank = 2;
        *text = CellValue::displayText(v);
        break;
    }
    return k;
}

bool GridProxy::rankedKey(KeyColumn &column, int sourceRow, int field, SortKey &key) const
{
    QString text;
    key = keyOf(sourceRow, field, &text);
    if (key.rank != 2)
        return true;
    const std::optional<qint64> rank = column.texts.rankOf(text);
    if (!rank)
        return false;
    key.integer = *rank;
    return true;
}

void GridProxy::buildKeys() const
{
    m_keyColumns.clear();
    m_keysStale = false;
    if (!m_model || !m_model->table())
        return;
    const int rows = m_model->table()->rowCount();
    for (const auto &[column, order] : m_sortKeys) {
        KeyColumn kc;
        kc.order = order;
        kc.keys.resize(rows);
        const int field = m_model->fieldIndex(column);
        QStringList texts(rows);
        for (int r = 0; r < rows; ++r)
            kc.keys[r] = keyOf(r, field, &texts[r]);
        // Each text is compared naturally once, while ranking; sorting then compares integers.
        kc.texts.build(texts);
        for (int r = 0; r < rows; ++r)
            if (kc.keys.at(r).rank == 2)
                kc.keys[r].integer = kc.texts.rankOf(texts.at(r)).value_or(0);
        m_keyColumns << kc;
    }
}

void GridProxy::keysInserted(int first, int last)
{
    if (m_keysStale || !m_model || !m_model->table())
        return;
    for (int k = 0; k < m_keyColumns.size(); ++k) {
        KeyColumn &kc = m_keyColumns[k];
        const int field = m_model->fieldIndex(m_sortKeys.at(k).first);
        QVector<SortKey> added(last - first + 1);
        for (int r = first; r <= last; ++r)
            if (!rankedKey(kc, r, field, added[r - first])) {
                m_keysStale = true;
                return;
            }
        kc.keys.insert(first, added.size(), SortKey());
        std::move(added.begin(), added.end(), kc.keys.begin() + first);
    }
}

void GridProxy::keysRemoved(int first, int last)
{
    if (m_keysStale || !m_model || !m_model->table())
        return;
    for (KeyColumn &kc : m_keyColumns)
        kc.keys.remove(first, last - first + 1);
}

void GridProxy::keysChanged(int first, int last)
{
    if (m_keysStale || !m_model || !m_model->table())
        return;
    for (int k = 0; k < m_keyColumns.size(); ++k) {
        KeyColumn &kc = m_keyColumns[k];
        const int field = m_model->fieldIndex(m_sortKeys.at(k).first);
        for (int r = first; r <= last; ++r)
            if (!rankedKey(kc, r, field, kc.keys[r])) {
                m_keysStale = true;
                return;
            }
    }
}

int GridProxy::compare(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == 0)
        return 0;
    if (a.isInteger && b.isInteger)
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    const QVariant x = a.isInteger ? QVariant(a.integer) : QVariant(a.real);
    const QVariant y = b.isInteger ? QVariant(b.integer) : QVariant(b.real);
    return CellValue::compareNumbers(x, y);
}

bool GridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (m_keysStale)
        buildKeys();
    const int l = left.row();
    const int r = right.row();
    for (const KeyColumn &kc : std::as_const(m_keyColumns)) {
        if (l >= kc.keys.size() || r >= kc.keys.size())
            break;
        const int c = compare(kc.keys.at(l), kc.keys.at(r));
        if (c != 0)
            return kc.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return l < r; // ties keep the loaded order
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || m_filter.isEmpty() || !m_model || !m_model->table())
        return true;
    if (m_filterStale) {
        m_filter.resolve(*m_model->table());
        m_filterStale = false;
    }
    return m_filter.accepts(*m_model->table(), sourceRow);
}

QVariant GridProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid()) {
        // Odd record numbers (1, 3, ...) are tinted.
        if (index.row() % 2 == 0)
            return QColor(225, 255, 255);
        return QVariant();
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}
