/*
 * Turns newcomers into rooms: reads intake rows from a mapped sheet or from stored residents who
 * have no complete room, lists the reachable rooms with their bed and lodged counts, and judges
 * each row before allocation. commitIntake then writes the chosen places in one transaction,
 * lodging sheet rows through the check-in and giving stored residents their room directly, with an
 * occupancy change and a log entry per resident. The allocation rules are kept as four settings,
 * read by storedAllocationRules and written back with a logged change summary only when they
 * differ.
 */
#include "intake/intakestore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "core/textcheck.h"
#include "core/textlimits.h"
#include "db/lodging.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "importing/sheetdate.h"
#include "readings/settingstore.h"
#include "residents/lodgingstore.h"
#include "residents/occupancy.h"
#include "residents/residentlogstore.h"

#include <QHash>
#include <QSet>

namespace {

// The values are positions in intakeFields(), handed to mappedCell as the field index, so the two
// orders must stay in step.
enum Field
{
    Name,
    Sex,
    Mobile,
    Department,
    ClassName,
    Identity,
    Wishes,
    CheckIn,
};

// Compared exactly in judgeIntake: any other sex text is refused there.
const QString male = QStringLiteral("男");
const QString female = QStringLiteral("女");
// The action recorded on each resident's log entry at commit.
const QString action = QStringLiteral("分配床位");

// Wraps the Latin-1 column name; fields are optional unless the caller passes true.
ImportField field(const char *column, const QString &title, QStringList others = {}, bool required = false)
{
    return ImportField{QString::fromLatin1(column), title, std::move(others), required};
}

// True when any of the three texts is blank after trimming, so building "3", floor "" and room
// "101" counts as no room.
bool blankRoom(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    return trimBlanks(louhao).isEmpty() || trimBlanks(louceng).isEmpty() || trimBlanks(fangjianhao).isEmpty();
}

// A stored resident lodged now, for the duplicate checks.
struct LodgedPerson
{
    int id = 0;
    QString identity;
};

// The rule of the check-in over a lodged resident of the same name: refused unless both identity numbers
// are given and differ.
bool samePerson(const QString &identity, const QString &otherIdentity)
{
    // For example "" against "110…" counts as the same person, while two given, different numbers
    // count as namesakes.
    return identity.isEmpty() || otherIdentity.isEmpty() || identity == otherIdentity;
}

QString joined(const QStringList &items)
{
    return items.join(u'\n');
}

QStringList splitLines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Setting keys of the allocation rules; storedAllocationRules and storeAllocationRules both use
// them.
const QString buildingsKey = QStringLiteral("fenpei_louhao");
const QString floorsKey = QStringLiteral("fenpei_louceng");
const QString heldBackKey = QStringLiteral("fenpei_baoliu");
const QString fillKey = QStringLiteral("fenpei_shunxu");

} // namespace

// Only name and sex are required, so a sheet lacking either column goes to the mapping; the
// identity field maps to the chuanghao column.
const QList<ImportField> &intakeFields()
{
    static const QList<ImportField> fields = {
        field("xingming", QStringLiteral("姓名"), {QStringLiteral("名字")}, true),
        field("sex", QStringLiteral("性别"), {}, true),
        field("moblie", QStringLiteral("手机"),
              {QStringLiteral("手机号"), QStringLiteral("手机号码"), QStringLiteral("电话"),
               QStringLiteral("联系电话")}),
        field("bumen", QStringLiteral("部门"),
              {QStringLiteral("单位"), QStringLiteral("所在部门"), QStringLiteral("院系"),
               QStringLiteral("学院")}),
        field("banji", QStringLiteral("班级"), {QStringLiteral("班")}),
        field("chuanghao", QStringLiteral("身份证"),
              {QStringLiteral("身份证号"), QStringLiteral("身份证号码"), QStringLiteral("证件号码")}),
        field("tongzhu", QStringLiteral("同住"),
              {QStringLiteral("同住人"), QStringLiteral("室友"), QStringLiteral("希望同住")}),
        field("ruzhushijian", QStringLiteral("入住时间"),
              {QStringLiteral("入住日期"), QStringLiteral("入住")}),
    };
    return fields;
}

