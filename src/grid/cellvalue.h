#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// How a list cell reads, compares and prints. The rules follow the engine's own, so that a list sorts and
// compares as the engine would.
namespace CellValue {

// The engine's text of a REAL ("12.5", "13.0", "1.0e+20").
QString realText(double value);

// A cell's type and nullness read inline: QVariant's own typeId() and isNull() call out of line, and a
// filter or sort asks them of every row. Cells never hold pointers, so these agree with QVariant's.
inline int typeOf(const QVariant &value)
{
    return value.data_ptr().typeId();
}
inline bool isNull(const QVariant &value)
{
    return value.data_ptr().is_null || !value.data_ptr().typeInterface();
}

bool isNumber(const QVariant &value); // an integer or a real (never a text)
// Integers and reals compared exactly, as the engine does; both must be numbers.
int compareNumbers(const QVariant &a, const QVariant &b);
// Text in code-point order (the engine's binary order of UTF-8).
int compareText(const QString &a, const QString &b);

// The text a cell shows before any display format: NULL as empty, reals as the engine prints them,
// date-times as yyyy-MM-dd with " hh:mm:ss" when the time is not midnight.
QString displayText(const QVariant &value);
QString dateTimeText(const QDateTime &value);
// yyyy-MM-dd of a date-time (the zero date when invalid).
QString dateText(const QDateTime &value);
// Orders date-times without time-zone conversions.
qint64 dateTimeKey(const QDateTime &value);

// A number typed in a filter: [+-]digits[.digits][e[+-]digits]; integers that fit stay integers.
bool parseNumber(const QString &text, QVariant *number);
// For sums: numbers, and texts that read as numbers; anything else is not a number.
bool toDouble(const QVariant &value, double *out);

} // namespace CellValue
