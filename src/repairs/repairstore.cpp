/*
 * Keeps repair requests in the table baoxiu and derives the repairs list, each room's equipment
 * and the open counts per building from it. A request moves through the RepairStatus values:
 * openRepair inserts it as waiting, startRepair accepts only waiting, and closeRepair accepts
 * anything not yet done and stamps the repair date and cost. Each change first checks its input,
 * then, inside a Transaction, reads the stored row, writes, logs an OperationEntry and commits.
 * The row is read through storedRepair, except in openRepair, which looks up the room. The table
 * is created at the first openRepair. Readers check hasRepairsTable and return empty results
 * without it.
 */
#include "repairs/repairstore.h"

#include "core/dateformat.h"
#include "core/equipment.h"
#include "core/naturalorder.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/lookup.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "readings/readingstore.h"
#include "repairs/repaircolumns.h"

#include <algorithm>

namespace {

// The table's name, used for the existence check and for creating it.
const QString table = QStringLiteral("baoxiu");

// The stored request as the log names it.
struct StoredRepair
{
    // Stays false when the table or the row is missing. The callers then answer that the record no
    // longer exists.
    bool found = false;
    OperationEntry entry;
    QString zt;
    QDate bxrq;
};

StoredRepair storedRepair(const QSqlDatabase &db, int id, const QString &account, const QString &action)
{
    StoredRepair stored;
    // A missing table reads as a missing record, not as an error.
    if (!hasRepairsTable(db))
        return stored;
    QSqlQuery query =
        runSelect(db,
                  QStringLiteral("select louhao,louceng,fangjianhao,shebei,baoxiuren,bxrq,neirong,zt "
                                 "from baoxiu where id=:id"),
                  {{QStringLiteral("id"), id}});
    if (!query.next())
        return stored;
    stored.found = true;
    stored.zt = readText(query, QStringLiteral("zt"));
    // Only the date part is kept; closeRepair compares the repair date with it.
    stored.bxrq = readDateTime(query, QStringLiteral("bxrq")).date();
    stored.entry.zhanghao = account;
    stored.entry.dongzuo = action;
    stored.entry.louhao = readText(query, QStringLiteral("louhao"));
    stored.entry.louceng = readText(query, QStringLiteral("louceng"));
    stored.entry.fangjianhao = readText(query, QStringLiteral("fangjianhao"));
    stored.entry.xingming = readText(query, QStringLiteral("baoxiuren"));
    const QString shebei = readText(query, QStringLiteral("shebei"));
    // Same text as openRepair logs. Example: shebei "电热壶" with neirong "不加热" gives "报修日期
    // …，电热壶：不加热". An empty shebei drops both the name and the colon.
    stored.entry.neirong =
        QStringLiteral("报修日期 %1，%2%3")
            .arg(formatDate(stored.bxrq), shebei.isEmpty() ? QString() : shebei + QStringLiteral("："),
                 readText(query, QStringLiteral("neirong")));
    return stored;
}

QString lengthRefusal(const QString &label, const QString &text, int maximum)
{
    // Counts QString units. Example: maximum 20 and a 21-character text give "…最多 20 个字！".
    return text.size() > maximum ? QStringLiteral("%1最多 %2 个字！").arg(label).arg(maximum) : QString();
}

void setStatus(const QSqlDatabase &db, int id, const QString &status, const QVariant &wxrq,
               const QVariant &feiyong)
{
    // Sets the status, repair date and cost together. startRepair passes nulls for the date and
    // cost.
    runChange(db, QStringLiteral("update baoxiu set zt=:zt, wxrq=:wxrq, feiyong=:feiyong where id=:id"),
              {{QStringLiteral("zt"), status},
               {QStringLiteral("wxrq"), wxrq},
               {QStringLiteral("feiyong"), feiyong},
               {QStringLiteral("id"), id}});
}

} // namespace

bool hasRepairsTable(const QSqlDatabase &db)
{
    return tableExists(db, table);
}

QString repairsListStatement(bool tableExists)
{
    using namespace RepairColumn;
    // No table: 13 null columns under the list's names, and "where 1=0" keeps the result empty.
    // The page gets its columns and no rows.
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, "
                              "null as %5, null as %6, null as %7, null as %8, "
                              "null as %9, null as %10, null as %11, null as %12, null as %13 "
                              "where 1=0")
            .arg(id, fj_id, louhao, louceng, fangjianhao, shebei, baoxiuren, bxrq, neirong, zt, wxrq, feiyong,
                 czy);
    // The room's texts as they are now; those it had when the room is gone.
    return QStringLiteral("select a.%1, a.%2, coalesce(b.louhao, a.louhao) as %3,\n"
                          " coalesce(b.louceng, a.louceng) as %4,\n"
                          " coalesce(b.fangjianhao, a.fangjianhao) as %5,\n"
                          " a.%6, a.%7, a.%8, a.%9, a.%10, a.%11, a.%12, a.%13\n"
                          "from baoxiu as a left join fjset as b on a.fj_id=b.id\n"
                          "order by a.bxrq desc, a.id desc")
        .arg(id, fj_id, louhao, louceng, fangjianhao, shebei, baoxiuren, bxrq, neirong, zt, wxrq, feiyong,
             czy);
}

