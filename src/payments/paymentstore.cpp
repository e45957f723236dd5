/*
 * Reads and writes the payment state of two kinds of row. The first kind is readings with money in
 * shuidianfei, whose status sits in jiaofei under sdf_id. The second is fees in zhusufei, tied to
 * ryxx by ry_id. paymentRows builds one union of both as SQL text, which the list and unpaid
 * statements wrap in an outer select to filter, group and order. Each writer opens a Transaction,
 * reads and changes rows, records an oplog entry through logChange and commits last. storedItem is
 * the common reader that turns a PaymentKey into a ReceiptItem for setPaid, deleteFees and
 * receiptItems.
 */
#include "payments/paymentstore.h"

#include "core/dateformat.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/lookup.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "payments/money.h"
#include "payments/paymentcolumns.h"
#include "readings/settingstore.h"

namespace {

// statusText uses this text in log entries, while statusCase and the unpaid filters spell the same
// literal in SQL, so the three must stay alike.
const QString paidText = QStringLiteral("已缴");
// The last receipt number given: "year sequence".
const QString receiptNumberKey = QStringLiteral("shoujuhao");
const QString unpaidText = QStringLiteral("未缴");

// Maps a 0/1 status column to the paid or unpaid text as zt. A NULL from a left join, such as a
// reading with no jiaofei row, is not equal to 1 and falls to the unpaid branch.
QString statusCase(const QString &column)
{
    return QStringLiteral("case when %1=1 then '已缴' else '未缴' end as zt").arg(column);
}

// Every payment row, unordered. A reading of a room deleted since, or a fee of a resident deleted since
// (files from before either took its rows along), is listed without its room or name, not left out.
QString paymentRows(const QSqlDatabase &db)
{
    // coalesce counts a missing water or electricity amount as 0, so a reading with only one
    // charge still sums. The same expression drops readings whose total is not above 0 in the
    // where clause below.
    const QString readingAmount = QStringLiteral("coalesce(a.shuifeijine,0)+coalesce(a.dianfeijine,0)");
    QString rows = QStringLiteral("select '水电费' as lb, a.id as yid, b.louhao, b.louceng, b.fangjianhao, "
                                  "'' as xingming, substr(a.sfpcrq,1,10) as xiangmu, %1 as jine, ")
                       .arg(readingAmount);
    // Without jiaofei, every reading is listed as unpaid with an empty day and operator, so the
    // reading half keeps the same columns either way.
    if (hasReadingPayments(db))
        rows += statusCase(QStringLiteral("j.zt")) +
                QStringLiteral(", substr(j.jfrq,1,10) as jfrq, j.czy\n"
                               "from shuidianfei as a left join fjset as b on a.fj_id=b.id "
                               "left join jiaofei as j on j.sdf_id=a.id\n");
    else
        rows += QStringLiteral("'未缴' as zt, '' as jfrq, '' as czy\n"
                               "from shuidianfei as a left join fjset as b on a.fj_id=b.id\n");
    // This where clause belongs to the reading select only, as it is appended before any union.
    rows += QStringLiteral("where %1>0").arg(readingAmount);
    // The fee half is added only when zhusufei exists. union all matches columns by position, so
    // this select must list them in the same order as the reading half.
    if (hasFees(db))
        rows += QStringLiteral("\nunion all\n"
                               "select '住宿费' as lb, z.id as yid, r.louhao, r.louceng, r.fangjianhao, "
                               "r.xingming, z.xueqi as xiangmu, z.jine, ") +
                statusCase(QStringLiteral("z.zt")) +
                QStringLiteral(", substr(z.jfrq,1,10) as jfrq, z.czy\n"
                               "from zhusufei as z left join ryxx as r on z.ry_id=r.id");
    return rows;
}

// Gives empty text for a jfrq that isZeroDate accepts, otherwise the formatted day. This keeps an
// unpaid row from showing a zero date.
QString dayText(const QSqlQuery &query)
{
    const QDateTime day = readDateTime(query, QStringLiteral("jfrq"));
    return isZeroDate(day) ? QString() : formatDate(day);
}

qint64 unitsOf(const QSqlQuery &query, const QString &column)
{
    // A stored amount that moneyUnits cannot read counts as 0 units instead of failing the whole
    // item.
    return moneyUnits(readText(query, column)).value_or(0);
}

// Uses the same joins as paymentRows but without the amount filter, so a reading with a zero total
// still yields an item. Returns nullopt when the id is not found, or for a fee when zhusufei does
// not exist. A reading without jiaofei keeps paid false and empty jfrq and czy.
std::optional<ReceiptItem> storedItem(const QSqlDatabase &db, const PaymentKey &key)
{
    const SqlParams id = {{QStringLiteral("id"), key.id}};
    ReceiptItem item;
    item.lb = paymentKindText(key.kind);
    if (key.kind == PaymentKind::Reading) {
        const bool withStatus = hasReadingPayments(db);
        QSqlQuery query = runSelect(
            db,
            QStringLiteral(
                "select a.sfpcrq, a.shuifeijine, a.dianfeijine, b.louhao, b.louceng, b.fangjianhao") +
                (withStatus ? QStringLiteral(", j.zt, j.jfrq, j.czy") : QString()) +
                QStringLiteral("\nfrom shuidianfei as a left join fjset as b on a.fj_id=b.id") +
                (withStatus ? QStringLiteral(" left join jiaofei as j on j.sdf_id=a.id") : QString()) +
                QStringLiteral("\nwhere a.id=:id"),
            id);
        if (!query.next())
            return std::nullopt;
        item.xiangmu = formatDate(readDateTime(query, QStringLiteral("sfpcrq")));
        // units is the exact sum in ten-thousandths. For example, amounts 12.5 and 30 give 125000
        // + 300000 = 425000.
        item.units =
            unitsOf(query, QStringLiteral("shuifeijine")) + unitsOf(query, QStringLiteral("dianfeijine"));
        item.louhao = readText(query, QStringLiteral("louhao"));
        item.louceng = readText(query, QStringLiteral("louceng"));
        item.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
        if (withStatus) {
            // Only 1 counts as paid, so a NULL zt from the left join reads as unpaid.
            item.paid = readInt(query, QStringLiteral("zt")) == 1;
            item.jfrq = dayText(query);
            item.czy = readText(query, QStringLiteral("czy"));
        }
    } else {
        if (!hasFees(db))
            return std::nullopt;
        QSqlQuery query =
            runSelect(db,
                      QStringLiteral("select z.xueqi, z.jine, z.zt, z.jfrq, z.czy, r.xingming, r.louhao, "
                                     "r.louceng, r.fangjianhao\n"
                                     "from zhusufei as z left join ryxx as r on z.ry_id=r.id where z.id=:id"),
                      id);
        if (!query.next())
            return std::nullopt;
        item.xiangmu = readText(query, QStringLiteral("xueqi"));
        item.units = unitsOf(query, QStringLiteral("jine"));
        item.xingming = readText(query, QStringLiteral("xingming"));
        item.louhao = readText(query, QStringLiteral("louhao"));
        item.louceng = readText(query, QStringLiteral("louceng"));
        item.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
        item.paid = readInt(query, QStringLiteral("zt")) == 1;
        item.jfrq = dayText(query);
        item.czy = readText(query, QStringLiteral("czy"));
    }
    // jine is rebuilt from units, so the printed text always matches the exact amount used in
    // totals.
    item.jine = moneyText(item.units);
    return item;
}

QString itemText(const ReceiptItem &item)
{
    // The text logged for an item: its kind, its xiangmu and its amount.
    return QStringLiteral("%1 %2 金额 %3").arg(item.lb, item.xiangmu, item.jine);
}

QString statusText(bool paid, const QString &day)
{
    // The paid text carries the day after a space. The unpaid text carries no day, since unpaying
    // clears jfrq.
    return paid ? paidText + u' ' + day : unpaidText;
}

// Room, floor, number and name come from the item, so the log entry stays meaningful after the row
// is gone.
OperationEntry itemEntry(const ReceiptItem &item, const QString &account, const QString &action)
{
    return {account, action, item.louhao, item.louceng, item.fangjianhao, item.xingming, itemText(item)};
}

} // namespace

