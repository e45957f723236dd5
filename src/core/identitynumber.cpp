/*
 * Checks an identity number in stages and returns the first doubt found as Chinese text. Blank and
 * 15-digit forms pass at once, and any other length is reported. Otherwise the characters are
 * checked, and then the check character is worked out from the first 17 digits by a weighted sum
 * modulo 11.
 */
#include "core/identitynumber.h"

#include "core/text.h"

#include <array>

namespace {

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The weighted digit sum modulo 11 indexes the 11-character table, so a remainder of 2 picks X.
// The caller has already made sure all 17 characters are ASCII digits, so each one minus '0' is a
// value from 0 to 9.
QChar checkCharacter(QStringView first17)
{
    static constexpr std::array<int, 17> weights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17.at(i).unicode() - '0') * weights[std::size_t(i)];
    return QLatin1Char("10X98765432"[sum % 11]);
}

} // namespace

QString identityNumberDoubt(const QString &text)
{
    const QString number = trimBlanks(text).toUpper();
    if (number.isEmpty())
        return QString();
    if (number.size() == 15 && allDigits(number))
        return QString();
    if (number.size() != 18)
        return QStringLiteral("身份证号“%1”是%2位，居民身份证号应为18位。").arg(number).arg(number.size());
    const QStringView first17 = QStringView(number).left(17);
    const QChar last = number.at(17);
    if (!allDigits(first17) ||
        !(last == QLatin1Char('X') || (last >= QLatin1Char('0') && last <= QLatin1Char('9'))))
        return QStringLiteral("身份证号“%1”含有数字和末位X以外的字符。").arg(number);
    const QChar expected = checkCharacter(first17);
    if (last != expected)
        return QStringLiteral("身份证号“%1”的校验位不对（按前17位应为%2），可能输错了。")
            .arg(number, expected);
    return QString();
}
