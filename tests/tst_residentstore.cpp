/*
 * Checks checkedOutCount on a TestFolder database, with an empty SqlCondition and with one binding
 * its value through placeholder f0.
 */
#include "db/sqlcondition.h"
#include "residents/residentstore.h"
#include "testsupport.h"

#include <QTest>

// The residents store over a real file, without widgets.
class TestResidentStore : public QObject
{
    Q_OBJECT
private slots:
    void checkedOutCountTakesBoundCondition();
};

void TestResidentStore::checkedOutCountTakesBoundCondition()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addResident(db, QStringLiteral("甲"), QStringLiteral("O'Neil"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    addResident(db, QStringLiteral("乙"), QStringLiteral("O'Neil"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(db, QStringLiteral("丙"), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"),
                QStringLiteral("2016-03-01 00:00:00.000"));
    // Only the first and third residents get the time argument; the empty condition counts both.
    QCOMPARE(checkedOutCount(db, SqlCondition{}), 2);
    const SqlCondition building{QStringLiteral("(louhao=:f0)"),
                                {{QStringLiteral("f0"), QStringLiteral("O'Neil")}}};
    // Of the two with louhao O'Neil only the first has the time, giving 1; the apostrophe stays in
    // the bound value.
    QCOMPARE(checkedOutCount(db, building), 1);
}

QTEST_MAIN(TestResidentStore)
#include "tst_residentstore.moc"
