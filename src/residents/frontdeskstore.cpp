/*
 * Implements the front desk's check-out, delete and transfer writes on ryxx. Each one opens a
 * Transaction and reads the chosen rows first, to build its OperationEntry log rows. It registers
 * the affected residents with an OccupancyChange before changing them, applies the occupancy after
 * the change, logs each entry and commits last. Returning before commit() leaves the Transaction
 * uncommitted. Chosen ids go through chosenIds together with idArray, so the statement text stays
 * the same for any number of ids.
 */
#include "residents/frontdeskstore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancy.h"
#include "residents/residentlogstore.h"

#include <QSet>

namespace {

// The ids as one bound JSON array: any number of rows, one parameter.
QString chosenIds(const QSqlDatabase &db)
{
    // Every caller binds the list under the name ids, using idArray.
    return idListCondition(engineOf(db), QStringLiteral("id"), QStringLiteral("ids"));
}

// The log row of one resident of a chosen set, from a row holding its key texts.
OperationEntry chosenEntry(const QSqlQuery &row, const QString &account, const QString &action)
{
    // The row must carry louhao, louceng, fangjianhao and xingming. The caller fills neirong.
    OperationEntry entry;
    entry.zhanghao = account;
    entry.dongzuo = action;
    entry.louhao = readText(row, QStringLiteral("louhao"));
    entry.louceng = readText(row, QStringLiteral("louceng"));
    entry.fangjianhao = readText(row, QStringLiteral("fangjianhao"));
    entry.xingming = readText(row, QStringLiteral("xingming"));
    return entry;
}

} // namespace

CheckOutResult checkOutResidents(const QSqlDatabase &db, const QList<int> &ids, const QDateTime &when,
                                 const QString &account)
{
    CheckOutResult result;
    // Every read and write below runs inside this transaction. An early return writes nothing.
    Transaction transaction(db);
    QSqlQuery rows =
        runSelect(db,
                  QStringLiteral("select id,xingming,louhao,louceng,fangjianhao,ruzhushijian,tfsj "
                                 "from ryxx where ") +
                      chosenIds(db) + QStringLiteral(" order by id"),
                  {{QStringLiteral("ids"), idArray(ids)}});
    // found holds each chosen id that still has a row, so ids with none can be reported below.
    QSet<int> found;
    QList<OperationEntry> entries;
    while (rows.next()) {
        const int id = readInt(rows, QStringLiteral("id"));
        const QString name = readText(rows, QStringLiteral("xingming"));
        found.insert(id);
        // The cases are tested in order, so a checked-out resident is never counted as checking in
        // later. Dates are compared by day. For example, a check-in on the 5th with a check-out on
        // the 5th goes to checkedOut, but a check-out on the 4th goes to checkInLater.
        if (isCheckedOut(readDateTime(rows, QStringLiteral("tfsj"))))
            result.alreadyOut << name;
        else if (readDateTime(rows, QStringLiteral("ruzhushijian")).date() > when.date())
            result.checkInLater << name;
        else {
            result.checkedOut << id;
            entries << chosenEntry(rows, account, QStringLiteral("退房"));
            entries.last().neirong = QStringLiteral("退房时间 %1").arg(formatDate(when));
        }
    }
    // finish() releases the select before other statements run on the same connection.
    rows.finish();
    // A row deleted meanwhile is skipped like one already checked out.
    for (int id : ids)
        if (!found.contains(id) && id != 0)
            result.alreadyOut << QStringLiteral("(编号%1)").arg(id);
    // One resident checking in later refuses everyone. checkedOut is emptied so the caller sees
    // that no id was written, and the transaction is never committed.
    if (result.refused() || result.checkedOut.isEmpty()) {
        result.checkedOut.clear();
        return result;
    }
    // Residents are registered before tfsj is set, while still lodged. addResidents reads only
    // lodged rows, so after the update it would find none of them.
    OccupancyChange occupancy(db);
    occupancy.addResidents(result.checkedOut);
    runChange(db, QStringLiteral("update ryxx set tfsj=:tfsj where ") + chosenIds(db),
              {{QStringLiteral("tfsj"), when}, {QStringLiteral("ids"), idArray(result.checkedOut)}});
    // Rebuilds the rooms gathered above, now without the residents just checked out.
    occupancy.apply();
    for (const OperationEntry &entry : std::as_const(entries))
        logChange(db, entry);
    transaction.commit();
    return result;
}

