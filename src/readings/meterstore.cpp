#include "readings/meterstore.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"

#include <QSet>

namespace {

QSet<QString> readingColumns(const QSqlDatabase &db)
{
    const QStringList columns = tableColumns(db, QStringLiteral("shuidianfei"));
    return QSet<QString>(columns.begin(), columns.end());
}

// Readings of the room that come before the reading :before (all of them when :before is 0). Both stored
// date forms begin with the date, so its first ten characters order them.
const QString earlier = QStringLiteral(
    "fj_id=:fj_id and (:before=0 or substr(sfpcrq,1,10)<(select substr(sfpcrq,1,10) from shuidianfei where "
    "id=:before)\n"
    " or (substr(sfpcrq,1,10)=(select substr(sfpcrq,1,10) from shuidianfei where id=:before) and "
    "id<:before))");
const QString latestFirst = QStringLiteral(" order by substr(sfpcrq,1,10) desc, id desc limit 1");

// The latest meter value: a reading's own, or the setup reading's start value (its sf or df).
QString latestMeter(const QSqlDatabase &db, const QString &column, const QString &start, bool withColumns,
                    const SqlParams &params)
{
    const QString initial = QStringLiteral("csbz='初始'");
    const QString value =
        withColumns ? QStringLiteral("case when %1 then %2 else %3 end").arg(initial, start, column) : start;
    // A file may hold blanks where a server's number column holds NULL; the cast reads both.
    const QString carries =
        withColumns ? QStringLiteral("(%1 or trim(cast(%2 as text))<>'')").arg(initial, column) : initial;
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select %1 as meter from shuidianfei where ").arg(value) +
                                    earlier + QStringLiteral(" and ") + carries + latestFirst,
                                params);
    return query.next() ? readText(query, QStringLiteral("meter")) : QString();
}

} // namespace

bool hasMeterColumns(const QSqlDatabase &db)
{
    const QSet<QString> columns = readingColumns(db);
    return columns.contains(QStringLiteral("sbds")) && columns.contains(QStringLiteral("dbds"));
}

void ensureMeterColumns(const QSqlDatabase &db)
{
    const QSet<QString> columns = readingColumns(db);
    for (const QString &column : registeredTable(QStringLiteral("shuidianfei")).laterFileColumns)
        if (!columns.contains(column.section(QLatin1Char(' '), 0, 0)))
            runChange(db, QStringLiteral("alter table shuidianfei add column ") + column);
}

LastReading lastReading(const QSqlDatabase &db, int fjId, int before)
{
    const SqlParams params = {{QStringLiteral("fj_id"), fjId}, {QStringLiteral("before"), before}};
    LastReading last;
    {
        QSqlQuery query = runSelect(
            db, QStringLiteral("select sfpcrq, sf, df, csbz from shuidianfei where ") + earlier + latestFirst,
            params);
        if (!query.next())
            return last;
        last.found = true;
        last.sfpcrq = readDateTime(query, QStringLiteral("sfpcrq"));
        last.sf = readText(query, QStringLiteral("sf"));
        last.df = readText(query, QStringLiteral("df"));
        last.initial = readText(query, QStringLiteral("csbz")) == QStringLiteral("初始");
    }
    const bool withColumns = hasMeterColumns(db);
    last.waterMeter = latestMeter(db, QStringLiteral("sbds"), QStringLiteral("sf"), withColumns, params);
    last.electricityMeter =
        latestMeter(db, QStringLiteral("dbds"), QStringLiteral("df"), withColumns, params);
    return last;
}
