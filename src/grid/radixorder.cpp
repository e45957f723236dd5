#include "grid/radixorder.h"

#include <array>
#include <bit>

void stableSortByCodes(QList<int> &order, const QList<quint64> &codeOfRow)
{
    const qsizetype n = order.size();
    if (n < 2)
        return;
    // The codes travel with their rows, so that each pass reads them in order rather than row by row
    // across the whole list.
    QList<quint64> codes(n);
    quint64 varying = 0;
    const quint64 first = codeOfRow.at(order.first());
    for (qsizetype i = 0; i < n; ++i) {
        codes[i] = codeOfRow.at(order.at(i));
        varying |= codes.at(i) ^ first;
    }
    if (varying == 0)
        return;
    QList<int> placed(n);
    QList<quint64> placedCodes(n);
    // Passes eleven bits wide (the counts stay in the first cache) from the lowest bit that differs to the
    // highest: text ranks, spaced apart, and small numbers take one or two.
    constexpr int digitBits = 11;
    constexpr quint64 digitMask = (quint64(1) << digitBits) - 1;
    for (int shift = std::countr_zero(varying); shift < 64 - std::countl_zero(varying); shift += digitBits) {
        if (((varying >> shift) & digitMask) == 0)
            continue; // every row has the same bits here
        std::array<qsizetype, (1 << digitBits) + 1> start{};
        for (const quint64 code : std::as_const(codes))
            ++start[((code >> shift) & digitMask) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        const quint64 *from = codes.constData();
        const int *rows = order.constData();
        quint64 *toCodes = placedCodes.data();
        int *to = placed.data();
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype at = start[(from[i] >> shift) & digitMask]++;
            toCodes[at] = from[i];
            to[at] = rows[i];
        }
        order.swap(placed);
        codes.swap(placedCodes);
    }
}
