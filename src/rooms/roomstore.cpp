/*
 * Reads and writes rooms in fjset together with their initial readings in shuidianfei and their
 * equipment rows in fangjianshebei, and logs each change. Batch creation expands floor and room
 * ranges into places, drops those already stored and inserts the rest in one transaction. Saving,
 * deleting and batch creation each call shujuhengli before they commit. A room cannot be deleted
 * while ryxx has residents lodged in it. The SQL for the room and equipment lists is also built
 * here.
 */
#include "rooms/roomstore.h"

#include "core/equipment.h"
#include "core/textcheck.h"
#include "core/textlimits.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancy.h"
#include "rooms/equipmentcolumns.h"
#include "rooms/roomcolumns.h"
#include "rooms/roomlogstore.h"
#include "rooms/roomtexts.h"

#include <QHash>
#include <QSet>
#include <limits>

namespace {

QVariant countValue(const RoomDetails &details, int index)
{
    // A missing index or a zero count becomes a null value, so the column is stored as NULL. For
    // example, counts {2,0} over three fields give 2, null, null.
    const int count = index < details.counts.size() ? details.counts.at(index) : 0;
    return count == 0 ? QVariant() : QVariant(count);
}

SqlParams equipmentParams(const RoomDetails &details)
{
    // There is one parameter per equipment field, named like the field, so it matches
    // equipmentPlaceholders.
    SqlParams params;
    const QStringList &fields = equipmentFields();
    for (int i = 0; i < fields.size(); ++i)
        params.append({fields.at(i), countValue(details, i)});
    return params;
}

QString equipmentColumns()
{
    return equipmentFields().join(QLatin1Char(','));
}

QString equipmentPlaceholders()
{
    // For fields a and b this gives ":a,:b", in the same order as equipmentColumns.
    return QLatin1Char(':') + equipmentFields().join(QStringLiteral(",:"));
}

// A room's floor and number as one key of a set.
QString placeKey(const QString &louceng, const QString &fangjianhao)
{
    // The newline keeps pairs apart that would run together as plain text. Floor "1" with room
    // "23" and floor "12" with room "3" give different keys.
    return louceng + QLatin1Char('\n') + fangjianhao;
}

} // namespace

QStringList roomBuildings(const QSqlDatabase &db)
{
    QStringList buildings;
    // Each building appears once, sorted.
    QSqlQuery query =
        runSelect(db, QStringLiteral("select louhao from fjset group by louhao order by louhao"));
    while (query.next())
        buildings << readText(query, QStringLiteral("louhao"));
    return buildings;
}

qint64 batchSize(const NumberRange &floors, const NumberRange &rooms)
{
    qint64 size = 0;
    // When the product would overflow, the largest qint64 is returned, so callers see a size above
    // any limit.
    if (qMulOverflow(floors.size(), rooms.size(), &size))
        return std::numeric_limits<qint64>::max();
    return size;
}

QList<RoomPlace> batchRooms(const NumberRange &floors, const NumberRange &rooms)
{
    QList<RoomPlace> places;
    // An empty room range must not walk every floor of a wide floor range for nothing.
    const qint64 size = batchSize(floors, rooms);
    // A zero size or one above maxBatchRooms gives an empty list, before anything is reserved.
    if (size == 0 || size > maxBatchRooms)
        return places;
    places.reserve(size);
    // Places are floor by floor, with the room numbers in ascending order inside each floor.
    // roomNumberText builds each number from the floor and the room value.
    for (qint64 f = floors.first; f <= floors.last; ++f) {
        const QString floor = QString::number(f);
        const QString louceng = floorText(floor);
        for (qint64 r = rooms.first; r <= rooms.last; ++r)
            places.append({louceng, roomNumberText(floor, QString::number(r))});
    }
    return places;
}

