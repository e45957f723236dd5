#include "residents/occupancy.h"

#include "db/sql.h"
#include "db/transaction.h"

void shujuhengli(const QSqlDatabase &db)
{
    runChange(db, QStringLiteral("delete from sgxx"));
    QSqlQuery residents = runSelect(db, QStringLiteral("select * from ryxx where tfsj is null or tfsj='' "
                                                       "order by louhao,louceng,fangjianhao,chuanghao,id"));
    while (residents.next()) {
        const QString fjId = readText(residents, QStringLiteral("fj_id"));
        const QString louhao = readText(residents, QStringLiteral("louhao"));
        const QString louceng = readText(residents, QStringLiteral("louceng"));
        const QString fangjianhao = readText(residents, QStringLiteral("fangjianhao"));
        const QString name = readText(residents, QStringLiteral("xingming"));
        const SqlParams room = {{QStringLiteral("louhao"), louhao},
                                {QStringLiteral("louceng"), louceng},
                                {QStringLiteral("fangjianhao"), fangjianhao}};
        QSqlQuery existing = runSelect(db,
                                       QStringLiteral("select id,peop from sgxx where louhao=:louhao and "
                                                      "louceng=:louceng and fangjianhao=:fangjianhao"),
                                       room);
        if (existing.next()) {
            const int id = readInt(existing, QStringLiteral("id"));
            const QString peop = readText(existing, QStringLiteral("peop"));
            existing.finish();
            runChange(db,
                      QStringLiteral(
                          "update sgxx\nset louhao=:louhao ,louceng=:louceng ,fangjianhao=:fangjianhao \n"
                          ",dangqianren=dangqianren+1 ,peop=:peop\nwhere id=:id"),
                      room + SqlParams{{QStringLiteral("peop"), peop + QStringLiteral("  ") + name},
                                       {QStringLiteral("id"), id}});
        } else {
            existing.finish();
            runChange(db,
                      QStringLiteral("insert into sgxx\n(fj_id,louhao,louceng,fangjianhao,dangqianren,peop)\n"
                                     "values\n(:fj_id,:louhao,:louceng,:fangjianhao,1,:peop)"),
                      room + SqlParams{{QStringLiteral("fj_id"), fjId}, {QStringLiteral("peop"), name}});
        }
    }
    residents.finish();
    // Keys that are NULL are left out: one NULL would make "not in" unknown for every room.
    runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id not in (select fj_id from sgxx where fj_id is not null)"));
    bzry(db);
}

void bzry(const QSqlDatabase &db)
{
    QSqlQuery rows = runSelect(db, QStringLiteral("select * from sgxx order by louhao,louceng"));
    QList<QPair<int, SqlParams>> work;
    while (rows.next())
        work.append({readInt(rows, QStringLiteral("id")),
                     {{QStringLiteral("louhao"), readText(rows, QStringLiteral("louhao"))},
                      {QStringLiteral("louceng"), readText(rows, QStringLiteral("louceng"))},
                      {QStringLiteral("fangjianhao"), readText(rows, QStringLiteral("fangjianhao"))}}});
    rows.finish();
    for (const auto &[id, room] : work) {
        QSqlQuery capacity = runSelect(db,
                                       QStringLiteral("select biaopei from fjset where louhao=:louhao and "
                                                      "louceng=:louceng and fangjianhao=:fangjianhao"),
                                       room);
        const int biaopei = capacity.next() ? readInt(capacity, QStringLiteral("biaopei")) : 0;
        capacity.finish();
        runChange(db, QStringLiteral("update sgxx set biaopeiren=:biaopeiren where id=:id"),
                  {{QStringLiteral("biaopeiren"), biaopei}, {QStringLiteral("id"), id}});
    }
}

void rebuildOccupancy(const QSqlDatabase &db)
{
    Transaction transaction(db);
    shujuhengli(db);
    transaction.commit();
}
