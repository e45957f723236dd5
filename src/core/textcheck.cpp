/*
 * Checks a text against a UTF-16 length limit and for unpaired surrogates, and returns the first
 * problem as Chinese text, or empty when there is none.
 */
#include "core/textcheck.h"

bool hasLoneSurrogate(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A high surrogate followed by a low one is a valid pair, and both are skipped.
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        // A low surrogate reached here has no high surrogate before it.
        if (c.isLowSurrogate())
            return true;
    }
    return false;
}

QString textFault(const QString &text, int limit, const QString &caption)
{
    // The inputs count UTF-16 units (QLineEdit::maxLength); the stored text is held to the same count.
    if (text.size() > limit)
        return QStringLiteral("%1太长：最多 %2 个字").arg(caption).arg(limit);
    if (hasLoneSurrogate(text))
        return QStringLiteral("%1含有无法保存的字符（不成对的代理字符）").arg(caption);
    return QString();
}
