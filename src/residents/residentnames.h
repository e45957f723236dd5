#pragma once

#include <QStringList>

// How the front desk's questions name the residents they act on.

// The first few names joined by "、", "等N人" after them when there are more.
QString namesPreview(const QStringList &names, int shown = 5);

// The check-out question: how many are checked out and who, then who is skipped as already checked out.
QString checkOutQuestion(const QStringList &lodged, const QStringList &alreadyOut);