QList<RoomPlace> existingRooms(const QSqlDatabase &db, const QString &louhao, const QList<RoomPlace> &rooms)
{
    QList<RoomPlace> existing;
    // A few rooms are looked up one by one through the index; a large block reads the building once.
    if (rooms.size() <= 64) {
        for (const RoomPlace &room : rooms) {
            if (findRoom(db, louhao, room.louceng, room.fangjianhao))
                existing.append(room);
        }
        return existing;
    }
    QSet<QString> stored;
    QSqlQuery query =
        runSelect(db, QStringLiteral("select louceng,fangjianhao from fjset where louhao=:louhao"),
                  {{QStringLiteral("louhao"), louhao}});
    while (query.next())
        stored.insert(placeKey(query.value(0).toString(), query.value(1).toString()));
    for (const RoomPlace &room : rooms)
        if (stored.contains(placeKey(room.louceng, room.fangjianhao)))
            existing.append(room);
    return existing;
}

QString repeatedRoomNumber(const QSqlDatabase &db, const QString &louhao, const QList<RoomPlace> &rooms)
{
    // Seeded with every stored room of the building, then extended with the batch. When two stored
    // rows share a number, the floor read last is kept.
    QHash<QString, QString> floorOf; // room number -> the floor that has it
    QSqlQuery query =
        runSelect(db, QStringLiteral("select louceng,fangjianhao from fjset where louhao=:louhao"),
                  {{QStringLiteral("louhao"), louhao}});
    while (query.next())
        floorOf.insert(readText(query, QStringLiteral("fangjianhao")),
                       readText(query, QStringLiteral("louceng")));
    // The result set is released before the loop, which issues no more queries on this connection.
    query.finish();
    const auto refusal = [&louhao](const QString &number, const QString &floorA, const QString &floorB) {
        return QStringLiteral("房间号 %1 会重复：%2 的 %3楼 和 %4楼 都会有 %1。房间号由楼层加两位房号组成，"
                              "每层超过 99 间时请分开添加或改正范围！")
            .arg(number, louhao, floorInput(floorA), floorInput(floorB));
    };
    // A number already on the same floor is not refused here, since that is an existing room. Only
    // the first clash across floors is reported.
    for (const RoomPlace &room : rooms) {
        const auto it = floorOf.constFind(room.fangjianhao);
        if (it == floorOf.constEnd()) {
            floorOf.insert(room.fangjianhao, room.louceng);
            continue;
        }
        if (it.value() != room.louceng)
            return refusal(room.fangjianhao, it.value(), room.louceng);
    }
    return QString();
}

// For example, a batch of 20 with 7 rooms already stored names the first five, adds 等 and 共7间, and
// offers to add the other 13. When every room is stored, it says there is nothing to add.
QString existingRoomsQuestion(const QList<RoomPlace> &existing, qsizetype batchSize)
{
    QStringList named;
    for (qsizetype i = 0; i < existing.size() && i < 5; ++i)
        named << existing.at(i).louceng + QLatin1Char(' ') + existing.at(i).fangjianhao;
    QString text = QStringLiteral("以下房间已经存在：%1").arg(named.join(QStringLiteral("、")));
    if (existing.size() > named.size())
        text += QStringLiteral(" 等");
    text += QStringLiteral("，共%1间。\n").arg(existing.size());
    const qsizetype missing = batchSize - existing.size();
    if (missing > 0)
        text += QStringLiteral("确定：只添加其余%1间房；取消：不添加任何房间。").arg(missing);
    else
        text += QStringLiteral("没有需要添加的房间。");
    return text;
}