// One row per sheet row, in order, keeping the sheet's line number for the messages of judgeIntake
// and commitIntake.
QList<IntakeRow> intakeRowsOfSheet(const SheetTable &table, const ColumnMapping &mapping, const QDate &today)
{
    QList<IntakeRow> rows;
    rows.reserve(table.rows.size());
    for (const SheetRow &sheetRow : table.rows) {
        const auto cell = [&](Field f) { return mappedCell(mapping, f, sheetRow); };
        IntakeRow row;
        row.line = sheetRow.line;
        row.input.xingming = cell(Name);
        row.input.sex = cell(Sex);
        row.input.moblie = cell(Mobile);
        row.input.bumen = cell(Department);
        row.input.chuanghao = cell(Identity);
        // Class and wishes are not part of the resident's input, so they are trimmed and kept
        // beside it.
        row.input = row.input.trimmed();
        row.className = trimBlanks(cell(ClassName));
        row.wishes = trimBlanks(cell(Wishes));
        const QString checkIn = trimBlanks(cell(CheckIn));
        // A blank check-in means today at midnight; an unreadable one leaves the time unset and
        // keeps the text in badDate, which judgeIntake later refuses.
        if (checkIn.isEmpty())
            row.input.ruzhushijian = QDateTime(today, QTime(0, 0));
        else if (const auto stamp = parseSheetDate(checkIn))
            row.input.ruzhushijian = *stamp;
        else
            row.badDate = checkIn;
        rows.append(row);
    }
    return rows;
}

bool sheetNamesNoRoom(const SheetTable &table, const ColumnMapping &mapping)
{
    // The building, floor and room of residentImportFields().
    for (const SheetRow &row : table.rows)
        if (!blankRoom(mappedCell(mapping, 4, row), mappedCell(mapping, 5, row), mappedCell(mapping, 6, row)))
            return false;
    // An empty sheet is not taken as naming no room.
    return !table.rows.isEmpty();
}

QList<IntakeRow> residentsWithoutRoom(const QSqlDatabase &db)
{
    // Read whole and judged here: a blank text may be NULL, empty or blanks of any kind.
    QSqlQuery query =
        runSelect(db, QStringLiteral("select id,xingming,sex,moblie,bumen,chuanghao,ruzhushijian,"
                                     "louhao,louceng,fangjianhao from ryxx where ") +
                          lodgedCondition(engineOf(db)) + QStringLiteral(" order by id"));
    // These rows carry the stored id and no sheet line, which is how judgeIntake and commitIntake
    // tell them from sheet rows.
    QList<IntakeRow> rows;
    while (query.next()) {
        // A resident with all three room texts given is already placed and is skipped.
        if (!blankRoom(readText(query, QStringLiteral("louhao")), readText(query, QStringLiteral("louceng")),
                       readText(query, QStringLiteral("fangjianhao"))))
            continue;
        IntakeRow row;
        row.residentId = readInt(query, QStringLiteral("id"));
        row.input.xingming = readText(query, QStringLiteral("xingming"));
        row.input.sex = readText(query, QStringLiteral("sex"));
        row.input.moblie = readText(query, QStringLiteral("moblie"));
        row.input.bumen = readText(query, QStringLiteral("bumen"));
        row.input.chuanghao = readText(query, QStringLiteral("chuanghao"));
        row.input.ruzhushijian = readDateTime(query, QStringLiteral("ruzhushijian"));
        row.input = row.input.trimmed();
        rows.append(row);
    }
    return rows;
}

