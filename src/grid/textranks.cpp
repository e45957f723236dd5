#include "grid/textranks.h"

#include "core/naturalorder.h"

#include <QSet>
#include <algorithm>

namespace {

constexpr qint64 spacing = qint64(1) << 20;

bool naturallyBefore(const QString &a, const QString &b)
{
    return compareNatural(a, b) < 0;
}

} // namespace

void TextRanks::build(const QStringList &texts)
{
    const QSet<QString> distinct(texts.begin(), texts.end());
    m_sorted = QStringList(distinct.begin(), distinct.end());
    // Equal only when the texts are equal, so the order is strict.
    std::sort(m_sorted.begin(), m_sorted.end(), naturallyBefore);
    m_ranks.clear();
    m_ranks.reserve(m_sorted.size());
    for (qsizetype i = 0; i < m_sorted.size(); ++i)
        m_ranks.insert(m_sorted.at(i), (i + 1) * spacing);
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
