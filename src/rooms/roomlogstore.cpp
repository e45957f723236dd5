/*
 * Builds the log rows for room writes and reads back a stored room so those rows can describe it.
 * storedRoom is meant to be called before an edit or delete, so roomEntry and roomChangeSummary
 * see the room as it was.
 */
#include "rooms/roomlogstore.h"

#include "db/sql.h"

// rooms must not be empty, because first() and last() name the range. For example, a block of 10
// rooms logs 共10间 followed by the first and last room's floor and number.
OperationEntry roomBatchEntry(const RoomDetails &details, const QList<RoomPlace> &rooms)
{
    OperationEntry entry;
    entry.zhanghao = details.operatorName;
    entry.dongzuo = QStringLiteral("批量添加房间");
    entry.louhao = details.louhao;
    // Only a one-room batch sets the floor and room fields. A larger block leaves them empty and
    // keeps only the building.
    if (rooms.size() == 1) {
        entry.louceng = rooms.first().louceng;
        entry.fangjianhao = rooms.first().fangjianhao;
    }
    const auto name = [](const RoomPlace &room) {
        return room.louceng + QLatin1Char(' ') + room.fangjianhao;
    };
    entry.neirong = QStringLiteral("共%1间，%2 至 %3，标配%4人")
                        .arg(rooms.size())
                        .arg(name(rooms.first()), name(rooms.last()))
                        .arg(details.biaopei);
    return entry;
}

StoredRoom storedRoom(const QSqlDatabase &db, int id)
{
    StoredRoom room;
    QSqlQuery query =
        runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao,biaopei from fjset where id=:id"),
                  {{QStringLiteral("id"), id}});
    // When no row has this id, the result has exists false and default fields. Callers check
    // exists before they log.
    if (!query.next())
        return room;
    room.exists = true;
    room.louhao = readText(query, QStringLiteral("louhao"));
    room.place = {readText(query, QStringLiteral("louceng")), readText(query, QStringLiteral("fangjianhao"))};
    room.biaopei = readInt(query, QStringLiteral("biaopei"));
    return room;
}

OperationEntry roomEntry(const QString &account, const QString &action, const StoredRoom &room)
{
    OperationEntry entry;
    entry.zhanghao = account;
    entry.dongzuo = action;
    entry.louhao = room.louhao;
    entry.louceng = room.place.louceng;
    entry.fangjianhao = room.place.fangjianhao;
    return entry;
}

QString roomChangeSummary(const StoredRoom &before, const RoomDetails &details, const RoomPlace &place)
{
    // changeSummary is given the four old and new pairs. When none of them differ, the summary is
    // empty and the fallback text below is used.
    const QString summary = changeSummary({
        {QStringLiteral("楼号"), before.louhao, details.louhao},
        {QStringLiteral("楼层"), before.place.louceng, place.louceng},
        {QStringLiteral("房间号"), before.place.fangjianhao, place.fangjianhao},
        {QStringLiteral("标配"), QString::number(before.biaopei), QString::number(details.biaopei)},
    });
    // The initial reading and the equipment are rewritten with every save; their figures are not compared.
    return summary.isEmpty() ? QStringLiteral("初始读数或设备") : summary;
}
