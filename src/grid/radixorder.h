#pragma once

#include <QList>

// Reorders row numbers by an unsigned code per row, stably (equal codes keep their order), in one counting
// pass per byte that differs between codes: a whole sort of 100,000 rows without a comparison.
void stableSortByCodes(QList<int> &order, const QList<quint64> &codeOfRow);
