#include "payments/money.h"

#include "core/numbers.h"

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
    const qint64 units = whole.toLongLong() * unitsPerYuan + fraction.toLongLong();
    return negative ? -units : units;
}

QString moneyText(qint64 units)
{
    const bool negative = units < 0;
    const qint64 magnitude = negative ? -units : units;
    QString fraction = QStringLiteral("%1").arg(magnitude % unitsPerYuan, 4, 10, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / unitsPerYuan) + u'.' +
           fraction;
}
