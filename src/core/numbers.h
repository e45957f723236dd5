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

// Counts typed in a form (beds, pieces of equipment) run from 0 to this.
constexpr int maxCount = 9999;

// A count: digits with an optional "+", blanks around ignored, 0 to maxCount; a blank text is 0.
// nullopt for anything else (a sign "-", a fraction, letters, a larger number).
std::optional<int> readCount(const QString &text);

// Quantities and money stay below this many units.
constexpr int maxAmountDigits = 12;
constexpr int maxAmountDecimals = 4;

// The most significant digits an amount may have: the engine keeps amounts as double-precision numbers,
// which hold 15 decimal digits exactly; 999999999999.9999 would be stored as 999999999999.99987796.
constexpr int maxAmountSignificantDigits = 15;

// An amount that may be stored: parseAmount's plain decimal, not negative, below 10^12, at most four
// decimals and at most 15 significant digits, so it is stored exactly as typed; a blank text gives the
// empty text. nullopt for anything else.
std::optional<QString> readStoredAmount(const QString &text);
