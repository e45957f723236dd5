#include "rooms/roomtexts.h"

#include "core/errors.h"

#include <QRegularExpression>

NumberRange parseRange(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype dash = trimmed.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        const int value = toWholeNumber(trimmed);
        return {value, value};
    }
    // Both sides are read before anything is written, so a bad side writes nothing.
    const int first = toWholeNumber(trimmed.left(dash));
    const int last = toWholeNumber(trimmed.mid(dash + 1, 10));
    return {first, last};
}

QString floorText(const QString &floorPart)
{
    return floorPart + QStringLiteral("楼");
}

QString roomNumberText(const QString &floorPart, const QString &roomPart)
{
    QString room = roomPart.rightJustified(2, QLatin1Char(' '));
    room.replace(QLatin1Char(' '), QLatin1Char('0'));
    return floorPart + room;
}

QString floorInput(const QString &storedFloor)
{
    QString floor = storedFloor.trimmed();
    floor.remove(QStringLiteral("楼"));
    return floor;
}

QString roomInput(const QString &storedFloor, const QString &storedRoomNumber)
{
    const QString floor = floorInput(storedFloor);
    const QString number = storedRoomNumber.trimmed();
    const QString rest = !floor.isEmpty() && number.startsWith(floor) ? number.mid(floor.size()) : number;
    return QString::number(toWholeNumber(rest));
}

bool normaliseAmount(const QString &text, QString *normalised)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        *normalised = QStringLiteral("0");
        return true;
    }
    bool negative = false;
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = t.mid(1, t.size() - 2).trimmed();
        negative = true;
    }
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch match = number.match(t);
    if (!match.hasMatch() || (negative && !match.captured(1).isEmpty()))
        return false;
    QString digits = match.captured(2);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    QString fraction = match.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction == QLatin1String("."))
        fraction.clear();
    const bool minus = negative || match.captured(1) == QLatin1String("-");
    const bool zero = digits == QLatin1String("0") && fraction.isEmpty();
    *normalised = (minus && !zero ? QStringLiteral("-") : QString()) + digits + fraction;
    return true;
}

const QStringList &equipmentFields()
{
    static const QStringList fields = {QStringLiteral("ds"),  QStringLiteral("xyj"), QStringLiteral("kt"),
                                       QStringLiteral("drc"), QStringLiteral("src"), QStringLiteral("zz"),
                                       QStringLiteral("yz"),  QStringLiteral("td"),  QStringLiteral("yg"),
                                       QStringLiteral("dh"),  QStringLiteral("scc"), QStringLiteral("drh")};
    return fields;
}