QString paymentKindText(PaymentKind kind)
{
    return kind == PaymentKind::Reading ? QStringLiteral("水电费") : QStringLiteral("住宿费");
}

std::optional<PaymentKind> paymentKindOf(const QString &text)
{
    // The inverse of paymentKindText. A text that matches neither kind gives nullopt.
    for (PaymentKind kind : {PaymentKind::Reading, PaymentKind::Fee})
        if (paymentKindText(kind) == text)
            return kind;
    return std::nullopt;
}

bool hasReadingPayments(const QSqlDatabase &db)
{
    // Whether jiaofei exists decides between real reading statuses and treating all readings as
    // unpaid. ensureTable creates it only at the first paying.
    return tableExists(db, QStringLiteral("jiaofei"));
}

bool hasFees(const QSqlDatabase &db)
{
    return tableExists(db, QStringLiteral("zhusufei"));
}

QString paymentsListStatement(const QSqlDatabase &db)
{
    using namespace PaymentColumn;
    // The union is wrapped as a derived table so the order by covers both halves. %12 receives the
    // whole paymentRows text.
    return QStringLiteral("select %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 "
                          "from (\n%12) as t\norder by louhao, louceng, fangjianhao, lb, xiangmu")
        .arg(lb, yid, louhao, louceng, fangjianhao, xingming, xiangmu, jine, zt, jfrq, czy, paymentRows(db));
}

