/*
 * Does exact decimal arithmetic on meter and price texts. parse turns a text that parseAmount
 * accepts into integer units and a scale. aligned brings two values to one scale, and format
 * writes a value back without trailing zeros. meterWentBack and chargeFromMeter compare and
 * subtract meter values, and chargeFor multiplies quantity by price and rounds to two decimals.
 */
#include "readings/metercharge.h"

#include "core/numbers.h"

#include <optional>

namespace {

// An exact decimal: units / 10^scale.
struct Decimal
{
    qint64 units = 0;
    int scale = 0;
};

constexpr int maxDigits = 15;

std::optional<Decimal> parse(const QString &text)
{
    const std::optional<QString> stored = parseAmount(text);
    // An empty stored text, such as a blank field, is no number.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QString digits = *stored;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    Decimal d;
    if (point >= 0) {
        // The scale is the count of digits after the point. "12.50" gives scale 2 and units 1250.
        d.scale = int(digits.size() - point - 1);
        digits.remove(point, 1);
    }
    // Refuses a text with no digits at all, and more than maxDigits digits so that toLongLong
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    d.units = digits.toLongLong();
    if (negative)
        d.units = -d.units;
    return d;
}

// Both at the larger scale; fits, as either has at most maxDigits digits.
std::pair<qint64, qint64> aligned(Decimal a, Decimal b)
{
    for (; a.scale < b.scale; ++a.scale)
        a.units *= 10;
    for (; b.scale < a.scale; ++b.scale)
        b.units *= 10;
    return {a.units, b.units};
}

QString format(Decimal d)
{
    // Works on the magnitude and adds the sign at the end. Units 1250 at scale 2 give "12.50",
    // then "12.5". Units 5 at scale 3 are padded to "0005" and give "0.005".
    QString digits = QString::number(d.units < 0 ? -d.units : d.units);
    if (d.scale > 0) {
        digits = digits.rightJustified(d.scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - d.scale, QLatin1Char('.'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    // A value that formats as "0" loses its minus sign.
    return d.units < 0 && digits != QLatin1String("0") ? QLatin1Char('-') + digits : digits;
}

} // namespace

bool meterWentBack(const QString &lastMeter, const QString &newMeter)
{
    const std::optional<Decimal> last = parse(lastMeter);
    const std::optional<Decimal> now = parse(newMeter);
    if (!last || !now)
        return false;
    // Compares at a common scale. "9.5" against "10" becomes 95 against 100.
    const auto [l, n] = aligned(*last, *now);
    return n < l;
}

MeterCharge chargeFromMeter(const QString &lastMeter, const QString &newMeter, bool meterReplaced,
                            const QString &price)
{
    const std::optional<Decimal> last = parse(lastMeter);
    const std::optional<Decimal> now = parse(newMeter);
    if (!last || !now)
        return {};
    Decimal used;
    if (meterWentBack(lastMeter, newMeter)) {
        if (!meterReplaced)
            return {};
        // A replaced meter started again from zero, so its whole new value is the quantity.
        used = *now;
    } else {
        const auto [l, n] = aligned(*last, *now);
        // "100.5" to "120" gives 1005 and 1200, and 195 at scale 1 formats as "19.5".
        used = {n - l, std::max(last->scale, now->scale)};
    }
    MeterCharge charge;
    charge.quantity = format(used);
    charge.amount = chargeFor(charge.quantity, price);
    return charge;
}

QString chargeFor(const QString &quantity, const QString &price)
{
    const std::optional<Decimal> q = parse(quantity);
    const std::optional<Decimal> p = parse(price);
    if (!q || !p)
        return QString();
    Decimal product;
    // A product that overflows qint64 gives empty text rather than a wrong amount.
    if (__builtin_mul_overflow(q->units, p->units, &product.units))
        return QString();
    product.scale = q->scale + p->scale;
    // Round to two decimals, half away from zero.
    while (product.scale > 2) {
        const qint64 rest = product.units % 10;
        product.units /= 10;
        // Digits beyond the third decimal are cut, and only the third decides the rounding. 12345
        // at scale 3 cuts 5 and rounds 1234 up to 1235, giving "12.35".
        if (product.scale == 3 && (rest >= 5 || rest <= -5))
            product.units += product.units < 0 || rest < 0 ? -1 : 1;
        --product.scale;
    }
    return format(product);
}