std::optional<QStringList> equipmentOfRoom(const QSqlDatabase &db, const QString &louhao,
                                           const QString &louceng, const QString &fangjianhao)
{
    // An unknown room gives nullopt, and the page then offers every kind.
    const std::optional<int> room = findRoom(db, louhao, louceng, fangjianhao);
    if (!room)
        return std::nullopt;
    // Only the first row is read. A kind is listed when its field's count is above 0, in the order
    // of equipmentKinds.
    const QList<QSqlRecord> rows = runLookup(db,
                                             QStringLiteral("select %1 from fangjianshebei where fj_id=:fj")
                                                 .arg(equipmentFields().join(QLatin1Char(','))),
                                             {{QStringLiteral("fj"), *room}});
    // A room with no equipment row gives nullopt. A row whose counts are all 0 gives an empty
    // list, which leaves only "（房间）".
    if (rows.isEmpty())
        return std::nullopt;
    QStringList captions;
    for (const EquipmentKind &kind : equipmentKinds()) {
        if (sqlInt(rows.first().value(kind.field)) > 0)
            captions << kind.caption;
    }
    return captions;
}

QString openRepair(const QSqlDatabase &db, const RepairInput &input)
{
    // Checks run in this order: room parts, equipment kind, reporter, content, lengths, date. The
    // room's existence is checked last, inside the transaction.
    const QString missing = missingRoomPart(input.louhao, input.louceng, input.fangjianhao);
    if (!missing.isEmpty())
        return missing;
    const QString shebei = trimBlanks(input.shebei);
    const auto &kinds = equipmentKinds();
    // An empty shebei passes, meaning the room itself. Any other value must be one of the
    // equipment captions exactly, after trimming.
    if (!shebei.isEmpty() && std::none_of(kinds.begin(), kinds.end(),
                                          [&](const EquipmentKind &kind) { return kind.caption == shebei; }))
        return QStringLiteral("设备“%1”不是房间设备的一种！").arg(shebei);
    const QString baoxiuren = trimBlanks(input.baoxiuren);
    if (baoxiuren.isEmpty())
        return QStringLiteral("报修人没有输入");
    const QString neirong = trimBlanks(input.neirong);
    if (neirong.isEmpty())
        return QStringLiteral("报修内容没有输入");
    for (const QString &refusal :
         {lengthRefusal(QStringLiteral("报修人"), baoxiuren, RepairLimit::reporter),
          lengthRefusal(QStringLiteral("报修内容"), neirong, RepairLimit::description)})
        if (!refusal.isEmpty())
            return refusal;
    if (!input.bxrq.isValid())
        return QStringLiteral("报修日期没有输入");
    // The store refuses a future date for any caller, not only the page.
    if (input.bxrq > QDate::currentDate())
        return QStringLiteral("报修日期不能晚于今天！");
    const QString louhao = trimBlanks(input.louhao);
    const QString louceng = trimBlanks(input.louceng);
    const QString fangjianhao = trimBlanks(input.fangjianhao);

    // Checked under the write lock: the room cannot be deleted in between.
    Transaction transaction(db);
    // An unknown room is refused before anything is inserted.
    const std::optional<int> room = findRoom(db, louhao, louceng, fangjianhao);
    if (!room)
        return QStringLiteral("没有该房间号！");
    // Comes after the room check, so a refused request does not create the table.
    ensureTable(db, table);
    // The report date is stored at midnight, and a new request starts as waiting. The repair date
    // and cost are not set here.
    runChange(db,
              QStringLiteral("insert into baoxiu(fj_id,louhao,louceng,fangjianhao,shebei,baoxiuren,bxrq,"
                             "neirong,zt,czy)\nvalues(:fj_id,:louhao,:louceng,:fangjianhao,:shebei,"
                             ":baoxiuren,:bxrq,:neirong,:zt,:czy)"),
              {{QStringLiteral("fj_id"), *room},
               {QStringLiteral("louhao"), louhao},
               {QStringLiteral("louceng"), louceng},
               {QStringLiteral("fangjianhao"), fangjianhao},
               {QStringLiteral("shebei"), shebei},
               {QStringLiteral("baoxiuren"), baoxiuren},
               {QStringLiteral("bxrq"), QDateTime(input.bxrq, QTime(0, 0))},
               {QStringLiteral("neirong"), neirong},
               {QStringLiteral("zt"), RepairStatus::waiting},
               {QStringLiteral("czy"), input.account}});
    OperationEntry entry;
    entry.zhanghao = input.account;
    entry.dongzuo = QStringLiteral("报修登记");
    entry.louhao = louhao;
    entry.louceng = louceng;
    entry.fangjianhao = fangjianhao;
    entry.xingming = baoxiuren;
    entry.neirong = QStringLiteral("报修日期 %1，%2%3")
                        .arg(formatDate(input.bxrq),
                             shebei.isEmpty() ? QString() : shebei + QStringLiteral("："), neirong);
    logChange(db, entry);
    transaction.commit();
    return QString();
}

