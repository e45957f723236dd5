#pragma once

#include <QString>
#include <QStringList>

// Natural order of texts that hold numbers: runs of ASCII digits compare by their value (2楼 < 10楼,
// 99 < 499 < 4100), everything else in code-point order, so texts without digits keep text order. Texts
// that differ only in leading zeros ("099", "99") fall back to code-point order, so the order is total.
int compareNatural(const QString &a, const QString &b);

// The items sorted in natural order (stable).
QStringList sortedNaturally(QStringList items);
