/*
 * Keeps the visitor log in the table fangke. addVisitor, stampLeaving and deleteVisitor each check
 * the input or the stored row inside a transaction, write the change, add an entry through
 * logChange and commit, and return a refusal text or an empty text; every refusal returns before
 * the commit. storedVisit reads a row once, both to decide whether the change may go ahead and to
 * describe it in the log. The table is created only when the first visit is added, so the readers
 * check for it first.
 */
#include "visitors/visitorstore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "residents/lodgedresidentstore.h"
#include "visitors/visitorcolumns.h"

#include <algorithm>

namespace {

const QString table = QStringLiteral("fangke");

// The date as formatDate gives it, a space, then the time in DateFormat::shortTime, so arrival and
// leaving read alike in the log.
QString shortTime(const QDateTime &value)
{
    return formatDate(value) + QLatin1Char(' ') + value.toString(DateFormat::shortTime);
}

// found is false when the table or the row is missing; entry is already filled with the room, the
// resident visited and the visit's description.
struct StoredVisit
{
    bool found = false;
    bool inside = false;
    QDateTime lfsj;
    OperationEntry entry;
};

StoredVisit storedVisit(const QSqlDatabase &db, int id, const QString &account, const QString &action)
{
    StoredVisit stored;
    // Without the table there can be no row, so found stays false and the callers refuse as they
    // would for a deleted record.
    if (!hasVisitorsTable(db))
        return stored;
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select xingming,sfz,bfr,louhao,louceng,fangjianhao,lfsj,lksj "
                                               "from fangke where id=:id"),
                                {{QStringLiteral("id"), id}});
    if (!query.next())
        return stored;
    stored.found = true;
    // A visit counts as inside while its lksj reads as the zero date.
    stored.inside = isZeroDate(readDateTime(query, QStringLiteral("lksj")));
    stored.lfsj = readDateTime(query, QStringLiteral("lfsj"));
    stored.entry.zhanghao = account;
    stored.entry.dongzuo = action;
    stored.entry.louhao = readText(query, QStringLiteral("louhao"));
    stored.entry.louceng = readText(query, QStringLiteral("louceng"));
    stored.entry.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    // The entry names the resident visited; the visitor's name and identity go into neirong.
    stored.entry.xingming = readText(query, QStringLiteral("bfr"));
    stored.entry.neirong = QStringLiteral("访客 %1（%2），来访 %3")
                               .arg(readText(query, QStringLiteral("xingming")),
                                    readText(query, QStringLiteral("sfz")), shortTime(stored.lfsj));
    return stored;
}

} // namespace

bool hasVisitorsTable(const QSqlDatabase &db)
{
    return tableExists(db, table);
}

// The empty form yields no rows (1=0) but keeps the same twelve column names and still names :from
// and :to, so the page binds and reads it just like the real statement.
QString visitorsListStatement(bool tableExists)
{
    using namespace VisitorColumn;
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, "
                              "null as %5, null as %6, null as %7, null as %8, "
                              "null as %9, null as %10, null as %11, null as %12 "
                              "where 1=0 and :from<:to")
            .arg(id, xingming, sfz, dianhua, ry_id, bfr, louhao, louceng, fangjianhao, lfsj, lksj, czy);
    // Rows with lksj null appear whatever their day. The case expression puts them first, then the
    // latest arrival and the highest id lead.
    return QStringLiteral("select %1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12\n"
                          "from fangke where (lfsj>=:from and lfsj<:to) or lksj is null\n"
                          "order by case when lksj is null then 0 else 1 end, lfsj desc, id desc")
        .arg(id, xingming, sfz, dianhua, ry_id, bfr, louhao, louceng, fangjianhao, lfsj, lksj, czy);
}