QString unpaidListStatement(const QSqlDatabase &db, UnpaidGrouping grouping)
{
    using namespace UnpaidColumn;
    // Room grouping counts (bs) and sums (je) the unpaid rows of both kinds per room.
    if (grouping == UnpaidGrouping::Room)
        return QStringLiteral("select %1, %2, %3, count(*) as %4, sum(jine) as %5 from (\n%6) "
                              "as t\nwhere zt='未缴'\ngroup by louhao, louceng, fangjianhao\n"
                              "order by louhao, louceng, fangjianhao")
            .arg(louhao, louceng, fangjianhao, bs, je, paymentRows(db));
    // Resident grouping keeps fees only, because reading rows carry an empty xingming and would
    // pile up under one blank name.
    return QStringLiteral("select %1, %2, %3, %4, count(*) as %5, sum(jine) as %6 from "
                          "(\n%7) as t\nwhere zt='未缴' and lb='住宿费'\n"
                          "group by xingming, louhao, louceng, fangjianhao\norder by xingming")
        .arg(xingming, louhao, louceng, fangjianhao, bs, je, paymentRows(db));
}

// Orders namesakes by chuanghao and then by id, so the list is stable for the form.
// lodgedCondition supplies the engine's own condition for a resident still lodged.
QList<FeeResident> lodgedResidents(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                                   const QString &fangjianhao)
{
    QList<FeeResident> residents;
    QSqlQuery query =
        runSelect(db,
                  QStringLiteral("select id, xingming, chuanghao from ryxx where louhao=:louhao and "
                                 "louceng=:louceng and fangjianhao=:fangjianhao and ") +
                      lodgedCondition(engineOf(db)) + QStringLiteral(" order by xingming, chuanghao, id"),
                  {{QStringLiteral("louhao"), louhao},
                   {QStringLiteral("louceng"), louceng},
                   {QStringLiteral("fangjianhao"), fangjianhao}});
    while (query.next())
        residents.append({readInt(query, QStringLiteral("id")), readText(query, QStringLiteral("xingming")),
                          readText(query, QStringLiteral("chuanghao"))});
    return residents;
}

