/*
 * Checks how the rooms store counts and lists a block of rooms, and how it writes one into a test
 * database. Each data row gives a floor range and a room range: batchSize must return their
 * product as a 64-bit count, and batchRooms must list that many places, or none once the count
 * passes 10000. The last test feeds 250 places to createRooms and records every progress callback.
 */
#include "rooms/roomstore.h"
#include "testsupport.h"

#include <QTest>
#include <limits>

// The rooms store over a real file, without widgets.
class TestRoomStore : public QObject
{
    Q_OBJECT
private slots:
    void batchSizes_data();
    void batchSizes();
    void progressOfLargeBlock();
};

void TestRoomStore::batchSizes_data()
{
    QTest::addColumn<int>("firstFloor");
    QTest::addColumn<int>("lastFloor");
    QTest::addColumn<int>("firstRoom");
    QTest::addColumn<int>("lastRoom");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qsizetype>("batch");
    // 100 floors by 100 rooms make 10000, the largest block listed. The first place is floor 1,
    // room 1, composed as 101; the last is floor 100, room 100, composed as 100100.
    QTest::newRow("at the bound") << 1 << 100 << 1 << 100 << qint64(10000) << qsizetype(10000);
    // 101 floors make 10100, so the count is still returned but the list comes back empty.
    QTest::newRow("above the bound") << 1 << 101 << 1 << 100 << qint64(10100) << qsizetype(0);
    // Found by fuzzing ("1-009100099", "2-0"): nine million floors walked for an empty room range.
    QTest::newRow("empty room range, wide floors") << 1 << 9100099 << 2 << 0 << qint64(0) << qsizetype(0);
    // Found by fuzzing: ranges a caller builds without the parser; their product overflowed.
    QTest::newRow("ranges wider than a count") << -2141188095 << 1825244672 << -2141188095 << 1825244672
                                               << std::numeric_limits<qint64>::max() << qsizetype(0);
}

void TestRoomStore::batchSizes()
{
    QFETCH(int, firstFloor);
    QFETCH(int, lastFloor);
    QFETCH(int, firstRoom);
    QFETCH(int, lastRoom);
    QFETCH(qint64, size);
    QFETCH(qsizetype, batch);
    const NumberRange floors{firstFloor, lastFloor};
    const NumberRange rooms{firstRoom, lastRoom};
    QCOMPARE(batchSize(floors, rooms), size);
    const QList<RoomPlace> places = batchRooms(floors, rooms);
    QCOMPARE(places.size(), batch);
    if (batch > 0) {
        QCOMPARE(places.first(), (RoomPlace{QStringLiteral("1楼"), QStringLiteral("101")}));
        QCOMPARE(places.last(), (RoomPlace{QStringLiteral("100楼"), QStringLiteral("100100")}));
    }
}

void TestRoomStore::progressOfLargeBlock()
{
    TestFolder folder;
    QList<qsizetype> reported;
    createRooms(folder.db(), roomDetails(QStringLiteral("1"), 0), batchRooms({1, 5}, {1, 50}),
                [&reported](qsizetype done) { reported << done; });
    // 5 floors by 50 rooms give 250 rows, reported at 100 and 200 and then once more at 250.
    QCOMPARE(reported, (QList<qsizetype>{100, 200, 250}));
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), 250);
}

QTEST_MAIN(TestRoomStore)
#include "tst_roomstore.moc"
