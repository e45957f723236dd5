/*
 * Reads the latest water and electricity readings of a room from shuidianfei, and adds meter
 * columns the file lacks. Readings are ordered by the date part of sfpcrq and then by id. The same
 * order decides which readings come before a given one. The meter columns sbds and dbds are read
 * only when both exist.
 */
#include "utilities/meterstore.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"

#include <QSet>

namespace {

// Reads the current column names of shuidianfei from the database on every call.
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
// Sorts newest date first and, within a day, highest id first, so limit 1 keeps the latest
// reading.
const QString latestFirst = QStringLiteral(" order by substr(sfpcrq,1,10) desc, id desc limit 1");

// Each meter column is looked up on its own. The result is the newest earlier reading that has a
// value in that column, which may be older than the newest reading overall.
QString latestMeter(const QSqlDatabase &db, const QString &column, const SqlParams &params)
{
    QSqlQuery query = runSelect(
        db,
        QStringLiteral("select %1 from shuidianfei where ").arg(column) + earlier +
            // A file may hold blanks where a server's number column holds NULL; the cast reads both.
            QStringLiteral(" and trim(cast(%1 as text))<>''").arg(column) + latestFirst,
        params);
    return query.next() ? readText(query, column) : QString();
}

} // namespace

// Both meter columns must be present. A file with only one of them counts as having none.
bool hasMeterColumns(const QSqlDatabase &db)
{
    const QSet<QString> columns = readingColumns(db);
    return columns.contains(QStringLiteral("sbds")) && columns.contains(QStringLiteral("dbds"));
}

void ensureMeterColumns(const QSqlDatabase &db)
{
    const QSet<QString> columns = readingColumns(db);
    // Each entry is a column definition whose first word is the column name. Only that word is
    // checked against the existing columns, so an entry such as "name type" is tested as "name".
    for (const QString &column : registeredTable(QStringLiteral("shuidianfei")).laterFileColumns)
        if (!columns.contains(column.section(QLatin1Char(' '), 0, 0)))
            runChange(db, QStringLiteral("alter table shuidianfei add column ") + column);
}

// A before value of 0 looks at all of the room's readings. Otherwise only readings ordered before
// reading before are considered. When nothing is found, found stays false and every text stays
// empty.
LastReading lastReading(const QSqlDatabase &db, int fjId, int before)
{
    const SqlParams params = {{QStringLiteral("fj_id"), fjId}, {QStringLiteral("before"), before}};
    LastReading last;
    {
        QSqlQuery query = runSelect(
            db, QStringLiteral("select sfpcrq, sf, df from shuidianfei where ") + earlier + latestFirst,
            params);
        if (!query.next())
            return last;
        last.found = true;
        last.sfpcrq = readDateTime(query, QStringLiteral("sfpcrq"));
        last.sf = readText(query, QStringLiteral("sf"));
        last.df = readText(query, QStringLiteral("df"));
    }
    // The meter texts stay empty when either meter column is missing.
    if (hasMeterColumns(db)) {
        last.waterMeter = latestMeter(db, QStringLiteral("sbds"), params);
        last.electricityMeter = latestMeter(db, QStringLiteral("dbds"), params);
    }
    return last;
}
