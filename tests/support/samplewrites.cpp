/*
 * Builds a sample dormitory file and a list of named writes over it, and hashes table contents and
 * whole files so tests can compare states before and after a write. fillSample creates building
 * 1's rooms through the room store, then stores accounts, residents and one row of each ledger by
 * raw inserts inside one transaction, leaving the occupancy stale. The writes in sampleWrites lean
 * on that sample: many act on key 1 of a table, on room 101 of 1楼 in building 1, or on the
 * accounts admin and old. Every write turns a store refusal into an AppError through
 * expectAccepted and expectSaved, so callers see refusals and failures alike as exceptions.
 */
#include "samplewrites.h"

#include "accounts/accountstore.h"
#include "core/errors.h"
#include "db/dialect.h"
#include "db/filestamp.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "hygiene/hygienestore.h"
#include "importing/residentimportstore.h"
#include "latereturns/latereturnstore.h"
#include "payments/paymentstore.h"
#include "readings/readingstore.h"
#include "repairs/repairstore.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "rooms/roomtexts.h"
#include "rooms/wipestore.h"
#include "testsupport.h"
#include "visitors/visitorstore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>

namespace {

// One fixed moment, midnight of 2016-03-01, dates every sample row, so two runs of the same write
// store the same values; the raw ledger inserts below spell the same day as text.
const QDateTime sampleDay(QDate(2016, 3, 1), QTime(0, 0));

} // namespace

// Details for a block of building louhao: 4 beds, a first reading dated sampleDay with the texts
// 12 and 34, a fixed count list, and admin as operator.
RoomDetails sampleRoomDetails(const QString &louhao)
{
    RoomDetails details;
    details.louhao = louhao;
    details.biaopei = 4;
    details.readingDate = sampleDay;
    details.sf = QStringLiteral("12");
    details.df = QStringLiteral("34");
    details.counts = {1, 0, 1, 2, 0, 1, 1, 0, 1, 0, 0, 1};
    details.operatorName = QStringLiteral("admin");
    return details;
}

// A male resident of building 1, room 101 on 1楼, bed 3, checked in at sampleDay; check-in and
// modify use it as is, while import changes its bed, room and sex.
ResidentInput sampleResident(const QString &name)
{
    ResidentInput input;
    input.xingming = name;
    input.sex = QStringLiteral("男");
    input.moblie = QStringLiteral("13800000000");
    input.bumen = QStringLiteral("后勤");
    input.chuanghao = QStringLiteral("3");
    input.louhao = QStringLiteral("1");
    input.louceng = QStringLiteral("1楼");
    input.fangjianhao = QStringLiteral("101");
    input.ruzhushijian = sampleDay;
    return input;
}

namespace {

// A refusal throws its message first; a result that was not refused but not written either throws
// its questionText.
void expectAccepted(const ResidentResult &result)
{
    if (result.refusal != ResidentRefusal::None)
        throw AppError(refusalMessage(result.refusal));
    if (!result.written())
        throw AppError(result.questionText);
}

// Store calls that return a refusal text mean success by an empty string; any other text becomes
// an AppError.
void expectSaved(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw AppError(refusal);
}

// The sample writes agree to every question, as an operator answering 确定 does.
const ResidentConsent agreed{true, true, true};

} // namespace