void insertRooms(const QSqlDatabase &db, const RoomDetails &details, const QList<RoomPlace> &rooms,
                 const std::function<void(qsizetype)> &progress)
{
    // New rooms get keys above every key there now, so the reading and equipment rows of the whole
    // block are written with one statement each.
    QSqlQuery top = runSelect(db, QStringLiteral("select coalesce(max(id),0) from fjset"));
    // An empty table gives 0. Every room inserted below is then found by id>before, which assumes
    // new ids are larger than any id that exists now.
    const qint64 before = top.next() ? top.value(0).toLongLong() : 0;
    top.finish();

    const QString insertText = QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei)\n"
                                              "values(:louhao,:louceng,:fangjianhao,:biaopei)");
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        runChange(db, insertText,
                  {{QStringLiteral("louhao"), details.louhao},
                   {QStringLiteral("louceng"), rooms.at(i).louceng},
                   {QStringLiteral("fangjianhao"), rooms.at(i).fangjianhao},
                   {QStringLiteral("biaopei"), details.biaopei}});
        // Progress is reported after every 100th room, with counts 100, 200 and so on. createRooms
        // reports the final total.
        if (progress && i % 100 == 99)
            progress(i + 1);
    }

    const SqlParams newRooms = {{QStringLiteral("before"), before}};
    const QString roomsAfter = QStringLiteral("(select id from fjset where id>:before)");
    // Any 初始 readings already pointing at the new ids are removed first, so after the insert each
    // new room has exactly one.
    runChange(db, QStringLiteral("delete from shuidianfei where csbz='初始' and fj_id in ") + roomsAfter,
              newRooms);
    runChange(
        db,
        QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, csbz,czy)\n"
                       "select id, :sfpcrq, :sf, :df, :csbz, :czy from fjset where id>:before order by id"),
        newRooms + SqlParams{{QStringLiteral("sfpcrq"), details.readingDate},
                             {QStringLiteral("sf"), details.sf},
                             {QStringLiteral("df"), details.df},
                             {QStringLiteral("csbz"), QStringLiteral("初始")},
                             {QStringLiteral("czy"), details.operatorName}});
    // The equipment rows of the new ids are cleared the same way before the one insert that writes
    // a row for each new room.
    runChange(db, QStringLiteral("delete from fangjianshebei where fj_id in ") + roomsAfter, newRooms);
    runChange(db,
              QStringLiteral("insert into fangjianshebei(fj_id,%1)\nselect id,%2 from fjset where id>:before "
                             "order by id")
                  .arg(equipmentColumns(), equipmentPlaceholders()),
              newRooms + equipmentParams(details));
}

// rooms is taken by value, so the stored places can be filtered out without touching the caller's
// list. For example, 20 places with 7 stored insert 13 and return 13. When all are stored, nothing
// is written or logged, but the transaction still commits and progress reports 0.
qsizetype createRooms(const QSqlDatabase &db, const RoomDetails &details, QList<RoomPlace> rooms,
                      const std::function<void(qsizetype)> &progress)
{
    Transaction transaction(db);
    QSet<QString> taken;
    for (const RoomPlace &room : existingRooms(db, details.louhao, rooms))
        taken.insert(placeKey(room.louceng, room.fangjianhao));
    rooms.removeIf(
        [&taken](const RoomPlace &room) { return taken.contains(placeKey(room.louceng, room.fangjianhao)); });
    if (!rooms.isEmpty()) {
        insertRooms(db, details, rooms, progress);
        shujuhengli(db);
        logChange(db, roomBatchEntry(details, rooms));
    }
    transaction.commit();
    if (progress)
        progress(rooms.size());
    return rooms.size();
}

namespace {

// Another room with the same texts, named as the operator reads it; empty when there is none.
QString otherRoomWithTexts(const QSqlDatabase &db, int id, const QString &louhao, const RoomPlace &place)
{
    // The room's own id is left out, so saving a room under its unchanged texts is not a clash.
    QSqlQuery query =
        runSelect(db,
                  QStringLiteral("select id from fjset where louhao=:louhao and louceng=:louceng "
                                 "and fangjianhao=:fangjianhao and id<>:id limit 1"),
                  {{QStringLiteral("louhao"), louhao},
                   {QStringLiteral("louceng"), place.louceng},
                   {QStringLiteral("fangjianhao"), place.fangjianhao},
                   {QStringLiteral("id"), id}});
    if (!query.next())
        return QString();
    return QStringLiteral("%1 %2 %3").arg(louhao, place.louceng, place.fangjianhao);
}

// The names of the residents lodged in the room, in the order they were registered.
QStringList lodgedNames(const QSqlDatabase &db, int id)
{
    // Which rows count as lodged depends on lodgedCondition for the engine. The order by id gives
    // the names in the order they were registered.
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select xingming from ryxx where fj_id=:id and ") +
                                    lodgedCondition(engineOf(db)) + QStringLiteral(" order by id"),
                                {{QStringLiteral("id"), id}});
    QStringList names;
    while (query.next())
        names << readText(query, QStringLiteral("xingming"));
    return names;
}

