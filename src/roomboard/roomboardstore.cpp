#include "roomboard/roomboardstore.h"

#include "core/naturalorder.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "repairs/repairstore.h"
#include "residents/occupancy.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

const QString male = QStringLiteral("男");
const QString female = QStringLiteral("女");

// The marks of a room, each an exists() over the ledger's index on the room's key; a ledger whose table
// the file does not hold yet marks nothing.
QString repairMark(const QSqlDatabase &db)
{
    if (!hasRepairsTable(db))
        return QStringLiteral("0");
    // The ledger has no index on the room: its open requests are gathered once, not looked for per room.
    return QStringLiteral("case when f.id in (select b.fj_id from baoxiu as b where b.zt is null or "
                          "b.zt<>:done) then 1 else 0 end");
}

// As the payments list has it: a reading with money is unpaid until its jiaofei row says 1.
QString unpaidMark(const QSqlDatabase &db)
{
    const QString money = QStringLiteral("coalesce(a.shuifeijine,0)+coalesce(a.dianfeijine,0)>0");
    if (!tableExists(db, QStringLiteral("jiaofei")))
        return QStringLiteral("case when exists(select 1 from shuidianfei as a where a.fj_id=f.id and %1) "
                              "then 1 else 0 end")
            .arg(money);
    return QStringLiteral("case when exists(select 1 from shuidianfei as a left join jiaofei as j on "
                          "j.sdf_id=a.id where a.fj_id=f.id and %1 and (j.zt is null or j.zt<>1)) "
                          "then 1 else 0 end")
        .arg(money);
}

// The building's texts as the table stores them (with or without blanks around): one trim per distinct
// text, read from the index on the building, so the rows are then found through that index.
QString storedSpellings(SqlEngine e, const QString &table)
{
    return QStringLiteral("select louhao from %1 group by louhao having %2=:lh")
        .arg(table, occupancyKeyText(e, QStringLiteral("louhao")));
}

// A floor or room number as the occupancy groups it (occupancyKeyText): NULL as '', the same blanks
// trimmed, here rather than in the statement, which then reads the stored texts as they are.
QString keyText(const QVariant &value)
{
    return value.toString().trimmed();
}

QString roomKey(const QString &louceng, const QString &fangjianhao)
{
    return louceng + QChar(0x1f) + fangjianhao;
}

} // namespace

RoomFill BoardRoom::fill() const
{
    const int n = lodged();
    if (n == 0)
        return RoomFill::Empty;
    if (n > beds)
        return RoomFill::Over;
    return n == beds ? RoomFill::Full : RoomFill::Partly;
}

RoomSex BoardRoom::sex() const
{
    if (residents.isEmpty())
        return RoomSex::None;
    const int men = count(male);
    const int women = count(female);
    if (men + women < lodged())
        return men + women == 0 ? RoomSex::Unknown : RoomSex::Mixed;
    if (men > 0 && women > 0)
        return RoomSex::Mixed;
    return men > 0 ? RoomSex::Male : RoomSex::Female;
}

int BoardRoom::count(const QString &sex) const
{
    return int(std::count_if(residents.begin(), residents.end(),
                             [&](const BoardResident &r) { return r.sex == sex; }));
}

bool BoardRoom::hasDepartment(const QString &bumen) const
{
    return std::any_of(residents.begin(), residents.end(),
                       [&](const BoardResident &r) { return r.bumen == bumen; });
}

BoardTotals boardTotals(const BoardBuilding &building)
{
    BoardTotals totals;
    for (const BoardRoom &room : building.rooms) {
        ++totals.rooms;
        totals.beds += room.beds;
        totals.lodged += room.lodged();
        totals.freeBeds += std::max(0, room.freeBeds());
        totals.overRooms += room.fill() == RoomFill::Over ? 1 : 0;
        totals.males += room.count(male);
        totals.females += room.count(female);
    }
    return totals;
}

QStringList boardBuildings(const QSqlDatabase &db)
{
    const SqlEngine e = engineOf(db);
    QSqlQuery query = runSelect(db, QStringLiteral("select %1 from fjset union select %2 from sgxx")
                                        .arg(occupancyKeyText(e, QStringLiteral("louhao")),
                                             occupancyKeyText(e, QStringLiteral("louhao"))));
    QStringList names;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!name.isEmpty())
            names << name;
    }
    return sortedNaturally(names);
}

