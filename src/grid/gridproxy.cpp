/*
 * Sorts and filters a GridModel's rows without copying them. m_sorted holds every source row in
 * sort order, m_shown the rows the filter accepts in that same order, and m_place maps a source
 * row to its shown position or -1. Sort keys are built per field and kept for recent fields, then
 * turned into unsigned codes so one stable sort can order by several keys, with a comparison sort
 * when codes cannot be made. setSortKeys and setFilter only mark state stale, and invalidate
 * applies it. Source inserts, removals and changes update the lists in place, or in one layout
 * change when many places are touched.
 */
#include "grid/gridproxy.h"

#include "grid/cellvalue.h"
#include "grid/gridmodel.h"
#include "grid/memtable.h"
#include "grid/radixorder.h"

#include <QBitArray>
#include <QColor>
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {

// Fields whose keys are kept once the sort moves on: a click back to a recent column sorts at once.
constexpr qsizetype keptFields = 4;
// Past this many separate places, rows added or changed together are shown in one layout change rather
// than inserted place by place, each of which walks every shown row.
constexpr qsizetype mostPlaces = 8;

// Unsigned codes in the order of the doubles; -0 and 0 are equal, as they compare.
quint64 orderedBits(double value)
{
    constexpr quint64 sign = quint64(1) << 63;
    // -0 == 0 is true, so both are coded from +0.0.
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    // Flipping every bit of a negative reverses its order by size and puts it under the positives,
    // whose sign bit is set instead: -2 < -1 < 0 < 1 in code order.
    return bits & sign ? ~bits : bits | sign;
}

QList<int> rowsFrom(int first, int last)
{
    // first to last inclusive, e.g. 3 to 5 gives [3, 4, 5].
    QList<int> rows(last - first + 1);
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

} // namespace

double GridProxy::SortKey::real() const
{
    // The bits hold a double only when isReal is set.
    return std::bit_cast<double>(value);
}

GridProxy::GridProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void GridProxy::setGridModel(GridModel *model)
{
    beginResetModel();
    // Every connection from the old model to this proxy is dropped before the new one is taken.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            resetFromSource();
            endResetModel();
        });
        // An insert needs only its after-signal, since new rows are placed once the source holds
        // them; a removal also needs its before-signal, because shown rows must go out while their
        // places are still known.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
        connect(
            model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeRemoved(first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { sourceRowsRemoved(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    sourceDataChanged(topLeft.row(), bottomRight.row(), roles);
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    // Vertical header changes are not passed on, since the proxy numbers its own
                    // rows.
                    if (orientation == Qt::Horizontal)
                        emit headerDataChanged(orientation, first, last);
                });
        connect(model, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_model = nullptr;
            resetFromSource();
            endResetModel();
        });
    }
    resetFromSource();
    endResetModel();
}

void GridProxy::setSortKeys(const QList<QPair<int, Qt::SortOrder>> &keys)
{
    // Nothing is sorted here; invalidate does it, so keys and a filter set together cost one pass.
    m_sortKeys = keys;
    m_sortStale = true;
}

void GridProxy::setFilter(const FilterExpression &filter)
{
    m_filter = filter;
    m_filterStale = true;
}

int GridProxy::sourceRows() const
{
    return m_model ? m_model->rowCount() : 0;
}

void GridProxy::resetFromSource()
{
    // Every cached key is dropped, since source row numbers may no longer match.
    m_fieldKeys.clear();
    m_recentFields.clear();
    m_keyColumns.clear();
    m_sorted = sortedRows();
    m_sortStale = false;
    resolveFilter();
    // Without a table there is nothing to filter against, so every sorted row is shown.
    m_shown = m_model && m_model->table() ? m_filter.acceptedRows(*m_model->table(), m_sorted) : m_sorted;
    rebuildPlaces();
}

void GridProxy::resolveFilter()
{
    if (m_model && m_model->table())
        m_filter.resolve(*m_model->table(), m_model->masksPersonalData());
    m_filterStale = false;
    // m_applied keeps the resolved filter that the next one is compared with.
    m_applied = m_filter;
}

void GridProxy::rebuildPlaces()
{
    // Every source row starts at -1, meaning not shown; m_sorted holds every source row, so it
    // gives the size.
    m_place.fill(-1, m_sorted.size());
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        m_place[m_shown.at(i)] = int(i);
}

