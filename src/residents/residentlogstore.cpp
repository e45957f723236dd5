/*
 * Reads one stored resident into the panel's input shape, and builds the operation-log entry and
 * the change summary for writes on residents. storedResident fills a ResidentInput from the ryxx
 * row and derives checkedOut from its check-out date. residentEntry copies the room and the name
 * into an OperationEntry. residentChangeSummary pairs each field before and after for
 * changeSummary, with dates as day texts.
 */
#include "residents/residentlogstore.h"

#include "core/dateformat.h"
#include "db/lodging.h"
#include "db/sql.h"

namespace {

QString dayText(bool given, const QDateTime &value)
{
    // Empty for a date that is not given or is the zero date, so an unset date and a lodged
    // resident's zero check-out date both read as nothing.
    return given && !isZeroDate(value) ? formatDate(value) : QString();
}

} // namespace

ResidentInput storedResident(const QSqlDatabase &db, int id)
{
    ResidentInput row;
    QSqlQuery query =
        runSelect(db, QStringLiteral("select * from ryxx where id=:id"), {{QStringLiteral("id"), id}});
    // With no row for that id, every field keeps its default.
    if (!query.next())
        return row;
    row.xingming = readText(query, QStringLiteral("xingming"));
    row.sex = readText(query, QStringLiteral("sex"));
    row.moblie = readText(query, QStringLiteral("moblie"));
    row.bumen = readText(query, QStringLiteral("bumen"));
    row.chuanghao = readText(query, QStringLiteral("chuanghao"));
    row.louhao = readText(query, QStringLiteral("louhao"));
    row.louceng = readText(query, QStringLiteral("louceng"));
    row.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    row.ruzhushijian = readDateTime(query, QStringLiteral("ruzhushijian"));
    row.tfsj = readDateTime(query, QStringLiteral("tfsj"));
    // checkedOut follows the stored date through isCheckedOut, the same rule the residents page
    // uses for its rows.
    row.checkedOut = isCheckedOut(row.tfsj);
    return row;
}

OperationEntry residentEntry(const QString &account, const QString &action, const ResidentInput &resident)
{
    OperationEntry entry;
    entry.zhanghao = account;
    entry.dongzuo = action;
    entry.louhao = resident.louhao;
    entry.louceng = resident.louceng;
    entry.fangjianhao = resident.fangjianhao;
    entry.xingming = resident.xingming;
    return entry;
}

QString residentChangeSummary(const ResidentInput &before, const ResidentInput &after)
{
    const auto room = [](const ResidentInput &r) {
        // Building, floor and room joined by spaces into one text, so a move shows as a single 房间
        // change.
        return QStringList{r.louhao, r.louceng, r.fangjianhao}.join(QLatin1Char(' '));
    };
    // An unticked check-out box keeps the stored date.
    const bool checkedOutAfter = after.checkedOut || before.checkedOut;
    // Example: stored as checked out, with the box unticked on the panel. checkedOutAfter stays
    // true and the stored date is compared with itself, so no 退房时间 change is listed.
    const QDateTime tfsjAfter = after.checkedOut ? after.tfsj : before.tfsj;
    return changeSummary({
        {QStringLiteral("姓名"), before.xingming, after.xingming},
        {QStringLiteral("性别"), before.sex, after.sex},
        {QStringLiteral("电话"), before.moblie, after.moblie},
        {QStringLiteral("部门"), before.bumen, after.bumen},
        {QStringLiteral("身份证号"), before.chuanghao, after.chuanghao},
        {QStringLiteral("房间"), room(before), room(after)},
        {QStringLiteral("入住时间"), dayText(true, before.ruzhushijian), dayText(true, after.ruzhushijian)},
        {QStringLiteral("退房时间"), dayText(before.checkedOut, before.tfsj),
         dayText(checkedOutAfter, tfsjAfter)},
    });
}
