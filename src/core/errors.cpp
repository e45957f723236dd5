#include "core/errors.h"

ConversionError ConversionError::notInteger(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int toWholeNumber(const QString &text)
{
    // Leading blanks are tolerated, as the classic conversion does; trailing ones are not.
    int start = 0;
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
        if (onlyDigits && digits.at(0).unicode() < 128)
            value = digits.toInt(&ok, 10);
    }
    if (!ok)
        throw ConversionError::notInteger(text);
    return value;
}
