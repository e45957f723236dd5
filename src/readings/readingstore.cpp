/*
 * Checks, stores, corrects and deletes readings in shuidianfei, and builds the list statement.
 * addReading and updateReading both run checkReading, which returns a refusal message or collects
 * the values to bind. Each write then runs in one Transaction together with its operation-log
 * entry. The meter columns are added only when a reading carries a meter value, so a file whose
 * readings never have one keeps its layout.
 */
#include "readings/readingstore.h"

#include "core/dateformat.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "payments/paymentstore.h"
#include "readings/meterstore.h"
#include "readings/readingcolumns.h"
#include "readings/readinglogstore.h"

#include <QRegularExpression>

// Reading columns come from a and room columns from b. With withMeters, the meter columns follow
// czy, and the rows come in id order.
QString readingsListStatement(bool withMeters)
{
    using namespace ReadingColumn;
    return QStringLiteral("select a.%1,a.%2,a.%3,a.%4,a.%5,a.%6,a.%7,\n")
               .arg(id, fj_id, sfpcrq, sf, df, csbz, czy) +
           (withMeters ? QStringLiteral("a.%1,a.%2,\n").arg(sbds, dbds) : QString()) +
           QStringLiteral("%1,%2,\n"
                          "b.%3,b.%4,b.%5\n"
                          "from shuidianfei as a join fjset as b\n"
                          " on a.fj_id=b.id order by a.id")
               .arg(shuifeijine, dianfeijine, louceng, fangjianhao, louhao);
}

QString missingRoomPart(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    // The room is tested first and the building last, as operators are used to.
    if (fangjianhao.trimmed().isEmpty())
        return QStringLiteral("房间号没有输入");
    if (louceng.trimmed().isEmpty())
        return QStringLiteral("楼层号没有输入");
    if (louhao.trimmed().isEmpty())
        return QStringLiteral("楼号没有输入");
    return QString();
}

namespace {

// A reading checked for storing: its room and its values as stored.
struct CheckedReading
{
    int room = 0;
    SqlParams values;
    SqlParams meters; // bound only by statements that name the meter columns
    bool withMeters = false;
};

// Returns an empty string and fills checked when every check passes; the first failed check
// returns its message, and checked may then hold part of the values.
QString checkReading(const QSqlDatabase &db, const ReadingInput &input, CheckedReading *checked)
{
    const QString missing = missingRoomPart(input.louhao, input.louceng, input.fangjianhao);
    if (!missing.isEmpty())
        return missing;

    const struct
    {
        const QString &text;
        const char *column;
        QString label;
        bool meter;
    } amounts[] = {
        {input.sf, "sf", QStringLiteral("水量"), false},
        {input.df, "df", QStringLiteral("电量"), false},
        {input.shuifeijine, "shuifeijine", QStringLiteral("水费金额"), false},
        {input.dianfeijine, "dianfeijine", QStringLiteral("电费金额"), false},
        {input.sbds, "sbds", QStringLiteral("水表读数"), true},
        {input.dbds, "dbds", QStringLiteral("电表读数"), true},
    };
    // Each text goes through readStoredAmount. Meter values go to meters, so statements that do
    // not name the meter columns never bind them.
    for (const auto &amount : amounts) {
        const std::optional<QString> value = readStoredAmount(amount.text);
        if (!value)
            return QStringLiteral("%1“%2”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！")
                .arg(amount.label, trimBlanks(amount.text));
        (amount.meter ? checked->meters : checked->values)
            .append({QString::fromLatin1(amount.column), *value});
    }

    const QString future = dateAfterTodayRefusal(QStringLiteral("盘查日期"), input.sfpcrq.date());
    if (!future.isEmpty())
        return future;

    const std::optional<int> room =
        findRoom(db, trimBlanks(input.louhao), trimBlanks(input.louceng), trimBlanks(input.fangjianhao));
    if (!room)
        return QStringLiteral("没有该房间号！");
    checked->room = *room;
    checked->values.append({QStringLiteral("fj_id"), *room});
    // Only the date is kept, at midnight, so two readings of one day compare equal in lastReading
    // and are then ordered by id.
    checked->values.append({QStringLiteral("sfpcrq"), QDateTime(input.sfpcrq.date(), QTime(0, 0))});
    checked->values.append({QStringLiteral("czy"), input.czy});
    // A meter counts as given when its text holds anything besides blanks; a blank one alone keeps
    // the old layout.
    checked->withMeters = !input.sbds.trimmed().isEmpty() || !input.dbds.trimmed().isEmpty();
    return QString();
}

} // namespace