void GridProxy::invalidate()
{
    if (!m_model || !m_model->table())
        return;
    // Only the stale parts are redone: a sort alone keeps the shown set, and a filter alone keeps
    // the order.
    const bool resort = m_sortStale;
    const bool refilter = m_filterStale;
    if (!resort && !refilter)
        return;
    // The filter in force is kept so the new one can be checked for only narrowing it.
    const FilterExpression before = m_applied;
    if (resort) {
        m_sorted = sortedRows();
        m_sortStale = false;
    }
    QList<int> shown;
    if (refilter) {
        resolveFilter();
        // A keystroke that adds to the filter looks only at the rows it let through.
        const bool narrower = !resort && m_filter.narrows(before);
        // Filtering m_shown keeps its order, which is the current order only when nothing was
        // sorted again.
        shown = m_filter.acceptedRows(*m_model->table(), narrower ? m_shown : m_sorted);
    } else if (m_applied.isEmpty()) {
        shown = m_sorted;
    } else {
        // The same rows in the new order: a walk of the order, no filter.
        QBitArray in(m_sorted.size());
        for (const int row : std::as_const(m_shown))
            in.setBit(row);
        shown.reserve(m_shown.size());
        for (const int row : std::as_const(m_sorted))
            if (in.testBit(row))
                shown.append(row);
    }
    relayout(std::move(shown));
}

