#pragma once

#include "db/dialect.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Lodged or checked out, one rule for SQL and for C++. A resident has checked out when his 退房时间 (tfsj)
// holds a day: its first ten characters, blanks (code points 1 to 32) trimmed, are a valid yyyy-MM-dd of a
// year after 0000, other than the zero date 1899-12-30. Otherwise (NULL, '', blanks, the zero date, text
// that is no date) he is lodged: a cell that says no day is no check-out.

// The condition over the column, as SQL for the engine; the two are each other's negation.
QString lodgedCondition(SqlEngine engine, const QString &column = QStringLiteral("tfsj"));
QString checkedOutCondition(SqlEngine engine, const QString &column = QStringLiteral("tfsj"));
// Checked out on a day before the bound parameter :cutoff (yyyy-MM-dd).
QString checkedOutBeforeCondition(SqlEngine engine, const QString &column = QStringLiteral("tfsj"));

// The same rule over a stored value (text, date-time or NULL, as a query returns it)...
bool isCheckedOutValue(const QVariant &stored);
// ... and over a value read by the reading rules (NULL and empty as the zero date).
bool isCheckedOut(const QDateTime &tfsj);