// Deletes every given id without any check. Each row found gets a log entry with its check-in date
// and, if it was checked out, its check-out date. An id without a row gets no entry.
void deleteResidents(const QSqlDatabase &db, const QList<int> &ids, const QString &account)
{
    Transaction transaction(db);
    QList<OperationEntry> entries;
    QSqlQuery rows = runSelect(db,
                               QStringLiteral("select xingming,louhao,louceng,fangjianhao,ruzhushijian,tfsj "
                                              "from ryxx where ") +
                                   chosenIds(db) + QStringLiteral(" order by id"),
                               {{QStringLiteral("ids"), idArray(ids)}});
    while (rows.next()) {
        entries << chosenEntry(rows, account, QStringLiteral("删除"));
        entries.last().neirong =
            QStringLiteral("入住时间 %1").arg(formatDate(readDateTime(rows, QStringLiteral("ruzhushijian"))));
        const QDateTime out = readDateTime(rows, QStringLiteral("tfsj"));
        if (isCheckedOut(out))
            entries.last().neirong += QStringLiteral("，退房时间 %1").arg(formatDate(out));
    }
    rows.finish();
    OccupancyChange occupancy(db);
    // All ids are registered before the delete, while their rows still exist. addResidents skips
    // ids that are not lodged.
    occupancy.addResidents(ids);
    runChange(db, QStringLiteral("delete from ryxx where ") + chosenIds(db),
              {{QStringLiteral("ids"), idArray(ids)}});
    occupancy.apply();
    for (const OperationEntry &entry : std::as_const(entries))
        logChange(db, entry);
    transaction.commit();
}

ResidentResult transferResident(const QSqlDatabase &db, int id, const LodgingPlace &raw,
                                const QString &account, ResidentConsent consent)
{
    // Blanks around the texts are trimmed, so they neither cause a refusal nor get stored.
    const LodgingPlace target{trimBlanks(raw.louhao), trimBlanks(raw.louceng), trimBlanks(raw.fangjianhao)};
    ResidentResult result;
    // An empty text refuses the move before any transaction opens.
    if (target.louhao.isEmpty() || target.louceng.isEmpty() || target.fangjianhao.isEmpty()) {
        result.refusal = ResidentRefusal::Incomplete;
        return result;
    }
    Transaction transaction(db);
    QSqlQuery row = runSelect(db,
                              QStringLiteral("select fj_id,xingming,sex,louhao,louceng,fangjianhao,tfsj "
                                             "from ryxx where id=:id"),
                              {{QStringLiteral("id"), id}});
    // A missing row and a checked-out resident give the same refusal.
    if (!row.next() || isCheckedOut(readDateTime(row, QStringLiteral("tfsj")))) {
        result.refusal = ResidentRefusal::NotLodged;
        return result;
    }
    const int from = readInt(row, QStringLiteral("fj_id"));
    const QString name = readText(row, QStringLiteral("xingming"));
    const QString sex = readText(row, QStringLiteral("sex"));
    // The entry keeps the old room texts, which become the "from" side of the summary written
    // below.
    OperationEntry entry = chosenEntry(row, account, QStringLiteral("调房"));
    row.finish();
    // A room that is not found becomes key 0 and is refused.
    const int key = findRoom(db, target.louhao, target.louceng, target.fangjianhao).value_or(0);
    if (key == 0) {
        result.refusal = ResidentRefusal::NoSuchRoom;
        return result;
    }
    // The rooms are compared by key, not by text.
    if (key == from) {
        result.refusal = ResidentRefusal::SameRoom;
        return result;
    }
    // The lodgingQuestion result replaces result. Unless it reports written, its question or
    // refusal goes back unchanged, and writeAsking can call again with more consent.
    result = lodgingQuestion(db, target, key, id, name, sex, consent);
    if (!result.written())
        return result;
    // Setting the id lets writeAsking return this resident's id.
    result.id = id;
    OccupancyChange occupancy(db);
    // The resident is registered twice: here for the old room, and after the update for the new
    // one. This works because addResidents reads the row's current texts.
    occupancy.addResidents({id});
    runChange(db,
              QStringLiteral("update ryxx set fj_id=:fj_id,louhao=:louhao,louceng=:louceng,"
                             "fangjianhao=:fangjianhao where id=:id"),
              {{QStringLiteral("fj_id"), key},
               {QStringLiteral("louhao"), target.louhao},
               {QStringLiteral("louceng"), target.louceng},
               {QStringLiteral("fangjianhao"), target.fangjianhao},
               {QStringLiteral("id"), id}});
    occupancy.addResidents({id});
    occupancy.apply();
    const auto place = [](const QString &b, const QString &f, const QString &r) {
        return QStringList{b, f, r}.join(QLatin1Char(' '));
    };
    // Records the move under 房间, with each place's texts joined by single blanks, for example "1号楼
    // 2楼 201" to "1号楼 3楼 305".
    entry.neirong =
        changeSummary({{QStringLiteral("房间"), place(entry.louhao, entry.louceng, entry.fangjianhao),
                        place(target.louhao, target.louceng, target.fangjianhao)}});
    logChange(db, entry);
    transaction.commit();
    return result;
}