void GridProxy::relayout(QList<int> shown)
{
    emit layoutAboutToBeChanged();
    // Persistent indexes such as the current row and the selection are read as source rows before
    // m_shown changes, then moved to their new places; a row no longer shown gets an invalid
    // index.
    const QModelIndexList from = persistentIndexList();
    QList<int> sources;
    sources.reserve(from.size());
    for (const QModelIndex &index : from)
        sources << (index.row() >= 0 && index.row() < m_shown.size() ? m_shown.at(index.row()) : -1);
    m_shown = std::move(shown);
    rebuildPlaces();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int place = sources.at(i) >= 0 ? m_place.at(sources.at(i)) : -1;
        to << (place >= 0 ? createIndex(place, from.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

GridProxy::FieldKeys &GridProxy::keysOf(int field)
{
    // A field's keys are built once and reused until evicted, and the field moves to the front of
    // the recent list either way.
    auto known = m_fieldKeys.find(field);
    if (known == m_fieldKeys.end()) {
        known = m_fieldKeys.insert(field, FieldKeys());
        buildKeys(field, *known);
    }
    m_recentFields.removeAll(field);
    m_recentFields.prepend(field);
    return *known;
}

GridProxy::SortKey GridProxy::keyOfValue(const QVariant &value, QString *text) const
{
    SortKey k;
    // Ranks order the kinds: 0 for null, below 1 for numbers and dates, below 2 for text. A text
    // leaves its text in *text, to be ranked later.
    if (CellValue::isNull(value))
        return k;
    switch (CellValue::typeOf(value)) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        k.rank = 1;
        k.value = value.toLongLong();
        break;
    case QMetaType::Double:
        k.rank = 1;
        k.isReal = true;
        // A double keeps its bit pattern, read back through real().
        k.value = std::bit_cast<qint64>(value.toDouble());
        break;
    case QMetaType::QDateTime:
        k.rank = 1;
        k.value = CellValue::dateTimeKey(value.toDateTime());
        break;
    default:
        k.rank = 2;
        *text = CellValue::displayText(value);
        break;
    }
    return k;
}

void GridProxy::buildKeys(int field, FieldKeys &keys) const
{
    const int rows = sourceRows();
    // Every row starts as a null key, so an absent field or a missing table sorts every row as
    // null.
    keys.keys.fill(SortKey(), rows);
    if (field < 0 || !m_model || !m_model->table())
        return;
    const CellColumn &column = m_model->table()->column(field);
    // A shared value (a repeated text, a date) is keyed once; each distinct text is compared naturally
    // once, while ranking, and sorting then compares integers.
    QVector<SortKey> shared(column.sharedCount());
    QStringList texts;
    QList<qsizetype> textOwners; // a shared place as -1 - place, else a row
    for (qsizetype place = 0; place < shared.size(); ++place) {
        QString text;
        shared[place] = keyOfValue(column.sharedValue(place), &text);
        if (shared.at(place).rank == 2) {
            // Shared places are stored as -1 - place so one list holds both kinds of owner: place
            // 0 is -1, place 3 is -4.
            textOwners << -1 - place;
            texts << std::move(text);
        }
    }
    for (int r = 0; r < rows; ++r)
        if (column.kindAt(r) == CellColumn::Kind::Text) {
            textOwners << r;
            texts << QString::fromUtf8(column.utf8At(r));
        }
    // All texts are ranked together on one scale, and the ranks are read back one per text in the
    // order the texts were listed.
    const QList<qint64> ranks = keys.texts.build(texts, m_rankingProgress);
    for (qsizetype i = 0; i < textOwners.size(); ++i) {
        const qsizetype owner = textOwners.at(i);
        SortKey &key = owner < 0 ? shared[-1 - owner] : keys.keys[owner];
        key.rank = 2;
        key.value = ranks.at(i);
    }
    // The second pass fills the rows that are not text: integers directly, and shared rows from
    // their place's key; null rows stay null.
    for (int r = 0; r < rows; ++r) {
        switch (column.kindAt(r)) {
        case CellColumn::Kind::Integer:
            keys.keys[r].rank = 1;
            keys.keys[r].value = column.integerAt(r);
            break;
        case CellColumn::Kind::Shared:
            keys.keys[r] = shared.at(column.sharedAt(r));
            break;
        case CellColumn::Kind::Null:
        case CellColumn::Kind::Text:
            break;
        }
    }
}

bool GridProxy::rankedKey(FieldKeys &keys, int field, int row, SortKey &key) const
{
    // An absent field keys as null, as in buildKeys.
    if (field < 0) {
        key = SortKey();
        return true;
    }
    QString text;
    key = keyOfValue(m_model->table()->cell(row, field), &text);
    if (key.rank != 2)
        return true;
    // When rankOf gives no rank for the text, false makes updateKeys rebuild the whole field.
    const std::optional<qint64> rank = keys.texts.rankOf(text);
    if (!rank)
        return false;
    key.value = *rank;
    return true;
}

void GridProxy::updateKeys(int first, int last)
{
    // Every cached field is updated, not only the sort fields, so a later sort on any cached field
    // is still right.
    for (auto it = m_fieldKeys.begin(); it != m_fieldKeys.end(); ++it)
        for (int r = first; r <= last; ++r)
            if (!rankedKey(*it, it.key(), r, it->keys[r])) {
                // No rank left between two texts: ranked afresh, in the same order.
                buildKeys(it.key(), *it);
                // A rebuild covers every row, so the rest of this field's range is skipped.
                break;
            }
}

int GridProxy::compare(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == 0)
        return 0;
    // Integer-coded values (integers, dates, text ranks) compare directly; once a double is
    // involved both go through CellValue::compareNumbers.
    if (!a.isReal && !b.isReal)
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    const QVariant x = a.isReal ? QVariant(a.real()) : QVariant(qlonglong(a.value));
    const QVariant y = b.isReal ? QVariant(b.real()) : QVariant(qlonglong(b.value));
    return CellValue::compareNumbers(x, y);
}

bool GridProxy::before(int left, int right) const
{
    for (const KeyColumn &kc : m_keyColumns) {
        const int c = compare(kc.keys->keys.at(left), kc.keys->keys.at(right));
        if (c != 0)
            return kc.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    // Rows equal on every key keep the lower source row first, which makes std::sort give a stable
    // result.
    return left < right; // ties keep the loaded order
}

QList<int> GridProxy::sortedRows()
{
    m_keyColumns.clear();
    QList<int> order(sourceRows());
    // Starts in loaded order, which is the result when there are no keys.
    std::iota(order.begin(), order.end(), 0);
    if (!m_model || !m_model->table())
        return order;
    // keysOf builds any missing keys and marks the field recent; a column without a field gets
    // field -1 and keys that are all null.
    for (const auto &[column, direction] : std::as_const(m_sortKeys)) {
        const int field = m_model->fieldIndex(column);
        keysOf(field);
        m_keyColumns << KeyColumn{field, direction};
    }
    // From the oldest, fields outside the current sort are evicted until keptFields (4) remain;
    // sort fields are never evicted, so a sort on more columns keeps them all.
    for (qsizetype i = m_recentFields.size() - 1; i >= 0 && m_recentFields.size() > keptFields; --i) {
        const int field = m_recentFields.at(i);
        if (std::none_of(m_keyColumns.cbegin(), m_keyColumns.cend(),
                         [field](const KeyColumn &kc) { return kc.field == field; })) {
            m_fieldKeys.remove(field);
            m_recentFields.removeAt(i);
        }
    }
    // Pointers into the hash are taken only after every insert and removal above.
    for (KeyColumn &kc : m_keyColumns)
        kc.keys = &m_fieldKeys.find(kc.field).value();
    // When orderByCodes refuses, on a NaN or an integer past 2^53 beside doubles, the comparison
    // sort runs.
    if (!m_keyColumns.isEmpty() && !orderByCodes(order))
        std::sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
    return order;
}

bool GridProxy::codesOf(const FieldKeys &keys, Qt::SortOrder order, QList<quint64> &values,
                        QList<quint64> &kinds)
{
    const qsizetype rows = keys.keys.size();
    // A single real in the column switches every number to double codes, so integers and reals
    // share one scale.
    const bool anyReal = std::any_of(keys.keys.cbegin(), keys.keys.cend(),
                                     [](const SortKey &k) { return k.rank == 1 && k.isReal; });
    // Beside reals, integers are compared as doubles, exact up to 2^53.
    constexpr qint64 exact = qint64(1) << 53;
    const bool descending = order == Qt::DescendingOrder;
    values.resize(rows);
    bool mixed = false;
    for (qsizetype r = 0; r < rows; ++r) {
        const SortKey &k = keys.keys.at(r);
        // A null key keeps code 0; its rank, in kinds, sorts it apart when the column mixes kinds.
        quint64 value = 0;
        if (k.rank == 2) {
            value = quint64(k.value); // a text's rank, above zero
        } else if (k.rank == 1 && !anyReal) {
            // Without reals, flipping the sign bit turns signed order into unsigned order: -1
            // becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
            value = quint64(k.value) ^ (quint64(1) << 63);
        } else if (k.rank == 1) {
            // An integer past ±2^53 may not map to a distinct double, and NaN has no order, so the
            // code sort is refused and the caller compares instead.
            if (!k.isReal && (k.value > exact || k.value < -exact))
                return false;
            if (k.isReal && std::isnan(k.real()))
                return false;
            value = orderedBits(k.isReal ? k.real() : double(k.value));
        }
        // Descending reverses the codes by flipping every bit.
        values[r] = descending ? ~value : value;
        mixed = mixed || k.rank != keys.keys.constFirst().rank;
    }
    // Kinds sorted apart only when they differ: most columns hold one kind (and NULL).
    kinds.clear();
    if (mixed) {
        kinds.resize(rows);
        // Kinds are the ranks 0, 1 and 2, reversed to 2, 1 and 0 when descending, so nulls then go
        // last.
        for (qsizetype r = 0; r < rows; ++r)
            kinds[r] = descending ? 2 - keys.keys.at(r).rank : keys.keys.at(r).rank;
    }
    return true;
}

bool GridProxy::orderByCodes(QList<int> &order)
{
    // The codes of every key, and its kinds where they differ, most significant first.
    QList<QList<quint64>> parts;
    for (const KeyColumn &kc : std::as_const(m_keyColumns)) {
        QList<quint64> values;
        QList<quint64> kinds;
        if (!codesOf(*kc.keys, kc.order, values, kinds))
            return false;
        // A kinds part goes before its values part, so kinds order first and values only within a
        // kind.
        if (!kinds.isEmpty())
            parts << std::move(kinds);
        parts << std::move(values);
    }
    // Only the bits that differ between rows order them (those above and below are the same in every
    // row): when the differing bits of every part fit in one word, one sort orders by every key at once.
    QList<QPair<int, int>> windows; // lowest bit and width
    int width = 0;
    for (const QList<quint64> &part : std::as_const(parts)) {
        // XOR with the first row shows every bit that varies: codes 0x10, 0x14 and 0x18 vary in
        // 0x0C, a window at bit 2 of width 2.
        quint64 varying = 0;
        for (const quint64 code : part)
            varying |= code ^ part.constFirst();
        const int low = varying == 0 ? 0 : std::countr_zero(varying);
        windows.append({low, varying == 0 ? 0 : 64 - std::countl_zero(varying) - low});
        width += windows.constLast().second;
    }
    // A single part is sorted on its own codes as they are.
    if (parts.size() == 1) {
        stableSortByCodes(order, parts.constFirst());
        return true;
    }
    if (width <= 64) {
        // Each part's window is packed into one word, earlier parts shifted higher: windows of 3
        // and 5 bits give an 8-bit code with the first key in its top 3 bits.
        QList<quint64> combined(order.size(), 0);
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const auto [low, bits] = windows.at(p);
            if (bits == 0)
                continue;
            // A 64-bit window would make the shift undefined, so it takes the whole word instead.
            const quint64 mask = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
            const quint64 *codes = parts.at(p).constData();
            quint64 *to = combined.data();
            for (qsizetype r = 0; r < combined.size(); ++r)
                to[r] = (bits == 64 ? 0 : to[r] << bits) | ((codes[r] >> low) & mask);
        }
        stableSortByCodes(order, combined);
        return true;
    }
    // Each part in a stable sort of its own, from the least significant: the last sorted decides, and full
    // ties keep the loaded order the rows started in.
    for (qsizetype p = parts.size() - 1; p >= 0; --p)
        stableSortByCodes(order, parts.at(p));
    return true;
}

void GridProxy::sourceRowsInserted(int first, int last)
{
    const int added = last - first + 1;
    // With no table, or a count that no longer matches the source, everything is rebuilt.
    if (!m_model || !m_model->table() || m_sorted.size() + added != sourceRows()) {
        beginResetModel();
        resetFromSource();
        endResetModel();
        return;
    }
    // Rows added at the end (a slice, a new key) move no row already there.
    const bool appended = first == m_sorted.size();
    if (!appended) {
        // An insert in the middle shifts every later source row number in both lists.
        for (int &row : m_sorted)
            if (row >= first)
                row += added;
        for (int &row : m_shown)
            if (row >= first)
                row += added;
    }
    // Each cached field gets null keys at the new rows, and updateKeys then fills them.
    for (auto it = m_fieldKeys.begin(); it != m_fieldKeys.end(); ++it)
        it->keys.insert(first, added, SortKey());
    updateKeys(first, last);
    const auto ordered = [this](int a, int b) { return before(a, b); };
    // Without sort keys, rows appended at the end go after every row, both in the order and on
    // screen.
    const bool atTheEnd = appended && m_keyColumns.isEmpty();
    QList<int> rows = rowsFrom(first, last);
    // The new rows are sorted among themselves so they can be inserted or merged in order.
    if (!m_keyColumns.isEmpty())
        std::sort(rows.begin(), rows.end(), ordered);
    if (atTheEnd) {
        m_sorted.append(rows);
    } else if (rows.size() <= mostPlaces) {
        for (const int row : std::as_const(rows))
            m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), row, ordered), row);
    } else {
        QList<int> merged;
        merged.reserve(m_sorted.size() + rows.size());
        std::merge(m_sorted.cbegin(), m_sorted.cend(), rows.cbegin(), rows.cend(), std::back_inserter(merged),
                   ordered);
        m_sorted = std::move(merged);
    }
    // Appended rows only extend m_place with -1, while an insert in the middle renumbers rows, so
    // the places are rebuilt.
    if (appended)
        m_place.insert(m_place.size(), added, -1);
    else
        rebuildPlaces();
    // The filter decides only about the new rows; rows already shown stay.
    const QList<int> accepted = m_filter.acceptedRows(*m_model->table(), rows);
    // When no new row passes the filter, the view gets no signal and rowsUpdated is not emitted.
    if (accepted.isEmpty())
        return;
    // Where each row goes among the rows shown now; rows going to the same place go in together.
    QList<QPair<qsizetype, QList<int>>> places;
    if (atTheEnd)
        places.append(qMakePair(m_shown.size(), accepted));
    // The accepted rows are in sort order, so rows landing at one position come one after another
    // and go in as one insert.
    for (const int row : atTheEnd ? QList<int>() : accepted) {
        const qsizetype at =
            std::lower_bound(m_shown.cbegin(), m_shown.cend(), row, ordered) - m_shown.cbegin();
        if (places.isEmpty() || places.constLast().first != at)
            places.append(qMakePair(at, QList<int>()));
        places.last().second << row;
    }
    if (places.size() > mostPlaces) {
        QList<int> merged;
        merged.reserve(m_shown.size() + accepted.size());
        std::merge(m_shown.cbegin(), m_shown.cend(), accepted.cbegin(), accepted.cend(),
                   std::back_inserter(merged), ordered);
        relayout(std::move(merged));
    } else {
        qsizetype moved = 0;
        for (const auto &[at, group] : std::as_const(places)) {
            // Each earlier group shifts later positions by its size: groups at 2 (3 rows) and at 5
            // go in at 2 and at 8.
            const int row = int(at + moved);
            beginInsertRows(QModelIndex(), row, row + int(group.size()) - 1);
            m_shown.insert(row, group.size(), 0);
            std::copy(group.cbegin(), group.cend(), m_shown.begin() + row);
            // Places are renumbered from the insert on, and rows above it keep theirs.
            for (qsizetype i = row; i < m_shown.size(); ++i)
                m_place[m_shown.at(i)] = int(i);
            endInsertRows();
            moved += group.size();
        }
    }
    emit rowsUpdated();
}

