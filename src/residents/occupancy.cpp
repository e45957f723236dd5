#include "residents/occupancy.h"

#include "db/sql.h"
#include "db/transaction.h"

namespace {

// The blanks QString::trimmed() removes, so texts group here as they are compared when read one by one.
const QString blanks = QStringLiteral("char(32,9,10,11,12,13,133,160,5760,8192,8193,8194,8195,8196,8197,8198,"
                                      "8199,8200,8201,8202,8232,8233,8239,8287,12288)");

QString trimmed(const QString &column)
{
    return QStringLiteral("trim(coalesce(%1,''),%2)").arg(column, blanks);
}

} // namespace

void shujuhengli(const QSqlDatabase &db)
{
    runChange(db, QStringLiteral("delete from sgxx"));
    // One row per room of lodged residents, in the order of each room's first resident. A resident whose
    // building, floor or room number is empty stays alone, as an empty text never matches. The names are
    // joined in identity-number order by two blanks; an empty name adds nothing, except as the last one,
    // which leaves the two blanks, or when all before it were empty ("  name").
    runChange(
        db,
        QStringLiteral(
            "with lodged as materialized (\n"
            " select id, louhao, louceng, fangjianhao, chuanghao, %1 as lh, %2 as lc, %3 as fh, %4 as nm\n"
            " from ryxx where tfsj is null or tfsj=''),\n"
            // Running over each room's residents in order: a room's last row holds them all.
            "running as (\n"
            " select lh, lc, fh, nm, case when lh='' or lc='' or fh='' then id end as alone,\n"
            "  row_number() over room as rn, first_value(id) over room as firstid,\n"
            "  group_concat(nullif(nm,''),'  ') over room as names, count(nullif(nm,'')) over room as named\n"
            " from lodged window room as (partition by lh,lc,fh,case when lh='' or lc='' or fh='' then id "
            "end\n"
            "  order by louhao,louceng,fangjianhao,chuanghao,id rows between unbounded preceding and current "
            "row)),\n"
            // The other columns come from the row of max(rn), the room's last resident.
            "rooms as (\n"
            " select max(rn) as n, lh, lc, fh, nm, names, named, firstid from running group by "
            "lh,lc,fh,alone)\n"
            "insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,peop)\n"
            "select nullif(%5,''), nullif(lh,''), nullif(lc,''), nullif(fh,''), n,\n"
            " case when n=1 then nullif(nm,'') when nm='' then coalesce(names,'')||'  '\n"
            "  when named=1 then '  '||nm else names end\n"
            "from rooms join ryxx as r on r.id=rooms.firstid\n"
            "order by r.louhao,r.louceng,r.fangjianhao,r.chuanghao,r.id")
            .arg(trimmed(QStringLiteral("louhao")), trimmed(QStringLiteral("louceng")),
                 trimmed(QStringLiteral("fangjianhao")), trimmed(QStringLiteral("xingming")),
                 trimmed(QStringLiteral("r.fj_id"))));
    // Keys that are NULL are left out: one NULL would make "not in" unknown for every room.
    runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id not in (select fj_id from sgxx where fj_id is not null)"));
    bzry(db);
}

void bzry(const QSqlDatabase &db)
{
    // The capacity of the first room with the same (trimmed) texts, 0 when there is none.
    runChange(db, QStringLiteral("update sgxx set biaopeiren=coalesce((select f.biaopei from fjset as f\n"
                                 " where f.louhao=nullif(%1,'') and f.louceng=nullif(%2,'')\n"
                                 " and f.fangjianhao=nullif(%3,'') order by f.id limit 1),0)")
                      .arg(trimmed(QStringLiteral("sgxx.louhao")), trimmed(QStringLiteral("sgxx.louceng")),
                           trimmed(QStringLiteral("sgxx.fangjianhao"))));
}

void rebuildOccupancy(const QSqlDatabase &db)
{
    Transaction transaction(db);
    shujuhengli(db);
    transaction.commit();
}

QString occupancyListStatement()
{
    return QStringLiteral("SELECT ID,LOUHAO,LOUCENG,FANGJIANHAO,DANGQIANREN,BIAOPEIREN,PEOP,\n"
                          "  BIAOPEIREN-DANGQIANREN AS kcl\nFROM SGXX\nORDER BY LOUHAO,LOUCENG");
}

QString freeBedsText(const QSqlDatabase &db, const SqlCondition &filter)
{
    QString statement = QStringLiteral("select sum(BIAOPEIREN)-sum(DANGQIANREN) as sl from SGXX where 1=1 ");
    if (!filter.isEmpty())
        statement += QStringLiteral(" and ") + filter.text;
    QSqlQuery query = runSelect(db, statement, filter.params);
    return query.next() ? readText(query, QStringLiteral("sl")) : QString();
}
