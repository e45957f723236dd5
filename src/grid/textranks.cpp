#include "grid/textranks.h"

#include "grid/cellvalue.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

constexpr qint64 spacing = qint64(1) << 20;
// Texts keyed between two words to the progress.
constexpr qsizetype progressStep = 20000;

} // namespace

TextRanks::TextRanks() : m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    m_collator.setNumericMode(true);
}

int TextRanks::compare(const QString &a, const QString &b) const
{
    const int c = m_collator.compare(a, b);
    return c != 0 ? c : CellValue::compareText(a, b);
}

QList<qint64> TextRanks::build(const QStringList &texts,
                               const std::function<void(qsizetype done, qsizetype total)> &progress)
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
    // The collation's key of each text once: comparing two keys is comparing bytes, where comparing two
    // texts collates both again.
    QList<QCollatorSortKey> keys;
    keys.reserve(m_sorted.size());
    // Told only of a long column: a short one is ranked before anyone could look.
    const bool told = progress && m_sorted.size() >= progressStep;
    for (qsizetype i = 0; i < m_sorted.size(); ++i) {
        if (told && i % progressStep == 0)
            progress(i, m_sorted.size());
        keys << m_collator.sortKey(m_sorted.at(i));
    }
    QList<qsizetype> order(m_sorted.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal only when the texts are equal, so the order is strict.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys.at(a).compare(keys.at(b));
        return c != 0 ? c < 0 : CellValue::compareText(m_sorted.at(a), m_sorted.at(b)) < 0;
    });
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
    if (told)
        progress(m_sorted.size(), m_sorted.size());
    return ids;
}

std::optional<qint64> TextRanks::rankOf(const QString &text)
{
    const auto known = m_ranks.constFind(text);
    if (known != m_ranks.constEnd())
        return *known;
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), text,
                         [this](const QString &a, const QString &b) { return compare(a, b) < 0; });
    const qint64 below = at == m_sorted.begin() ? 0 : m_ranks.value(*(at - 1));
    const qint64 above = at == m_sorted.end() ? below + 2 * spacing : m_ranks.value(*at);
    if (above - below < 2)
        return std::nullopt;
    const qint64 rank = below + (above - below) / 2;
    m_sorted.insert(at, text);
    m_ranks.insert(text, rank);
    return rank;
}
