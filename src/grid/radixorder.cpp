#include "grid/radixorder.h"

#include <array>

void stableSortByCodes(QList<int> &order, const QList<quint64> &codeOfRow)
{
    if (order.size() < 2)
        return;
    quint64 varying = 0;
    const quint64 first = codeOfRow.at(order.first());
    for (const int row : std::as_const(order))
        varying |= codeOfRow.at(row) ^ first;
    QList<int> placed(order.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xff) == 0)
            continue; // every row has the same byte here
        std::array<qsizetype, 257> start{};
        for (const int row : std::as_const(order))
            ++start[((codeOfRow.at(row) >> shift) & 0xff) + 1];
        for (int b = 1; b < 257; ++b)
            start[b] += start[b - 1];
        for (const int row : std::as_const(order))
            placed[start[(codeOfRow.at(row) >> shift) & 0xff]++] = row;
        order.swap(placed);
    }
}
