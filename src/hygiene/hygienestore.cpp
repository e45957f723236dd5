/*
 * Stores and reports per-room, per-day hygiene scores kept in the weisheng table, whose fj_id
 * points at a room row of fjset. floorSheet merges the day's stored scores, which storedScores
 * files under the room key, into the floor's room list for editing. saveFloorInspection checks a
 * whole typed sheet inside one transaction, then inserts or updates each changed room and logs
 * each write. deleteInspections reads and logs each row before removing it. The two statement
 * builders return SQL bound with :from and :to, and fall back to an always-empty select with the
 * same columns when the table does not exist yet.
 */
#include "hygiene/hygienestore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/lookup.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "hygiene/hygienecolumns.h"
#include "oplog/oplogstore.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The name checked by hasInspections and created by ensureTable; the SQL texts spell it out
// themselves.
const QString table = QStringLiteral("weisheng");

// Inspection days are stored as a date-time at 00:00, and the same conversion is used to insert
// and to look up, so a day matches by plain equality on jcrq.
QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// One stored row of weisheng: its own id, kept for the update, and the score and remarks as text,
// compared as text with what is typed.
struct StoredScore
{
    int id = 0;
    QString fenshu;
    QString beizhu;
};

// The day's stored scores of the floor's rooms, by room key.
QHash<int, StoredScore> storedScores(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                                     const QDate &day)
{
    // A file without the table has no scores, so the sheet shows every room blank instead of
    // running a select on a missing table.
    QHash<int, StoredScore> scores;
    if (!hasInspections(db))
        return scores;
    QSqlQuery query = runSelect(db,
                                QStringLiteral("select a.id,a.fj_id,a.fenshu,a.beizhu from weisheng as a "
                                               "join fjset as b on a.fj_id=b.id where b.louhao=:louhao and "
                                               "b.louceng=:louceng and a.jcrq=:jcrq"),
                                {{QStringLiteral("louhao"), louhao},
                                 {QStringLiteral("louceng"), louceng},
                                 {QStringLiteral("jcrq"), midnight(day)}});
    // Keyed by fj_id; should two rows share a room and day, the one read last replaces the earlier
    // in the hash.
    while (query.next())
        scores.insert(readInt(query, QStringLiteral("fj_id")),
                      {readInt(query, QStringLiteral("id")), readText(query, QStringLiteral("fenshu")),
                       readText(query, QStringLiteral("beizhu"))});
    return scores;
}

// Log wording of a score, e.g. "分数 85", or "分数 85，备注 …" when there are remarks.
QString scoreText(const QString &fenshu, const QString &beizhu)
{
    return beizhu.isEmpty() ? QStringLiteral("分数 %1").arg(fenshu)
                            : QStringLiteral("分数 %1，备注 %2").arg(fenshu, beizhu);
}

} // namespace

bool hasInspections(const QSqlDatabase &db)
{
    return tableExists(db, table);
}

std::optional<int> readScore(const QString &text)
{
    // One to three digits only, so signs, decimals, inner spaces and an empty text fail here; "
    // 095 " trims to "095" and reads 95, while "101" passes the pattern and is refused by the
    // bound below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString trimmed = trimBlanks(text);
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int score = trimmed.toInt();
    if (score > maxScore)
        return std::nullopt;
    return score;
}

QList<InspectionSheetRow> floorSheet(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                                     const QDate &day)
{
    QList<InspectionSheetRow> rows;
    const QHash<int, StoredScore> scores = storedScores(db, louhao, louceng, day);
    // Rooms keep roomsOf's order; each room costs one findRoom lookup to get the key its stored
    // score is filed under, and a room without a key or without a score that day keeps empty score
    // and remarks.
    for (const QString &fangjianhao : roomsOf(db, louhao, louceng)) {
        InspectionSheetRow row{fangjianhao, QString(), QString()};
        if (const std::optional<int> room = findRoom(db, louhao, louceng, fangjianhao))
            if (scores.contains(*room)) {
                row.fenshu = scores.value(*room).fenshu;
                row.beizhu = scores.value(*room).beizhu;
            }
        rows << row;
    }
    return rows;
}

