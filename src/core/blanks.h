#pragma once

#include <QtGlobal>
#include <utility>

// The blank of the trim rule (trimBlanks): ASCII blanks and control characters U+0001..U+0020. In UTF-8 each
// is one byte that is never part of a longer character, so the rule reads the same on stored bytes.
constexpr bool isTrimBlank(char16_t c)
{
    return c >= 1 && c <= 0x20;
}

// The part of a text of `size` code units that the trim rule keeps, as [first, second); unit(i) gives the
// i-th code unit as char16_t. One loop for texts and for stored UTF-8 bytes.
template <typename UnitAt> std::pair<qsizetype, qsizetype> keptByTrim(qsizetype size, UnitAt unit)
{
    qsizetype begin = 0;
    qsizetype end = size;
    while (begin < end && isTrimBlank(unit(begin)))
        ++begin;
    while (end > begin && isTrimBlank(unit(end - 1)))
        --end;
    return {begin, end};
}
