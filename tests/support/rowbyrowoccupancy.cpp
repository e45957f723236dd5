/*
 * Rebuilds sgxx one row at a time, with a read and a write per row, as a reference to compare a
 * set-based rebuild against. rowByRowShujuhengli empties sgxx and adds one row per room that holds
 * residents not checked out, counting them and joining their names. It then adds a row with a
 * count of zero for every fjset room still missing, and calls rowByRowBzry to copy each room's
 * biaopei into biaopeiren. Each function reads its whole select into memory before its per-row
 * statements run.
 */
#include "rowbyrowoccupancy.h"

#include "db/dialect.h"
#include "db/lodging.h"
#include "db/sql.h"

void rowByRowBzry(const QSqlDatabase &db)
{
    QSqlQuery rows = runSelect(db, QStringLiteral("select * from sgxx order by louhao,louceng"));
    QList<QPair<int, SqlParams>> work;
    while (rows.next())
        work.append({readInt(rows, QStringLiteral("id")),
                     {{QStringLiteral("louhao"), readText(rows, QStringLiteral("louhao"))},
                      {QStringLiteral("louceng"), readText(rows, QStringLiteral("louceng"))},
                      {QStringLiteral("fangjianhao"), readText(rows, QStringLiteral("fangjianhao"))}}});
    // The select is finished before the first update, for the same read-lock reason given below.
    rows.finish();
    for (const auto &[id, room] : work) {
        QSqlQuery capacity = runSelect(db,
                                       QStringLiteral("select biaopei from fjset where louhao=:louhao and "
                                                      "louceng=:louceng and fangjianhao=:fangjianhao"),
                                       room);
        // A sgxx room with no matching fjset row gets 0.
        const int biaopei = capacity.next() ? readInt(capacity, QStringLiteral("biaopei")) : 0;
        capacity.finish();
        runChange(db, QStringLiteral("update sgxx set biaopeiren=:biaopeiren where id=:id"),
                  {{QStringLiteral("biaopeiren"), biaopei}, {QStringLiteral("id"), id}});
    }
}

void rowByRowShujuhengli(const QSqlDatabase &db)
{
    runChange(db, QStringLiteral("delete from sgxx"));
    // nullsFirst gives the same order on each engine. That order decides the order of names in
    // peop.
    QSqlQuery residents = runSelect(
        db, QStringLiteral("select * from ryxx order by %1")
                .arg(nullsFirst(engineOf(db), QStringLiteral("louhao,louceng,fangjianhao,chuanghao,id"))));
    // Read whole first: the per-row statements commit one by one while this select would hold a read lock.
    QList<QStringList> lodged;
    // Lodged by the C++ side of the rule, so the set-based rebuild's SQL side is checked against it.
    while (residents.next())
        if (!isCheckedOutValue(residents.value(QStringLiteral("tfsj"))))
            lodged.append({readText(residents, QStringLiteral("fj_id")),
                           readText(residents, QStringLiteral("louhao")),
                           readText(residents, QStringLiteral("louceng")),
                           readText(residents, QStringLiteral("fangjianhao")),
                           readText(residents, QStringLiteral("xingming"))});
    residents.finish();
    for (const QStringList &r : std::as_const(lodged)) {
        const SqlParams room = {{QStringLiteral("louhao"), r.at(1)},
                                {QStringLiteral("louceng"), r.at(2)},
                                {QStringLiteral("fangjianhao"), r.at(3)}};
        QSqlQuery existing = runSelect(db,
                                       QStringLiteral("select id,peop from sgxx where louhao=:louhao and "
                                                      "louceng=:louceng and fangjianhao=:fangjianhao"),
                                       room);
        // A room already present gets its count raised and the name appended after two spaces.
        // Residents A then B in one room give peop "A  B" and a count of 2.
        if (existing.next()) {
            const int id = readInt(existing, QStringLiteral("id"));
            const QString peop = readText(existing, QStringLiteral("peop"));
            existing.finish();
            runChange(db,
                      QStringLiteral(
                          "update sgxx\nset louhao=:louhao ,louceng=:louceng ,fangjianhao=:fangjianhao \n"
                          ",dangqianren=dangqianren+1 ,peop=:peop\nwhere id=:id"),
                      room + SqlParams{{QStringLiteral("peop"), peop + QStringLiteral("  ") + r.at(4)},
                                       {QStringLiteral("id"), id}});
        } else {
            existing.finish();
            // The first resident of a room creates its row with a count of 1 and the resident's
            // fj_id.
            runChange(db,
                      QStringLiteral("insert into sgxx\n(fj_id,louhao,louceng,fangjianhao,dangqianren,peop)\n"
                                     "values\n(:fj_id,:louhao,:louceng,:fangjianhao,1,:peop)"),
                      room +
                          SqlParams{{QStringLiteral("fj_id"), r.at(0)}, {QStringLiteral("peop"), r.at(4)}});
        }
    }
    // The "is not null" filter matters. NOT IN against a list holding a NULL matches nothing,
    // which would skip every empty room.
    runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id not in (select fj_id from sgxx where fj_id is not null)"));
    // This runs last, so the rows built from residents, which carry no biaopeiren yet, get it too.
    rowByRowBzry(db);
}
