// Amounts as typed in the room dialog (normaliseAmount) and the readings form (storedAmount).
#include "fuzzcheck.h"
#include "rooms/roomtexts.h"
#include "utilities/readingstore.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));

    QString normalised;
    if (normaliseAmount(input, &normalised)) {
        require(plainNumber.match(normalised).hasMatch(), "a saved amount is a plain number", input);
        bool number = false;
        normalised.toDouble(&number);
        require(number, "a saved amount fits a stored number", input);
        QString again;
        require(normaliseAmount(normalised, &again) && again == normalised,
                "a saved amount reads back as itself", input);
    }

    const std::optional<QString> stored = storedAmount(input);
    if (stored && !stored->isEmpty()) {
        require(!stored->contains(QLatin1Char(',')), "a stored reading has no separators", input);
        require(storedAmount(*stored) == stored, "a stored reading reads back as itself", input);
        bool number = false;
        stored->toDouble(&number);
        require(number, "a stored reading fits a stored number", input);
    }
    return 0;
}
