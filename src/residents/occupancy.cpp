#include "residents/occupancy.h"

#include "db/dialect.h"
#include "db/filefacts.h"
#include "db/filestamp.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancycolumns.h"

#include <QSet>
#include <optional>

namespace {

// The blanks QString::trimmed() removes, so texts group here as they are compared when read one by one.
const QList<int> blankCodes = {32,   9,    10,   11,   12,   13,   133,  160,  5760, 8192, 8193, 8194, 8195,
                               8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288};

QString trimmed(SqlEngine engine, const QString &column)
{
    return trimmedText(engine, nonNullText(engine, column), charactersText(engine, blankCodes));
}

// One row per room of lodged residents, in the order of each room's first resident. A resident whose
// building, floor or room number is empty stays alone, as an empty text never matches. The names are
// joined in identity-number order by two blanks; an empty name adds nothing, except as the last one,
// which leaves the two blanks, or when all before it were empty ("  name"). `lodgedFilter` narrows the
// residents read (their stored texts, so an index serves it).
QString groupRowsStatement(SqlEngine e, const QString &lodgedFilter)
{
    return QStringLiteral(
               "with lodged as materialized (\n"
               " select id, louhao, louceng, fangjianhao, chuanghao, %1 as lh, %2 as lc, %3 as fh, %4 as nm\n"
               " from ryxx where %11%10),\n"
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
             joinedOver(e, QStringLiteral("nullif(nm,'')"), QStringLiteral("'  '"), QStringLiteral("room")),
             lastRowOfEachGroup(e, QStringLiteral("running"), QStringLiteral("lh,lc,fh,alone"),
                                QStringLiteral("rn"), QStringLiteral("n"),
                                QStringLiteral("lh, lc, fh, nm, names, named, firstid")),
             nullsFirst(e, QStringLiteral("louhao,louceng,fangjianhao,chuanghao,id")),
             nullsFirst(e, QStringLiteral("r.louhao,r.louceng,r.fangjianhao,r.chuanghao,r.id")))
        .arg(lodgedFilter, lodgedCondition(e));
}

const QString keysTrimmedFact = QStringLiteral("occupancy keys trimmed");
const QString wholeRebuiltFact = QStringLiteral("occupancy rebuilt as a whole");
// The same facts as a file's stamp carries them from one session to the next.
const QString wholeStamp = QStringLiteral("sgxx_whole");
const QString keysTrimmedStamp = QStringLiteral("keys_trimmed");

// Beyond some dozens of rooms one pass over the whole table is cheaper than a few statements each.
constexpr qsizetype mostPlaces = 48;

// Whether every lodged resident's and every room's building, floor and room texts are stored without
// blanks around them: then a room's residents and rooms are found by their stored texts, through the
// indexes, exactly as the whole rebuild groups them by trimmed texts.
bool occupancyKeysTrimmed(const QSqlDatabase &db)
{
    if (const std::optional<bool> known = rememberedFact(db, keysTrimmedFact))
        return *known;
    if (stampedFact(db, keysTrimmedStamp)) {
        rememberFact(db, keysTrimmedFact, true);
        return true;
    }
    const SqlEngine e = engineOf(db);
    const auto differs = [e](const char *column) {
        const QString name = QString::fromLatin1(column);
        return QStringLiteral("%1<>%2").arg(name, trimmedText(e, name, charactersText(e, blankCodes)));
    };
    const QString untrimmed =
        QStringLiteral("(%1 or %2 or %3)").arg(differs("louhao"), differs("louceng"), differs("fangjianhao"));
    QSqlQuery query = runSelect(db, QStringLiteral("select exists(select 1 from ryxx where %2 and %1) or "
                                                   "exists(select 1 from fjset where %1)")
                                        .arg(untrimmed, lodgedCondition(e)));
    const bool trimmedKeys = query.next() && query.value(0).toInt() == 0;
    rememberFact(db, keysTrimmedFact, trimmedKeys);
    stampFact(db, keysTrimmedStamp, trimmedKeys);
    return trimmedKeys;
}

void forgetOccupancyKeysTrimmed(const QSqlDatabase &db)
{
    forgetFact(db, keysTrimmedFact);
    stampFact(db, keysTrimmedStamp, false);
}

SqlParams placeParams(const OccupancyPlace &place)
{
    return {{QStringLiteral("lh"), place.louhao},
            {QStringLiteral("lc"), place.louceng},
            {QStringLiteral("fh"), place.fangjianhao}};
}

// The rooms claimed by the rows of lodged residents at the place.
void addClaims(const QSqlDatabase &db, const OccupancyPlace &place, QSet<qint64> &claims)
{
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select fj_id from sgxx where louhao=:lh and louceng=:lc and "
                                               "fangjianhao=:fh and dangqianren>0 and fj_id is not null"),
                                placeParams(place));
    while (query.next())
        claims.insert(query.value(0).toLongLong());
}

} // namespace

