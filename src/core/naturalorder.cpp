/*
 * Compares texts one unit at a time, taking matching digit runs as whole numbers and all other
 * UTF-16 units in code-point order. Texts equal by that rule are settled by a plain code-point
 * comparison, so the order stays total. sortedNaturally hands this comparison to a stable sort.
 */
#include "core/naturalorder.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// UTF-16 units reordered so that surrogates sort after U+E000..U+FFFF, as code points do.
ushort codePointOrder(ushort u)
{
    // Units from U+E000 move down by 0x800 and surrogates move up by 0x2000, so U+FFFF becomes
    // 0xF7FF and the lowest surrogate 0xF800 sorts after it.
    if (u >= 0xD800)
        return u >= 0xE000 ? static_cast<ushort>(u - 0x800) : static_cast<ushort>(u + 0x2000);
    return u;
}

int codePointCompare(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort x = codePointOrder(a.at(i).unicode());
        const ushort y = codePointOrder(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int compareNatural(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            // Digit runs by value: leading zeros dropped, then the longer run is the larger number.
            qsizetype ei = i;
            while (ei < a.size() && isDigit(a.at(ei)))
                ++ei;
            qsizetype ej = j;
            while (ej < b.size() && isDigit(b.at(ej)))
                ++ej;
            qsizetype si = i;
            // Leading zeros are skipped but the last digit is kept, so a run of "000" compares as
            // "0" with a length of 1.
            while (si + 1 < ei && a.at(si) == u'0')
                ++si;
            qsizetype sj = j;
            while (sj + 1 < ej && b.at(sj) == u'0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a.at(si) != b.at(sj))
                    return a.at(si) < b.at(sj) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const ushort x = codePointOrder(a.at(i).unicode());
        const ushort y = codePointOrder(b.at(j).unicode());
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out first, so it is the smaller: "a1" comes before "a1b".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal by value, as "099" and "99" are: code points decide, and '0' < '9' puts "099" first.
    return codePointCompare(a, b);
}

QStringList sortedNaturally(QStringList items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const QString &a, const QString &b) { return compareNatural(a, b) < 0; });
    return items;
}
