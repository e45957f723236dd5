#pragma once

#include <QList>

// Reorders row numbers by an unsigned code per row, stably (equal codes keep their order), in one counting
// pass per eleven bits, over the bits that differ between codes only: a whole sort without a comparison.
void stableSortByCodes(QList<int> &order, const QList<quint64> &codeOfRow);