IntakeRooms intakeRooms(const QSqlDatabase &db)
{
    // Lodged residents per room key and sex, as the check-in's questions count them.
    struct Lodged
    {
        int count = 0;
        QSet<QString> sexes;
    };
    // Keyed by fj_id; per room the counts of each sex are summed.
    QHash<int, Lodged> lodged;
    QSqlQuery counts =
        runSelect(db, QStringLiteral("select fj_id,sex,count(*) as n from ryxx where fj_id is not "
                                     "null and ") +
                          lodgedCondition(engineOf(db)) + QStringLiteral(" group by fj_id,sex"));
    while (counts.next()) {
        // For example room 7 with rows (男, 2) and (女, 1) ends with count 3 and two sexes, and is
        // shown as 混合 below.
        Lodged &l = lodged[readInt(counts, QStringLiteral("fj_id"))];
        l.count += readInt(counts, QStringLiteral("n"));
        l.sexes.insert(readText(counts, QStringLiteral("sex")));
    }
    IntakeRooms out;
    QSet<QString> seen;
    QSqlQuery rooms =
        runSelect(db, QStringLiteral("select id,louhao,louceng,fangjianhao,biaopei from fjset order by id"));
    while (rooms.next()) {
        IntakeRoom room;
        const QVariant rawBuilding = rooms.value(QStringLiteral("louhao"));
        const QVariant rawFloor = rooms.value(QStringLiteral("louceng"));
        const QVariant rawRoom = rooms.value(QStringLiteral("fangjianhao"));
        room.building = rawBuilding.toString();
        room.floor = rawFloor.toString();
        room.room = rawRoom.toString();
        // The check-in finds a room by its texts as typed, trimmed: a room stored with blanks around a text
        // cannot be reached, and of two rooms with the same texts the first is the one found.
        if (blankRoom(room.building, room.floor, room.room) || trimBlanks(room.building) != room.building ||
            trimBlanks(room.floor) != room.floor || trimBlanks(room.room) != room.room)
            continue;
        const QString key = roomKey(room.building, room.floor, room.room);
        // The first room with a key wins, matching the check-in's lookup; later copies are left
        // out.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const int id = readInt(rooms, QStringLiteral("id"));
        room.beds = readInt(rooms, QStringLiteral("biaopei"));
        // A room nobody lodges in gets count 0 and an empty sex.
        const Lodged l = lodged.value(id);
        room.lodged = l.count;
        if (l.count > 0)
            room.sex = l.sexes.size() == 1 ? *l.sexes.cbegin() : QStringLiteral("混合");
        out.rooms << room;
        // keys runs parallel to rooms: the same index gives a room and its fjset id.
        out.keys << id;
    }
    return out;
}

// One resident per row, in the same order, so an index into either list names the same person.
QList<IntakeResident> intakeResidents(const QList<IntakeRow> &rows)
{
    QList<IntakeResident> out;
    out.reserve(rows.size());
    for (const IntakeRow &row : rows)
        out << IntakeResident{row.input.xingming, row.input.sex, row.input.chuanghao,
                              row.input.bumen,    row.className, row.wishes};
    return out;
}