QString addReading(const QSqlDatabase &db, const ReadingInput &input)
{
    CheckedReading checked;
    const QString refusal = checkReading(db, input, &checked);
    if (!refusal.isEmpty())
        return refusal;

    Transaction transaction(db);
    logChange(db, readingEntry(QStringLiteral("水电录入"), input));
    if (!checked.withMeters) {
        // Without meter values the row is stored as it always was, and the reading table keeps its layout.
        runChange(
            db,
            QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, shuifeijine,dianfeijine,czy)\n"
                           "values(:fj_id, :sfpcrq, :sf, :df,  :shuifeijine,:dianfeijine,:czy)"),
            checked.values);
        transaction.commit();
        return QString();
    }
    // Called within the transaction, before the insert that names sbds and dbds.
    ensureMeterColumns(db);
    runChange(
        db,
        QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, shuifeijine, dianfeijine, czy, sbds, "
                       "dbds)\n"
                       "values(:fj_id, :sfpcrq, :sf, :df, :shuifeijine, :dianfeijine, :czy, :sbds, :dbds)"),
        checked.values + checked.meters);
    transaction.commit();
    return QString();
}

QString updateReading(const QSqlDatabase &db, int id, const ReadingInput &input)
{
    CheckedReading checked;
    const QString refusal = checkReading(db, input, &checked);
    if (!refusal.isEmpty())
        return refusal;

    Transaction transaction(db);
    const SqlParams key = {{QStringLiteral("id"), id}};
    // A row deleted since it was loaded is refused before anything is written.
    if (!runSelect(db, QStringLiteral("select id from shuidianfei where id=:id"), key).next())
        return QStringLiteral("要修改的记录已不存在！");
    // The stored figures are read before the update, so the log can show the old content beside
    // the new.
    const OperationEntry before = storedReadingEntry(db, id, input.czy, QStringLiteral("水电修改"));
    if (checked.withMeters)
        ensureMeterColumns(db);
    QString statement =
        QStringLiteral("update shuidianfei set fj_id=:fj_id, sfpcrq=:sfpcrq, sf=:sf, df=:df,\n"
                       " shuifeijine=:shuifeijine, dianfeijine=:dianfeijine, czy=:czy");
    SqlParams params = checked.values + key;
    // A file without meter columns keeps its layout when no meter value is given.
    if (hasMeterColumns(db)) {
        statement += QStringLiteral(", sbds=:sbds, dbds=:dbds");
        params += checked.meters;
    }
    runChange(db, statement + QStringLiteral("\nwhere id=:id"), params);
    // The action is taken from before.dongzuo, that is 水电修改; changeSummary pairs the old and new
    // content under 记录.
    OperationEntry entry = readingEntry(before.dongzuo, input);
    entry.neirong = changeSummary({{QStringLiteral("记录"), before.neirong, entry.neirong}});
    logChange(db, entry);
    transaction.commit();
    return QString();
}

void deleteReading(const QSqlDatabase &db, int id, const QString &account)
{
    Transaction transaction(db);
    // Read before the delete, while the row still exists; an empty dongzuo means no row matched,
    // and nothing is logged.
    const OperationEntry entry = storedReadingEntry(db, id, account, QStringLiteral("删除水电"));
    runChange(db, QStringLiteral("delete from shuidianfei\nwhere id=:id"), {{QStringLiteral("id"), id}});
    // Its paid mark goes with it: no payment is kept for a reading that is gone.
    deleteReadingPayment(db, id);
    if (!entry.dongzuo.isEmpty())
        logChange(db, entry);
    transaction.commit();
}
