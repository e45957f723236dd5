#include "db/connection.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "generatedoccupancy.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"
#include "seed.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// Every occupancy row without its key, sorted: a rebuild of chosen rooms gives new keys to the rows it
// writes, so the rows are compared as a set.
QStringList occupancySet(const QSqlDatabase &db)
{
    QStringList rows = selectTexts(db, QStringLiteral("select quote(fj_id)||'|'||quote(louhao)||'|'||"
                                                      "quote(louceng)||'|'||quote(fangjianhao)||'|'||"
                                                      "quote(dangqianren)||'|'||quote(biaopeiren)||'|'||"
                                                      "quote(peop) from sgxx"));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The write, with the rooms of the resident before and after it rebuilt alone when that is exact.
bool changeResident(const QSqlDatabase &db, int id, const std::function<int()> &write)
{
    Transaction transaction(db);
    OccupancyChange change(db);
    change.addResidents({id});
    const int written = write();
    change.addResidents({written});
    change.apply();
    transaction.commit();
    return !change.rebuiltWhole();
}

} // namespace

class TestOccupancyChange : public QObject
{
    Q_OBJECT
private slots:
    void sameRowsAsWholeRebuild_data();
    void sameRowsAsWholeRebuild();
    void otherRoomsKeepTheirRows();
    void anotherConnectionsBlanksAreNoticed();
    void ownWideBlankRebuildsWhole();
    void stampSparesTheFirstRebuild_data();
    void stampSparesTheFirstRebuild();
};

void TestOccupancyChange::sameRowsAsWholeRebuild_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rooms");
    QTest::addColumn<int>("residents");
    QTest::addColumn<bool>("blanks");
    QTest::newRow("crowded, blanks") << 4u << 30 << 400 << true;
    QTest::newRow("sparse, blanks") << 5u << 300 << 120 << true;
    QTest::newRow("crowded") << 14u << 30 << 400 << false;
    QTest::newRow("sparse") << 15u << 300 << 120 << false;
    QTest::newRow("larger") << 16u << 800 << 1500 << false;
    QTest::newRow("rooms only") << 17u << 40 << 0 << false;
}

// Check-ins, check-outs, returns, moves, renames and deletes at random, each followed by the rebuild of its
// rooms, compared after every one with what the whole rebuild makes of the same rows.
void TestOccupancyChange::sameRowsAsWholeRebuild()
{
    QFETCH(quint32, seed);
    QFETCH(int, rooms);
    QFETCH(int, residents);
    QFETCH(bool, blanks);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillGenerated(db, seed, rooms, residents, blanks ? Blanks::Mixed : Blanks::None);
    rebuildOccupancy(db);
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    const auto anyOf = [&](const QString &statement) {
        const QStringList ids = selectTexts(db, statement);
        return ids.isEmpty() ? 0 : ids.at(pick(int(ids.size()))).toInt();
    };
    int byRoom = 0;
    for (int step = 0; step < 80; ++step) {
        const int lodged = anyOf(QStringLiteral("select id from ryxx where tfsj is null or tfsj=''"));
        const int out = anyOf(QStringLiteral("select id from ryxx where tfsj<>''"));
        const int room = anyOf(QStringLiteral("select id from fjset"));
        const SqlParams roomTexts = {{QStringLiteral("room"), room}};
        const int kind = pick(6);
        const QString what = QStringLiteral("step %1, kind %2").arg(step).arg(kind);
        bool alone = false;
        switch (kind) {
        case 0: // a check-in into a room, or into texts of no room
            alone = changeResident(db, 0, [&] {
                return int(runInsert(
                    db,
                    room && pick(4) ? QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,"
                                                     "fangjianhao,chuanghao) select id,'新'||id,louhao,"
                                                     "louceng,fangjianhao,'9'||id from fjset where id=:room")
                                    : QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao) "
                                                     "values('外来','9','1楼','101')"),
                    roomTexts));
            });
            break;
        case 1: // a check-out
            alone = changeResident(db, lodged, [&] {
                runChange(db, QStringLiteral("update ryxx set tfsj='2026-12-13 00:00:00.000' where id=:id"),
                          {{QStringLiteral("id"), lodged}});
                return lodged;
            });
            break;
        case 2: // back from a check-out
            alone = changeResident(db, out, [&] {
                runChange(db, QStringLiteral("update ryxx set tfsj=null where id=:id"),
                          {{QStringLiteral("id"), out}});
                return out;
            });
            break;
        case 3: // a move to another room
            alone = changeResident(db, lodged, [&] {
                runChange(
                    db,
                    QStringLiteral("update ryxx set (fj_id,louhao,louceng,fangjianhao)=(select id,louhao,"
                                   "louceng,fangjianhao from fjset where id=:room) where id=:id"),
                    {{QStringLiteral("room"), room}, {QStringLiteral("id"), lodged}});
                return lodged;
            });
            break;
        case 4: // a new name, or none
            alone = changeResident(db, lodged, [&] {
                runChange(db, QStringLiteral("update ryxx set xingming=:name where id=:id"),
                          {{QStringLiteral("name"), pick(3) ? QStringLiteral("改%1").arg(step) : QString()},
                           {QStringLiteral("id"), lodged}});
                return lodged;
            });
            break;
        default: // a delete
            alone = changeResident(db, lodged, [&] {
                runChange(db, QStringLiteral("delete from ryxx where id=:id"),
                          {{QStringLiteral("id"), lodged}});
                return 0;
            });
            break;
        }
        byRoom += alone ? 1 : 0;
        const QStringList changed = occupancySet(db);
        rebuildOccupancy(db);
        const QStringList whole = occupancySet(db);
        QVERIFY2(changed == whole, qPrintable(what));
    }
    // With blanks in the file every write falls back to the whole rebuild; without, most go room by room.
    if (blanks)
        QCOMPARE(byRoom, 0);
    else if (residents > 0)
        QVERIFY2(byRoom > 40, qPrintable(QString::number(byRoom)));
}