// Rooms come first through createRooms, so they exist before any resident points at them; admin
// goes in through the account store, while old is inserted raw with its password as typed.
// Everything after admin runs in one transaction.
void fillSample(const QSqlDatabase &db, int floors, int roomsPerFloor, int lodged)
{
    createRooms(db, sampleRoomDetails(QStringLiteral("1")), batchRooms({1, floors}, {1, roomsPerFloor}));
    addAccount(db, QStringLiteral("admin"), QStringLiteral("secret"), true, true);
    Transaction transaction(db);
    runChange(db, QStringLiteral("insert into zhanghao(zhanghao,mima,del,rygl) values('old','pw',1,0)"));
    // Residents straight into ryxx, so the occupancy is stale until the next rebuild.
    const int rooms = floors * roomsPerFloor;
    // The loop runs lodged + 1 times: residents 0 to lodged − 1 stay lodged and resident lodged
    // gets a tfsj. Residents fill rooms in order and wrap, each wrap taking the next bed: with 2
    // floors of 3 rooms and i = 7, room is 1, floor 1, room number from floor 1 and room 2, fj_id
    // 2, chuanghao 7 / 6 + 1 = 2.
    for (int i = 0; i <= lodged; ++i) {
        const int room = i % rooms;
        const QString floor = QString::number(room / roomsPerFloor + 1);
        const QString number = roomNumberText(floor, QString::number(room % roomsPerFloor + 1));
        // Every raw resident is 女 in building 1; lodged residents get tfsj bound to sqlNullText()
        // rather than left out, and the last one gets sampleDay.
        runChange(db,
                  QStringLiteral("insert into ryxx(fj_id,xingming,sex,louhao,louceng,fangjianhao,chuanghao,"
                                 "ruzhushijian,tfsj) values(:fj_id,:xingming,'女','1',:louceng,:fangjianhao,"
                                 ":chuanghao,:ruzhushijian,:tfsj)"),
                  {{QStringLiteral("fj_id"), room + 1},
                   {QStringLiteral("xingming"), QStringLiteral("住户%1").arg(i)},
                   {QStringLiteral("louceng"), floorText(floor)},
                   {QStringLiteral("fangjianhao"), number},
                   {QStringLiteral("chuanghao"), QString::number(i / rooms + 1)},
                   {QStringLiteral("ruzhushijian"), sampleDay},
                   // The last one has checked out.
                   {QStringLiteral("tfsj"), i == lodged ? QVariant(sampleDay) : sqlNullText()}});
    }
    // One record in each ledger, all of the first room and its first resident (id 1 of each table).
    for (const QString &ledger : registeredTableNames(TableKind::Ledger))
        ensureTable(db, ledger);
    // Each ledger row refers to key 1 of its parent: resident 住户0 is the first inserted, and 101
    // on 1楼 is the first room; the visitor, repair and unpaid rows give the later writes something
    // to act on.
    for (const char *statement :
         {"insert into fangke(xingming,sfz,dianhua,ry_id,bfr,louhao,louceng,fangjianhao,lfsj,czy) "
          "values('访客甲','110101199001011234','13900000000',1,'住户0','1','1楼','101','2016-03-01 "
          "09:00:00.000',"
          "'admin')",
          "insert into wangui(ry_id,xingming,louhao,louceng,fangjianhao,wgsj,yuanyin,czy) "
          "values(1,'住户0','1','1楼','101','2016-03-01 23:30:00.000','加班','admin')",
          "insert into baoxiu(fj_id,louhao,louceng,fangjianhao,shebei,baoxiuren,bxrq,neirong,zt,czy) "
          "values(1,'1','1楼','101','','住户0','2016-03-01 00:00:00.000','灯不亮','待修','admin')",
          "insert into weisheng(fj_id,jcrq,fenshu,beizhu,czy) values(1,'2016-03-01 "
          "00:00:00.000',80,'','admin')",
          "insert into jiaofei(sdf_id,zt,jfrq,czy) values(1,0,null,'admin')",
          "insert into zhusufei(ry_id,xueqi,jine,zt,czy) values(1,'2015年秋季',800,0,'admin')"})
        runChange(db, QString::fromUtf8(statement));
    // The old account, residents and ledger rows commit together; the occupancy is not rebuilt
    // here, which leaves the rebuild write rows to change.
    transaction.commit();
}