// The initial reading is updated where it is; only a changed day or amount records the new operator.
void updateInitialReading(const QSqlDatabase &db, int id, const RoomDetails &details)
{
    // With no 初始 row, sdf inserts one. With a row, the update runs only when the day, sf or df
    // differ. The day compares the stored date's first 10 characters with the ISO date, so a
    // change only in the time of day leaves the row and its czy alone.
    const SqlEngine e = engineOf(db);
    const SqlParams room = {{QStringLiteral("fj_id"), id}};
    QSqlQuery existing = runSelect(
        db, QStringLiteral("select count(*) from shuidianfei where fj_id=:fj_id and csbz='初始'"), room);
    const bool present = existing.next() && sqlInt(existing.value(0)) > 0;
    // The count query is released before the next statement runs.
    existing.finish();
    if (!present) {
        sdf(db, QString::number(id), details.readingDate, details.sf, details.df, QStringLiteral("初始"),
            details.operatorName);
        return;
    }
    runChange(db,
              QStringLiteral("update shuidianfei set sfpcrq=:sfpcrq,sf=:sf,df=:df,czy=:czy\n"
                             "where fj_id=:fj_id and csbz='初始' and (%1 or %2 or %3)")
                  .arg(differs(e, QStringLiteral("substr(coalesce(sfpcrq,''),1,10)"), QStringLiteral(":day")),
                       differs(e, QStringLiteral("sf"), QStringLiteral(":sf")),
                       differs(e, QStringLiteral("df"), QStringLiteral(":df"))),
              room + SqlParams{{QStringLiteral("sfpcrq"), details.readingDate},
                               {QStringLiteral("day"), details.readingDate.date().toString(Qt::ISODate)},
                               {QStringLiteral("sf"), details.sf},
                               {QStringLiteral("df"), details.df},
                               {QStringLiteral("czy"), details.operatorName}});
}

// The row is inserted when it is missing and otherwise rewritten whole on every save, whether or
// not any count changed.
void updateEquipment(const QSqlDatabase &db, int id, const RoomDetails &details)
{
    const SqlParams room = {{QStringLiteral("fj_id"), id}};
    QSqlQuery existing =
        runSelect(db, QStringLiteral("select count(*) from fangjianshebei where fj_id=:fj_id"), room);
    const bool present = existing.next() && sqlInt(existing.value(0)) > 0;
    existing.finish();
    if (!present) {
        runChange(db,
                  QStringLiteral("insert into fangjianshebei(fj_id,%1)\nvalues(:fj_id,%2)")
                      .arg(equipmentColumns(), equipmentPlaceholders()),
                  room + equipmentParams(details));
        return;
    }
    QStringList assignments;
    for (const QString &field : equipmentFields())
        assignments << field + QStringLiteral("=:") + field;
    runChange(db,
              QStringLiteral("update fangjianshebei set %1 where fj_id=:fj_id")
                  .arg(assignments.join(QLatin1Char(','))),
              room + equipmentParams(details));
}

} // namespace

QString roomTextFault(const QString &louhao, const RoomPlace &place)
{
    // Checks run in the order building, floor, room, and the first fault found is returned.
    for (const QString &fault : {textFault(louhao, TextLimit::building, QStringLiteral("楼号")),
                                 textFault(place.louceng, TextLimit::floor, QStringLiteral("楼层")),
                                 textFault(place.fangjianhao, TextLimit::room, QStringLiteral("房间"))})
        if (!fault.isEmpty())
            return fault;
    return QString();
}

