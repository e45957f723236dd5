/*
 * Builds SQL conditions for the residents (ryxx) and visitors (fangke) that a clean-up reaches,
 * counts them together with their ledger rows, and applies the clean-up in one transaction with a
 * log row. The number of years is a setting that is read and written with its own log row. Every
 * statement built from these conditions runs with the cutoff bound as :cutoff in yyyy-MM-dd form.
 * Ledger statements pick residents through a subquery on the same condition, so the ledger rows
 * must change before the residents' own rows do.
 */
#include "history/historycleanupstore.h"

#include "core/text.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "readings/settingstore.h"

#include <algorithm>

namespace {

// An empty or missing value means no rule.
const QString yearsKey = QStringLiteral("qingli_nianxian");

// The residents reached: checked out before the cutoff and, unless deleting, still holding personal data.
QString residentCondition(const QSqlDatabase &db, CleanupMode mode)
{
    const QString checkedOut = checkedOutBeforeCondition(engineOf(db));
    // Deleting reaches every old resident, including ones already anonymised.
    if (mode == CleanupMode::Delete)
        return checkedOut;
    // Under KeepSurname a name still counts as personal unless it already is its first character
    // plus 某: "张三" matches and "张某" does not, so an anonymised row is not reached again.
    const QString name =
        mode == CleanupMode::KeepSurname
            ? QStringLiteral("(coalesce(xingming,'')<>'' and xingming<>substr(xingming,1,1)||'某')")
            : QStringLiteral("coalesce(xingming,'')<>''");
    // A resident stays reached while any of chuanghao, moblie, sfz, pict or the name test still
    // holds; once all are cleared, the row drops out of the counts.
    return QStringLiteral(
               "%1 and (coalesce(chuanghao,'')<>'' or coalesce(moblie,'')<>'' or coalesce(sfz,'')<>'' "
               "or pict is not null or %2)")
        .arg(checkedOut, name);
}

QString visitorCondition(CleanupMode mode)
{
    // Compares the first ten characters of lfsj as text with the cutoff, so a visit on the cutoff
    // day itself is not reached.
    const QString old = QStringLiteral("substr(lfsj,1,10)<:cutoff");
    if (mode == CleanupMode::Delete)
        return old;
    const QString name =
        mode == CleanupMode::KeepSurname
            ? QStringLiteral("(coalesce(xingming,'')<>'' and xingming<>substr(xingming,1,1)||'某')")
            : QStringLiteral("coalesce(xingming,'')<>''");
    return QStringLiteral("%1 and (coalesce(sfz,'')<>'' or coalesce(dianhua,'')<>'' or %2)").arg(old, name);
}

int count(const QSqlDatabase &db, const QString &statement, const QString &cutoff)
{
    // Gives the first column of the first row, or 0 when the query returns no row.
    QSqlQuery query = runSelect(db, statement, {{QStringLiteral("cutoff"), cutoff}});
    return query.next() ? sqlInt(query.value(0)) : 0;
}

QString residentIds(const QSqlDatabase &db, CleanupMode mode)
{
    return QStringLiteral("select id from ryxx where %1").arg(residentCondition(db, mode));
}

CleanupCounts countReached(const QSqlDatabase &db, CleanupMode mode, const QString &cutoff)
{
    CleanupCounts counts;
    counts.residents = count(
        db, QStringLiteral("select count(*) from ryxx where %1").arg(residentCondition(db, mode)), cutoff);
    const QString ids = residentIds(db, mode);
    // A missing table leaves its counts at 0.
    if (tableExists(db, QStringLiteral("fangke"))) {
        counts.visitors = count(
            db, QStringLiteral("select count(*) from fangke where %1").arg(visitorCondition(mode)), cutoff);
        counts.visits =
            count(db, QStringLiteral("select count(*) from fangke where ry_id in (%1)").arg(ids), cutoff);
    }
    if (tableExists(db, QStringLiteral("wangui")))
        counts.lateReturns =
            count(db, QStringLiteral("select count(*) from wangui where ry_id in (%1)").arg(ids), cutoff);
    // Fees are counted only when deleting, because the anonymising modes leave zhusufei untouched.
    if (mode == CleanupMode::Delete && tableExists(db, QStringLiteral("zhusufei")))
        counts.fees =
            count(db, QStringLiteral("select count(*) from zhusufei where ry_id in (%1)").arg(ids), cutoff);
    return counts;
}

// The anonymised name in SQL, from the column.
QString nameExpression(CleanupMode mode, const QString &column)
{
    // KeepSurname keeps an empty or null name as it is and turns "张三" into "张某"; RemoveName gives
    // null.
    return mode == CleanupMode::KeepSurname
               ? QStringLiteral("case when coalesce(%1,'')='' then %1 else substr(%1,1,1)||'某' end")
                     .arg(column)
               : QStringLiteral("null");
}

QString modeText(CleanupMode mode)
{
    switch (mode) {
    case CleanupMode::KeepSurname:
        return QStringLiteral("匿名（保留姓氏）");
    case CleanupMode::RemoveName:
        return QStringLiteral("匿名（清除姓名）");
    case CleanupMode::Delete:
        return QStringLiteral("删除");
    }
    // Not reached by any of the three modes; the log text would then be empty.
    return QString();
}

} // namespace

