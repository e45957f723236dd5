// The floor and room range inputs of the room dialog ("3", "1-4"), the batch built from them, and the room
// part read back from a stored room number.
#include "core/errors.h"
#include "fuzzcheck.h"
#include "rooms/roomstore.h"
#include "rooms/roomtexts.h"

#include <cstring>

namespace {

bool readRange(const QString &text, NumberRange *range)
{
    try {
        *range = parseRange(text);
        return true;
    } catch (const ConversionError &) {
        return false;
    }
}

void checkBatch(const NumberRange &floors, const NumberRange &rooms, const QString &input)
{
    const qint64 size = batchSize(floors, rooms);
    require(size >= 0, "a block never holds fewer than no rooms", input);
    const QList<RoomPlace> places = batchRooms(floors, rooms);
    require(places.size() == (size <= maxBatchRooms ? size : 0),
            "a batch holds every room of its block, or none above the bound", input);
    for (const RoomPlace &place : places)
        require(place.louceng.endsWith(QStringLiteral("楼")), "every floor text ends in 楼", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    // Floors and rooms typed in two inputs: the text up to the first line break, and the rest.
    const qsizetype cut = input.indexOf(QLatin1Char('\n'));
    const QString floorsText = cut < 0 ? input : input.left(cut);
    const QString roomsText = cut < 0 ? QString() : input.mid(cut + 1);
    NumberRange floors, rooms;
    if (readRange(floorsText, &floors) && readRange(roomsText, &rooms))
        checkBatch(floors, rooms, input);
    // Ranges of any whole numbers, as a caller may build them without the parser.
    if (size >= 4 * sizeof(qint32)) {
        qint32 ends[4];
        std::memcpy(ends, data, sizeof ends);
        checkBatch({ends[0], ends[1]}, {ends[2], ends[3]}, input);
    }
    try {
        const QString room = roomInput(floorsText, roomsText);
        require(!room.isEmpty(), "a room part read back is a number", input);
    } catch (const ConversionError &) {
    }
    return 0;
}
