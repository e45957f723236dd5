/*
 * Turns typed text into numbers under fixed rules. A malformed whole number throws
 * ConversionError, while a malformed amount or count gives nullopt. Amounts are first normalised
 * to a plain decimal text by parseAmount. readStoredAmount applies its storage limits to that
 * form, so its digit counts can rely on there being no grouping and no leading zeros.
 */
#include "core/numbers.h"

#include "core/errors.h"
#include "core/text.h"

#include <QRegularExpression>

int toWholeNumber(const QString &text)
{
    int start = 0;
    // Only ASCII spaces are skipped, not tabs; a text of spaces alone leaves digits empty and
    // throws.
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    const QString digits = text.mid(start);
    bool ok = false;
    int value = 0;
    const bool wellFormed =
        !digits.isEmpty() &&
        (digits.at(0).isDigit() || digits.at(0) == QLatin1Char('+') || digits.at(0) == QLatin1Char('-'));
    if (wellFormed) {
        bool onlyDigits = true;
        for (int i = 1; i < digits.size(); ++i)
            onlyDigits = onlyDigits && digits.at(i).isDigit() && digits.at(i).unicode() < 128;
        // isDigit is also true for the digits of other scripts, so each character must be below
        // 128 as well. toInt clears ok on overflow, so "99999999999" throws too.
        if (onlyDigits && digits.at(0).unicode() < 128)
            value = digits.toInt(&ok, 10);
    }
    if (!ok)
        throw ConversionError::notInteger(text);
    return value;
}

std::optional<QString> parseAmount(const QString &text)
{
    QString t = trimBlanks(text);
    if (t.isEmpty())
        return QString();
    bool parenthesised = false;
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = trimBlanks(t.mid(1, t.size() - 2));
        parenthesised = true;
    }
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)([0-9]+|[0-9]{1,3}(?:,[0-9]{3})+|(?=\\.[0-9]))(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = number.match(t);
    // A sign inside the parentheses, as in "(-5)", is refused.
    if (!match.hasMatch() || (parenthesised && !match.captured(1).isEmpty()))
        return std::nullopt;
    QString whole = match.captured(2);
    whole.remove(QLatin1Char(','));
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = match.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const bool negative = parenthesised || match.captured(1) == QLatin1String("-");
    // Zero loses its sign: "-0.00" leaves whole "0" and an empty fraction, giving "0".
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    QString result = (negative && !zero ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // Digits beyond what the engine's numbers hold would be stored as infinity.
    bool representable = false;
    result.toDouble(&representable);
    if (!representable)
        return std::nullopt;
    return result;
}

std::optional<int> readCount(const QString &text)
{
    QString t = trimBlanks(text);
    if (t.isEmpty())
        return 0;
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    // Compared as text first, so a very long number cannot overflow.
    if (t.size() > 4 || t.toInt() > maxCount)
        return std::nullopt;
    return t.toInt();
}

std::optional<QString> readStoredAmount(const QString &text)
{
    const std::optional<QString> amount = parseAmount(text);
    if (!amount || amount->startsWith(QLatin1Char('-')))
        return std::nullopt;
    const qsizetype point = amount->indexOf(QLatin1Char('.'));
    // For example, "12.5" has its point at 2, so two whole digits and one decimal.
    const qsizetype wholeDigits = point < 0 ? amount->size() : point;
    const qsizetype decimals = point < 0 ? 0 : amount->size() - point - 1;
    if (wholeDigits > maxAmountDigits || decimals > maxAmountDecimals)
        return std::nullopt;
    // Leading zeros of "0.0005" are no significant digits; parseAmount leaves none before the point.
    qsizetype significant = 0;
    bool started = false;
    for (const QChar c : *amount) {
        if (c == u'.')
            continue;
        // Counting begins at the first non-zero digit: "0.0005" counts 1, and "100.25" counts all
        // 5.
        started = started || c != u'0';
        significant += started ? 1 : 0;
    }
    if (significant > maxAmountSignificantDigits)
        return std::nullopt;
    return amount;
}
