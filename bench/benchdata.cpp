/*
 * Builds throwaway database files for the benchmarks and fills them with generated rooms, readings
 * and residents. A BenchFile owns three things: a temporary folder, a connection opened on a file
 * inside it with the schema prepared, and the connection name needed to drop it again. fill writes
 * into such a file in one transaction with a fixed random seed, so every run gets the same data.
 */
#include "benchdata.h"

#include "db/connection.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "seed.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace {
// Gives each BenchFile its own connection name (bench-1, bench-2 and so on), since Qt keys
// connections by name.
int connectionNumber = 0;
} // namespace

BenchFile::BenchFile()
{
    // dir is declared before db and name, so the folder already exists when the file is opened
    // inside it.
    name = QStringLiteral("bench-%1").arg(++connectionNumber);
    db = openDatabase(QDir(dir.path()).filePath(databaseFileName()), name);
    prepareSchema(db);
}

BenchFile::~BenchFile()
{
    db.close();
    // The handle is dropped before removeDatabase, so no copy of the connection is still in use
    // when it is removed. The folder goes afterwards, with the members.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

RoomDetails sampleDetails()
{
    RoomDetails details = roomDetails(QStringLiteral("1"));
    details.sf = QStringLiteral("120");
    details.df = QStringLiteral("340");
    details.counts = {1, 0, 1, 2, 0, 1, 2, 1, 2, 0, 0, 1};
    return details;
}

void fill(const QSqlDatabase &db, int floors, int roomsPerFloor, int readingsPerRoom, int lodged,
          int checkedOut)
{
    Transaction transaction(db);
    RoomDetails details = sampleDetails();
    details.louhao = QStringLiteral("2");
    const QList<RoomPlace> places = batchRooms({1, floors}, {1, roomsPerFloor});
    QSqlQuery room(db);
    room.prepare(QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values('2',?,?,?)"));
    QSqlQuery reading(db);
    reading.prepare(QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,csbz,czy) "
                                   "values(?,'2016-03-01 00:00:00.000',10,20,?,'admin')"));
    QSqlQuery resident(db);
    resident.prepare(
        QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao,tfsj) "
                       "values(?,?,'2',?,?,?,?)"));
    // ids grows in step with places, so the same index names the same room in both lists when
    // residents are placed below.
    QRandomGenerator random(42);
    QList<qint64> ids;
    for (const RoomPlace &place : places) {
        room.addBindValue(place.louceng);
        room.addBindValue(place.fangjianhao);
        // bounded excludes its upper end, so biaopei is 1 to 6.
        room.addBindValue(int(random.bounded(1, 7)));
        room.exec();
        const qint64 id = room.lastInsertId().toLongLong();
        ids.append(id);
        for (int r = 0; r < readingsPerRoom; ++r) {
            reading.addBindValue(id);
            reading.addBindValue(r == 0 ? QStringLiteral("初始") : QStringLiteral("月度"));
            reading.exec();
        }
    }
    for (int i = 0; i < lodged + checkedOut; ++i) {
        const int index = int(random.bounded(qint64(places.size())));
        resident.addBindValue(ids.at(index));
        resident.addBindValue(QStringLiteral("住户%1").arg(i));
        resident.addBindValue(places.at(index).louceng);
        resident.addBindValue(places.at(index).fangjianhao);
        resident.addBindValue(QStringLiteral("1101%1").arg(random.bounded(1000000), 6, 10, QLatin1Char('0')));
        // The first lodged residents have no move-out time and the rest get one. For example,
        // 90,000 and 10,000 give 90,000 lodged and 10,000 checked out.
        resident.addBindValue(i < lodged ? QVariant() : QVariant(QStringLiteral("2016-06-01 00:00:00.000")));
        resident.exec();
    }
    transaction.commit();
}
