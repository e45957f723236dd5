#include "residents/occupancy.h"

#include "db/dialect.h"
#include "db/sql.h"
#include "db/transaction.h"

namespace {

// The blanks QString::trimmed() removes, so texts group here as they are compared when read one by one.
QString trimmed(SqlEngine engine, const QString &column)
{
    static const QList<int> blanks = {32,   9,    10,   11,   12,   13,   133,  160,  5760,
                                      8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200,
                                      8201, 8202, 8232, 8233, 8239, 8287, 12288};
    return trimmedText(engine, nonNullText(engine, column), charactersText(engine, blanks));
}

} // namespace

void shujuhengli(const QSqlDatabase &db)
{
    const SqlEngine e = engineOf(db);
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
            "  %6 as names, count(nullif(nm,'')) over room as named\n"
            " from lodged window room as (partition by lh,lc,fh,case when lh='' or lc='' or fh='' then id "
            "end\n"
            "  order by %8 rows between unbounded preceding and current row)),\n"
            // The other columns come from the row of max(rn), the room's last resident.
            "rooms as (%7)\n"
            "insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,peop)\n"
            "select %5, nullif(lh,''), nullif(lc,''), nullif(fh,''), n,\n"
            " case when n=1 then nullif(nm,'') when nm='' then coalesce(names,'')||'  '\n"
            "  when named=1 then '  '||nm else names end\n"
            "from rooms join ryxx as r on r.id=rooms.firstid\n"
            "order by %9")
            .arg(trimmed(e, QStringLiteral("louhao")), trimmed(e, QStringLiteral("louceng")),
                 trimmed(e, QStringLiteral("fangjianhao")), trimmed(e, QStringLiteral("xingming")),
                 asKey(e, QStringLiteral("nullif(%1,'')").arg(trimmed(e, QStringLiteral("r.fj_id")))),
                 joinedOver(e, QStringLiteral("nullif(nm,'')"), QStringLiteral("'  '"),
                            QStringLiteral("room")),
                 lastRowOfEachGroup(e, QStringLiteral("running"), QStringLiteral("lh,lc,fh,alone"),
                                    QStringLiteral("rn"), QStringLiteral("n"),
                                    QStringLiteral("lh, lc, fh, nm, names, named, firstid")),
                 nullsFirst(e, QStringLiteral("louhao,louceng,fangjianhao,chuanghao,id")),
                 nullsFirst(e, QStringLiteral("r.louhao,r.louceng,r.fangjianhao,r.chuanghao,r.id"))));
    // Keys that are NULL are left out: one NULL would make "not in" unknown for every room.
    runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id not in (select fj_id from sgxx where fj_id is not null)"));
    bzry(db);
}

void bzry(const QSqlDatabase &db)
{
    const SqlEngine e = engineOf(db);
    // The capacity of the first room with the same (trimmed) texts, 0 when there is none.
    runChange(db,
              QStringLiteral("update sgxx set biaopeiren=coalesce((select f.biaopei from fjset as f\n"
                             " where f.louhao=nullif(%1,'') and f.louceng=nullif(%2,'')\n"
                             " and f.fangjianhao=nullif(%3,'') order by f.id limit 1),0)")
                  .arg(trimmed(e, QStringLiteral("sgxx.louhao")), trimmed(e, QStringLiteral("sgxx.louceng")),
                       trimmed(e, QStringLiteral("sgxx.fangjianhao"))));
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