int retentionYears(const QSqlDatabase &db)
{
    // A missing or non-numeric value reads as 0, and a negative one is raised to 0.
    return std::max(0, readSetting(db, yearsKey).toInt());
}

void setRetentionYears(const QSqlDatabase &db, int years, const QString &account)
{
    // Unchanged years write no setting and no log row.
    const int before = retentionYears(db);
    if (years == before)
        return;
    const auto text = [](int n) { return n > 0 ? QStringLiteral("%1年").arg(n) : QStringLiteral("不清理"); };
    // 0 is stored as an empty value, which retentionYears reads back as 0; the log row shows 0 as
    // 不清理.
    writeSettings(db, {{yearsKey, years > 0 ? QString::number(years) : QString()}},
                  {account,
                   QStringLiteral("清理设置"),
                   {},
                   {},
                   {},
                   {},
                   changeSummary({{QStringLiteral("个人信息保留年限"), text(before), text(years)}})});
}

QDate cleanupCutoff(int years, const QDate &today)
{
    return today.addYears(-years);
}

CleanupCounts cleanupPreview(const QSqlDatabase &db, int years, CleanupMode mode, const QDate &today)
{
    // With no rule, returns all-zero counts without querying.
    if (years <= 0)
        return {};
    return countReached(db, mode, cleanupCutoff(years, today).toString(QStringLiteral("yyyy-MM-dd")));
}

QString anonymisedName(const QString &name, CleanupMode mode)
{
    // Blank names, and every mode except KeepSurname, give an empty string; "  李四 " gives "李某".
    const QString trimmed = trimBlanks(name);
    if (mode != CleanupMode::KeepSurname || trimmed.isEmpty())
        return QString();
    return trimmed.left(1) + QStringLiteral("某");
}

CleanupCounts cleanHistory(const QSqlDatabase &db, int years, CleanupMode mode, const QDate &today,
                           const QString &account, const QString &backupPath)
{
    if (years <= 0)
        return {};
    const QString cutoff = cleanupCutoff(years, today).toString(QStringLiteral("yyyy-MM-dd"));
    const SqlParams bound{{QStringLiteral("cutoff"), cutoff}};
    Transaction transaction(db);
    const CleanupCounts counts = countReached(db, mode, cutoff);
    // When nothing is reached, it returns before any change, so no log row is written.
    if (counts.isEmpty())
        return counts;
    // The residents' own rows change last: until then the condition finds the same residents for their
    // ledger rows.
    const QString ids = residentIds(db, mode);
    const bool visitors = tableExists(db, QStringLiteral("fangke"));
    const bool late = tableExists(db, QStringLiteral("wangui"));
    if (mode == CleanupMode::Delete) {
        if (tableExists(db, QStringLiteral("zhusufei")))
            runChange(db, QStringLiteral("delete from zhusufei where ry_id in (%1)").arg(ids), bound);
        if (late)
            runChange(db, QStringLiteral("delete from wangui where ry_id in (%1)").arg(ids), bound);
        if (visitors) {
            runChange(db, QStringLiteral("delete from fangke where ry_id in (%1)").arg(ids), bound);
            // Old visitor rows are chosen by their own date, whoever they visited.
            runChange(db, QStringLiteral("delete from fangke where %1").arg(visitorCondition(mode)), bound);
        }
        runChange(db, QStringLiteral("delete from ryxx where %1").arg(residentCondition(db, mode)), bound);
    } else {
        const QString name = nameExpression(mode, QStringLiteral("xingming"));
        // wangui rows are kept but lose their name, by the same rule, and their sfz.
        if (late)
            runChange(
                db,
                QStringLiteral("update wangui set xingming=%1, sfz=null where ry_id in (%2)").arg(name, ids),
                bound);
        if (visitors) {
            // On fangke rows of reached residents only bfr is anonymised; the visitor's own data
            // on those rows changes only when the visit itself is old, through the next statement.
            runChange(db,
                      QStringLiteral("update fangke set bfr=%1 where ry_id in (%2)")
                          .arg(nameExpression(mode, QStringLiteral("bfr")), ids),
                      bound);
            runChange(db,
                      QStringLiteral("update fangke set xingming=%1, sfz=null, dianhua=null where %2")
                          .arg(name, visitorCondition(mode)),
                      bound);
        }
        // Runs last: after it, the resident condition no longer matches these rows, since the name
        // is anonymised and the other columns are null.
        runChange(
            db,
            QStringLiteral("update ryxx set xingming=%1, chuanghao=null, moblie=null, sfz=null, pict=null "
                           "where %2")
                .arg(name, residentCondition(db, mode)),
            bound);
    }
    // The summary reports the counts taken before the changes.
    QString summary =
        QStringLiteral("%1：%2以前退房的住宿人员%3人、来访的访客%4条；住宿费%5条、晚归%6条、来访%7条")
            .arg(modeText(mode), cutoff)
            .arg(counts.residents)
            .arg(counts.visitors)
            .arg(counts.fees)
            .arg(counts.lateReturns)
            .arg(counts.visits);
    if (!backupPath.isEmpty())
        summary += QStringLiteral("；清理前备份：%1").arg(backupPath);
    // Written inside the transaction, so the log row commits together with the changes.
    logChange(db, {account, QStringLiteral("清理历史"), {}, {}, {}, {}, summary});
    transaction.commit();
    return counts;
}
