#pragma once

#include <QList>
#include <QTextStream>

// The residents page as an office's history grows (each size with 20,000 lodged in 10,000 rooms): opening
// it and the memory it takes, sorts, filter keystrokes, footers and the front desk's writes, beside the
// former list of one QVariant per cell; the home page on the same file, and the operation log page at a
// million log rows.
void runHistoryBenchmarks(QTextStream &out, const QList<int> &sizes);
