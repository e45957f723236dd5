#include "importing/residentimportstore.h"

#include "core/dateformat.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "importing/sheetdate.h"
#include "residents/occupancy.h"
#include "residents/residentlogstore.h"

#include <QHash>

namespace {

enum Field
{
    Name,
    Sex,
    Mobile,
    Department,
    Building,
    Floor,
    Room,
    Identity,
    CheckIn,
};

constexpr int rowsPerStep = 50;

// The rows above that a refusal may be about: by identity number and by name, the first line of each.
struct RowsAbove
{
    QHash<QString, int> identities;
    QHash<QString, int> names;

    void add(const ResidentInput &input, int line)
    {
        if (!input.chuanghao.isEmpty() && !identities.contains(input.chuanghao))
            identities.insert(input.chuanghao, line);
        if (!names.contains(input.xingming))
            names.insert(input.xingming, line);
    }
};

QString refusalText(ResidentRefusal refusal, const ResidentInput &input, const RowsAbove &above)
{
    switch (refusal) {
    case ResidentRefusal::IdentityRegistered:
        if (above.identities.contains(input.chuanghao))
            return QStringLiteral("身份证号与第%1行重复").arg(above.identities.value(input.chuanghao));
        return QStringLiteral("该身份证号已经登记");
    case ResidentRefusal::AlreadyRegistered:
        if (above.names.contains(input.xingming))
            return QStringLiteral("与第%1行是同一人").arg(above.names.value(input.xingming));
        return QStringLiteral("该人员已经登记");
    case ResidentRefusal::NoSuchRoom:
        return QStringLiteral("没有该房间号");
    case ResidentRefusal::CheckInAfterToday:
        return QStringLiteral("入住时间 %1 晚于今天").arg(formatDate(input.ruzhushijian.date()));
    default:
        return refusalMessage(refusal);
    }
}

// What the check-in says of one row, the row lodged (inside the caller's transaction) when ready.
ImportVerdict judgeRow(const QSqlDatabase &db, const ResidentImportRow &row, const QString &registrar,
                       RowsAbove *above)
{
    const ResidentInput input = row.input.trimmed();
    if (input.xingming.isEmpty())
        return {false, QStringLiteral("缺少姓名")};
    if (input.louhao.isEmpty() || input.louceng.isEmpty() || input.fangjianhao.isEmpty())
        return {false, QStringLiteral("缺少楼号、楼层或房间")};
    if (!row.badDate.isEmpty())
        return {false, QStringLiteral("入住时间“%1”不是日期").arg(shownCell(row.badDate))};
    // A namesake with another identity number is a new person: the operator consents for the whole list
    // by importing it, and the verdict says so. A full room is refused: no one answers per row.
    // Consent given for the namesake only, so the other questions still come back.
    ResidentResult result = lodgeResident(db, input, registrar);
    const bool namesake = result.question == ResidentResult::Question::Namesake;
    if (namesake)
        result = lodgeResident(db, input, registrar, ResidentConsent{true, false});
    if (result.refusal == ResidentRefusal::BadText)
        return {false, result.refusalText};
    if (result.refusal != ResidentRefusal::None)
        return {false, refusalText(result.refusal, input, *above)};
    if (result.question == ResidentResult::Question::RoomFull)
        return {false, QStringLiteral("房间已住满")};
    // Lodging someone with residents all of the other sex is a question at the desk; in a list, a mistake.
    if (result.question == ResidentResult::Question::MixedSex)
        return {false, QStringLiteral("房间里住的都是异性")};
    above->add(input, row.line);
    return {true,
            namesake ? QStringLiteral("可导入（已有同名人员，身份证号不同）") : QStringLiteral("可导入")};
}

// Judges the rows inside the caller's transaction, lodging the ready ones.
ImportOutcome judgeRows(const QSqlDatabase &db, const QList<ResidentImportRow> &rows,
                        const QString &registrar, const ImportProgress &progress)
{
    // Every row runs the same checks: each is parsed once for the whole list.
    const StatementReuse reuse(db);
    ImportOutcome outcome;
    RowsAbove above;
    const qint64 total = rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (progress && i % rowsPerStep == 0 && !progress(i, total)) {
            outcome.cancelled = true;
            return outcome;
        }
        const ImportVerdict verdict = judgeRow(db, rows.at(i), registrar, &above);
        outcome.ready += verdict.ready ? 1 : 0;
        outcome.verdicts.append(verdict);
    }
    return outcome;
}

} // namespace

QList<ResidentImportRow> residentImportRows(const SheetTable &table, const ColumnMapping &mapping,
                                            const QDate &today)
{
    QList<ResidentImportRow> rows;
    rows.reserve(table.rows.size());
    for (const SheetRow &sheetRow : table.rows) {
        const auto cell = [&](Field field) { return mappedCell(mapping, field, sheetRow); };
        ResidentImportRow row;
        row.line = sheetRow.line;
        ResidentInput &input = row.input;
        input.xingming = cell(Name);
        input.sex = cell(Sex);
        input.moblie = cell(Mobile);
        input.bumen = cell(Department);
        input.louhao = cell(Building);
        input.louceng = cell(Floor);
        input.fangjianhao = cell(Room);
        input.chuanghao = cell(Identity);
        const QString checkIn = cell(CheckIn).trimmed();
        if (checkIn.isEmpty()) {
            input.ruzhushijian = QDateTime(today, QTime(0, 0));
        } else if (const auto stamp = parseSheetDate(checkIn)) {
            input.ruzhushijian = *stamp;
        } else {
            row.badDate = checkIn;
        }
        rows.append(row);
    }
    return rows;
}

ImportOutcome previewResidents(const QSqlDatabase &db, const QList<ResidentImportRow> &rows,
                               const ImportProgress &progress)
{
    // The ready rows are lodged so that the rows below are judged against them, then rolled back.
    Transaction transaction(db);
    ImportOutcome outcome = judgeRows(db, rows, QString(), progress);
    if (!outcome.cancelled && progress)
        progress(rows.size(), rows.size());
    return outcome;
}

ImportOutcome importResidents(const QSqlDatabase &db, const QList<ResidentImportRow> &rows,
                              const QString &registrar, const ImportProgress &progress)
{
    Transaction transaction(db);
    ImportOutcome outcome = judgeRows(db, rows, registrar, progress);
    if (outcome.cancelled)
        return outcome;
    if (outcome.ready > 0)
        shujuhengli(db);
    for (qsizetype i = 0; i < outcome.verdicts.size(); ++i) {
        if (!outcome.verdicts.at(i).ready)
            continue;
        const ResidentInput lodged = rows.at(i).input.trimmed();
        OperationEntry entry = residentEntry(registrar, QStringLiteral("导入"), lodged);
        entry.neirong =
            QStringLiteral("第%1行，入住时间 %2").arg(rows.at(i).line).arg(formatDate(lodged.ruzhushijian));
        logChange(db, entry);
    }
    transaction.commit();
    if (progress)
        progress(rows.size(), rows.size());
    return outcome;
}
