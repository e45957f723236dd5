/*
 * Checks and writes check-ins and corrections of residents in ryxx. Both paths trim the input and
 * run one shared check (completeness, text limits, duplicates among lodged residents, room lookup,
 * dates, then the questions), which either returns a refusal or question with nothing written or
 * hands back the room key. saveResident wraps lodgeResident in a transaction together with an
 * occupancy rebuild and a log entry. modifyResident runs the check, update, rebuild and log inside
 * one transaction. A caller answers a question by calling again with the matching ResidentConsent
 * flag set.
 */
#include "residents/residentstore.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "core/textcheck.h"
#include "core/textlimits.h"
#include "db/lodging.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/lodgingstore.h"
#include "residents/occupancy.h"
#include "residents/residentlogstore.h"

namespace {

// "1号楼 1楼 101房间": a building stored as a bare number would read as part of the room number.
QString placeText(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    // Example: louhao "1", louceng "2楼", fangjianhao "203" gives "1号楼 2楼 203房间"; a building
    // already ending in 楼, such as "东楼", is kept as it stands.
    const QString building = louhao.endsWith(QStringLiteral("楼")) ? louhao : louhao + QStringLiteral("号楼");
    return QStringLiteral("%1 %2 %3房间").arg(building, louceng, fangjianhao);
}

// What the stored row of a modify was; for a save, nothing.
struct StoredRow
{
    bool exists = false;
    int fjId = 0;
    QDateTime tfsj;
};

// Returns a row with exists false when no row has that id; a StoredRow's fjId is the room key the
// row is stored under.
StoredRow storedRow(const QSqlDatabase &db, int id)
{
    StoredRow row;
    const QList<QSqlRecord> rows = runLookup(db, QStringLiteral("select fj_id,tfsj from ryxx where id=:id"),
                                             {{QStringLiteral("id"), id}});
    if (!rows.isEmpty()) {
        row.exists = true;
        row.fjId = rows.first().value(0).toInt();
        row.tfsj = sqlDateTime(rows.first().value(QStringLiteral("tfsj")));
    }
    return row;
}

// True when any other lodged row (id not selfId) carries the same identity number; limit 1 stops
// at the first match.
bool identityLodged(const QSqlDatabase &db, const QString &identity, int selfId)
{
    return !runLookup(db,
                      QStringLiteral("select id from ryxx where chuanghao=:chuanghao and id<>:id and ") +
                          lodgedCondition(engineOf(db)) + QStringLiteral(" limit 1"),
                      {{QStringLiteral("chuanghao"), identity}, {QStringLiteral("id"), selfId}})
                .isEmpty();
}

// The lodged residents of the same name: refused unless every one of them is a namesake (both identity
// numbers given and different); then the question names the first.
ResidentRefusal checkName(const QSqlDatabase &db, const ResidentInput &input, int selfId, QString *namesake)
{
    const QList<QSqlRecord> rows =
        runLookup(db,
                  QStringLiteral("select xingming,chuanghao,louhao,louceng,fangjianhao from ryxx "
                                 "where xingming=:xingming and id<>:id and ") +
                      lodgedCondition(engineOf(db)) + QStringLiteral(" order by id"),
                  {{QStringLiteral("xingming"), input.xingming}, {QStringLiteral("id"), selfId}});
    for (const QSqlRecord &row : rows) {
        const auto text = [&row](const char *field) { return sqlText(row.value(QLatin1String(field))); };
        const QString identity = text("chuanghao");
        // Refused when either identity number is empty or the two are equal. Example: the input is
        // "张三" with a number, and a lodged "张三" has none, so the name counts as already
        // registered.
        if (input.chuanghao.isEmpty() || identity.isEmpty() || identity == input.chuanghao)
            return ResidentRefusal::AlreadyRegistered;
        // Only the first namesake by id is named in the question; later rows are still checked for
        // a refusal.
        if (namesake->isEmpty())
            *namesake = QStringLiteral("已有同名人员“%1”（身份证 %2）住在 %3，确定要登记这位同名的新人员吗？")
                            .arg(text("xingming"), identity,
                                 placeText(text("louhao"), text("louceng"), text("fangjianhao")));
    }
    return ResidentRefusal::None;
}

// The checks shared by save and modify (selfId 0 for a save); the room key is set when the change may be
// written.
ResidentResult check(const QSqlDatabase &db, const ResidentInput &input, int selfId, ResidentConsent consent,
                     int *key)
{
    ResidentResult result;
    // Only the name and the full room are required; sex, mobile, department and identity number
    // may be empty.
    if (input.xingming.isEmpty() || input.louhao.isEmpty() || input.louceng.isEmpty() ||
        input.fangjianhao.isEmpty()) {
        result.refusal = ResidentRefusal::Incomplete;
        return result;
    }
    result.refusalText = residentTextFault(input);
    if (!result.refusalText.isEmpty()) {
        result.refusal = ResidentRefusal::BadText;
        return result;
    }
    // A save has no stored row, so exists is false and the dates below fall back to the input
    // alone.
    const StoredRow stored = selfId != 0 ? storedRow(db, selfId) : StoredRow();
    // The row as it will be written: checked out when the box is ticked, or when an unticked box keeps a
    // stored check-out date. A checked-out row is history and duplicates nobody.
    const QDateTime checkOut = input.checkedOut ? input.tfsj : stored.tfsj;
    // Example: a modify of a row already checked out, with the box unticked, keeps that stored
    // date, so lodged is false and no duplicate check is run.
    const bool lodged = input.checkedOut ? false : !stored.exists || !isCheckedOut(stored.tfsj);
    QString namesake;
    if (lodged) {
        // The identity number is checked before the name, so a resident lodged under the same
        // number gets the identity message rather than the name one.
        if (!input.chuanghao.isEmpty() && identityLodged(db, input.chuanghao, selfId)) {
            result.refusal = ResidentRefusal::IdentityRegistered;
            return result;
        }
        result.refusal = checkName(db, input, selfId, &namesake);
        if (result.refusal != ResidentRefusal::None)
            return result;
    }
    *key = findRoom(db, input.louhao, input.louceng, input.fangjianhao).value_or(0);
    // findRoom gives no key for an unknown building, floor and room, and value_or turns that into
    // 0.
    if (*key == 0) {
        result.refusal = ResidentRefusal::NoSuchRoom;
        return result;
    }
    // A day not yet come is a typing slip (2099 for 2026): neither stay can have begun or ended then.
    const QDate today = QDate::currentDate();
    // Only the dates are compared, so a check-in today at any hour passes.
    if (input.ruzhushijian.date() > today) {
        result.refusal = ResidentRefusal::CheckInAfterToday;
        result.refusedDate = input.ruzhushijian.date();
        return result;
    }
    // Checked only when the box is ticked and the date is not zero.
    if (input.checkedOut && !isZeroDate(input.tfsj) && input.tfsj.date() > today) {
        result.refusal = ResidentRefusal::CheckOutAfterToday;
        result.refusedDate = input.tfsj.date();
        return result;
    }
    // checkOut may be the stored date, so moving the check-in past an earlier stored check-out is
    // refused too.
    if (!isZeroDate(checkOut) && checkOut.date() < input.ruzhushijian.date()) {
        result.refusal = ResidentRefusal::CheckOutBeforeCheckIn;
        return result;
    }
    // The namesake question comes only after every refusal has passed, so an operator is never
    // asked and then refused.
    if (!namesake.isEmpty() && !consent.namesake) {
        result.question = ResidentResult::Question::Namesake;
        result.questionText = namesake;
        return result;
    }
    // A move is a new row, a different room key, or a stored check-out being undone. A lodged
    // resident kept in the same room is not asked about a full room, since the resident's own bed
    // is already counted.
    const bool moves = !stored.exists || stored.fjId != *key || isCheckedOut(stored.tfsj);
    if (lodged && moves)
        return lodgingQuestion(db, {input.louhao, input.louceng, input.fangjianhao}, *key, selfId,
                               input.xingming, input.sex, consent);
    return result;
}

// old is always written as "99". tfsj is bound only when the box is ticked, matching the
// statements, which add the column only then.
SqlParams residentParams(const ResidentInput &input, int key, const QString &registrar)
{
    SqlParams params = {
        {QStringLiteral("fj_id"), key},
        {QStringLiteral("xingming"), input.xingming},
        {QStringLiteral("sex"), input.sex},
        {QStringLiteral("old"), QStringLiteral("99")},
        {QStringLiteral("moblie"), input.moblie},
        {QStringLiteral("bumen"), input.bumen},
        {QStringLiteral("louhao"), input.louhao},
        {QStringLiteral("louceng"), input.louceng},
        {QStringLiteral("fangjianhao"), input.fangjianhao},
        {QStringLiteral("chuanghao"), input.chuanghao},
        {QStringLiteral("ruzhushijian"), input.ruzhushijian},
        {QStringLiteral("dengjiren"), registrar},
    };
    if (input.checkedOut)
        params.append({QStringLiteral("tfsj"), input.tfsj});
    return params;
}

} // namespace

