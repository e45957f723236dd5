#pragma once

#include <QCollator>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// The texts of one sort column in the office's order, each with a rank: comparing two ranks is comparing
// the two texts, at the cost of one integer comparison. The order is the Chinese collation with numbers by
// their value (李 before 王 before 张, 2楼 before 10楼); texts it holds equal (different only in width or the
// like) go in code-point order, so that the order is total. Ranks are spaced, so that a text added later
// mostly finds room between its neighbours without ranking the column again.
class TextRanks
{
public:
    TextRanks();

    // Ranks the column's texts afresh; the ranks of the given texts, in their order. `progress` is told the
    // distinct texts keyed so far, of how many: a million names take about a second.
    QList<qint64> build(const QStringList &texts,
                        const std::function<void(qsizetype done, qsizetype total)> &progress = {});
    // The text's rank; a text not seen yet is added when there is room, else nothing is returned and the
    // column must be ranked again.
    std::optional<qint64> rankOf(const QString &text);

    // The order itself, for a few texts: negative, zero (the same text) or positive.
    int compare(const QString &a, const QString &b) const;

private:
    QCollator m_collator;
    QStringList m_sorted;
    QHash<QString, qint64> m_ranks;
};