// A check-in, a move and a check-out through the stores leave every other room's row as it was stored.
void TestOccupancyChange::otherRoomsKeepTheirRows()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1-3"), QStringLiteral("1-4"));
    const QString untouched = QStringLiteral("select group_concat(id||':'||fangjianhao) from sgxx where "
                                             "fangjianhao not in ('101','102','103')");
    const QString before = scalar(db, untouched).toString();
    ResidentInput input;
    input.xingming = QStringLiteral("张三");
    input.sex = QStringLiteral("男");
    input.chuanghao = QStringLiteral("110101199001011234");
    input.louhao = QStringLiteral("1");
    input.louceng = QStringLiteral("1楼");
    input.fangjianhao = QStringLiteral("101");
    input.ruzhushijian = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    const ResidentResult lodged = saveResident(db, input, QStringLiteral("admin"));
    QVERIFY(lodged.written());
    QVERIFY(lodged.id > 0);
    QCOMPARE(transferResident(db, lodged.id,
                              {QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102")},
                              QStringLiteral("admin"))
                 .refusal,
             ResidentRefusal::None);
    QCOMPARE(scalar(db, QStringLiteral("select peop from sgxx where fangjianhao='102'")).toString(),
             QStringLiteral("张三"));
    QCOMPARE(scalarInt(db, QStringLiteral("select dangqianren from sgxx where fangjianhao='101'")), 0);
    checkOutResidents(db, {lodged.id}, QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QStringLiteral("admin"));
    QCOMPARE(scalarInt(db, QStringLiteral("select sum(dangqianren) from sgxx")), 0);
    QCOMPARE(scalar(db, untouched).toString(), before);
    const QStringList changed = occupancySet(db);
    rebuildOccupancy(db);
    QCOMPARE(changed, occupancySet(db));
}

