#pragma once

#include <QString>

// The one trim rule: leading and trailing characters up to the blank (ASCII blanks and control
// characters U+0001..U+0020) are removed, as the stored texts were always trimmed; a full-width blank stays.
QString trimBlanks(const QString &text);
