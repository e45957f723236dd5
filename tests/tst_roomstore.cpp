#include "rooms/roomstore.h"
#include "testsupport.h"

#include <QTest>

// The rooms store over a real file, without widgets.
class TestRoomStore : public QObject
{
    Q_OBJECT
private slots:
    void progressOfLargeBlock();
};

void TestRoomStore::progressOfLargeBlock()
{
    TestFolder folder;
    QList<qsizetype> reported;
    createRooms(folder.db(), roomDetails(QStringLiteral("1"), 0), batchRooms({1, 5}, {1, 50}),
                [&reported](qsizetype done) { reported << done; });
    QCOMPARE(reported, (QList<qsizetype>{100, 200, 250}));
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), 250);
}

QTEST_MAIN(TestRoomStore)
#include "tst_roomstore.moc"