QString startRepair(const QSqlDatabase &db, int id, const QString &account)
{
    Transaction transaction(db);
    // The row is read inside the transaction, so the status check and the update act on the same
    // row.
    StoredRepair stored = storedRepair(db, id, account, QStringLiteral("开始维修"));
    if (!stored.found)
        return QStringLiteral("该报修记录已不存在！");
    // The refusal names the request's current status.
    if (stored.zt != RepairStatus::waiting)
        return QStringLiteral("该报修的状态是“%1”，只有待修的报修才能开始维修！").arg(stored.zt);
    setStatus(db, id, RepairStatus::underway, sqlNullText(), sqlNullText());
    // The log keeps the stored request's description and adds the status change to it.
    stored.entry.neirong +=
        QStringLiteral("；") + changeSummary({{QStringLiteral("状态"), stored.zt, RepairStatus::underway}});
    logChange(db, stored.entry);
    transaction.commit();
    return QString();
}

QString closeRepair(const QSqlDatabase &db, int id, const QDate &wxrq, const QString &feiyong,
                    const QString &account)
{
    // The cost is checked first, then the repair date; the stored row is read only after both
    // pass.
    const std::optional<QString> cost = readStoredAmount(feiyong);
    if (!cost)
        return QStringLiteral("维修费用“%1”不是有效的金额（不小于 0、小于 10^12、最多 4 位小数）！")
            .arg(trimBlanks(feiyong));
    if (!wxrq.isValid())
        return QStringLiteral("维修日期没有输入");
    if (wxrq > QDate::currentDate())
        return QStringLiteral("维修日期不能晚于今天！");

    Transaction transaction(db);
    StoredRepair stored = storedRepair(db, id, account, QStringLiteral("报修修好"));
    if (!stored.found)
        return QStringLiteral("该报修记录已不存在！");
    // A waiting request can be closed without being started; only a done one is refused.
    if (stored.zt == RepairStatus::done)
        return QStringLiteral("该报修已经修好了！");
    // Compared with the stored report date. Example: reported on the 10th and repaired on the 9th
    // is refused, with the report date in the message.
    if (wxrq < stored.bxrq)
        return QStringLiteral("维修日期不能早于报修日期 %1！").arg(formatDate(stored.bxrq));
    setStatus(db, id, RepairStatus::done, QDateTime(wxrq, QTime(0, 0)), *cost);
    // The repair date and cost are logged with an empty old value.
    stored.entry.neirong +=
        QStringLiteral("；") + changeSummary({{QStringLiteral("状态"), stored.zt, RepairStatus::done},
                                              {QStringLiteral("维修日期"), QString(), formatDate(wxrq)},
                                              {QStringLiteral("维修费用"), QString(), *cost}});
    logChange(db, stored.entry);
    transaction.commit();
    return QString();
}

QString deleteRepair(const QSqlDatabase &db, int id, const QString &account)
{
    Transaction transaction(db);
    const StoredRepair stored = storedRepair(db, id, account, QStringLiteral("删除报修"));
    if (!stored.found)
        return QStringLiteral("该报修记录已不存在！");
    // The log entry was built from the row read before the delete, so it still names the room and
    // the request.
    runChange(db, QStringLiteral("delete from baoxiu where id=:id"), {{QStringLiteral("id"), id}});
    logChange(db, stored.entry);
    transaction.commit();
    return QString();
}

QList<OpenRepairCount> openRepairsByBuilding(const QSqlDatabase &db)
{
    QList<OpenRepairCount> counts;
    if (!hasRepairsTable(db))
        return counts;
    // Open means zt is null or differs from done. Rooms are grouped by their current building
    // text, and by the stored text when the room is gone.
    QSqlQuery query =
        runSelect(db,
                  QStringLiteral("select coalesce(b.louhao, a.louhao) as louhao, count(*) as n\n"
                                 "from baoxiu as a left join fjset as b on a.fj_id=b.id\n"
                                 "where a.zt is null or a.zt<>:done\ngroup by coalesce(b.louhao, a.louhao)"),
                  {{QStringLiteral("done"), RepairStatus::done}});
    while (query.next())
        counts << OpenRepairCount{readText(query, QStringLiteral("louhao")),
                                  readInt(query, QStringLiteral("n"))};
    // The counts are ordered by compareNatural on the building text. stable_sort keeps the query's
    // order for buildings that compare equal.
    std::stable_sort(counts.begin(), counts.end(), [](const OpenRepairCount &a, const OpenRepairCount &b) {
        return compareNatural(a.louhao, b.louhao) < 0;
    });
    return counts;
}