// The inputs' own limits, held here too: a list imported or a caller without the panel meets the same.
QString residentTextFault(const ResidentInput &input)
{
    // The entries refer to the input's own strings. They are checked in this order and the first
    // fault is returned, so a long name hides a bad room text.
    const struct
    {
        const QString &text;
        int limit;
        const char16_t *caption;
    } texts[] = {
        {input.xingming, TextLimit::name, u"姓名"},        {input.sex, TextLimit::sex, u"性别"},
        {input.moblie, TextLimit::mobile, u"手机"},        {input.bumen, TextLimit::department, u"部门"},
        {input.chuanghao, TextLimit::identity, u"身份证"}, {input.louhao, TextLimit::building, u"楼号"},
        {input.louceng, TextLimit::floor, u"楼层"},        {input.fangjianhao, TextLimit::room, u"房间"},
    };
    for (const auto &t : texts) {
        const QString fault = textFault(t.text, t.limit, QString::fromUtf16(t.caption));
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

ResidentInput ResidentInput::trimmed() const
{
    ResidentInput t = *this;
    // Only the eight texts are trimmed; the dates and the check-out flag are copied unchanged.
    for (QString *text :
         {&t.xingming, &t.sex, &t.moblie, &t.bumen, &t.chuanghao, &t.louhao, &t.louceng, &t.fangjianhao})
        *text = trimBlanks(*text);
    return t;
}

QString refusalMessage(ResidentRefusal refusal, const QDate &date)
{
    // Each refusal has its own text and None gives an empty one; for BadText the result's own
    // refusalText, when set, is shown instead.
    switch (refusal) {
    case ResidentRefusal::CheckInAfterToday:
        return dateAfterTodayRefusal(QStringLiteral("入住时间"), date);
    case ResidentRefusal::CheckOutAfterToday:
        return dateAfterTodayRefusal(QStringLiteral("退房时间"), date);
    case ResidentRefusal::Incomplete:
        return QStringLiteral("信息不完整！");
    case ResidentRefusal::IdentityRegistered:
        return QStringLiteral("该身份证号已经登记！");
    case ResidentRefusal::AlreadyRegistered:
        return QStringLiteral("该人员已经登记！");
    case ResidentRefusal::NoSuchRoom:
        return QStringLiteral("没有该房间号！");
    case ResidentRefusal::CheckOutBeforeCheckIn:
        return QStringLiteral("退房时间不能早于入住时间！");
    case ResidentRefusal::NotLodged:
        return QStringLiteral("该人员已经退房或已被删除！");
    case ResidentRefusal::SameRoom:
        return QStringLiteral("目标房间就是现在住的房间！");
    case ResidentRefusal::BadText:
        return QStringLiteral("有内容太长或含有无法保存的字符！");
    case ResidentRefusal::None:
        break;
    }
    return {};
}

ResidentResult lodgingQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId,
                               const QString &xingming, const QString &sex, ResidentConsent consent)
{
    ResidentResult result;
    // A full room is asked about before mixed sex. A second call with overbooking consented skips
    // to the mixed-sex check, and an empty question text means no question.
    if (!consent.overbooking) {
        result.questionText = roomFullQuestion(db, place, key, selfId);
        if (!result.questionText.isEmpty()) {
            result.question = ResidentResult::Question::RoomFull;
            return result;
        }
    }
    if (!consent.mixedSex) {
        result.questionText = mixedSexQuestion(db, place, key, selfId, xingming, sex);
        if (!result.questionText.isEmpty())
            result.question = ResidentResult::Question::MixedSex;
    }
    // When neither question applies, the result is empty and written() is true.
    return result;
}

ResidentResult saveResident(const QSqlDatabase &db, const ResidentInput &input, const QString &registrar,
                            ResidentConsent consent)
{
    // The write lock is taken before the checks, so nothing can slip in between check and insert.
    Transaction transaction(db);
    // Before the write: it reads the file's stamp, which the write clears.
    OccupancyChange occupancy(db);
    // A refusal or question returns before commit, with nothing inserted.
    const ResidentResult result = lodgeResident(db, input, registrar, consent);
    if (!result.written())
        return result;
    occupancy.addResidents({result.id});
    occupancy.apply();
    // lodgeResident trimmed its own copy, so the input is trimmed again here so that the log
    // records the same texts as the row.
    const ResidentInput lodged = input.trimmed();
    OperationEntry entry = residentEntry(registrar, QStringLiteral("入住"), lodged);
    entry.neirong = QStringLiteral("入住时间 %1").arg(formatDate(lodged.ruzhushijian));
    logChange(db, entry);
    transaction.commit();
    return result;
}

// Opens no transaction and does no rebuild; selfId is 0, so every lodged row counts against the
// new one.
ResidentResult lodgeResident(const QSqlDatabase &db, const ResidentInput &raw, const QString &registrar,
                             ResidentConsent consent)
{
    const ResidentInput input = raw.trimmed();
    int key = 0;
    ResidentResult result = check(db, input, 0, consent, &key);
    if (!result.written())
        return result;
    // An unticked box leaves tfsj out of the insert altogether.
    const QString tfsjColumn = input.checkedOut ? QStringLiteral(",tfsj") : QString();
    const QString tfsjValue = input.checkedOut ? QStringLiteral(",:tfsj") : QString();
    // The id the insert returns becomes the result's id.
    result.id = int(
        runInsert(db,
                  QStringLiteral("insert into ryxx\n"
                                 "(fj_id,xingming,sex,old,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                                 "ruzhushijian,dengjiren%1\n) values\n"
                                 "(:fj_id,:xingming,:sex,:old,:moblie,:bumen,:louhao,:louceng,:fangjianhao,"
                                 ":chuanghao,:ruzhushijian,:dengjiren%2\n)")
                      .arg(tfsjColumn, tfsjValue),
                  residentParams(input, key, registrar)));
    return result;
}