QString saveRoom(const QSqlDatabase &db, int id, const RoomDetails &details, const RoomPlace &place)
{
    // The text check runs before the transaction opens. Each of the next two refusals returns
    // before commit, with nothing written.
    if (const QString fault = roomTextFault(details.louhao, place); !fault.isEmpty())
        return fault;
    Transaction transaction(db);
    const QString other = otherRoomWithTexts(db, id, details.louhao, place);
    if (!other.isEmpty())
        return QStringLiteral("房间已存在！%1").arg(other);
    const qsizetype lodged = lodgedNames(db, id).size();
    // The bed count cannot drop below the number of residents now lodged. For example, 2 beds with
    // 3 residents lodged is refused.
    if (details.biaopei < lodged)
        return QStringLiteral("标配人数%1少于该房间已入住的%2人，请先办理退房！")
            .arg(details.biaopei)
            .arg(lodged);

    // The room is read before the update, so the log compares its old values with the new ones.
    const StoredRoom before = storedRoom(db, id);
    const SqlParams texts = {{QStringLiteral("louhao"), details.louhao},
                             {QStringLiteral("louceng"), place.louceng},
                             {QStringLiteral("fangjianhao"), place.fangjianhao},
                             {QStringLiteral("id"), id}};
    runChange(db,
              QStringLiteral("update fjset \nset louhao=:louhao,louceng=:louceng ,fangjianhao=:fangjianhao "
                             ",biaopei=:biaopei  \nwhere id=:id"),
              texts + SqlParams{{QStringLiteral("biaopei"), details.biaopei}});
    // The residents follow their room, so the occupancy keeps listing them under it.
    runChange(db,
              QStringLiteral("update ryxx set louhao=:louhao,louceng=:louceng,fangjianhao=:fangjianhao "
                             "where fj_id=:id"),
              texts);
    updateInitialReading(db, id, details);
    updateEquipment(db, id, details);
    shujuhengli(db);
    // A change is logged only when the id had a row before the save.
    if (before.exists) {
        OperationEntry entry = roomEntry(details.operatorName, QStringLiteral("修改房间"), before);
        entry.neirong = roomChangeSummary(before, details, place);
        logChange(db, entry);
    }
    transaction.commit();
    return QString();
}

void sdf(const QSqlDatabase &db, const QString &fjId, const QDateTime &sfpcrq, const QString &sf,
         const QString &df, const QString &csbz, const QString &czy)
{
    // An initial reading replaces any earlier 初始 row of the room. A reading with any other csbz is
    // simply added.
    if (csbz == QStringLiteral("初始"))
        runChange(db, QStringLiteral("delete from shuidianfei where fj_id=:fj_id and csbz='初始'"),
                  {{QStringLiteral("fj_id"), fjId}});
    runChange(db,
              QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, csbz,czy)\n"
                             "values(:fj_id, :sfpcrq, :sf, :df, :csbz,:czy)"),
              {{QStringLiteral("fj_id"), fjId},
               {QStringLiteral("sfpcrq"), sfpcrq},
               {QStringLiteral("sf"), sf},
               {QStringLiteral("df"), df},
               {QStringLiteral("csbz"), csbz},
               {QStringLiteral("czy"), czy}});
}

QString roomDeletionRefusal(const QSqlDatabase &db, int id)
{
    const QStringList lodged = lodgedNames(db, id);
    if (lodged.isEmpty())
        return QString();
    // Up to five names are shown, then " 等" when there are more, followed by the total count.
    QString named = lodged.mid(0, 5).join(QStringLiteral("、"));
    if (lodged.size() > 5)
        named += QStringLiteral(" 等");
    return QStringLiteral("该房间还有入住人员：%1，共%2人，不能删除！").arg(named).arg(lodged.size());
}

namespace {

void deleteOneRoom(const QSqlDatabase &db, int id, const QString &account)
{
    // The room is read before the delete so the log can still name it. Only the fjset row is
    // deleted here.
    const StoredRoom before = storedRoom(db, id);
    runChange(db, QStringLiteral("delete from fjset\nwhere id=:id"), {{QStringLiteral("id"), id}});
    if (before.exists) {
        OperationEntry entry = roomEntry(account, QStringLiteral("删除房间"), before);
        entry.neirong = QStringLiteral("标配%1人").arg(before.biaopei);
        logChange(db, entry);
    }
}

} // namespace