// Each entry pairs a name with a lambda; only the batch entry captures, copying the two counts by
// value because the list outlives this call.
QList<SampleWrite> sampleWrites(int batchFloors, int batchRooms)
{
    return {
        {QStringLiteral("batch"),
         [=](const QSqlDatabase &db) {
             // ::batchRooms names the free function, since the parameter batchRooms hides it
             // inside the lambda.
             createRooms(db, sampleRoomDetails(QStringLiteral("9")),
                         ::batchRooms({1, batchFloors}, {1, batchRooms}));
         }},
        {QStringLiteral("room edit"),
         [](const QSqlDatabase &db) {
             // Saves room key 1 with the texts 1楼 and 199 and the sample details of building 1.
             expectSaved(saveRoom(db, 1, sampleRoomDetails(QStringLiteral("1")),
                                  {QStringLiteral("1楼"), QStringLiteral("199")}));
         }},
        {QStringLiteral("room delete"),
         [](const QSqlDatabase &db) {
             // A room with lodged residents is kept: the last room without any goes.
             const int empty =
                 scalar(db, QStringLiteral("select max(id) from fjset where id not in (select fj_id "
                                           "from ryxx where fj_id is not null and (tfsj is null or "
                                           "tfsj=''))"))
                     .toInt();
             // When every room holds a lodged resident, max(id) is NULL and toInt gives 0, so
             // deleteRoom is asked for key 0.
             expectSaved(deleteRoom(db, empty, QStringLiteral("admin")));
         }},
        {QStringLiteral("rebuild"), [](const QSqlDatabase &db) { rebuildOccupancy(db); }},
        {QStringLiteral("check-in"),
         [](const QSqlDatabase &db) {
             // agreed answers yes to every question, so only a refusal or a failure stops the
             // check-in.
             expectAccepted(
                 saveResident(db, sampleResident(QStringLiteral("新住户")), QStringLiteral("admin"), agreed));
         }},
        {QStringLiteral("modify"),
         [](const QSqlDatabase &db) {
             ResidentInput input = sampleResident(QStringLiteral("住户0"));
             // Resident 1 (住户0) is checked out 30 days after sampleDay in the same save.
             input.checkedOut = true;
             input.tfsj = sampleDay.addDays(30);
             expectAccepted(modifyResident(db, 1, input, QStringLiteral("admin"), agreed));
         }},
        {QStringLiteral("delete several"),
         [](const QSqlDatabase &db) { deleteResidents(db, {1}, QStringLiteral("admin")); }},
        {QStringLiteral("check-out"),
         [](const QSqlDatabase &db) {
             const CheckOutResult result =
                 checkOutResidents(db, {1}, sampleDay.addDays(30), QStringLiteral("admin"));
             // The write counts as done only when exactly the one resident asked for was checked
             // out.
             if (result.checkedOut.size() != 1)
                 throw AppError(QStringLiteral("check-out refused"));
         }},
        {QStringLiteral("transfer"),
         [](const QSqlDatabase &db) {
             // Any other room of the resident's building.
             const QVariant other =
                 scalar(db, QStringLiteral(
                                "select f.fangjianhao||'|'||f.louceng from fjset f, ryxx r where r.id=1 and "
                                "f.louhao=r.louhao and f.id<>r.fj_id order by f.id limit 1"));
             // The select joins the texts with | and the split takes them apart: part 0 is
             // fangjianhao, part 1 louceng, while the argument wants building, floor, room. With
             // no other room the select yields nothing, the list holds one empty text and value(1)
             // is empty.
             const QStringList room = other.toString().split(QLatin1Char('|'));
             expectAccepted(transferResident(db, 1, {QStringLiteral("1"), room.value(1), room.value(0)},
                                             QStringLiteral("admin"), agreed));
         }},
        {QStringLiteral("import"),
         [](const QSqlDatabase &db) {
             ResidentImportRow row;
             row.line = 2;
             row.input = sampleResident(QStringLiteral("导入住户"));
             row.input.chuanghao = QStringLiteral("4");
             // A list is never lodged into a full room: the first room of building 1 with a free bed.
             const QStringList room =
                 scalar(db, QStringLiteral("select louceng||'|'||fangjianhao from sgxx where louhao='1' and "
                                           "dangqianren<biaopeiren order by fj_id limit 1"))
                     .toString()
                     .split(QLatin1Char('|'));
             // This select joins the texts the other way round from the transfer: louceng first,
             // then fangjianhao.
             row.input.louceng = room.value(0);
             row.input.fangjianhao = room.value(1);
             // The sample's rooms hold women and men apart; a list without 性别 raises no such question.
             row.input.sex.clear();
             const ImportOutcome outcome = importResidents(db, {row}, QStringLiteral("admin"));
             // ready counts the rows the import accepted; anything but 1 throws the first
             // verdict's text, empty when there is no verdict.
             if (outcome.ready != 1)
                 throw AppError(outcome.verdicts.value(0).text);
         }},
        {QStringLiteral("reading save"),
         [](const QSqlDatabase &db) {
             // Texts are passed as an operator types them, 1,234.5 with a grouping comma; the date
             // is 31 days after sampleDay.
             ReadingInput input{QStringLiteral("1"),
                                QStringLiteral("1楼"),
                                QStringLiteral("101"),
                                QStringLiteral("20"),
                                QStringLiteral("40"),
                                QStringLiteral("1,234.5"),
                                QStringLiteral("6.7"),
                                sampleDay.addDays(31),
                                QStringLiteral("admin"),
                                QString(),
                                QString()};
             const QString refusal = addReading(db, input);
             if (!refusal.isEmpty())
                 throw AppError(refusal);
         }},
        {QStringLiteral("reading delete"),
         [](const QSqlDatabase &db) { deleteReading(db, 1, QStringLiteral("admin")); }},
        {QStringLiteral("visitor add"),
         [](const QSqlDatabase &db) {
             // The visit starts 10 hours into the day after sampleDay.
             expectSaved(
                 addVisitor(db, {QStringLiteral("访客乙"), QStringLiteral("110101199202022345"), QString(), 1,
                                 sampleDay.addDays(1).addSecs(10 * 3600), QStringLiteral("admin")}));
         }},
        {QStringLiteral("visitor leaves"),
         [](const QSqlDatabase &db) {
             // Stamps visitor 1, the one fillSample stored without a leaving time, at 12:00 on
             // sampleDay.
             expectSaved(stampLeaving(db, 1, sampleDay.addSecs(12 * 3600), QStringLiteral("admin")));
         }},
        {QStringLiteral("visitor delete"),
         [](const QSqlDatabase &db) { expectSaved(deleteVisitor(db, 1, QStringLiteral("admin"))); }},
        {QStringLiteral("late return add"),
         [](const QSqlDatabase &db) {
             expectSaved(addLateReturn(db, {1, sampleDay.addDays(1).addSecs(23 * 3600),
                                            QStringLiteral("晚自习"), QStringLiteral("admin")}));
         }},
        {QStringLiteral("late return delete"),
         [](const QSqlDatabase &db) { expectSaved(deleteLateReturn(db, 1, QStringLiteral("admin"))); }},
        {QStringLiteral("repair open"),
         [](const QSqlDatabase &db) {
             // The repair date is a QDate, one day after sampleDay.
             expectSaved(openRepair(db, {QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                                         QString(), QStringLiteral("住户0"), sampleDay.date().addDays(1),
                                         QStringLiteral("门锁坏了"), QStringLiteral("admin")}));
         }},
        {QStringLiteral("repair start"),
         [](const QSqlDatabase &db) { expectSaved(startRepair(db, 1, QStringLiteral("admin"))); }},
        {QStringLiteral("repair close"),
         [](const QSqlDatabase &db) {
             expectSaved(closeRepair(db, 1, sampleDay.date().addDays(2), QStringLiteral("12.5"),
                                     QStringLiteral("admin")));
         }},
        {QStringLiteral("repair delete"),
         [](const QSqlDatabase &db) { expectSaved(deleteRepair(db, 1, QStringLiteral("admin"))); }},
        {QStringLiteral("inspection save"),
         [](const QSqlDatabase &db) {
             // One room scored again, one scored for the first time.
             expectSaved(saveFloorInspection(db, {QStringLiteral("1"),
                                                  QStringLiteral("1楼"),
                                                  sampleDay.date(),
                                                  {{QStringLiteral("101"), QStringLiteral("95"), QString()},
                                                   {QStringLiteral("102"), QStringLiteral("70"), QString()}},
                                                  QStringLiteral("admin")}));
         }},
        {QStringLiteral("inspection delete"),
         [](const QSqlDatabase &db) { deleteInspections(db, {1}, QStringLiteral("admin")); }},
        {QStringLiteral("fee add"),
         [](const QSqlDatabase &db) {
             FeeInput input{QStringLiteral("1"),          QStringLiteral("1楼"),
                            QStringLiteral("101"),        QStringLiteral("住户0"),
                            QStringLiteral("2016年春季"), QStringLiteral("800"),
                            QStringLiteral("admin"),      1};
             expectSaved(addFee(db, input));
         }},
        {QStringLiteral("paid"),
         [](const QSqlDatabase &db) {
             // setPaid returns how many items it marked; the reading and the fee of key 1 must
             // both be marked, so anything but 2 throws.
             if (setPaid(db, {{PaymentKind::Reading, 1}, {PaymentKind::Fee, 1}}, true, sampleDay.date(),
                         QStringLiteral("admin")) != 2)
                 throw AppError(QStringLiteral("nothing marked paid"));
         }},
        {QStringLiteral("receipt number"),
         [](const QSqlDatabase &db) {
             const QList<ReceiptItem> items = receiptItems(db, {{PaymentKind::Fee, 1}});
             // The fee's items are gathered first; an empty receipt number counts as failure.
             if (issueReceiptNumber(db, items, QStringLiteral("admin"), sampleDay.date()).isEmpty())
                 throw AppError(QStringLiteral("no receipt number"));
         }},
        {QStringLiteral("fee delete"),
         [](const QSqlDatabase &db) { deleteFees(db, {1}, QStringLiteral("admin")); }},
        {QStringLiteral("delete all"),
         [](const QSqlDatabase &db) { deleteAllData(db, QStringLiteral("admin")); }},
        {QStringLiteral("account add"),
         [](const QSqlDatabase &db) {
             expectSaved(addAccountFromForm(db, QStringLiteral("clerk"), QStringLiteral("pw0002"), false,
                                            false, QStringLiteral("admin")));
         }},
        {QStringLiteral("account delete"),
         [](const QSqlDatabase &db) { expectSaved(deleteAccount(db, 2, QStringLiteral("admin"))); }},
        {QStringLiteral("login of an old password"),
         [](const QSqlDatabase &db) {
             // The only entry with refusedWhenReadOnly false: checkLogin must accept old with the
             // password as stored, even when the file cannot be written.
             if (!checkLogin(db, QStringLiteral("old"), QStringLiteral("pw")))
                 throw AppError(QStringLiteral("login refused"));
         },
         false},
    };
}