// Checks run in this order and the first failure is returned. The room is checked from fangjianhao
// outward, then the name, the term and the amount.
QString addFee(const QSqlDatabase &db, const FeeInput &input)
{
    const QString louhao = trimBlanks(input.louhao);
    const QString louceng = trimBlanks(input.louceng);
    const QString fangjianhao = trimBlanks(input.fangjianhao);
    const QString xingming = trimBlanks(input.xingming);
    const QString xueqi = trimBlanks(input.xueqi);
    if (fangjianhao.isEmpty())
        return QStringLiteral("房间号没有输入");
    if (louceng.isEmpty())
        return QStringLiteral("楼层号没有输入");
    if (louhao.isEmpty())
        return QStringLiteral("楼号没有输入");
    if (xingming.isEmpty())
        return QStringLiteral("姓名没有选择");
    if (xueqi.isEmpty())
        return QStringLiteral("学期没有输入");
    // size() counts UTF-16 code units, which is one per Chinese character.
    if (xueqi.size() > termLimit)
        return QStringLiteral("学期最多 %1 个字").arg(termLimit);
    const QString typed = trimBlanks(input.jine);
    if (typed.isEmpty())
        return QStringLiteral("金额没有输入");
    // readStoredAmount returns the normalized text that is stored as jine, or nullopt when the
    // text is no valid amount.
    const std::optional<QString> jine = readStoredAmount(typed);
    if (!jine)
        return QStringLiteral("金额“%1”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！").arg(typed);
    // Because of value_or(0), an amount that moneyUnits cannot read is refused as if it were zero.
    // This also guarantees that moneyUnits has a value further down.
    if (moneyUnits(*jine).value_or(0) == 0)
        return QStringLiteral("金额“%1”必须大于 0！").arg(typed);

    // The resident is found under the write lock: no check-out or move of another operator comes between.
    Transaction transaction(db);
    const SqlParams room = {{QStringLiteral("louhao"), louhao},
                            {QStringLiteral("louceng"), louceng},
                            {QStringLiteral("fangjianhao"), fangjianhao}};
    // By the chosen resident's id; a name alone only when no namesake lodges in the room.
    QSqlQuery resident =
        input.residentId != 0
            ? runSelect(db,
                        QStringLiteral("select id, xingming from ryxx where id=:id and louhao=:louhao and "
                                       "louceng=:louceng and fangjianhao=:fangjianhao and ") +
                            lodgedCondition(engineOf(db)),
                        room + SqlParams{{QStringLiteral("id"), input.residentId}})
            : runSelect(db,
                        QStringLiteral(
                            "select id, xingming from ryxx where xingming=:xingming and louhao=:louhao and "
                            "louceng=:louceng and fangjianhao=:fangjianhao and ") +
                            lodgedCondition(engineOf(db)),
                        room + SqlParams{{QStringLiteral("xingming"), xingming}});
    if (!resident.next())
        return QStringLiteral("该房间没有住宿人员“%1”！").arg(xingming);
    const int residentId = readInt(resident, QStringLiteral("id"));
    const QString name = readText(resident, QStringLiteral("xingming"));
    // Only a name lookup refuses a second match. With an id, the second row is never looked at.
    if (input.residentId == 0 && resident.next())
        return QStringLiteral("该房间有不止一位“%1”，请在姓名列表中选择！").arg(xingming);
    // finish tells the driver that no more rows will be fetched from this query before the next
    // statements run in the same transaction.
    resident.finish();
    // Created before the duplicate check, which reads zhusufei.
    ensureTable(db, QStringLiteral("zhusufei"));
    const SqlParams key = {{QStringLiteral("ry_id"), residentId}, {QStringLiteral("xueqi"), xueqi}};
    // Allows one fee per resident and term. The same trimmed xueqi for the same ry_id is refused.
    if (runSelect(db, QStringLiteral("select id from zhusufei where ry_id=:ry_id and xueqi=:xueqi"), key)
            .next())
        return QStringLiteral("“%1”%2的住宿费已经录入！").arg(name, xueqi);
    // A new fee starts unpaid (zt 0) with no jfrq, and czy holds the entering account.
    runChange(
        db,
        QStringLiteral("insert into zhusufei(ry_id,xueqi,jine,zt,czy)\nvalues(:ry_id,:xueqi,:jine,0,:czy)"),
        key + SqlParams{{QStringLiteral("jine"), *jine}, {QStringLiteral("czy"), input.account}});
    // The dereference is sound, because a failed moneyUnits was already refused above.
    logChange(db, {input.account, QStringLiteral("住宿费录入"), louhao, louceng, fangjianhao, name,
                   QStringLiteral("%1 金额 %2").arg(xueqi, moneyText(*moneyUnits(*jine)))});
    transaction.commit();
    // An empty text means the fee was stored.
    return QString();
}

// storedItem reads each row's current state first. Keys that are no longer stored, and rows
// already in the target state, are skipped and not counted. A key given twice finds its own
// earlier change in the transaction and counts once.
int setPaid(const QSqlDatabase &db, const QList<PaymentKey> &keys, bool paid, const QDate &day,
            const QString &account)
{
    Transaction transaction(db);
    int changed = 0;
    const QString dayShown = formatDate(day);
    for (const PaymentKey &key : keys) {
        const std::optional<ReceiptItem> item = storedItem(db, key);
        if (!item || item->paid == paid)
            continue;
        // When paying, jfrq is midnight of the day. When unpaying, jfrq becomes null and dayText
        // later shows nothing. czy always becomes the acting account.
        const SqlParams values = {
            {QStringLiteral("id"), key.id},
            {QStringLiteral("zt"), paid ? 1 : 0},
            {QStringLiteral("jfrq"), paid ? QVariant(QDateTime(day, QTime(0, 0))) : sqlNullText()},
            {QStringLiteral("czy"), account}};
        if (key.kind == PaymentKind::Reading) {
            // A reading has a jiaofei row only once its status was first set, so the row is
            // updated when present and inserted otherwise. values.first() is the id parameter.
            ensureTable(db, QStringLiteral("jiaofei"));
            if (runSelect(db, QStringLiteral("select id from jiaofei where sdf_id=:id"), {values.first()})
                    .next())
                runChange(db,
                          QStringLiteral("update jiaofei set zt=:zt, jfrq=:jfrq, czy=:czy where sdf_id=:id"),
                          values);
            else
                runChange(
                    db, QStringLiteral("insert into jiaofei(sdf_id,zt,jfrq,czy)\nvalues(:id,:zt,:jfrq,:czy)"),
                    values);
        } else {
            // The fee row exists, because storedItem just found it.
            runChange(db, QStringLiteral("update zhusufei set zt=:zt, jfrq=:jfrq, czy=:czy where id=:id"),
                      values);
        }
        OperationEntry entry =
            itemEntry(*item, account, paid ? QStringLiteral("缴费") : QStringLiteral("撤销缴费"));
        // Records old and new status through changeSummary. The old status comes from the stored
        // jfrq, the new one from dayShown.
        entry.neirong +=
            QStringLiteral("：") + changeSummary({{QStringLiteral("状态"), statusText(item->paid, item->jfrq),
                                                   statusText(paid, dayShown)}});
        logChange(db, entry);
        ++changed;
    }
    transaction.commit();
    return changed;
}

