#include "accounts/accountstore.h"
#include "core/errors.h"
#include "db/officesettings.h"
#include "db/sql.h"
#include "hygiene/hygienestore.h"
#include "latereturns/latereturnstore.h"
#include "payments/paymentstore.h"
#include "repairs/repairstore.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"
#include "rooms/roomstore.h"
#include "rooms/roomtexts.h"
#include "testsupport.h"
#include "visitors/visitorstore.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QTest>
#include <QThread>
#include <memory>

// Several operators at once, each on a connection of its own: check-ins, transfers, the same block of rooms
// and the same new account, the ledgers' records (the same fee, payment, repair and score for all), for a
// fixed number of rounds. Whatever the interleaving, no room takes more
// residents than beds without consent, nothing is created twice, every refusal is the program's own, and
// the occupancy table is what a fresh rebuild makes of the residents.
class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void operatorsAtOnce_data();
    void operatorsAtOnce();
};

namespace {

struct OperatorTally
{
    int checkedIn = 0;
    int roomFull = 0;
    int transferred = 0;
    int roomsCreated = 0;
    int accountsCreated = 0;
    int visitors = 0;
    int lateReturns = 0;
    int feesAdded = 0;
    int feesPaid = 0;
    int repairsClosed = 0;
    QStringList faults; // engine errors: none expected
};

constexpr int roomsPerFloor = 5;

// The ledgers' writes of one round: a visitor and a late return of one's own residents, and the same fee,
// payment, repair and score that every operator goes for, so that only one of them may write each.
void ledgerRound(const QSqlDatabase &db, const QString &name, int round, const QList<int> &lodged,
                 OperatorTally *tally)
{
    const auto expect = [&](const QString &what, const QString &refusal) {
        if (!refusal.isEmpty())
            tally->faults << what + QStringLiteral(": ") + refusal;
    };
    const int own = lodged.isEmpty() ? 0 : lodged.last();
    if (own != 0 && round % 2 == 0) {
        expect(QStringLiteral("visitor"),
               addVisitor(db, {QStringLiteral("访客"), QStringLiteral("V%1-%2").arg(name).arg(round),
                               QString(), own, QDateTime::currentDateTime().addSecs(-60), name}));
        ++tally->visitors;
        expect(QStringLiteral("late return"),
               addLateReturn(db, {own, QDateTime::currentDateTime().addSecs(-60), QString(), name}));
        ++tally->lateReturns;
    }
    if (round == 4) {
        // The resident of building B, whom nobody moves: one fee for the term, paid once.
        const int first = scalar(db, QStringLiteral("select id from ryxx where louhao='B'")).toInt();
        const QStringList place =
            scalar(db, QStringLiteral("select louceng||'|'||fangjianhao||'|'||xingming from ryxx where id=") +
                           QString::number(first))
                .toString()
                .split(QLatin1Char('|'));
        const QString refused =
            addFee(db, {QStringLiteral("B"), place.value(0), place.value(1), place.value(2),
                        QStringLiteral("2024年春季"), QStringLiteral("800"), name, first});
        if (refused.isEmpty())
            ++tally->feesAdded;
        else if (!refused.contains(QStringLiteral("已经录入")))
            tally->faults << QStringLiteral("fee: ") + refused;
        const int fee = scalar(db, QStringLiteral("select min(id) from zhusufei")).toInt();
        tally->feesPaid += setPaid(db, {{PaymentKind::Fee, fee}}, true, QDate(2024, 3, 2), name);
    }
    if (round == 5) {
        expect(QStringLiteral("repair"),
               openRepair(db, {QStringLiteral("A"), QStringLiteral("1楼"), QStringLiteral("101"), QString(),
                               name, QDate(2024, 3, 1), QStringLiteral("灯不亮"), name}));
        const QString refused =
            closeRepair(db, scalar(db, QStringLiteral("select min(id) from baoxiu")).toInt(),
                        QDate(2024, 3, 2), QStringLiteral("10"), name);
        if (refused.isEmpty())
            ++tally->repairsClosed;
        else if (refused != QStringLiteral("该报修已经修好了！"))
            tally->faults << QStringLiteral("repair: ") + refused;
        // Everyone scores the same room on the same day: one row, the last score.
        expect(QStringLiteral("inspection"),
               saveFloorInspection(db, {QStringLiteral("A"),
                                        QStringLiteral("1楼"),
                                        QDate(2024, 3, 1),
                                        {{QStringLiteral("101"), QString::number(60 + round), QString()}},
                                        name}));
    }
}

void runOperator(const QString &folder, int number, int rounds, OperatorTally *tally)
{
    const QString name = QStringLiteral("operator-%1").arg(number);
    {
        QSqlDatabase db = createOfficeConnection(folder, name);
        if (!db.open()) {
            tally->faults << db.lastError().text();
            return;
        }
        QRandomGenerator random(quint32(number) * 7919U + 1U);
        QList<int> lodged;
        for (int round = 0; round < rounds; ++round) {
            try {
                ResidentInput input;
                input.xingming = QStringLiteral("住客%1-%2").arg(number).arg(round);
                input.sex = QStringLiteral("男");
                input.chuanghao = QStringLiteral("ID%1-%2").arg(number).arg(round);
                input.louhao = QStringLiteral("A");
                const QString floor = QString::number(1 + random.bounded(2));
                input.louceng = floorText(floor);
                input.fangjianhao = roomNumberText(floor, QString::number(1 + random.bounded(roomsPerFloor)));
                input.ruzhushijian = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
                const ResidentResult in = saveResident(db, input, name);
                if (in.written()) {
                    ++tally->checkedIn;
                    QSqlQuery row = runSelect(db, QStringLiteral("select id from ryxx where chuanghao=:c"),
                                              {{QStringLiteral("c"), input.chuanghao}});
                    lodged << (row.next() ? row.value(0).toInt() : 0);
                } else if (in.question == ResidentResult::Question::RoomFull) {
                    ++tally->roomFull;
                } else {
                    tally->faults << QStringLiteral("check-in: %1").arg(refusalMessage(in.refusal));
                }

                if (!lodged.isEmpty() && round % 3 == 1) {
                    const QString floor = QString::number(1 + random.bounded(2));
                    const LodgingPlace target{
                        QStringLiteral("A"), floorText(floor),
                        roomNumberText(floor, QString::number(1 + random.bounded(roomsPerFloor)))};
                    const ResidentResult moved =
                        transferResident(db, lodged.at(random.bounded(int(lodged.size()))), target, name);
                    if (moved.written())
                        ++tally->transferred;
                    else if (moved.question != ResidentResult::Question::RoomFull &&
                             moved.refusal != ResidentRefusal::SameRoom)
                        tally->faults << QStringLiteral("transfer: %1").arg(refusalMessage(moved.refusal));
                }

                if (round % 5 == 2) {
                    RoomDetails details;
                    details.louhao = QStringLiteral("C");
                    details.biaopei = 3;
                    details.readingDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
                    details.operatorName = name;
                    tally->roomsCreated += int(createRooms(
                        db, details,
                        batchRooms(parseRange(QStringLiteral("1-2")), parseRange(QStringLiteral("1-3")))));
                }
                if (round == 3 &&
                    addAccountFromForm(db, QStringLiteral("值班"), QStringLiteral("pw0001"), false, false, name)
                        .isEmpty())
                    ++tally->accountsCreated;
                ledgerRound(db, name, round, lodged, tally);
            } catch (const AppError &e) {
                tally->faults << e.text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The occupancy table's rows, in key order, as texts.
QStringList occupancyRows(const QSqlDatabase &db)
{
    return selectTexts(
        db, QStringLiteral("select coalesce(cast(fj_id as text),'-')||'|'||coalesce(louhao,'')||'|'||"
                           "coalesce(louceng,'')||'|'||coalesce(fangjianhao,'')||'|'||"
                           "cast(dangqianren as text)||'|'||cast(biaopeiren as text)||'|'||"
                           "coalesce(peop,'') from sgxx order by fj_id, louhao, louceng, "
                           "fangjianhao"));
}

} // namespace

void TestConcurrency::operatorsAtOnce_data()
{
    QTest::addColumn<int>("operators");
    QTest::addColumn<int>("rounds");
    QTest::newRow("two operators") << 2 << 30;
    QTest::newRow("four operators") << 4 << 20;
}

void TestConcurrency::operatorsAtOnce()
{
    QFETCH(int, operators);
    QFETCH(int, rounds);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("A"), QStringLiteral("1-2"), QStringLiteral("1-%1").arg(roomsPerFloor));
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    // One resident in a building of his own, for the fee everyone enters.
    addRoomBlock(db, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"));
    addResident(db, QStringLiteral("固定住户"), QStringLiteral("B"), floorText(QStringLiteral("1")),
                roomNumberText(QStringLiteral("1"), QStringLiteral("1")));
    rebuildOccupancy(db);

    std::vector<OperatorTally> tallies(static_cast<size_t>(operators));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < operators; ++i)
        threads.emplace_back(QThread::create(runOperator, folder.path(), i, rounds, &tallies[size_t(i)]));
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait());

    OperatorTally total;
    for (const OperatorTally &t : tallies) {
        QVERIFY2(t.faults.isEmpty(), qPrintable(t.faults.join(QLatin1Char('\n'))));
        total.checkedIn += t.checkedIn;
        total.roomFull += t.roomFull;
        total.transferred += t.transferred;
        total.roomsCreated += t.roomsCreated;
        total.accountsCreated += t.accountsCreated;
        total.visitors += t.visitors;
        total.lateReturns += t.lateReturns;
        total.feesAdded += t.feesAdded;
        total.feesPaid += t.feesPaid;
        total.repairsClosed += t.repairsClosed;
    }
    // The ledgers: every record written once; what all went for was written by one of them.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fangke")), total.visitors);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from wangui")), total.lateReturns);
    QCOMPARE(total.feesAdded, 1);
    QCOMPARE(total.feesPaid, 1);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from zhusufei")), 1);
    QCOMPARE(total.repairsClosed, 1);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from baoxiu")), operators);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from weisheng")), 1);
    // Every check-in that said it wrote is there, once; the beds ran out, so some were refused.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from ryxx where louhao='A'")), total.checkedIn);
    QCOMPARE(total.checkedIn + total.roomFull, operators * rounds);
    QVERIFY(total.roomFull > 0);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(distinct chuanghao) from ryxx where louhao='A'")),
             total.checkedIn);
    // No room holds more residents than beds, counted from the residents themselves.
    QCOMPARE(
        scalarInt(db, QStringLiteral("select count(*) from fjset as f where f.biaopei < (select count(*) "
                                     "from ryxx as r where r.fj_id=f.id)")),
        0);
    // The block of rooms and the account exist once, whoever created them.
    QCOMPARE(total.roomsCreated, 6);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset where louhao='C'")), 6);
    QCOMPARE(total.accountsCreated, 1);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from zhanghao where zhanghao='值班'")), 1);
    // The occupancy table is what the residents make of it.
    const QStringList stored = occupancyRows(db);
    rebuildOccupancy(db);
    QCOMPARE(stored, occupancyRows(db));
    QCOMPARE(scalarInt(db, QStringLiteral("select sum(dangqianren) from sgxx where louhao='A'")),
             total.checkedIn);
}

QTEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
