/*
 * Reads lodged residents from ryxx for the ledgers' pickers. The text search and the single lookup
 * share one column list limited by lodgedCondition. readResident turns each row into a
 * LodgedResident, so the columns selected and the columns it reads must stay in step.
 */
#include "residents/lodgedresidentstore.h"

#include "core/text.h"
#include "db/lodging.h"
#include "db/sql.h"

namespace {

QString lodgedColumns(const QSqlDatabase &db)
{
    return QStringLiteral("select id,xingming,chuanghao,louhao,louceng,fangjianhao from ryxx where ") +
           lodgedCondition(engineOf(db));
}

LodgedResident readResident(const QSqlQuery &query)
{
    LodgedResident r;
    r.id = readInt(query, QStringLiteral("id"));
    r.xingming = readText(query, QStringLiteral("xingming"));
    r.chuanghao = readText(query, QStringLiteral("chuanghao"));
    r.louhao = readText(query, QStringLiteral("louhao"));
    r.louceng = readText(query, QStringLiteral("louceng"));
    r.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    return r;
}

// A LIKE pattern that finds the text anywhere, its own % and _ taken literally.
QString containsPattern(const QString &text)
{
    // "!" is the escape character, so it is doubled first. Doubling it after escaping % and _
    // would also double those new escapes. For example, 50%_a becomes %50!%!_a%.
    QString escaped = text;
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

QString LodgedResident::label() const
{
    // The gap after the name is an ideographic space, and the room texts are joined by single
    // blanks.
    return QStringLiteral("%1　%2 %3 %4").arg(xingming, louhao, louceng, fangjianhao);
}

QList<LodgedResident> findLodgedResidents(const QSqlDatabase &db, const QString &text, int limit)
{
    // An empty text yields the pattern %%, which matches every row whose name or identity number
    // is not null.
    const QString wanted = trimBlanks(text);
    // Ordering by name and then id keeps residents with equal names in a fixed order.
    QSqlQuery query = runSelect(
        db,
        lodgedColumns(db) + QStringLiteral(" and (xingming like :pattern escape '!' or chuanghao like "
                                           ":pattern escape '!')\norder by xingming, id limit :limit"),
        {{QStringLiteral("pattern"), containsPattern(wanted)}, {QStringLiteral("limit"), limit}});
    QList<LodgedResident> found;
    while (query.next())
        found << readResident(query);
    return found;
}

std::optional<LodgedResident> lodgedResident(const QSqlDatabase &db, int id)
{
    QSqlQuery query =
        runSelect(db, lodgedColumns(db) + QStringLiteral(" and id=:id"), {{QStringLiteral("id"), id}});
    if (!query.next())
        return std::nullopt;
    return readResident(query);
}
