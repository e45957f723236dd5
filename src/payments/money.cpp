/*
 * Handles money as whole ten-thousandths of a yuan: moneyUnits parses a stored amount into units,
 * moneyText prints units back with two to four decimals, and capitalAmount rounds to the fen and
 * spells it in capital figures, built from four-digit groups by capitalYuan and capitalGroup.
 */
#include "payments/money.h"

#include "core/numbers.h"

#include <QList>

namespace {
constexpr qint64 unitsPerYuan = 10000;
}

std::optional<qint64> moneyUnits(const QString &amount)
{
    const std::optional<QString> plain = parseAmount(amount);
    if (!plain)
        return std::nullopt;
    if (plain->isEmpty())
        return 0;
    const bool negative = plain->startsWith(u'-');
    const QString digits = negative ? plain->mid(1) : *plain;
    const qsizetype point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (fraction.size() > 4 || whole.size() > 14)
        return std::nullopt;
    fraction = fraction.leftJustified(4, u'0');
    // At most 14 whole digits keeps the product below the qint64 limit. E.g. "-12.5": whole 12,
    // fraction padded to 5000, units 125000, returned as -125000.
    const qint64 units = whole.toLongLong() * unitsPerYuan + fraction.toLongLong();
    return negative ? -units : units;
}

QString moneyText(qint64 units)
{
    const bool negative = units < 0;
    const qint64 magnitude = negative ? -units : units;
    QString fraction = QStringLiteral("%1").arg(magnitude % unitsPerYuan, 4, 10, QLatin1Char('0'));
    // Trailing zeros go but two decimals stay: 168600 gives fraction 8600, then 86, so "16.86";
    // 1250 gives 125, so "0.125".
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / unitsPerYuan) + u'.' +
           fraction;
}

namespace {

const QString capitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// 0 < n < 10000: "壹仟零伍拾".
QString capitalGroup(qint64 n)
{
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("仟")};
    QString text;
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        qint64 scale = 1;
        for (int i = 0; i < place; ++i)
            scale *= 10;
        const int digit = int(n / scale % 10);
        if (digit == 0) {
            // zero is set only after a nonzero digit, so leading zeros add nothing and a run of
            // inner zeros yields a single 零 before the next digit: 1005 gives 壹仟零伍, with no
            // trailing 零.
            zero = zero || !text.isEmpty();
            continue;
        }
        if (zero)
            text += capitalDigits.at(0);
        zero = false;
        text += capitalDigits.at(digit) + places[place];
    }
    return text;
}

QString capitalYuan(qint64 yuan)
{
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                     QStringLiteral("万亿")};
    QList<qint64> parts;
    // Splits into four-digit groups, lowest first: 10500 gives parts 500 and 1, read as 壹万零伍佰.
    for (; yuan > 0; yuan /= 10000)
        parts << yuan % 10000;
    QString text;
    bool zero = false;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const qint64 part = parts.at(i);
        if (part == 0) {
            zero = !text.isEmpty();
            continue;
        }
        // A gap of zeros between two groups, or a group without its thousands, reads with one 零.
        if (!text.isEmpty() && (zero || part < 1000))
            text += capitalDigits.at(0);
        zero = false;
        text += capitalGroup(part) + groups[i];
    }
    return text;
}

} // namespace

QString capitalAmount(qint64 units)
{
    const bool negative = units < 0;
    const qint64 magnitude = negative ? -units : units;
    // Rounds half up to the fen: 8000500 units give 80005 fen, 800 yuan, jiao 0, fen 5, so 零 goes
    // before 伍分: 捌佰元零伍分.
    const qint64 fen = (magnitude + 50) / 100;
    const qint64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int fenDigit = int(fen % 10);
    // Anything under half a fen, negative or not, reads 零元整 without 负.
    if (fen == 0)
        return QStringLiteral("零元整");
    QString text = negative ? QStringLiteral("负") : QString();
    if (yuan > 0)
        text += capitalYuan(yuan) + QStringLiteral("元");
    if (jiao > 0)
        text += capitalDigits.at(jiao) + QStringLiteral("角");
    else if (yuan > 0 && fenDigit > 0)
        text += capitalDigits.at(0);
    if (fenDigit > 0)
        text += capitalDigits.at(fenDigit) + QStringLiteral("分");
    else
        text += QStringLiteral("整");
    return text;
}
