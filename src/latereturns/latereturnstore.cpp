/*
 * Keeps late returns in the table wangui and builds the two statements that list them. Each
 * statement takes a flag for whether the table exists. Without it, the statement is a select of
 * nulls under the same column names that returns no rows, so callers bind :from and :to either
 * way. addLateReturn checks the input, then in one transaction reads the resident again as lodged,
 * creates the table if needed, inserts the record and logs it. deleteLateReturn reads the record
 * for its log entry, deletes it and logs it in one transaction. Both return a refusal text, or an
 * empty one when written.
 */
#include "latereturns/latereturnstore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "latereturns/latereturncolumns.h"
#include "oplog/oplogstore.h"
#include "residents/lodgedresidentstore.h"

namespace {

const QString table = QStringLiteral("wangui");

QString moment(const QDateTime &value)
{
    return formatDate(value) + QLatin1Char(' ') + value.toString(DateFormat::shortTime);
}

// The reason is added only when not empty, so a blank reason leaves just "晚归" and the moment. The
// add and delete log rows share this text and read alike.
QString summary(const QDateTime &wgsj, const QString &yuanyin)
{
    return QStringLiteral("晚归 %1%2")
        .arg(moment(wgsj), yuanyin.isEmpty() ? QString() : QStringLiteral("，原因：") + yuanyin);
}

} // namespace

bool hasLateReturnsTable(const QSqlDatabase &db)
{
    return tableExists(db, table);
}

QString lateReturnsListStatement(bool tableExists)
{
    using namespace LateReturnColumn;
    // "where 1=0" yields no rows, while ":from<:to" keeps both parameters in the statement, so the
    // period binds to it as it does to the real one.
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, null as %5, "
                              "null as %6, null as %7, null as %8, null as %9, "
                              "null as %10 where 1=0 and :from<:to")
            .arg(id, ry_id, xingming, sfz, louhao, louceng, fangjianhao, wgsj, yuanyin, czy);
    // id breaks ties between records at the same time, so the order stays the same from one reload
    // to the next.
    return QStringLiteral("select %1,%2,%3,%4,%5,%6,%7,%8,%9,%10\n"
                          "from wangui where wgsj>=:from and wgsj<:to order by wgsj desc, id desc")
        .arg(id, ry_id, xingming, sfz, louhao, louceng, fangjianhao, wgsj, yuanyin, czy);
}

// The rows are grouped by ry_id and ordered by count descending, then by name; without the table,
// a select of nulls names the same columns and parameters.
QString lateReturnCountsStatement(bool tableExists)
{
    using namespace LateReturnCountColumn;
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, "
                              "null as %5 where 1=0 and :from<:to")
            .arg(ry_id, xingming, sfz, cishu, zuihou);
    // The name and identity number of the latest record stand for the resident.
    return QStringLiteral("select %1, max(xingming) as %2, max(sfz) as %3, count(*) as %4,\n"
                          " max(wgsj) as %5\n"
                          "from wangui where wgsj>=:from and wgsj<:to\n"
                          "group by ry_id order by %4 desc, %2")
        .arg(ry_id, xingming, sfz, cishu, zuihou);
}

QString addLateReturn(const QSqlDatabase &db, const LateReturnInput &input)
{
    // Each refusal up to the length check returns before the transaction begins, so nothing is
    // written.
    if (input.residentId == 0)
        return QStringLiteral("晚归人员没有选择");
    if (!input.wgsj.isValid())
        return QStringLiteral("晚归时间没有输入");
    // Allows up to 60 seconds past now: at 21:30:20, a time of 21:31:00 passes and 21:31:30 is
    // refused.
    if (input.wgsj > QDateTime::currentDateTime().addSecs(60))
        return QStringLiteral("晚归时间 %1 不能晚于现在！").arg(moment(input.wgsj));
    // Blanks are trimmed before the length check, so surrounding blanks don't count; the trimmed
    // text is what is stored and logged.
    const QString yuanyin = trimBlanks(input.yuanyin);
    if (yuanyin.size() > LateReturnLimit::reason)
        return QStringLiteral("晚归原因最多 %1 个字！").arg(LateReturnLimit::reason);

    // Checked under the write lock: no check-out of another operator comes between.
    Transaction transaction(db);
    // Read again inside the transaction; if the resident is no longer lodged, the return leaves
    // the transaction uncommitted.
    const std::optional<LodgedResident> resident = lodgedResident(db, input.residentId);
    if (!resident)
        return QStringLiteral("晚归人员已不在住，请重新选择！");
    // The table is created at the first record, so hasLateReturnsTable stays false until something
    // is added.
    ensureTable(db, table);
    // The name and room are copied into the record as they are now, so the list still shows them
    // after the resident moves or leaves.
    runChange(
        db,
        QStringLiteral("insert into wangui(ry_id,xingming,sfz,louhao,louceng,fangjianhao,wgsj,yuanyin,czy)\n"
                       "values(:ry_id,:xingming,:sfz,:louhao,:louceng,:fangjianhao,:wgsj,:yuanyin,:czy)"),
        {{QStringLiteral("ry_id"), resident->id},
         {QStringLiteral("xingming"), resident->xingming},
         {QStringLiteral("sfz"), resident->chuanghao},
         {QStringLiteral("louhao"), resident->louhao},
         {QStringLiteral("louceng"), resident->louceng},
         {QStringLiteral("fangjianhao"), resident->fangjianhao},
         {QStringLiteral("wgsj"), input.wgsj},
         {QStringLiteral("yuanyin"), yuanyin},
         {QStringLiteral("czy"), input.account}});
    OperationEntry entry;
    entry.zhanghao = input.account;
    entry.dongzuo = QStringLiteral("晚归登记");
    entry.louhao = resident->louhao;
    entry.louceng = resident->louceng;
    entry.fangjianhao = resident->fangjianhao;
    entry.xingming = resident->xingming;
    entry.neirong = summary(input.wgsj, yuanyin);
    // The log row is written in the same transaction as the insert, so the two are committed
    // together.
    logChange(db, entry);
    transaction.commit();
    return QString();
}

QString deleteLateReturn(const QSqlDatabase &db, int id, const QString &account)
{
    // The same text serves whether the table is missing or the id has no row.
    const QString gone = QStringLiteral("该晚归记录已不存在！");
    // The transaction begins before the read, so the read, the delete and the log row all fall
    // under it.
    Transaction transaction(db);
    if (!hasLateReturnsTable(db))
        return gone;
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select xingming,louhao,louceng,fangjianhao,wgsj,yuanyin "
                                               "from wangui where id=:id"),
                                {{QStringLiteral("id"), id}});
    if (!query.next())
        return gone;
    OperationEntry entry;
    entry.zhanghao = account;
    entry.dongzuo = QStringLiteral("删除晚归");
    entry.louhao = readText(query, QStringLiteral("louhao"));
    entry.louceng = readText(query, QStringLiteral("louceng"));
    entry.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    entry.xingming = readText(query, QStringLiteral("xingming"));
    entry.neirong =
        summary(readDateTime(query, QStringLiteral("wgsj")), readText(query, QStringLiteral("yuanyin")));
    // The select's result is released before the delete runs on the same connection.
    query.finish();
    runChange(db, QStringLiteral("delete from wangui where id=:id"), {{QStringLiteral("id"), id}});
    logChange(db, entry);
    transaction.commit();
    return QString();
}
