#include "roomboard/roomboardstore.h"

#include "core/naturalorder.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "repairs/repairstore.h"
#include "residents/occupancy.h"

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
    return QStringLiteral("case when exists(select 1 from baoxiu as b where b.fj_id=f.id and "
                          "(b.zt is null or b.zt<>:done)) then 1 else 0 end");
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
    const SqlParams params{{QStringLiteral("lh"), building.louhao},
                           {QStringLiteral("done"), RepairStatus::done}};

    QHash<QString, int> roomAt; // trimmed floor and number → the first room with them
    {
        QSqlQuery query =
            runSelect(db,
                      QStringLiteral("select f.id, %1 as lc, %2 as fh, f.biaopei, %3 as rep, %4 as unpaid\n"
                                     "from fjset as f where %5=:lh order by f.id")
                          .arg(occupancyKeyText(e, QStringLiteral("f.louceng")),
                               occupancyKeyText(e, QStringLiteral("f.fangjianhao")), repairMark(db),
                               unpaidMark(db), occupancyKeyText(e, QStringLiteral("f.louhao"))),
                      hasRepairsTable(db) ? params : SqlParams{params.first()});
        while (query.next()) {
            BoardRoom room;
            room.id = query.value(0).toInt();
            room.louceng = query.value(1).toString();
            room.fangjianhao = query.value(2).toString();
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
                      QStringLiteral("select id, %1 as lc, %2 as fh, xingming, sex, bumen, chuanghao\n"
                                     "from ryxx where %3=:lh and %4\norder by %5")
                          .arg(occupancyKeyText(e, QStringLiteral("louceng")),
                               occupancyKeyText(e, QStringLiteral("fangjianhao")),
                               occupancyKeyText(e, QStringLiteral("louhao")), lodgedCondition(e),
                               nullsFirst(e, QStringLiteral("chuanghao,id"))),
                      {params.first()});
        while (query.next()) {
            const QString louceng = query.value(1).toString();
            const QString fangjianhao = query.value(2).toString();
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