void GridProxy::sourceRowsAboutToBeRemoved(int first, int last)
{
    if (m_sorted.size() != sourceRows())
        return; // made again when removed
    // The shown positions of the rows about to go are collected while source row numbers are still
    // the old ones.
    QList<int> shown;
    for (int r = first; r <= last; ++r)
        if (m_place.at(r) >= 0)
            shown << m_place.at(r);
    if (shown.isEmpty())
        return;
    std::sort(shown.begin(), shown.end());
    // Runs of neighbouring shown rows, removed from the last up.
    QList<QPair<int, int>> runs;
    for (const int at : std::as_const(shown)) {
        // Positions 3, 4, 5 and 9 give the runs 3 to 5 and 9 to 9.
        if (!runs.isEmpty() && runs.constLast().second + 1 == at)
            runs.last().second = at;
        else
            runs.append({at, at});
    }
    if (runs.size() > mostPlaces) {
        // kept still holds old source numbers, which sourceRowsRemoved renumbers once the source
        // rows are gone.
        QList<int> kept;
        kept.reserve(m_shown.size() - shown.size());
        for (const int row : std::as_const(m_shown))
            if (row < first || row > last)
                kept << row;
        relayout(std::move(kept));
    } else {
        for (qsizetype i = runs.size() - 1; i >= 0; --i) {
            const auto [from, to] = runs.at(i);
            beginRemoveRows(QModelIndex(), from, to);
            m_shown.remove(from, to - from + 1);
            // Places are rebuilt after each run so the mapping matches m_shown at every step.
            rebuildPlaces();
            endRemoveRows();
        }
    }
    // Tells sourceRowsRemoved to emit rowsUpdated once the source removal is done.
    m_removedShown = true;
}