BoardBuilding loadBoard(const QSqlDatabase &db, const QString &louhao)
{
    const SqlEngine e = engineOf(db);
    BoardBuilding building;
    building.louhao = louhao.trimmed();
    // No building chosen (a file without rooms): no board, rather than the rooms of no building.
    if (building.louhao.isEmpty())
        return building;
    const SqlParams params{{QStringLiteral("lh"), building.louhao},
                           {QStringLiteral("done"), RepairStatus::done}};

    QHash<QString, int> roomAt; // trimmed floor and number → the first room with them
    {
        QSqlQuery query = runSelect(
            db,
            QStringLiteral("select f.id, f.louceng, f.fangjianhao, f.biaopei, %1 as rep, %2 as unpaid\n"
                           "from fjset as f where f.louhao in (%3) order by f.id")
                .arg(repairMark(db), unpaidMark(db), storedSpellings(e, QStringLiteral("fjset"))),
            hasRepairsTable(db) ? params : SqlParams{params.first()});
        while (query.next()) {
            BoardRoom room;
            room.id = query.value(0).toInt();
            room.louceng = keyText(query.value(1));
            room.fangjianhao = keyText(query.value(2));
            room.beds = sqlInt(query.value(3));
            room.openRepair = query.value(4).toInt() != 0;
            room.unpaidReading = query.value(5).toInt() != 0;
            const QString key = roomKey(room.louceng, room.fangjianhao);
            if (!roomAt.contains(key))
                roomAt.insert(key, int(building.rooms.size()));
            building.rooms << room;
        }
    }
    {
        QSqlQuery query =
            runSelect(db,
                      QStringLiteral("select id, louceng, fangjianhao, xingming, sex, bumen, chuanghao\n"
                                     "from ryxx where louhao in (%1) and %2")
                          .arg(storedSpellings(e, QStringLiteral("ryxx")), lodgedCondition(e)),
                      {params.first()});
        while (query.next()) {
            const QString louceng = keyText(query.value(1));
            const QString fangjianhao = keyText(query.value(2));
            const QString key = roomKey(louceng, fangjianhao);
            auto at = roomAt.constFind(key);
            if (at == roomAt.constEnd()) {
                BoardRoom room;
                room.louceng = louceng;
                room.fangjianhao = fangjianhao;
                at = roomAt.insert(key, int(building.rooms.size()));
                building.rooms << room;
            }
            building.rooms[at.value()].residents
                << BoardResident{query.value(0).toInt(), sqlText(query.value(3)), sqlText(query.value(4)),
                                 sqlText(query.value(5)), sqlText(query.value(6))};
        }
    }

    // A room's residents in identity-number order, as the occupancy joins their names: a few per room, sorted
    // here rather than all of the building's by the engine.
    for (BoardRoom &room : building.rooms)
        std::sort(room.residents.begin(), room.residents.end(),
                  [](const BoardResident &a, const BoardResident &b) {
                      return a.chuanghao != b.chuanghao ? a.chuanghao < b.chuanghao : a.id < b.id;
                  });
    std::stable_sort(building.rooms.begin(), building.rooms.end(),
                     [](const BoardRoom &a, const BoardRoom &b) {
                         const int byFloor = compareNatural(a.louceng, b.louceng);
                         return byFloor != 0 ? byFloor < 0 : compareNatural(a.fangjianhao, b.fangjianhao) < 0;
                     });
    for (const BoardRoom &room : std::as_const(building.rooms))
        if (building.floors.isEmpty() || building.floors.constLast() != room.louceng)
            building.floors << room.louceng;
    return building;
}

QStringList boardDepartments(const BoardBuilding &building)
{
    QSet<QString> seen;
    for (const BoardRoom &room : building.rooms)
        for (const BoardResident &resident : room.residents)
            if (!resident.bumen.isEmpty())
                seen.insert(resident.bumen);
    return sortedNaturally(QStringList(seen.begin(), seen.end()));
}
