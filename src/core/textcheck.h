#pragma once

#include <QString>

// Whether a text may be stored in a column whose input takes at most `limit` characters: empty when it may,
// else the reason in Chinese, naming the input by its caption. A text longer than the limit is refused, as
// is a lone surrogate (half of a character outside the basic plane), which the engine would store as a
// different character.
QString textFault(const QString &text, int limit, const QString &caption);

// Whether the text holds a lone surrogate.
bool hasLoneSurrogate(const QString &text);
