/*
 * Reads, compares and prints list cell values by the engine's rules, so a list sorts, filters and
 * sums as the engine would. Numbers compare exactly across integers and reals through
 * compareIntReal, and texts compare by UTF-16 unit after codePointOrder's remapping. Printing
 * turns reals into the engine's REAL text and date-times into yyyy-MM-dd. Parsing reads filter
 * input and summed cells into numbers.
 */
#include "grid/cellvalue.h"

#include "core/dateformat.h"

#include <QRegularExpression>
#include <cmath>

namespace CellValue {

namespace {

// Int against real, exactly: the engine never rounds the integer to a double.
int compareIntReal(qint64 i, double r)
{
    // 2^63 is exact as a double, so any real below -2^63 is under every qint64 and any real at or
    // above 2^63 is over every qint64. Only reals strictly inside that range reach the cast.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto whole = static_cast<qint64>(r); // truncates toward zero; exact in this range
    if (i < whole)
        return -1;
    if (i > whole)
        return 1;
    // The sign of the dropped fraction decides a tie on the whole part. For i=3 and r=3.5 the
    // fraction is 0.5, so the result is -1. For i=-3 and r=-3.5 the whole part is -3 and the
    // fraction is -0.5, so the result is 1.
    const double fraction = r - static_cast<double>(whole);
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

// UTF-16 units reordered so that surrogates (characters above U+FFFF) sort after U+E000..U+FFFF.
inline ushort codePointOrder(ushort u)
{
    // Units from 0xE000 move down by 0x800, so 0xE000 becomes 0xD800. Surrogates move up by
    // 0x2000, so 0xD83D becomes 0xF83D. Units below 0xD800 keep their value.
    if (u >= 0xD800)
        return u >= 0xE000 ? static_cast<ushort>(u - 0x800) : static_cast<ushort>(u + 0x2000);
    return u;
}

// Writes exactly width digits right to left, zero-padded, then advances out: 7 with width 2 gives
// "07", and 987 with width 4 gives "0987".
void appendDigits(QChar *&out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(ushort('0' + value % 10));
        value /= 10;
    }
    out += width;
}

} // namespace

QString realText(double value)
{
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    // Fifteen significant digits with 'g'. A mantissa without a point gets ".0", before the
    // exponent when there is one: "13" becomes "13.0", and "1e+20" becomes "1.0e+20".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const QString mantissa = e >= 0 ? text.left(e) : text;
    if (!mantissa.contains(QLatin1Char('.'))) {
        if (e >= 0)
            text.insert(e, QStringLiteral(".0"));
        else
            text += QStringLiteral(".0");
    }
    return text;
}

bool isNumber(const QVariant &value)
{
    switch (typeOf(value)) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return !isNull(value);
    default:
        return false;
    }
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    const bool aReal = typeOf(a) == QMetaType::Double;
    const bool bReal = typeOf(b) == QMetaType::Double;
    if (!aReal && !bReal) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aReal && bReal) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // With a real first, the arguments are swapped and the sign flipped. For a=2.5 and b=2,
    // compareIntReal(2, 2.5) gives -1, so the result is 1.
    if (aReal)
        return -compareIntReal(b.toLongLong(), a.toDouble());
    return compareIntReal(a.toLongLong(), b.toDouble());
}

int compareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const ushort x = pa[i].unicode();
        const ushort y = pb[i].unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    // On an equal common prefix the shorter text sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QString dateText(const QDateTime &value)
{
    const QDate date = value.isValid() ? value.date() : zeroDateTime().date();
    const int year = date.year();
    // Years that need other than four digits go to the shared short-date format. Every other year
    // takes the fixed-width path below, 4+1+2+1+2 = 10 characters.
    if (year < 1 || year > 9999)
        return date.toString(DateFormat::shortDate);
    QString text(10, Qt::Uninitialized);
    QChar *out = text.data();
    appendDigits(out, year, 4);
    *out++ = QLatin1Char('-');
    appendDigits(out, date.month(), 2);
    *out++ = QLatin1Char('-');
    appendDigits(out, date.day(), 2);
    return text;
}

QString dateTimeText(const QDateTime &value)
{
    QString text = dateText(value);
    if (value.isValid() && value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(DateFormat::shortTime);
    return text;
}

qint64 dateTimeKey(const QDateTime &value)
{
    if (!value.isValid())
        return dateTimeKey(zeroDateTime());
    // Milliseconds since the Julian day origin, so two values order by date and then by time of
    // day. An invalid value takes the zero date-time's key.
    return value.date().toJulianDay() * 86400000 + value.time().msecsSinceStartOfDay();
}

QString displayText(const QVariant &value)
{
    if (isNull(value))
        return QString();
    switch (typeOf(value)) {
    case QMetaType::QString:
        // The type was already checked as QString, so the stored string is read in place without
        // conversion.
        return *static_cast<const QString *>(value.constData());
    case QMetaType::Double:
        return realText(value.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    default:
        return value.toString();
    }
}

bool parseNumber(const QString &text, QVariant *number)
{
    static const QRegularExpression form(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    // The pattern rejects blanks, words and hex before either conversion is tried.
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    // An integer that fits in qint64 stays an integer. "12.0" and out-of-range digit strings fall
    // through and become reals.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        *number = whole;
        return true;
    }
    const double real = text.toDouble(&ok);
    if (!ok || !std::isfinite(real))
        return false;
    *number = real;
    return true;
}

bool toDouble(const QVariant &value, double *out)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        *out = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        const double d = static_cast<const QString *>(value.constData())->toDouble(&ok);
        if (!ok || !std::isfinite(d)) // "nan" and "inf" are words here, not numbers
            return false;
        *out = d;
        return true;
    }
    default:
        return false;
    }
}

} // namespace CellValue
