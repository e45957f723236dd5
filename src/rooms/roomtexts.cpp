/*
 * Converts between what the room dialog takes (a floor, a room part, or a range "a-b") and the
 * floor and room number texts stored for a room. parseRange and roomInput throw ConversionError
 * for a side that is not a whole number. readRange, readPlaceNumber and readRoomInput wrap them
 * and give nullopt instead.
 */
#include "rooms/roomtexts.h"

#include "core/errors.h"
#include "core/numbers.h"

#include <QRegularExpression>

NumberRange parseRange(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only the first dash splits the text. With no dash, the one number is both ends: "3" gives
    // {3, 3}.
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
    // rightJustified pads to two characters but never cuts: "7" becomes " 7" and then "07", while
    // "100" stays whole.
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
    // The floor prefix is cut only when the floor is not empty and the number begins with it.
    // Otherwise the whole number is read.
    const QString rest = !floor.isEmpty() && number.startsWith(floor) ? number.mid(floor.size()) : number;
    return QString::number(toWholeNumber(rest));
}

std::optional<NumberRange> readRange(const QString &text)
{
    try {
        return parseRange(text);
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

std::optional<int> readPlaceNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A dash is refused before parsing, since parseRange would read "1-4" as a range. For a single
    // number, first equals last.
    if (trimmed.contains(QLatin1Char('-')))
        return std::nullopt;
    const std::optional<NumberRange> single = readRange(trimmed);
    if (!single)
        return std::nullopt;
    return single->first;
}

std::optional<QString> readRoomInput(const QString &storedFloor, const QString &storedRoomNumber)
{
    try {
        return roomInput(storedFloor, storedRoomNumber);
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}
