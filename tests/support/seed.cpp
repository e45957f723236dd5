/*
 * Stores fjset, ryxx and shuidianfei rows by raw inserts and builds room blocks through the room
 * store, so a test can set up exactly the state it needs. Each insert helper returns the key
 * lastInsertedId reports right after its insert on the same connection, so keys chain: addRoom's
 * key feeds addStoredReading. Residents reach their room by its texts rather than by a key.
 */
#include "seed.h"

#include "db/dialect.h"
#include "db/sql.h"
#include "rooms/roomtexts.h"
#include "testsupport.h"

namespace {

// Must run straight after the insert whose key it reads, on the same connection.
int lastKey(const QSqlDatabase &db)
{
    return lastInsertedId(db);
}

} // namespace

int addRoom(const QSqlDatabase &db, const QString &louhao, const QString &louceng, const QString &fangjianhao,
            const QVariant &biaopei)
{
    runChange(db,
              QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) "
                             "values(:louhao,:louceng,:fangjianhao,:biaopei)"),
              {{QStringLiteral("louhao"), louhao},
               {QStringLiteral("louceng"), louceng},
               {QStringLiteral("fangjianhao"), fangjianhao},
               {QStringLiteral("biaopei"), biaopei}});
    return lastKey(db);
}

int addResident(const QSqlDatabase &db, const QString &xingming, const QString &louhao,
                const QString &louceng, const QString &fangjianhao, const QString &tfsj,
                const QString &chuanghao)
{
    // fj_id comes from a subquery on the three room texts, so a resident without a matching room
    // is stored with fj_id NULL; sex, check-in time and registrar are fixed.
    runChange(db,
              QStringLiteral("insert into ryxx(fj_id,xingming,sex,louhao,louceng,fangjianhao,chuanghao,"
                             "ruzhushijian,tfsj,dengjiren) values((select id from fjset where louhao=:louhao "
                             "and louceng=:louceng and fangjianhao=:fangjianhao),:xingming,'男',:louhao,"
                             ":louceng,:fangjianhao,:chuanghao,'2016-02-13 00:00:00.000',:tfsj,'管理员')"),
              {{QStringLiteral("xingming"), xingming},
               {QStringLiteral("louhao"), louhao},
               {QStringLiteral("louceng"), louceng},
               {QStringLiteral("fangjianhao"), fangjianhao},
               {QStringLiteral("chuanghao"), chuanghao},
               {QStringLiteral("tfsj"), tfsj}});
    return lastKey(db);
}

int addStoredReading(const QSqlDatabase &db, int room, const QString &sf, const QString &df,
                     const QString &csbz)
{
    runChange(db,
              QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,csbz,czy) "
                             "values(:fj_id,'2016-02-13 00:00:00.000',:sf,:df,0,0,:csbz,'admin')"),
              {{QStringLiteral("fj_id"), room},
               {QStringLiteral("sf"), sf},
               {QStringLiteral("df"), df},
               {QStringLiteral("csbz"), csbz}});
    return lastKey(db);
}

RoomDetails roomDetails(const QString &louhao, int biaopei)
{
    RoomDetails details;
    details.louhao = louhao;
    details.biaopei = biaopei;
    details.readingDate = QDateTime(QDate(2016, 2, 1), QTime(0, 0));
    details.operatorName = QStringLiteral("admin");
    return details;
}

void addRoomBlock(const QSqlDatabase &db, const QString &louhao, const QString &floors, const QString &rooms)
{
    // parseRange turns a typed range such as 1-4 into the bounds batchRooms expects; every room
    // gets roomDetails(louhao) with its default of two beds.
    createRooms(db, roomDetails(louhao), batchRooms(parseRange(floors), parseRange(rooms)));
}