void shujuhengli(const QSqlDatabase &db)
{
    const SqlEngine e = engineOf(db);
    runChange(db, QStringLiteral("delete from sgxx"));
    runChange(db, groupRowsStatement(e, QString()));
    // Keys that are NULL are left out: one NULL would make "not in" unknown for every room.
    runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id not in (select fj_id from sgxx where fj_id is not null)"));
    bzry(db);
    rememberConnectionFact(db, wholeRebuiltFact);
    stampFact(db, wholeStamp, true);
    // A room or a resident written before a whole rebuild may have brought texts with blanks around them:
    // the next rebuild of chosen rooms looks at the file again.
    forgetOccupancyKeysTrimmed(db);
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

QString occupancyKeyText(SqlEngine engine, const QString &column)
{
    return trimmed(engine, column);
}

QString occupancyListStatement()
{
    using namespace OccupancyColumn;
    return QStringLiteral("select %1,%2,%3,%4,%5,%6,%7,\n  %6-%5 as %8\nfrom sgxx\norder by %2,%3,%4,%1")
        .arg(id, louhao, louceng, fangjianhao, dangqianren, biaopeiren, peop, kcl);
}

void OccupancyChange::addResidents(const QList<int> &ids)
{
    for (int id : ids) {
        if (m_whole)
            return;
        QSqlQuery query = runSelect(m_db,
                                    QStringLiteral("select %1 as lh, %2 as lc, %3 as fh,\n"
                                                   " louhao=%1 and louceng=%2 and fangjianhao=%3 as clean\n"
                                                   "from ryxx where id=:id and %4")
                                        .arg(trimmed(engineOf(m_db), QStringLiteral("louhao")),
                                             trimmed(engineOf(m_db), QStringLiteral("louceng")),
                                             trimmed(engineOf(m_db), QStringLiteral("fangjianhao")),
                                             lodgedCondition(engineOf(m_db))),
                                    {{QStringLiteral("id"), id}});
        // Only lodged residents have a row in the occupancy.
        if (!query.next())
            continue;
        const OccupancyPlace place{query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString()};
        // A resident of no room stays alone in a row that no text names, and texts with blanks around
        // them group with others only when trimmed: both are rebuilt as a whole.
        if (place.louhao.isEmpty() || place.louceng.isEmpty() || place.fangjianhao.isEmpty() ||
            query.value(3).toInt() == 0) {
            m_whole = true;
            if (query.value(3).toInt() == 0) {
                rememberFact(m_db, keysTrimmedFact, false);
                stampFact(m_db, keysTrimmedStamp, false);
            }
            return;
        }
        if (!m_places.contains(place))
            m_places << place;
        if (m_places.size() > mostPlaces) {
            m_whole = true;
            return;
        }
    }
}

void OccupancyChange::apply()
{
    m_rebuiltWhole = false;
    // Rooms are rebuilt one by one only on rows that a whole rebuild made: the file's stamp tells whether
    // this program has written it last; without a stamp, the first write of a session rebuilds it all.
    const bool wholeRebuilt =
        fileStamped(m_db) ? stampedFact(m_db, wholeStamp) : connectionFact(m_db, wholeRebuiltFact);
    if (wholeRebuilt && !m_whole && m_places.isEmpty())
        return;
    if (m_whole || !wholeRebuilt || !occupancyKeysTrimmed(m_db)) {
        shujuhengli(m_db);
        m_rebuiltWhole = true;
        return;
    }
    QSet<qint64> claims;
    for (const OccupancyPlace &place : std::as_const(m_places)) {
        const SqlParams params = placeParams(place);
        addClaims(m_db, place, claims);
        runChange(m_db,
                  QStringLiteral("delete from sgxx where louhao=:lh and louceng=:lc and fangjianhao=:fh "
                                 "and dangqianren>0"),
                  params);
        runChange(m_db,
                  groupRowsStatement(engineOf(m_db),
                                     QStringLiteral(" and louhao=:lh and louceng=:lc and fangjianhao=:fh")),
                  params);
        addClaims(m_db, place, claims);
        // The capacity of the first room with these texts, as bzry() gives it.
        runChange(m_db,
                  QStringLiteral("update sgxx set biaopeiren=coalesce((select f.biaopei from fjset as f\n"
                                 " where f.louhao=:lh and f.louceng=:lc and f.fangjianhao=:fh order by f.id "
                                 "limit 1),0)\n"
                                 "where louhao=:lh and louceng=:lc and fangjianhao=:fh and dangqianren>0"),
                  params);
    }
    // A room listed empty exactly when no row of lodged residents claims it.
    for (qint64 room : std::as_const(claims)) {
        const SqlParams params{{QStringLiteral("fj"), room}};
        runChange(m_db, QStringLiteral("delete from sgxx where fj_id=:fj and dangqianren=0"), params);
        runChange(m_db,
                  QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren,fj_id)\n"
                                 "select louhao,louceng,fangjianhao,0,biaopei,id from fjset\n"
                                 "where id=:fj and not exists (select 1 from sgxx where fj_id=:fj)"),
                  params);
        runChange(
            m_db,
            QStringLiteral("update sgxx set biaopeiren=coalesce((select f.biaopei from fjset as f\n"
                           " where f.louhao=nullif(sgxx.louhao,'') and f.louceng=nullif(sgxx.louceng,'')\n"
                           " and f.fangjianhao=nullif(sgxx.fangjianhao,'') order by f.id limit 1),0)\n"
                           "where fj_id=:fj and dangqianren=0"),
            params);
    }
}
