/*
 * Drives the main window through a ResidentsSession and checks what the residents page shows
 * against direct reads of the database. checkInEndToEnd seeds rooms and a resident, fills the form
 * by keys and text, and clicks the check-in button. It then checks the stored row, the
 * occupancyChanged signal, the occupancy grid on the second tab, the footers and the cleared form.
 * departmentsFollowWrites runs a table of check-ins and corrections and after each compares the
 * department drop-down with a grouped select.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <functional>

// Walks through the main window that check residents in and reload the other pages.
class TestResidentWalks : public QObject
{
    Q_OBJECT
private slots:
    void checkInEndToEnd();
    void departmentsFollowWrites();
};

// The walk of a check-in through the main window, from the menu button to both lists reloaded.
void TestResidentWalks::checkInEndToEnd()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 2);
    addRoom(s.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    // Gives the seeded resident a department so the drop-down starts with exactly one entry.
    runChange(s.db(), QStringLiteral("update ryxx set bumen='后勤部'"));
    // Rebuilt before start so the occupancy table already covers the three seeded rooms and the
    // seeded resident.
    rebuildOccupancy(s.db());
    s.start();
    auto *pages = s.window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    QCOMPARE(pages->currentWidget(), s.page);
    QCOMPARE(s.grid()->shownRowCount(), 1);
    // Three rooms but only buildings 1 and 2, hence two entries.
    QCOMPARE(s.building()->count(), 2);
    QCOMPARE(s.department()->itemText(0), QStringLiteral("后勤部"));
    QCOMPARE(s.checkIn()->date(), QDate::currentDate());

    QTest::keyClick(s.building(), Qt::Key_Down);
    QCOMPARE(s.building()->currentText(), QStringLiteral("1"));
    QTest::keyClick(s.floor(), Qt::Key_Down);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("1楼"));
    QTest::keyClick(s.room(), Qt::Key_Down);
    QTest::keyClick(s.room(), Qt::Key_Down);
    QCOMPARE(s.room()->currentText(), QStringLiteral("102"));
    s.name()->setText(QStringLiteral("张三"));
    s.sex()->setEditText(QStringLiteral("男"));
    s.mobile()->setText(QStringLiteral("13800000000"));
    s.department()->setEditText(QStringLiteral("财务部"));
    s.identity()->setPlainText(QStringLiteral("110101199001011237"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    s.click("RzBitBtn3");

    QCOMPARE(scalar(s.db(), QStringLiteral("select fangjianhao||'/'||bumen||'/'||moblie from ryxx "
                                           "where xingming='张三'"))
                 .toString(),
             QStringLiteral("102/财务部/13800000000"));
    // The occupancy table is rebuilt; the occupancy page, hidden now, shows it when the tab is shown.
    QCOMPARE(occupancy.count(), 1);
    // Each entry reads building/floor/room:lodged/capacity:names, so room 102 now holds the new
    // resident at 1/2 while building 2's room stays at 0/2.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/2:李四;1/1楼/102:1/2:张三;2/1楼/101:0/2:"));
    auto *occupancyGrid = s.window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QVERIFY(occupancyGrid);
    const int residentsTab = pages->currentIndex();
    pages->setTabVisible(1, true);
    pages->setCurrentIndex(1);
    QCOMPARE(occupancyGrid->shownRowCount(), 3);
    QStringList lodged;
    for (int row = 0; row < occupancyGrid->shownRowCount(); ++row)
        lodged << occupancyGrid->table()->text(occupancyGrid->sourceRow(row), QStringLiteral("peop"));
    QVERIFY2(lodged.contains(QStringLiteral("张三")), qPrintable(lodged.join(u',')));
    pages->setCurrentIndex(residentsTab);
    // Back on the residents tab, the grid holds the seeded 李四 and the new 张三, and the footers
    // count two checked in and none checked out.
    QCOMPARE(s.grid()->shownRowCount(), 2);
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：2人"));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:0"));
    // A successful check-in empties the name field and appends 财务部 after the seeded 后勤部.
    QCOMPARE(s.name()->text(), QString());
    QCOMPARE(s.department()->count(), 2);
    QCOMPARE(s.department()->itemText(1), QStringLiteral("财务部"));
}

// The departments drop-down after each write equals a fresh read of the file, though a write that
// neither brings a new department nor leaves one keeps the list without reading it.
void TestResidentWalks::departmentsFollowWrites()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    s.start();
    // Reads the distinct departments sorted, the list the drop-down is expected to equal.
    const auto fresh = [&s] {
        QStringList items;
        QSqlQuery query =
            runSelect(s.db(), QStringLiteral("select bumen from ryxx group by bumen order by bumen"));
        while (query.next())
            items << query.value(0).toString();
        return items;
    };
    const auto checkIn = [&s](const QString &name, const QString &department) {
        s.fill(name, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
        s.department()->setEditText(department);
        s.click("RzBitBtn3");
    };
    // Loads the resident's row into the form by double-click, then saves the change with the
    // correction button.
    const auto correct = [&s](const QString &name, const QString &department) {
        s.doubleClickRow(s.shownRowOf(name));
        s.department()->setEditText(department);
        s.click("RzBitBtn6");
    };
    // Each step runs against the state left by the ones before, so the order matters: 张三 must
    // exist before being corrected.
    const struct
    {
        const char *step;
        std::function<void()> write;
        QStringList listed;
    } steps[] = {
        {"a new department",
         [&] { checkIn(QStringLiteral("张三"), QStringLiteral("机械学院")); },
         {QStringLiteral("机械学院")}},
        {"a listed one, typed with blanks",
         [&] { checkIn(QStringLiteral("李四"), QStringLiteral(" 机械学院 ")); },
         {QStringLiteral("机械学院")}},
        {"a correction to another",
         [&] { correct(QStringLiteral("张三"), QStringLiteral("信息学院")); },
         {QStringLiteral("信息学院"), QStringLiteral("机械学院")}},
        {"a correction keeping it",
         [&] { correct(QStringLiteral("张三"), QStringLiteral("信息学院")); },
         {QStringLiteral("信息学院"), QStringLiteral("机械学院")}},
        {"the last one leaves",
         [&] { correct(QStringLiteral("李四"), QStringLiteral("信息学院")); },
         {QStringLiteral("信息学院")}},
    };
    // The blank-padded department in step two is trimmed to a listed one, and in the last step 李四
    // leaves 机械学院 with nobody, so it drops out.
    for (const auto &step : steps) {
        step.write();
        QCOMPARE(fresh(), step.listed);
        QVERIFY2(itemTexts(s.department()) == step.listed,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step.step),
                                                         itemTexts(s.department()).join(u','))));
        // After each write the department field is left empty rather than showing the saved value.
        QCOMPARE(s.department()->currentText(), QString());
    }
}

QTEST_MAIN(TestResidentWalks)
#include "tst_residentwalks.moc"
