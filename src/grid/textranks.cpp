#include "grid/textranks.h"

#include "core/naturalorder.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr qint64 spacing = qint64(1) << 20;

bool naturallyBefore(const QString &a, const QString &b)
{
    return compareNatural(a, b) < 0;
}

} // namespace

QList<qint64> TextRanks::build(const QStringList &texts)
{
    // Each distinct text once, numbered as first met; the hash holds the numbers until the texts are sorted.
    m_sorted.clear();
    m_ranks.clear();
    QList<qint64> ids(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto known = m_ranks.constFind(texts.at(i));
        if (known == m_ranks.constEnd()) {
            known = m_ranks.insert(texts.at(i), m_sorted.size());
            m_sorted << texts.at(i);
        }
        ids[i] = *known;
    }
    // Equal only when the texts are equal, so the order is strict.
    QList<qsizetype> order(m_sorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](qsizetype a, qsizetype b) { return naturallyBefore(m_sorted.at(a), m_sorted.at(b)); });
    QList<qint64> rankOfId(m_sorted.size());
    QStringList sorted;
    sorted.reserve(m_sorted.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString &text = m_sorted.at(order.at(i));
        rankOfId[order.at(i)] = (i + 1) * spacing;
        m_ranks[text] = (i + 1) * spacing;
        sorted << text;
    }
    m_sorted = std::move(sorted);
    for (qint64 &id : ids)
        id = rankOfId.at(id);
    return ids;
}

std::optional<qint64> TextRanks::rankOf(const QString &text)
{
    const auto known = m_ranks.constFind(text);
    if (known != m_ranks.constEnd())
        return *known;
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), text, naturallyBefore);
    const qint64 below = at == m_sorted.begin() ? 0 : m_ranks.value(*(at - 1));
    const qint64 above = at == m_sorted.end() ? below + 2 * spacing : m_ranks.value(*at);
    if (above - below < 2)
        return std::nullopt;
    const qint64 rank = below + (above - below) / 2;
    m_sorted.insert(at, text);
    m_ranks.insert(text, rank);
    return rank;
}