// Does nothing for an empty list or when zhusufei does not exist. Each fee is read before its
// delete, so the log keeps its room, name and status, and ids not found are skipped.
void deleteFees(const QSqlDatabase &db, const QList<int> &ids, const QString &account)
{
    if (ids.isEmpty() || !hasFees(db))
        return;
    Transaction transaction(db);
    for (int id : ids) {
        const std::optional<ReceiptItem> item = storedItem(db, {PaymentKind::Fee, id});
        if (!item)
            continue;
        runChange(db, QStringLiteral("delete from zhusufei where id=:id"), {{QStringLiteral("id"), id}});
        OperationEntry entry = itemEntry(*item, account, QStringLiteral("删除住宿费"));
        entry.neirong += QStringLiteral("，") + statusText(item->paid, item->jfrq);
        logChange(db, entry);
    }
    transaction.commit();
}

// Keys whose row is gone are dropped, and the remaining items keep the keys' order.
QList<ReceiptItem> receiptItems(const QSqlDatabase &db, const QList<PaymentKey> &keys)
{
    QList<ReceiptItem> items;
    for (const PaymentKey &key : keys)
        if (const std::optional<ReceiptItem> item = storedItem(db, key))
            items << *item;
    return items;
}

// Opens no transaction of its own and does nothing without jiaofei.
void deleteReadingPayment(const QSqlDatabase &db, int readingId)
{
    if (hasReadingPayments(db))
        runChange(db, QStringLiteral("delete from jiaofei where sdf_id=:id"),
                  {{QStringLiteral("id"), readingId}});
}

// The setting holds "year sequence". When its year equals today's, 41 becomes 42 and the setting
// is rewritten before the number is built, so the next caller continues from it.
QString issueReceiptNumber(const QSqlDatabase &db, const QList<ReceiptItem> &items, const QString &account,
                           QDate today)
{
    Transaction transaction(db);
    // Read inside the write lock: a desk that issues a number meanwhile waits for this one.
    const QStringList last = readSetting(db, receiptNumberKey).split(u' ');
    qint64 sequence = 1;
    // A missing or malformed setting, or one from another year, restarts at 1. A non-numeric
    // sequence reads as 0, which also gives 1.
    if (last.size() == 2 && last.at(0).toInt() == today.year())
        sequence = last.at(1).toLongLong() + 1;
    storeSettings(db, {{receiptNumberKey, QStringLiteral("%1 %2").arg(today.year()).arg(sequence)}});
    // The sequence is zero-padded to six digits, so 42 gives the year followed by 000042. Past
    // 999999 the number simply grows wider.
    const QString number = QStringLiteral("%1%2").arg(today.year()).arg(sequence, 6, 10, QLatin1Char('0'));
    // Names are collected once each, in first-seen order. A reading's empty xingming counts as a
    // name, so a receipt that mixes a reading with one resident's fee logs no name.
    qint64 total = 0;
    QStringList names;
    for (const ReceiptItem &item : items) {
        total += item.units;
        if (!names.contains(item.xingming))
            names << item.xingming;
    }
    // The room and the name are logged when the receipt has only one.
    ReceiptItem room = items.value(0);
    // value(0) gives an empty item for an empty list. Any item in another room clears the room,
    // and later items then differ from the cleared value too.
    for (const ReceiptItem &item : items)
        if (item.louhao != room.louhao || item.louceng != room.louceng ||
            item.fangjianhao != room.fangjianhao)
            room = {};
    logChange(
        db,
        {account, QStringLiteral("打印收据"), room.louhao, room.louceng, room.fangjianhao,
         names.size() == 1 ? names.at(0) : QString(),
         QStringLiteral("收据号 %1，%2 项，合计 %3 元").arg(number).arg(items.size()).arg(moneyText(total))});
    transaction.commit();
    return number;
}