// What the program remembers of the file's texts holds only until another connection writes: a resident
// stored by another program with blanks around the room number joins the room at the next check-in.
void TestOccupancyChange::anotherConnectionsBlanksAreNoticed()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    const int first = addResident(db, QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1楼"),
                                  QStringLiteral("101"), QString(), QStringLiteral("1"));
    rebuildOccupancy(db);
    QVERIFY(changeResident(db, first, [&] { return first; }));

    QSqlDatabase other = openDatabase(folder.databasePath(), QStringLiteral("another program"));
    runChange(other, QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao,chuanghao) "
                                    "values('乙','1','1楼',' 101 ','2')"));
    other.close();
    QSqlDatabase::removeDatabase(QStringLiteral("another program"));

    QVERIFY(!changeResident(db, first, [&] { return first; }));
    // Residents go in the order of their stored texts: " 101 " before "101".
    QCOMPARE(scalar(db, QStringLiteral("select peop from sgxx where fangjianhao='101'")).toString(),
             QStringLiteral("乙  甲"));
}

// The program's own write of a text that the occupancy trims (an ideographic space) rebuilds as a whole.
void TestOccupancyChange::ownWideBlankRebuildsWhole()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    const int first = addResident(db, QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1楼"),
                                  QStringLiteral("101"), QString(), QStringLiteral("1"));
    rebuildOccupancy(db);
    QVERIFY(changeResident(db, first, [&] { return first; }));
    const bool byRoom = changeResident(db, 0, [&] {
        return int(
            runInsert(db, QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao,chuanghao) "
                                         "values('乙','1','1楼','101\u3000','2')")));
    });
    QVERIFY(!byRoom);
    QCOMPARE(scalar(db, QStringLiteral("select peop from sgxx where fangjianhao='101'")).toString(),
             QStringLiteral("甲  乙"));
    // Known now: the next write of the same file is rebuilt as a whole too.
    QVERIFY(!changeResident(db, first, [&] { return first; }));
}

void TestOccupancyChange::stampSparesTheFirstRebuild_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("wholeRebuild");
    QTest::newRow("this program wrote last") << QString() << false;
    QTest::newRow("another program's resident")
        << QStringLiteral("insert into ryxx(xingming,louhao,louceng,fangjianhao,chuanghao) "
                          "values('乙','1','1楼','102','2')")
        << true;
    QTest::newRow("another program's room")
        << QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼','109',2)")
        << true;
    QTest::newRow("the stamp edited") << QStringLiteral("update shezhi set zhi='1 sgxx_whole'") << true;
    QTest::newRow("write-ahead log") << QStringLiteral("PRAGMA journal_mode=WAL") << true;
}

// A file this program wrote last needs no whole rebuild at the next start: its stamp tells. A write of
// another program in between, or a file whose commits leave no counter, is rebuilt as a whole.
void TestOccupancyChange::stampSparesTheFirstRebuild()
{
    QFETCH(QString, between);
    QFETCH(bool, wholeRebuild);
    TestFolder folder(TestFolder::Engine::File);
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-3"));
    ResidentInput input;
    input.xingming = QStringLiteral("甲");
    input.sex = QStringLiteral("男");
    input.chuanghao = QStringLiteral("1");
    input.louhao = QStringLiteral("1");
    input.louceng = QStringLiteral("1楼");
    input.fangjianhao = QStringLiteral("101");
    input.ruzhushijian = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    const int first = saveResident(db, input, QStringLiteral("admin")).id;
    QVERIFY(first > 0);
    QVERIFY(changeResident(db, first, [&] { return first; }));
    // A row no rebuild would make: it stays only as long as nothing rebuilds the whole table.
    {
        Transaction transaction(db);
        runChange(db, QStringLiteral("insert into sgxx(louhao,louceng,fangjianhao,dangqianren,biaopeiren) "
                                     "values('9','9楼','999',0,0)"));
        transaction.commit();
    }
    const QString path = folder.databasePath();
    const QString name = db.connectionName();
    db.close();
    if (!between.isEmpty()) {
        QSqlDatabase other = openDatabase(path, QStringLiteral("another program"));
        runSelect(other, between);
        other.close();
        QSqlDatabase::removeDatabase(QStringLiteral("another program"));
    }

    db = openDatabase(path, name);
    QCOMPARE(changeResident(db, first, [&] { return first; }), !wholeRebuild);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sgxx where louhao='9'")),
             wholeRebuild ? 0 : 1);
    // Every later write of the session goes room by room again.
    QVERIFY(changeResident(db, first, [&] { return first; }));
}

QTEST_MAIN(TestOccupancyChange)
#include "tst_occupancychange.moc"
