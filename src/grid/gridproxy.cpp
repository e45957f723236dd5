#include "grid/gridproxy.h"

#include "grid/cellvalue.h"
#include "grid/gridmodel.h"
#include "grid/memtable.h"
#include "grid/radixorder.h"

#include <QColor>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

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
    m_wholeSortAhead = true;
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
    if (CellValue::isNull(v))
        return k;
    switch (CellValue::typeOf(v)) {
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
    m_positionsValid = false;
    if (!m_model || !m_model->table())
        return;
    const int rows = m_model->table()->rowCount();
    for (const auto &[column, order] : m_sortKeys) {
        KeyColumn kc;
        kc.order = order;
        kc.keys.resize(rows);
        const int field = m_model->fieldIndex(column);
        QList<int> textRows;
        QStringList texts;
        for (int r = 0; r < rows; ++r) {
            QString text;
            kc.keys[r] = keyOf(r, field, &text);
            if (kc.keys.at(r).rank == 2) {
                textRows << r;
                texts << std::move(text);
            }
        }
        // Each text is compared naturally once, while ranking; sorting then compares integers.
        const QList<qint64> ranks = kc.texts.build(texts);
        for (qsizetype i = 0; i < textRows.size(); ++i)
            kc.keys[textRows.at(i)].integer = ranks.at(i);
        m_keyColumns << kc;
    }
    buildPositions();
}

bool GridProxy::keysBefore(int left, int right) const
{
    for (const KeyColumn &kc : std::as_const(m_keyColumns)) {
        const int c = compare(kc.keys.at(left), kc.keys.at(right));
        if (c != 0)
            return kc.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return left < right; // ties keep the loaded order
}

void GridProxy::buildPositions() const
{
    const int rows = m_model && m_model->table() ? m_model->table()->rowCount() : 0;
    for (const KeyColumn &kc : std::as_const(m_keyColumns))
        if (kc.keys.size() != rows)
            return;
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    if (!orderByCodes(order))
        std::sort(order.begin(), order.end(), [this](int a, int b) { return keysBefore(a, b); });
    m_positions.resize(rows);
    for (int i = 0; i < rows; ++i)
        m_positions[order.at(i)] = i;
    m_positionsValid = true;
}

namespace {

// Unsigned codes in the order of the doubles; -0 and 0 are equal, as they compare.
quint64 orderedBits(double value)
{
    constexpr quint64 sign = quint64(1) << 63;
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    return bits & sign ? ~bits : bits | sign;
}

} // namespace

bool GridProxy::codesOf(const KeyColumn &column, QList<quint64> &values, QList<quint64> &kinds)
{
    const qsizetype rows = column.keys.size();
    const bool anyReal = std::any_of(column.keys.cbegin(), column.keys.cend(),
                                     [](const SortKey &k) { return k.rank == 1 && !k.isInteger; });
    // Beside reals, integers are compared as doubles, exact up to 2^53.
    constexpr qint64 exact = qint64(1) << 53;
    const bool descending = column.order == Qt::DescendingOrder;
    values.resize(rows);
    kinds.resize(rows);
    for (qsizetype r = 0; r < rows; ++r) {
        const SortKey &k = column.keys.at(r);
        quint64 value = 0;
        if (k.rank == 2) {
            value = quint64(k.integer); // a text's rank, above zero
        } else if (k.rank == 1 && !anyReal) {
            value = quint64(k.integer) ^ (quint64(1) << 63);
        } else if (k.rank == 1) {
            if (k.isInteger && (k.integer > exact || k.integer < -exact))
                return false;
            if (!k.isInteger && std::isnan(k.real))
                return false;
            value = orderedBits(k.isInteger ? double(k.integer) : k.real);
        }
        values[r] = descending ? ~value : value;
        kinds[r] = descending ? 2 - k.rank : k.rank;
    }
    return true;
}

bool GridProxy::orderByCodes(QList<int> &order) const
{
    QList<quint64> values;
    QList<quint64> kinds;
    // Each pass is stable, so the last column sorted (the first key) decides, and full ties keep the loaded
    // order the rows started in.
    for (qsizetype k = m_keyColumns.size() - 1; k >= 0; --k) {
        if (!codesOf(m_keyColumns.at(k), values, kinds))
            return false;
        stableSortByCodes(order, values);
        stableSortByCodes(order, kinds);
    }
    return true;
}

void GridProxy::keysInserted(int first, int last)
{
    if (m_keysStale || !m_model || !m_model->table())
        return;
    m_positionsValid = false;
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
    // The rows left keep their relative places.
    if (m_positionsValid)
        m_positions.remove(first, last - first + 1);
}

void GridProxy::keysChanged(int first, int last)
{
    if (m_keysStale || !m_model || !m_model->table())
        return;
    m_positionsValid = false;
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
    else if (m_wholeSortAhead && !m_positionsValid)
        buildPositions();
    m_wholeSortAhead = false;
    const int l = left.row();
    const int r = right.row();
    if (m_positionsValid && l < m_positions.size() && r < m_positions.size())
        return m_positions.at(l) < m_positions.at(r);
    for (const KeyColumn &kc : std::as_const(m_keyColumns))
        if (l >= kc.keys.size() || r >= kc.keys.size())
            return l < r;
    return keysBefore(l, r);
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || m_filter.isEmpty() || !m_model || !m_model->table())
        return true;
    if (m_filterStale) {
        m_filter.resolve(*m_model->table(), m_model->masksPersonalData());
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
