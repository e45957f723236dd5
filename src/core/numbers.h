#pragma once

#include <QString>
#include <optional>

// The one whole-number rule: decimal digits with an optional sign, leading blanks tolerated as the
// classic conversion does, nothing after the digits. Anything else throws ConversionError.
int toWholeNumber(const QString &text);

// The one amount rule (quantities and money as an operator types them): blanks around are ignored; an
// optional sign, digits with an optional fraction, thousands grouped by commas in threes, or a negative
// amount in parentheses as the display format writes it ("(12,345)"). The result is the plain decimal
// ("-12345", "12.5": no sign for positives, no grouping, no needless zeros); a blank text gives the empty
// text, and a text that is no number, or has more digits than a stored number holds, nullopt.
std::optional<QString> parseAmount(const QString &text);
