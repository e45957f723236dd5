#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A floor or room range as typed: "3" or "1-4".
struct NumberRange
{
    int first = 0;
    int last = 0;

    qint64 size() const { return last < first ? 0 : qint64(last) - first + 1; }
};

// Reads "a-b" (the end taken from at most ten characters after the first "-") or a single number.
// Throws ConversionError for a side that is not a whole number.
NumberRange parseRange(const QString &text);

// parseRange without the throw: nullopt for a text that is no number or range.
std::optional<NumberRange> readRange(const QString &text);

// A single floor or room number (no range): nullopt otherwise.
std::optional<int> readPlaceNumber(const QString &text);

// The room input of a stored room, or nullopt when its room part is not a whole number.
std::optional<QString> readRoomInput(const QString &storedFloor, const QString &storedRoomNumber);

// "3" -> "3楼".
QString floorText(const QString &floorPart);

// Floor part followed by the room part right-aligned in two places, blanks as "0": (3, 5) -> 305,
// (10, 5) -> 1005, (1, 100) -> 1100, (3, "1 2") -> 3102.
QString roomNumberText(const QString &floorPart, const QString &roomPart);

// The floor input for a stored floor text: every "楼" removed.
QString floorInput(const QString &storedFloor);

// The room input for a stored room number: the number minus its floor prefix, read as a whole number and
// written back in decimal (1005 on 10楼 -> 5). Throws ConversionError when the rest is not a whole number.
QString roomInput(const QString &storedFloor, const QString &storedRoomNumber);