QString deleteRoom(const QSqlDatabase &db, int id, const QString &account)
{
    Transaction transaction(db);
    // The refusal is checked again inside the transaction. A refusal returns before commit.
    const QString refusal = roomDeletionRefusal(db, id);
    if (!refusal.isEmpty())
        return refusal;
    deleteOneRoom(db, id, account);
    // The occupancy never lists a room that is gone.
    shujuhengli(db);
    transaction.commit();
    return QString();
}

QStringList roomNames(const QSqlDatabase &db, const QList<int> &ids)
{
    QStringList names;
    // Ids with no row are skipped, so the list can be shorter than ids and its positions need not
    // match them.
    for (int id : ids) {
        const StoredRoom room = storedRoom(db, id);
        if (room.exists)
            names << QStringLiteral("%1 %2 %3").arg(room.louhao, room.place.louceng, room.place.fangjianhao);
    }
    return names;
}

QString deleteRooms(const QSqlDatabase &db, const QList<int> &ids, const QString &account)
{
    Transaction transaction(db);
    // Every room is checked before any is deleted. One refusal returns before commit with nothing
    // deleted, prefixed with that room's name.
    for (int id : ids) {
        const QString refusal = roomDeletionRefusal(db, id);
        if (!refusal.isEmpty())
            return roomNames(db, {id}).value(0) + QStringLiteral("：") + refusal;
    }
    for (int id : ids)
        deleteOneRoom(db, id, account);
    // shujuhengli runs once, after the whole group is deleted.
    shujuhengli(db);
    transaction.commit();
    return QString();
}

QString roomsListStatement()
{
    using namespace RoomColumn;
    // The sf and df totals add up every shuidianfei row of the room, the initial reading included.
    // A room with no rows gets NULL.
    return QStringLiteral("select %1,%2,%3,%4,%5,\n"
                          "(select sum(sf) from shuidianfei as b where fj_id=a.id ) as %6,\n"
                          "(select sum(df) from shuidianfei as b where fj_id=a.id ) as %7\n"
                          "from fjset as a\norder by louhao,louceng,fangjianhao")
        .arg(id, louhao, louceng, fangjianhao, biaopei, sf, df);
}

QString equipmentListStatement()
{
    using namespace EquipmentColumn;
    // Equipment fields come from fangjianshebei and the place from fjset. The inner join lists
    // only rooms that have an equipment row.
    return QStringLiteral("select %1,b.%2,b.%3,b.%4\n"
                          "from fangjianshebei as a join fjset as b\n on a.fj_id=b.id\n"
                          // In the rooms' order on either engine, not in whatever order a join reads.
                          "order by b.louhao,b.louceng,b.fangjianhao,b.id")
        .arg(equipmentFields().join(QLatin1Char(',')), louhao, louceng, fangjianhao);
}

StoredRoomExtras storedRoomExtras(const QSqlDatabase &db, const QString &id)
{
    StoredRoomExtras extras;
    const SqlParams room = {{QStringLiteral("fj_id"), id}};
    // The reading is taken from the first shuidianfei row the query returns for the room, whatever
    // its csbz.
    QSqlQuery reading = runSelect(db, QStringLiteral("select * from shuidianfei where fj_id=:fj_id"), room);
    if (reading.next()) {
        extras.hasReading = true;
        extras.readingDate = readDateTime(reading, QStringLiteral("sfpcrq"));
        extras.sf = readText(reading, QStringLiteral("sf"));
        extras.df = readText(reading, QStringLiteral("df"));
    }
    reading.finish();
    QSqlQuery equipment =
        runSelect(db, QStringLiteral("select * from fangjianshebei where fj_id=:fj_id"), room);
    if (equipment.next()) {
        extras.hasEquipment = true;
        // The counts are read as text, in equipmentFields order, the same order setCounts receives
        // them in.
        for (const QString &field : equipmentFields())
            extras.counts << readText(equipment, field);
    }
    return extras;
}
