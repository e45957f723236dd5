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
    // joined in identity-number order; empty names leave no gap between the others.
    runChange(db,
              QStringLiteral(
                  "with lodged as (\n"
                  " select nullif(%1,'') as fj, %2 as lh, %3 as lc, %4 as fh, %5 as nm,\n"
                  "  row_number() over (order by louhao,louceng,fangjianhao,chuanghao,id) as pos\n"
                  " from ryxx where tfsj is null or tfsj=''),\n"
                  "keyed as (\n"
                  " select *, case when lh='' or lc='' or fh='' then pos else 0 end as alone from lodged),\n"
                  "ranked as (\n"
                  " select *, count(*) over room as n, min(pos) over room as firstpos,\n"
                  "  first_value(fj) over (room order by pos) as firstfj,\n"
                  "  row_number() over (room order by pos desc) as fromlast,\n"
                  "  group_concat(nullif(nm,''),'  ') over (room order by pos rows between unbounded "
                  "preceding and 1 preceding) as earlier\n"
                  " from keyed window room as (partition by lh,lc,fh,alone))\n"
                  "insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,peop)\n"
                  "select firstfj, nullif(lh,''), nullif(lc,''), nullif(fh,''), n,\n"
                  " case when n=1 then nullif(nm,'') else coalesce(earlier,'')||'  '||nm end\n"
                  "from ranked where fromlast=1 order by firstpos")
                  .arg(trimmed(QStringLiteral("fj_id")), trimmed(QStringLiteral("louhao")),
                       trimmed(QStringLiteral("louceng")), trimmed(QStringLiteral("fangjianhao")),
                       trimmed(QStringLiteral("xingming"))));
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