QString saveFloorInspection(const QSqlDatabase &db, const FloorInspection &sheet)
{
    // Trimmed before both the checks and every lookup, so " 3 " and "3" name the same building.
    const QString louhao = trimBlanks(sheet.louhao);
    const QString louceng = trimBlanks(sheet.louceng);
    if (louhao.isEmpty())
        return QStringLiteral("楼号没有输入");
    if (louceng.isEmpty())
        return QStringLiteral("楼层号没有输入");
    if (!sheet.day.isValid())
        return QStringLiteral("检查日期没有输入");

    // A row that passed every check, with its room key and numeric score, held until the whole
    // sheet is known good.
    struct Checked
    {
        int room;
        QString fangjianhao;
        int score;
        QString beizhu;
    };
    QList<Checked> checked;
    // Rooms and stored scores are read under the write lock, so what is checked is what is written over.
    Transaction transaction(db);
    const QHash<int, StoredScore> stored = storedScores(db, louhao, louceng, sheet.day);
    // Any refusal returns from inside this loop, before ensureTable or any write, so a sheet with
    // one bad row changes nothing.
    for (const InspectionSheetRow &row : sheet.rows) {
        const QString fangjianhao = trimBlanks(row.fangjianhao);
        const std::optional<int> room = findRoom(db, louhao, louceng, fangjianhao);
        if (!room)
            return QStringLiteral("没有该房间号！（%1）").arg(fangjianhao);
        const QString typed = trimBlanks(row.fenshu);
        if (typed.isEmpty()) {
            // A stored score is removed by 删除 (with its right), never by clearing a cell.
            if (stored.contains(*room))
                return QStringLiteral("房间 %1 的分数没有输入（已有的检查记录请在列表中删除）")
                    .arg(fangjianhao);
            // Remarks without a score are refused rather than dropped, so nothing typed is lost
            // without a word.
            if (!trimBlanks(row.beizhu).isEmpty())
                return QStringLiteral("房间 %1 有备注但分数没有输入").arg(fangjianhao);
            // A room left wholly blank is simply not inspected that day.
            continue;
        }
        const std::optional<int> score = readScore(typed);
        if (!score)
            return QStringLiteral("房间 %1 的分数“%2”不是 0 到 %3 的整数！")
                .arg(fangjianhao, typed)
                .arg(maxScore);
        checked.append({*room, fangjianhao, *score, trimBlanks(row.beizhu)});
    }
    // A sheet of only blank rows is refused instead of reporting success for a save that wrote
    // nothing.
    if (checked.isEmpty())
        return QStringLiteral("本层没有输入任何分数");
    // The table is created only here, once the sheet is known good, so a refused first sheet
    // leaves the file without it.
    ensureTable(db, table);
    for (const Checked &row : checked) {
        // The score is turned back into text in canonical form for comparison: a stored "85" and a
        // typed "085" both give "85", so that room is skipped as unchanged.
        const QString fenshu = QString::number(row.score);
        OperationEntry entry{sheet.account, QStringLiteral("卫生检查"), louhao, louceng, row.fangjianhao};
        const SqlParams values = {{QStringLiteral("fenshu"), row.score},
                                  {QStringLiteral("beizhu"), row.beizhu},
                                  {QStringLiteral("czy"), sheet.account}};
        // A room already scored that day is updated in place by its row id, keeping one row per
        // room and day; otherwise a new row is inserted.
        if (stored.contains(row.room)) {
            const StoredScore before = stored.value(row.room);
            if (before.fenshu == fenshu && before.beizhu == row.beizhu)
                continue;
            runChange(
                db,
                QStringLiteral("update weisheng set fenshu=:fenshu, beizhu=:beizhu, czy=:czy where id=:id"),
                values + SqlParams{{QStringLiteral("id"), before.id}});
            // Updates are logged under their own action name with a before-and-after summary of
            // score and remarks; inserts keep "卫生检查" and the plain score text.
            entry.dongzuo = QStringLiteral("卫生修改");
            entry.neirong = formatDate(sheet.day) + QStringLiteral("：") +
                            changeSummary({{QStringLiteral("分数"), before.fenshu, fenshu},
                                           {QStringLiteral("备注"), before.beizhu, row.beizhu}});
        } else {
            runChange(db,
                      QStringLiteral("insert into weisheng(fj_id,jcrq,fenshu,beizhu,czy)\n"
                                     "values(:fj_id,:jcrq,:fenshu,:beizhu,:czy)"),
                      values + SqlParams{{QStringLiteral("fj_id"), row.room},
                                         {QStringLiteral("jcrq"), midnight(sheet.day)}});
            entry.neirong = formatDate(sheet.day) + QStringLiteral("：") + scoreText(fenshu, row.beizhu);
        }
        // Each log entry is written inside the same transaction as its change, before the single
        // commit below.
        logChange(db, entry);
    }
    transaction.commit();
    return QString();
}

