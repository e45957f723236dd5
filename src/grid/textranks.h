#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

// The texts of one sort column in natural order (compareNatural), each with a rank: comparing two ranks
// is comparing the two texts, at the cost of one integer comparison. Ranks are spaced, so that a text
// added later mostly finds room between its neighbours without ranking the column again.
class TextRanks
{
public:
    // Ranks the column's texts afresh; the ranks of the given texts, in their order.
    QList<qint64> build(const QStringList &texts);
    // The text's rank; a text not seen yet is added when there is room, else nothing is returned and the
    // column must be ranked again.
    std::optional<qint64> rankOf(const QString &text);

private:
    QStringList m_sorted;
    QHash<QString, qint64> m_ranks;
};