void GridProxy::sourceRowsRemoved(int first, int last)
{
    const int removed = last - first + 1;
    if (!m_model || !m_model->table() || m_sorted.size() - removed != sourceRows()) {
        beginResetModel();
        resetFromSource();
        endResetModel();
        m_removedShown = false;
        return;
    }
    // The removed rows leave the order, being already out of m_shown, and later rows move down by
    // the count.
    m_sorted.removeIf([first, last](int row) { return row >= first && row <= last; });
    for (int &row : m_sorted)
        if (row > last)
            row -= removed;
    for (int &row : m_shown)
        if (row > last)
            row -= removed;
    for (auto it = m_fieldKeys.begin(); it != m_fieldKeys.end(); ++it)
        it->keys.remove(first, removed);
    rebuildPlaces();
    // rowsUpdated is emitted only when shown rows were removed.
    if (std::exchange(m_removedShown, false))
        emit rowsUpdated();
}

void GridProxy::sourceDataChanged(int first, int last, const QList<int> &roles)
{
    // A change the lists cannot place, such as lists out of step or a bad range, is ignored.
    if (!m_model || !m_model->table() || m_sorted.size() != sourceRows() || first < 0 || last < first ||
        last >= m_sorted.size())
        return;
    // Keys are refreshed first, since both the new order and the insert positions below read them.
    updateKeys(first, last);
    const auto ordered = [this](int a, int b) { return before(a, b); };
    const auto changed = [first, last](int row) { return row >= first && row <= last; };
    QList<int> rows = rowsFrom(first, last);
    if (!m_keyColumns.isEmpty()) {
        std::sort(rows.begin(), rows.end(), ordered);
        if (rows.size() > mostPlaces) {
            // Many changed rows sort everything again, which reuses the cached keys.
            m_sorted = sortedRows();
        } else {
            // A few are taken out and put back by binary search among the unchanged rows.
            m_sorted.removeIf(changed);
            for (const int row : std::as_const(rows))
                m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), row, ordered), row);
        }
    }
    const QList<int> accepted = m_filter.acceptedRows(*m_model->table(), rows);
    QList<int> staying;
    QList<int> entering;
    // Accepted rows split into staying (already shown) and entering; changed shown rows that the
    // filter now refuses are leaving.
    for (const int row : accepted)
        (m_place.at(row) >= 0 ? staying : entering) << row;
    QList<int> leaving; // shown rows, from the last up
    for (int r = first; r <= last; ++r)
        if (m_place.at(r) >= 0 && !accepted.contains(r))
            leaving << m_place.at(r);
    // Leaving positions go from the highest down, so each removal leaves the others valid.
    std::sort(leaving.begin(), leaving.end(), std::greater<>());
    if (leaving.size() + entering.size() > mostPlaces) {
        // Many rows at once: the shown rows made again from the order.
        QList<bool> in(m_sorted.size(), false);
        for (const int row : std::as_const(m_shown))
            in[row] = true;
        for (int r = first; r <= last; ++r)
            in[r] = false;
        for (const int row : accepted)
            in[row] = true;
        QList<int> shown;
        for (const int row : std::as_const(m_sorted))
            if (in.at(row))
                shown << row;
        relayout(std::move(shown));
    } else {
        for (const int at : std::as_const(leaving)) {
            beginRemoveRows(QModelIndex(), at, at);
            m_shown.remove(at);
            rebuildPlaces();
            endRemoveRows();
        }
        // Taking the changed rows out and putting the staying ones back by the new order gives
        // their new positions; with no sort keys none can move.
        if (!staying.isEmpty() && !m_keyColumns.isEmpty()) {
            // Rows that stay shown and moved in the order move in one layout change, keeping the current row.
            QList<int> shown = m_shown;
            shown.removeIf(changed);
            for (const int row : std::as_const(staying))
                shown.insert(std::lower_bound(shown.begin(), shown.end(), row, ordered), row);
            // There is no layout change when nothing moved.
            if (shown != m_shown)
                relayout(std::move(shown));
        }
        for (const int row : std::as_const(entering)) {
            // Each entering row is placed by the sort among the rows now shown, one insert per
            // row.
            const int at =
                int(std::lower_bound(m_shown.cbegin(), m_shown.cend(), row, ordered) - m_shown.cbegin());
            beginInsertRows(QModelIndex(), at, at);
            m_shown.insert(at, row);
            rebuildPlaces();
            endInsertRows();
        }
    }
    const int columns = columnCount();
    // Only staying rows get dataChanged, since entering ones arrived through inserts.
    for (const int row : std::as_const(staying))
        if (columns > 0)
            emit dataChanged(index(m_place.at(row), 0), index(m_place.at(row), columns - 1), roles);
    if (!staying.isEmpty() || !entering.isEmpty() || !leaving.isEmpty())
        emit rowsUpdated();
}

QModelIndex GridProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!m_model || !proxyIndex.isValid() || proxyIndex.row() >= m_shown.size())
        return QModelIndex();
    return m_model->index(m_shown.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex GridProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A source row that is not shown maps to an invalid index.
    if (!sourceIndex.isValid() || sourceIndex.row() >= m_place.size())
        return QModelIndex();
    const int row = m_place.at(sourceIndex.row());
    return row >= 0 ? createIndex(row, sourceIndex.column()) : QModelIndex();
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_shown.size() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridProxy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

// Every index has the same invalid parent, so a sibling is simply index(row, column).
QModelIndex GridProxy::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int GridProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int GridProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_model ? 0 : m_model->columnCount();
}

bool GridProxy::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant GridProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Tinting goes by shown position, so it keeps alternating after sorting and filtering.
    if (role == Qt::BackgroundRole) {
        // Odd record numbers (1, 3, ...) are tinted.
        if (index.row() % 2 == 0)
            return QColor(225, 255, 255);
        return QVariant();
    }
    return m_model ? m_model->data(mapToSource(index), role) : QVariant();
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Record numbers follow the shown position, not the source row.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    }
    return m_model ? m_model->headerData(section, orientation, role) : QVariant();
}