// One verdict per row, in order. Checks run from required texts to dates to duplicates, and the
// first failure gives the reason.
QList<ImportVerdict> judgeIntake(const QSqlDatabase &db, const QList<IntakeRow> &rows)
{
    // Every lodged resident read once: by identity number and by name.
    QHash<QString, int> lodgedIdentities;
    QHash<QString, QList<LodgedPerson>> lodgedNames;
    QSqlQuery query = runSelect(db, QStringLiteral("select id,xingming,chuanghao from ryxx where ") +
                                        lodgedCondition(engineOf(db)));
    while (query.next()) {
        const int id = readInt(query, QStringLiteral("id"));
        const QString identity = readText(query, QStringLiteral("chuanghao"));
        if (!identity.isEmpty())
            lodgedIdentities.insert(identity, id);
        // Every name is listed, with or without an identity number, so the namesake checks see all
        // lodged residents.
        lodgedNames[readText(query, QStringLiteral("xingming"))].append({id, identity});
    }
    const QDate today = QDate::currentDate();
    // Identity number to the line of the first ready sheet row above that carried it.
    QHash<QString, int> identitiesAbove;
    QHash<QString, QList<QPair<int, QString>>> namesAbove; // line and identity of each row above
    QList<ImportVerdict> verdicts;
    verdicts.reserve(rows.size());
    for (const IntakeRow &row : rows) {
        const ResidentInput &input = row.input;
        const auto verdict = [&]() -> ImportVerdict {
            if (input.xingming.isEmpty())
                return {false, QStringLiteral("缺少姓名")};
            if (input.sex.isEmpty())
                return {false, QStringLiteral("缺少性别")};
            if (input.sex != male && input.sex != female)
                return {false, QStringLiteral("性别“%1”不明，应为男或女").arg(shownCell(input.sex))};
            const QString fault = residentTextFault(input);
            if (!fault.isEmpty())
                return {false, fault};
            // A stored resident was checked when entered, so only its texts are judged and the
            // date and duplicate checks are skipped.
            if (row.residentId != 0)
                return {true, QStringLiteral("可分配")};
            if (!row.badDate.isEmpty())
                return {false, QStringLiteral("入住时间“%1”不是日期").arg(shownCell(row.badDate))};
            if (input.ruzhushijian.date() > today)
                return {false,
                        QStringLiteral("入住时间 %1 晚于今天").arg(formatDate(input.ruzhushijian.date()))};
            if (!input.chuanghao.isEmpty()) {
                if (identitiesAbove.contains(input.chuanghao))
                    return {
                        false,
                        QStringLiteral("身份证号与第%1行重复").arg(identitiesAbove.value(input.chuanghao))};
                if (lodgedIdentities.contains(input.chuanghao))
                    return {false, QStringLiteral("该身份证号已经登记")};
            }
            // For example rows 2 and 5 both named 张三 with no identity number: row 5 is refused as
            // the same person as row 2.
            for (const auto &[line, identity] : namesAbove.value(input.xingming))
                if (samePerson(input.chuanghao, identity))
                    return {false, QStringLiteral("与第%1行是同一人").arg(line)};
            bool namesake = false;
            // Any lodged namesake that samePerson matches refuses the row; if all differ, the row
            // is ready and its reason names the namesake.
            for (const LodgedPerson &person : lodgedNames.value(input.xingming)) {
                if (samePerson(input.chuanghao, person.identity))
                    return {false, QStringLiteral("该人员已经登记")};
                namesake = true;
            }
            return {true, namesake ? QStringLiteral("可分配（已有同名人员，身份证号不同）")
                                   : QStringLiteral("可分配")};
        }();
        // Only ready sheet rows are remembered, so a refused row never makes a later row a
        // duplicate.
        if (verdict.ready && row.residentId == 0) {
            if (!input.chuanghao.isEmpty())
                identitiesAbove.insert(input.chuanghao, row.line);
            namesAbove[input.xingming].append({row.line, input.chuanghao});
        }
        verdicts << verdict;
    }
    return verdicts;
}

