#include "app/mainwindow.h"
#include "grid/datagrid.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"
#include "residentsdriver.h"
#include "seed.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

// Another operator's check-in, made through a connection of its own, reaches the residents list of a window
// that is already open: by F5, by the 刷新 button, and on a server by itself through the commit's notice.
class TestOtherOperators : public QObject
{
    Q_OBJECT
private slots:
    void othersCheckInIsShown_data();
    void othersCheckInIsShown();
};

namespace {

ResidentInput newcomer(const QString &name)
{
    ResidentInput input;
    input.xingming = name;
    input.sex = QStringLiteral("男");
    input.bumen = QStringLiteral("计算机系");
    input.louhao = QStringLiteral("1");
    input.louceng = QStringLiteral("1楼");
    input.fangjianhao = QStringLiteral("102");
    input.ruzhushijian = QDateTime(QDate(2026, 9, 1), QTime(9, 0));
    return input;
}

} // namespace

void TestOtherOperators::othersCheckInIsShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5") << QStringLiteral("F5");
    QTest::newRow("刷新 button") << QStringLiteral("button");
    QTest::newRow("notice") << QStringLiteral("notice");
}

void TestOtherOperators::othersCheckInIsShown()
{
    QFETCH(QString, how);
    ResidentsSession s;
    addRoomBlock(s.db(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("1"));
    if (how == QLatin1String("notice") && !s.folder.onServer())
        QSKIP("a file has no notices: another program's writes are read by F5");
    s.start();
    QCOMPARE(s.shownNames(), QStringList{QStringLiteral("张三")});

    // The other operator: a connection of its own, through the same store the page uses.
    const ResidentResult other =
        saveResident(s.db(), newcomer(QStringLiteral("李四")), QStringLiteral("前台二"));
    QVERIFY2(other.written(), qPrintable(refusalMessage(other.refusal) + other.questionText));

    if (how == QLatin1String("F5")) {
        // The key belongs to the window the operator works in.
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.window.get(),
                        Qt::Key_F5);
    } else if (how == QLatin1String("button"))
        s.window->findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(s.shownNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}),
                              5000);
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：2人"));
}

QTEST_MAIN(TestOtherOperators)
#include "tst_otheroperators.moc"
