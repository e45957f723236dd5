/*
 * Builds operation-log entries for readings, either from the form's input or from a stored row
 * joined to its room. Both paths fill the same fields (account, action, building, floor, room and
 * a content line from figures), so a typed reading and a stored one read alike in the log.
 */
#include "readings/readinglogstore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/sql.h"

namespace {

QString figures(const QDateTime &day, const QString &sf, const QString &df, const QString &water,
                const QString &electricity)
{
    // One line in a fixed order: the date, the water and electricity quantities, then the two
    // charges.
    return QStringLiteral("日期 %1，水量 %2，电量 %3，水费 %4，电费 %5")
        .arg(formatDate(day), sf, df, water, electricity);
}

} // namespace

OperationEntry readingEntry(const QString &action, const ReadingInput &input)
{
    OperationEntry entry;
    entry.zhanghao = input.czy;
    entry.dongzuo = action;
    // Room parts and figures are trimmed of blanks, as checkReading trims the room before
    // findRoom, so the log shows what is stored.
    entry.louhao = trimBlanks(input.louhao);
    entry.louceng = trimBlanks(input.louceng);
    entry.fangjianhao = trimBlanks(input.fangjianhao);
    entry.neirong = figures(input.sfpcrq, trimBlanks(input.sf), trimBlanks(input.df),
                            trimBlanks(input.shuifeijine), trimBlanks(input.dianfeijine));
    return entry;
}

OperationEntry storedReadingEntry(const QSqlDatabase &db, int id, const QString &account,
                                  const QString &action)
{
    OperationEntry entry;
    // A left join, so a reading whose room row is gone still gives its figures, with empty room
    // parts.
    QSqlQuery query =
        runSelect(db,
                  QStringLiteral("select a.sfpcrq,a.sf,a.df,a.shuifeijine,a.dianfeijine,b.louhao,b.louceng,"
                                 "b.fangjianhao from shuidianfei as a left join fjset as b on a.fj_id=b.id "
                                 "where a.id=:id"),
                  {{QStringLiteral("id"), id}});
    // No row gives a default entry with an empty dongzuo; deleteReading takes that as nothing to
    // log.
    if (!query.next())
        return entry;
    entry.zhanghao = account;
    entry.dongzuo = action;
    entry.louhao = readText(query, QStringLiteral("louhao"));
    entry.louceng = readText(query, QStringLiteral("louceng"));
    entry.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    entry.neirong =
        figures(readDateTime(query, QStringLiteral("sfpcrq")), readText(query, QStringLiteral("sf")),
                readText(query, QStringLiteral("df")), readText(query, QStringLiteral("shuifeijine")),
                readText(query, QStringLiteral("dianfeijine")));
    return entry;
}