// Each place names a row by its index in rows. The first failure returns a refusal with nothing
// lodged, before transaction.commit() is reached.
IntakeCommit commitIntake(const QSqlDatabase &db, const QList<IntakeRow> &rows,
                          const QList<IntakePlace> &places, const QString &registrar)
{
    IntakeCommit outcome;
    Transaction transaction(db);
    // Before the writes: it reads the file's stamp, which the writes clear.
    OccupancyChange occupancy(db);
    const StatementReuse reuse(db);
    // Sheet rows are named by line and name, stored residents by name alone; the refusal always
    // ends by asking for a new allocation.
    const auto refuse = [&](const IntakeRow &row, const QString &why) {
        const QString who = row.line > 0 ? QStringLiteral("第%1行“%2”").arg(row.line).arg(row.input.xingming)
                                         : QStringLiteral("“%1”").arg(row.input.xingming);
        outcome.refusal = QStringLiteral("%1：%2。分配没有保存，请重新分配！").arg(who, why);
        outcome.lodged = 0;
        return outcome;
    };
    QList<int> moved;
    QList<OperationEntry> entries;
    entries.reserve(places.size());
    for (const IntakePlace &place : places) {
        const IntakeRow &row = rows.at(place.row);
        ResidentInput input = row.input;
        input.louhao = place.louhao;
        input.louceng = place.louceng;
        input.fangjianhao = place.fangjianhao;
        input = input.trimmed();
        int id = row.residentId;
        if (id == 0) {
            // A sheet row is a check-in: its checks, the namesake agreed to as by an import.
            const ResidentResult result =
                lodgeResident(db, input, registrar, ResidentConsent{true, false, false});
            if (!result.written())
                return refuse(row, result.question != ResidentResult::Question::None
                                       ? result.questionText.section(u'，', 0, -2)
                                       : result.message());
            id = result.id;
        } else {
            // A resident entered without a room: still lodged and still without one, and the room's rules.
            const QList<QSqlRecord> stored =
                runLookup(db,
                          QStringLiteral("select louhao,louceng,fangjianhao from ryxx where id=:id and ") +
                              lodgedCondition(engineOf(db)),
                          {{QStringLiteral("id"), id}});
            // Read again inside the transaction, so a resident removed or given a room since the
            // list was read is refused rather than overwritten.
            if (stored.isEmpty())
                return refuse(row, refusalMessage(ResidentRefusal::NotLodged));
            const QSqlRecord &r = stored.first();
            if (!blankRoom(sqlText(r.value(0)), sqlText(r.value(1)), sqlText(r.value(2))))
                return refuse(row, QStringLiteral("已经有房间"));
            // The room is found by the trimmed texts of the place, as the check-in finds it; an
            // unknown room refuses the whole commit.
            const std::optional<int> key = findRoom(db, input.louhao, input.louceng, input.fangjianhao);
            if (!key)
                return refuse(row, refusalMessage(ResidentRefusal::NoSuchRoom));
            const ResidentResult question =
                lodgingQuestion(db, {input.louhao, input.louceng, input.fangjianhao}, *key, id,
                                input.xingming, input.sex, {});
            // A room rule the check-in would ask about refuses here as well, with the question's
            // text as the reason.
            if (!question.written())
                return refuse(row, question.questionText.section(u'，', 0, -2));
            occupancy.addResidents({id});
            runChange(db,
                      QStringLiteral("update ryxx set fj_id=:fj_id,louhao=:louhao,louceng=:louceng,"
                                     "fangjianhao=:fangjianhao where id=:id"),
                      {{QStringLiteral("fj_id"), *key},
                       {QStringLiteral("louhao"), input.louhao},
                       {QStringLiteral("louceng"), input.louceng},
                       {QStringLiteral("fangjianhao"), input.fangjianhao},
                       {QStringLiteral("id"), id}});
        }
        moved << id;
        OperationEntry entry = residentEntry(registrar, action, input);
        // Sheet rows log their line, bed and check-in date; stored residents log only the bed.
        entry.neirong = row.line > 0 ? QStringLiteral("第%1行，床位 %2，入住时间 %3")
                                           .arg(row.line)
                                           .arg(place.bed)
                                           .arg(formatDate(input.ruzhushijian))
                                     : QStringLiteral("床位 %1").arg(place.bed);
        entries << entry;
    }
    // The occupancy change, then the log entries, are written only after every place succeeded,
    // all inside the one transaction.
    occupancy.addResidents(moved);
    occupancy.apply();
    for (const OperationEntry &entry : entries)
        logChange(db, entry);
    transaction.commit();
    outcome.lodged = int(moved.size());
    return outcome;
}

// A missing setting gives an empty list; any fill value other than "evenly" means one by one.
AllocationRules storedAllocationRules(const QSqlDatabase &db)
{
    AllocationRules rules;
    rules.buildings = splitLines(readSetting(db, buildingsKey));
    rules.floors = splitLines(readSetting(db, floorsKey));
    rules.heldBack = splitLines(readSetting(db, heldBackKey));
    rules.fill =
        readSetting(db, fillKey) == QStringLiteral("evenly") ? FillOrder::Evenly : FillOrder::OneByOne;
    return rules;
}

// The rules are written only when one of the four values differs from what is stored, so an
// unchanged save leaves no log entry.
void storeAllocationRules(const QSqlDatabase &db, const AllocationRules &rules, const QString &account)
{
    const QList<QPair<QString, QString>> values = {
        {buildingsKey, joined(rules.buildings)},
        {floorsKey, joined(rules.floors)},
        {heldBackKey, joined(rules.heldBack)},
        {fillKey, rules.fill == FillOrder::Evenly ? QStringLiteral("evenly") : QString()},
    };
    QList<QPair<QString, QString>> before;
    for (const auto &[key, value] : values)
        before.append({key, readSetting(db, key)});
    if (before == values)
        return;
    OperationEntry entry{account, QStringLiteral("分配规则")};
    // The summary pairs each old and new value by its position in values, so that list's order
    // must not change.
    entry.neirong = changeSummary({{QStringLiteral("楼号"), before.at(0).second, values.at(0).second},
                                   {QStringLiteral("楼层"), before.at(1).second, values.at(1).second},
                                   {QStringLiteral("保留房间"), before.at(2).second, values.at(2).second},
                                   {QStringLiteral("顺序"), before.at(3).second, values.at(3).second}});
    writeSettings(db, values, entry);
}