// Hashes each registered table the file has, in registry order, so two files compare table by
// table; tables the file lacks leave no entry.
QStringList tableDigests(const QSqlDatabase &db)
{
    QStringList digests;
    // Every registered table the file has: the ledgers, the settings and the log as well.
    const QStringList present = tableNames(db);
    for (const RegisteredTable &registered : registeredTables()) {
        const QString &table = registered.name;
        if (!present.contains(table))
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The stamp of the last commit is the program's bookkeeping, like the log's moments.
        const QString stampless = table == QStringLiteral("shezhi")
                                      ? QStringLiteral(" where xiang<>'%1'").arg(fileStampKey())
                                      : QString();
        QSqlQuery query =
            runSelect(db, QStringLiteral("select * from %1%2 order by rowid").arg(table, stampless));
        // The log's moment differs between two runs of the same write; everything else must not.
        const int moment =
            table == QStringLiteral("caozuorizhi") ? query.record().indexOf(QStringLiteral("sj")) : -1;
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i) {
                if (i == moment)
                    continue;
                const QVariant value = query.value(i);
                // Each value is hashed as its text, a NULL as its own marker so it differs from an
                // empty text, then a separator byte; another byte closes each row, so values
                // moving between columns or rows change the digest.
                hash.addData(value.isNull() ? QByteArrayView("\x01null")
                                            : QByteArrayView(value.toString().toUtf8()));
                hash.addData(QByteArrayView("\x1f"));
            }
            hash.addData(QByteArrayView("\x1e"));
        }
        // Only the first 16 hex digits (64 bits) are kept, giving entries such as ryxx: followed
        // by 16 hex characters.
        digests << table + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex().left(16));
    }
    return digests;
}

// Lowercase hex of the whole file's SHA-256, or an empty array when the file cannot be opened,
// which no digest equals.
QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}
