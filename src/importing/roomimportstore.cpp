/*
 * Turns the mapped rows of a rooms sheet into room rows, then judges them in order for a preview
 * or an import through judgeRows. A hash holds the rooms already accepted above each row; in write
 * mode each accepted room is inserted at once, so later rows also find it in the database. An
 * import runs the whole pass inside one Transaction, calls shujuhengli once, logs each ready row
 * and commits only at the end; a cancel returns before the commit.
 */
#include "importing/roomimportstore.h"

#include "core/equipment.h"
#include "core/numbers.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "residents/occupancy.h"
#include "rooms/roomtexts.h"

#include <QHash>

namespace {

// Field numbers of roomImportFields(), used both to read the mapped cells and to look up titles;
// the equipment fields follow FirstEquipment, one per entry of equipmentKinds(), in that order.
enum Field
{
    Building,
    Floor,
    Room,
    Beds,
    FirstEquipment,
};

constexpr int rowsPerStep = 50;

// Joins building, floor and room with a control character so the parts cannot run together: ("1",
// "23") and ("12", "3") give different keys.
QString roomKey(const RoomImportRow &row)
{
    return row.details.louhao + QChar(1) + row.place.louceng + QChar(1) + row.place.fangjianhao;
}

ImportVerdict judgeRow(const QSqlDatabase &db, const RoomImportRow &row, bool write,
                       QHash<QString, int> *above)
{
    if (row.details.louhao.isEmpty() || row.place.louceng.isEmpty() || row.place.fangjianhao.isEmpty())
        return {false, QStringLiteral("缺少楼号、楼层或房间")};
    if (const QString fault = roomTextFault(row.details.louhao, row.place); !fault.isEmpty())
        return {false, fault};
    if (!row.badCount.isEmpty())
        return {false, row.badCount};
    // A row repeating an earlier accepted room is refused and names that row's line; a room is
    // recorded only once it passes every check, so a row refused for another reason blocks no
    // later row.
    const QString key = roomKey(row);
    if (above->contains(key))
        return {false, QStringLiteral("与第%1行是同一房间").arg(above->value(key))};
    if (findRoom(db, row.details.louhao, row.place.louceng, row.place.fangjianhao))
        return {false, QStringLiteral("房间已经存在")};
    above->insert(key, row.line);
    if (write)
        insertRooms(db, row.details, {row.place});
    return {true, QStringLiteral("可导入")};
}

ImportOutcome judgeRows(const QSqlDatabase &db, const QList<RoomImportRow> &rows, bool write,
                        const ImportProgress &progress)
{
    // Every row runs the same look-ups and writes: each is parsed once for the whole list.
    const StatementReuse reuse(db);
    ImportOutcome outcome;
    QHash<QString, int> above;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Progress is asked at rows 0, 50, 100 and so on, so a list of 120 rows asks three times;
        // a false answer stops at once, leaving verdicts only for the rows already judged.
        if (progress && i % rowsPerStep == 0 && !progress(i, rows.size())) {
            outcome.cancelled = true;
            return outcome;
        }
        const ImportVerdict verdict = judgeRow(db, rows.at(i), write, &above);
        outcome.ready += verdict.ready ? 1 : 0;
        outcome.verdicts.append(verdict);
    }
    return outcome;
}

// The count in a cell, or the reason it cannot be stored.
std::optional<int> countOf(const QString &text, const QString &title, QString *badCount)
{
    const std::optional<int> count = readCount(text);
    // Only the first unreadable count of a row becomes its reason; a bad cell still stores 0
    // through value_or, but the row is refused for its badCount.
    if (!count && badCount->isEmpty())
        *badCount = QStringLiteral("%1“%2”不是0到%3的整数").arg(title, shownCell(text)).arg(maxCount);
    return count;
}

} // namespace

QList<RoomImportRow> roomImportRows(const SheetTable &table, const ColumnMapping &mapping,
                                    const QString &operatorName, const QDate &today)
{
    const QList<ImportField> &fields = roomImportFields();
    QList<RoomImportRow> rows;
    rows.reserve(table.rows.size());
    for (const SheetRow &sheetRow : table.rows) {
        const auto cell = [&](int field) { return mappedCell(mapping, field, sheetRow).trimmed(); };
        RoomImportRow row;
        row.line = sheetRow.line;
        row.details.louhao = cell(Building);
        row.details.readingDate = QDateTime(today, QTime(0, 0));
        row.details.operatorName = operatorName;
        const QString floor = cell(Floor);
        row.place.louceng = readPlaceNumber(floor) ? floorText(floor) : floor;
        row.place.fangjianhao = cell(Room);
        row.details.biaopei = countOf(cell(Beds), fields.at(Beds).title, &row.badCount).value_or(0);
        for (int k = 0; k < equipmentKinds().size(); ++k)
            row.details.counts.append(
                countOf(cell(FirstEquipment + k), equipmentKinds().at(k).caption, &row.badCount).value_or(0));
        rows.append(row);
    }
    return rows;
}

ImportOutcome previewRooms(const QSqlDatabase &db, const QList<RoomImportRow> &rows,
                           const ImportProgress &progress)
{
    ImportOutcome outcome = judgeRows(db, rows, false, progress);
    // Reports the list as finished, except after a cancel.
    if (!outcome.cancelled && progress)
        progress(rows.size(), rows.size());
    return outcome;
}

ImportOutcome importRooms(const QSqlDatabase &db, const QList<RoomImportRow> &rows,
                          const ImportProgress &progress)
{
    Transaction transaction(db);
    ImportOutcome outcome = judgeRows(db, rows, true, progress);
    if (outcome.cancelled)
        return outcome;
    // Occupancy is rebuilt only when at least one room was inserted, and then once for the whole
    // list.
    if (outcome.ready > 0)
        shujuhengli(db);
    for (qsizetype i = 0; i < outcome.verdicts.size(); ++i) {
        if (!outcome.verdicts.at(i).ready)
            continue;
        const RoomImportRow &row = rows.at(i);
        logChange(db, {row.details.operatorName,
                       QStringLiteral("导入"),
                       row.details.louhao,
                       row.place.louceng,
                       row.place.fangjianhao,
                       {},
                       QStringLiteral("标配人数 %1").arg(row.details.biaopei)});
    }
    transaction.commit();
    if (progress)
        progress(rows.size(), rows.size());
    return outcome;
}
