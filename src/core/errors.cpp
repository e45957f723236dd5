/*
 * Builds the conversion error for a text that is not an integer.
 */
#include "core/errors.h"

ConversionError ConversionError::notInteger(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