void deleteInspections(const QSqlDatabase &db, const QList<int> &ids, const QString &account)
{
    // Nothing to delete in a file that has never stored an inspection, and no transaction is
    // opened for an empty list.
    if (ids.isEmpty() || !hasInspections(db))
        return;
    Transaction transaction(db);
    for (int id : ids) {
        // The row is read before it is deleted so the log can name its room, day and score; the
        // left join still yields the row, with empty place texts, when its room has since been
        // removed.
        QSqlQuery query = runSelect(db,
                                    QStringLiteral("select a.jcrq,a.fenshu,a.beizhu,b.louhao,b.louceng,"
                                                   "b.fangjianhao from weisheng as a left join fjset as b "
                                                   "on a.fj_id=b.id where a.id=:id"),
                                    {{QStringLiteral("id"), id}});
        // An id no longer present is skipped without a log line.
        if (!query.next())
            continue;
        const OperationEntry entry{account,
                                   QStringLiteral("删除卫生"),
                                   readText(query, QStringLiteral("louhao")),
                                   readText(query, QStringLiteral("louceng")),
                                   readText(query, QStringLiteral("fangjianhao")),
                                   {},
                                   formatDate(readDateTime(query, QStringLiteral("jcrq"))) +
                                       QStringLiteral("：") +
                                       scoreText(readText(query, QStringLiteral("fenshu")),
                                                 readText(query, QStringLiteral("beizhu")))};
        runChange(db, QStringLiteral("delete from weisheng where id=:id"), {{QStringLiteral("id"), id}});
        logChange(db, entry);
    }
    transaction.commit();
}

QString inspectionsListStatement(bool tableExists)
{
    using namespace InspectionColumn;
    // Zero rows with the same column names, still naming :from and :to so the caller binds the
    // same parameters either way.
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, "
                              "null as %5, null as %6, null as %7, null as %8 where 0=1 and :from<:to")
            .arg(id, louhao, louceng, fangjianhao, jcrq, fenshu, beizhu, czy);
    // Half-open day range; newest day first, and rows of one day in id order.
    return QStringLiteral("select a.%1,b.%2,b.%3,b.%4,a.%5,a.%6,a.%7,a.%8\n"
                          // A score of a room deleted since is listed without its room, not left out.
                          "from weisheng as a left join fjset as b on a.fj_id=b.id\n"
                          "where a.jcrq>=:from and a.jcrq<:to order by a.jcrq desc, a.id")
        .arg(id, louhao, louceng, fangjianhao, jcrq, fenshu, beizhu, czy);
}

QString inspectionAveragesStatement(bool tableExists)
{
    using namespace InspectionAverageColumn;
    // The same empty form as the list, with the five average columns.
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, null as %5 "
                              "where 0=1 and :from<:to")
            .arg(louhao, louceng, cs, pjf, zdf);
    // One row per building, then its floors; the building's row first.
    return QStringLiteral(
               "select %1, %2, %3, %4, %5 from (\n"
               "select b.louhao, '全楼' as %2, 0 as px, count(*) as %3, avg(a.fenshu) as %4, "
               "min(a.fenshu) as %5\n"
               "from weisheng as a join fjset as b on a.fj_id=b.id where a.jcrq>=:from and a.jcrq<:to\n"
               "group by b.louhao\n"
               "union all\n"
               "select b.louhao, b.louceng, 1 as px, count(*) as %3, avg(a.fenshu) as %4, "
               "min(a.fenshu) as %5\n"
               "from weisheng as a join fjset as b on a.fj_id=b.id where a.jcrq>=:from and a.jcrq<:to\n"
               "group by b.louhao, b.louceng) as t\n"
               "order by louhao, px, louceng")
        .arg(louhao, louceng, cs, pjf, zdf);
}
