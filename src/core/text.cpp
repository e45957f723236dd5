/*
 * Trims to the index range keptByTrim reports, returning the same text when nothing is cut.
 */
#include "core/text.h"

#include "core/blanks.h"

QString trimBlanks(const QString &text)
{
    const auto [begin, end] = keptByTrim(text.size(), [&text](qsizetype i) { return text.at(i).unicode(); });
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}
