#include "grid/radixorder.h"

#include <array>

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
    QList<int> placed(n);
    QList<quint64> placedCodes(n);
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xff) == 0)
            continue; // every row has the same byte here
        std::array<qsizetype, 257> start{};
        for (const quint64 code : std::as_const(codes))
            ++start[((code >> shift) & 0xff) + 1];
        for (int b = 1; b < 257; ++b)
            start[b] += start[b - 1];
        const quint64 *from = codes.constData();
        const int *rows = order.constData();
        quint64 *toCodes = placedCodes.data();
        int *to = placed.data();
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype at = start[(from[i] >> shift) & 0xff]++;
            toCodes[at] = from[i];
            to[at] = rows[i];
        }
        order.swap(placed);
        codes.swap(placedCodes);
    }
}
