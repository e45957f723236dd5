// The one amount rule (room dialog, readings form) and the one whole-number rule, over any text.
#include "core/errors.h"
#include "core/numbers.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    // An optional minus sign, digits, and an optional fraction with at least one digit, e.g.
    // -12.50 matches but .5 and 1. do not.
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));

    const std::optional<QString> amount = parseAmount(input);
    // An empty amount is accepted but skips the format checks.
    if (amount && !amount->isEmpty()) {
        require(plainNumber.match(*amount).hasMatch(), "a parsed amount is a plain decimal", input);
        // Parsing the result again must give the same text, so another pass never changes a stored
        // amount.
        require(parseAmount(*amount) == amount, "a parsed amount reads back as itself", input);
        bool number = false;
        amount->toDouble(&number);
        require(number, "a parsed amount fits a stored number", input);
    }

    try {
        const int value = toWholeNumber(input);
        require(toWholeNumber(QString::number(value)) == value, "a whole number reads back as itself", input);
    } catch (const ConversionError &e) {
        // Any refusal must carry exactly the notInteger message for this input, not some other
        // conversion error.
        require(e.text() == ConversionError::notInteger(input).text(), "a refusal names the text", input);
    }
    return 0;
}