QString addVisitor(const QSqlDatabase &db, const VisitorInput &input)
{
    // The checks and the insert both use the trimmed texts, so a text of blanks alone counts as
    // empty and blanks do not count toward the limits.
    const QString xingming = trimBlanks(input.xingming);
    const QString sfz = trimBlanks(input.sfz);
    const QString dianhua = trimBlanks(input.dianhua);
    if (xingming.isEmpty())
        return QStringLiteral("访客姓名没有输入");
    if (sfz.isEmpty())
        return QStringLiteral("访客身份证号没有输入");
    const struct
    {
        QString label;
        const QString &text;
        int maximum;
    } limits[] = {{QStringLiteral("访客姓名"), xingming, VisitorLimit::name},
                  {QStringLiteral("身份证号"), sfz, VisitorLimit::identity},
                  {QStringLiteral("电话"), dianhua, VisitorLimit::phone}};
    // Lengths are QString sizes: a 21-character name is refused with 访客姓名 and 20 before any later
    // check runs.
    for (const auto &limit : limits)
        if (limit.text.size() > limit.maximum)
            return QStringLiteral("%1最多 %2 个字！").arg(limit.label).arg(limit.maximum);
    if (input.residentId == 0)
        return QStringLiteral("被访人没有选择");
    if (!input.lfsj.isValid())
        return QStringLiteral("来访时间没有输入");
    // A minute's grace for a clock read a moment before.
    if (input.lfsj > QDateTime::currentDateTime().addSecs(60))
        return QStringLiteral("来访时间不能晚于现在！");

    // Checked under the write lock: no check-out of another operator comes between.
    Transaction transaction(db);
    const std::optional<LodgedResident> visited = lodgedResident(db, input.residentId);
    // A resident who left after being picked in the form is refused here, before anything is
    // written.
    if (!visited)
        return QStringLiteral("被访人已不在住，请重新选择！");
    ensureTable(db, table);
    // The name and room are copied from the lodged record, so the visit keeps them whatever later
    // happens to that record.
    runChange(db,
              QStringLiteral("insert into fangke(xingming,sfz,dianhua,ry_id,bfr,louhao,louceng,fangjianhao,"
                             "lfsj,czy)\nvalues(:xingming,:sfz,:dianhua,:ry_id,:bfr,:louhao,:louceng,"
                             ":fangjianhao,:lfsj,:czy)"),
              {{QStringLiteral("xingming"), xingming},
               {QStringLiteral("sfz"), sfz},
               {QStringLiteral("dianhua"), dianhua},
               {QStringLiteral("ry_id"), visited->id},
               {QStringLiteral("bfr"), visited->xingming},
               {QStringLiteral("louhao"), visited->louhao},
               {QStringLiteral("louceng"), visited->louceng},
               {QStringLiteral("fangjianhao"), visited->fangjianhao},
               {QStringLiteral("lfsj"), input.lfsj},
               {QStringLiteral("czy"), input.account}});
    // The entry uses the same values and text that storedVisit builds, so later entries for this
    // visit match its first one.
    OperationEntry entry;
    entry.zhanghao = input.account;
    entry.dongzuo = QStringLiteral("访客登记");
    entry.louhao = visited->louhao;
    entry.louceng = visited->louceng;
    entry.fangjianhao = visited->fangjianhao;
    entry.xingming = visited->xingming;
    entry.neirong = QStringLiteral("访客 %1（%2），来访 %3").arg(xingming, sfz, shortTime(input.lfsj));
    logChange(db, entry);
    transaction.commit();
    return QString();
}

QString stampLeaving(const QSqlDatabase &db, int id, const QDateTime &lksj, const QString &account)
{
    Transaction transaction(db);
    StoredVisit stored = storedVisit(db, id, account, QStringLiteral("访客离开"));
    if (!stored.found)
        return QStringLiteral("该访客记录已不存在！");
    if (!stored.inside)
        return QStringLiteral("该访客已经离开了！");
    // A time in typed a little ahead of the clock still leaves an ordered visit.
    const QDateTime out = std::max(lksj, stored.lfsj);
    // For example, lfsj 10:05 typed ahead and 离开 pressed at 10:03 stores 10:05.
    runChange(db, QStringLiteral("update fangke set lksj=:lksj where id=:id"),
              {{QStringLiteral("lksj"), out}, {QStringLiteral("id"), id}});
    // The log gets the time out actually stored.
    stored.entry.neirong += QStringLiteral("，离开 ") + shortTime(out);
    logChange(db, stored.entry);
    transaction.commit();
    return QString();
}

QString deleteVisitor(const QSqlDatabase &db, int id, const QString &account)
{
    Transaction transaction(db);
    // The row is read before the delete so the entry can still describe it.
    const StoredVisit stored = storedVisit(db, id, account, QStringLiteral("删除访客"));
    if (!stored.found)
        return QStringLiteral("该访客记录已不存在！");
    runChange(db, QStringLiteral("delete from fangke where id=:id"), {{QStringLiteral("id"), id}});
    logChange(db, stored.entry);
    transaction.commit();
    return QString();
}