ResidentResult modifyResident(const QSqlDatabase &db, int id, const ResidentInput &raw,
                              const QString &registrar, ResidentConsent consent)
{
    // The transaction is opened before the check, as in a save, so the check and the update see
    // the same rows.
    const ResidentInput input = raw.trimmed();
    Transaction transaction(db);
    int key = 0;
    ResidentResult result = check(db, input, id, consent, &key);
    if (!result.written())
        return result;
    result.id = id;
    // Read before the update so that the log can summarise what changed.
    const ResidentInput before = storedResident(db, id);
    OccupancyChange occupancy(db);
    occupancy.addResidents({id});
    SqlParams params = residentParams(input, key, registrar);
    params.append({QStringLiteral("id"), id});
    // An unticked box leaves tfsj out of the set list, so the stored check-out date stays as it
    // was.
    runChange(db,
              QStringLiteral("update ryxx\n"
                             "set fj_id=:fj_id,xingming=:xingming ,sex=:sex ,old=:old ,moblie=:moblie ,"
                             "bumen=:bumen \n"
                             ",louhao=:louhao ,louceng=:louceng ,fangjianhao=:fangjianhao \n"
                             ",chuanghao=:chuanghao ,ruzhushijian=:ruzhushijian ,dengjiren=:dengjiren\n"
                             "%1where id=:id")
                  .arg(input.checkedOut ? QStringLiteral(",tfsj=:tfsj\n") : QString()),
              params);
    occupancy.addResidents({id});
    occupancy.apply();
    OperationEntry entry = residentEntry(registrar, QStringLiteral("修改"), input);
    entry.neirong = residentChangeSummary(before, input);
    logChange(db, entry);
    transaction.commit();
    return result;
}

QString residentsListStatement()
{
    // In key order on either engine (a server keeps no row order of its own).
    return QStringLiteral("select * from ryxx order by id");
}

QString residentsSliceStatement()
{
    // The first slice starts below every key: a server takes the bound key as the column's own integer
    // type unless told it is a wider one.
    return QStringLiteral("select * from ryxx where id>cast(:after as bigint) order by id limit :rows");
}

QString residentRowStatement()
{
    // Selects every column, as the list statements do, so a refreshed row has the same fields as
    // the listed rows.
    return QStringLiteral("select * from ryxx where id=:key");
}
