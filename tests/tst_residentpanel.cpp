/*
 * Tests the residents page's entry panel through ResidentsSession. Each test seeds rooms and
 * residents, starts the page, fills the panel's widgets and clicks buttons by object name, with
 * answerModal or clickAnswering replying to any message box. In these tests, RzBitBtn3 checks a
 * resident in, RzBitBtn6 modifies the row last loaded by a double-click, and RzBitBtn13 empties
 * the panel. After each action the tests compare ryxx rows, the occupancy dump, the number of
 * occupancyChanged signals and what the panel still shows; a refused or failed save must leave all
 * of them as they were. The building, floor and room drop-downs are checked as a cascade.
 */
#include "db/sql.h"
#include "grid/datagrid.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"
#include "ui/datepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The residents page's entry panel: check-in, modify, the checks before a write, the room cascade.
class TestResidentPanel : public QObject
{
    Q_OBJECT
private slots:
    void checkIn();
    void refusals_data();
    void refusals();
    void checkOutGivenAtCheckIn();
    void failedRebuildWritesNothing();
    void modifyAsksForDoubleClickFirst();
    void modifyWritesTheLoadedRow();
    void modifyRefusesNameOfLodgedResident();
    void modifyKeepsStoredCheckOut();
    void doubleClickLoadsRow_data();
    void doubleClickLoadsRow();
    void tickingCheckOutShowsToday();
    void cascadeFollowsOperator();
    void newButtonClearsPanel_data();
    void newButtonClearsPanel();
    void identityNumberAsked_data();
    void identityNumberAsked();
    void storedIdentityNotAskedAgain();
};

void TestResidentPanel::checkIn()
{
    ResidentsSession s;
    const int roomId = addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    // Blanks around the name and room are trimmed before the write, so 张三 and 101 are stored.
    s.fill(QStringLiteral("  张三 "), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral(" 101"));
    s.sex()->setEditText(QStringLiteral("男"));
    // A mobile of blanks only is stored as NULL, as is the department left empty.
    s.mobile()->setText(QStringLiteral("   "));
    // The identity number loses its trailing newline and is stored in chuanghao.
    s.identity()->setPlainText(QStringLiteral("110101199001011237\n"));
    s.checkIn()->setDate(QDate(2016, 2, 13));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    s.click("RzBitBtn3");

    // typeof(fj_id) shows that the room id is stored as an integer, not as text.
    QSqlQuery q =
        runSelect(s.db(), QStringLiteral("select fj_id, typeof(fj_id), xingming, sex, old, moblie is "
                                         "null, bumen is null, louhao, louceng, fangjianhao, "
                                         "chuanghao, ruzhushijian, tfsj is null, dengjiren from ryxx"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), roomId);
    QCOMPARE(q.value(1).toString(), QStringLiteral("integer"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("男"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("99"));
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("1楼"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("101"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("110101199001011237"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("2016-02-13 00:00:00.000"));
    // tfsj stays NULL while the check-out box is unticked.
    QCOMPARE(q.value(12).toInt(), 1);
    // 登记人 is the account logged in.
    QCOMPARE(q.value(13).toString(), QStringLiteral("admin"));
    QVERIFY(!q.next());

    // One save gives one occupancyChanged.
    QCOMPARE(occupancy.count(), 1);
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/4:张三"));
    // The panel is emptied but keeps sex and check-in date for the next entry.
    QCOMPARE(s.name()->text(), QString());
    QCOMPARE(s.building()->currentText(), QString());
    QCOMPARE(s.room()->currentText(), QString());
    QCOMPARE(s.identity()->toPlainText(), QString());
    QCOMPARE(s.sex()->currentText(), QStringLiteral("男"));
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    // The grid and its footers already show the new resident.
    QCOMPARE(s.grid()->shownRowCount(), 1);
    QCOMPARE(footerOf(s.grid(), QStringLiteral("ruzhushijian")), QStringLiteral("入住：1人"));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:0"));
}

void TestResidentPanel::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("message");
    // The message expected when the same inputs are applied by modifying 张三's row; empty means the
    // modify is written.
    QTest::addColumn<QString>("modifyMessage");
    const QString incomplete = QStringLiteral("信息不完整！");
    const QString registered = QStringLiteral("该人员已经登记！");
    const QString noRoom = QStringLiteral("没有该房间号！");
    const QString accepted;
    QTest::newRow("no name") << QString() << u"1"_s << u"1楼"_s << u"101"_s << incomplete << incomplete;
    // A tab counts as a blank, so the name is empty.
    QTest::newRow("name of blanks") << u"  \t"_s << u"1"_s << u"1楼"_s << u"101"_s << incomplete
                                    << incomplete;
    QTest::newRow("no building") << u"王五"_s << QString() << u"1楼"_s << u"101"_s << incomplete
                                 << incomplete;
    // A floor of one blank is empty too.
    QTest::newRow("no floor") << u"王五"_s << u"1"_s << u" "_s << u"101"_s << incomplete << incomplete;
    QTest::newRow("no room") << u"王五"_s << u"1"_s << u"1楼"_s << QString() << incomplete << incomplete;
    // The checks run in order: an empty input is reported before a duplicate or a missing room.
    QTest::newRow("empty before duplicate")
        << u"李四"_s << u"9"_s << u"1楼"_s << QString() << incomplete << incomplete;
    // Modify of 张三 may keep its name. Duplicates are judged among lodged residents only: the name of
    // 李四, who checked out, passes to the room check.
    QTest::newRow("lodged name") << u"张三"_s << u"1"_s << u"1楼"_s << u"101"_s << registered << accepted;
    QTest::newRow("checked-out name") << u"李四"_s << u"9"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
    // The name is trimmed before the duplicate check, so it matches lodged 张三.
    QTest::newRow("trimmed name matches")
        << u" 张三 "_s << u"1"_s << u"1楼"_s << u"101"_s << registered << accepted;
    // On check-in, the duplicate name is reported before the missing room; when modifying 张三
    // himself, the name passes and the room check refuses.
    QTest::newRow("duplicate before room")
        << u"张三"_s << u"9"_s << u"9楼"_s << u"901"_s << registered << noRoom;
    // Building 9 has no room at all.
    QTest::newRow("unknown building") << u"王五"_s << u"9"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
    // Every text is offered by its drop-down, yet together they name no room.
    QTest::newRow("room of another floor") << u"王五"_s << u"1"_s << u"2楼"_s << u"101"_s << noRoom << noRoom;
    // The trailing U+3000 is not removed, so 1 followed by it names no building and the room check
    // refuses it.
    QTest::newRow("full-width blank kept")
        << u"王五"_s << u"1\u3000"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
}

void TestResidentPanel::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, building);
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, message);
    QFETCH(QString, modifyMessage);
    ResidentsSession s;
    // Two rooms in building 1, on 1楼 and 2楼, so 2楼 with 101 names no room even though each text
    // exists.
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    // 李四 has checked out, which frees his name.
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    rebuildOccupancy(s.db());
    s.start();
    // Dumps taken to show that a refusal writes nothing.
    const QString residentsBefore = residentDump(s.db());
    const QString occupancyBefore = occupancyDump(s.db());
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);

    s.fill(name, building, floor, room);
    QCOMPARE(s.clickAnswering("RzBitBtn3"), message);
    QCOMPARE(residentDump(s.db()), residentsBefore);
    QCOMPARE(occupancyDump(s.db()), occupancyBefore);
    QCOMPARE(occupancy.count(), 0);
    // A refused save leaves the panel as it was, for the operator to correct.
    QCOMPARE(s.name()->text(), name);

    // Modify runs the same checks on the loaded row (张三 may keep its own name).
    s.doubleClickRow(s.shownRowOf(QStringLiteral("张三")));
    // The double-click overwrote the panel with 张三's row, so the inputs are filled again.
    s.fill(name, building, floor, room);
    // An accepted modify writes 张三's row and signals once; a refused one leaves ryxx as dumped and
    // signals nothing.
    if (modifyMessage.isEmpty()) {
        s.click("RzBitBtn6");
        QCOMPARE(occupancy.count(), 1);
    } else {
        QCOMPARE(s.clickAnswering("RzBitBtn6"), modifyMessage);
        QCOMPARE(residentDump(s.db()), residentsBefore);
        QCOMPARE(occupancy.count(), 0);
    }
}

void TestResidentPanel::checkOutGivenAtCheckIn()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    s.fill(QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // A check-out never comes before the check-in.
    s.checkIn()->setDate(QDate(2017, 4, 1));
    // Ticking enables the picker so a check-out date can be given.
    s.checkOut()->checkBox()->click();
    s.checkOut()->picker()->setDate(QDate(2017, 5, 1));
    s.click("RzBitBtn3");
    // The check-out is written together with the check-in.
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2017-05-01 00:00:00.000"));
    // Stored as checked out: the room shows nobody.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:0/4:"));
    QCOMPARE(footerOf(s.grid(), QStringLiteral("tfsj")), QStringLiteral("退房人数:1"));
    // The tick is cleared with the rest of the panel after the save.
    QVERIFY(!s.checkOut()->isChecked());
}

void TestResidentPanel::failedRebuildWritesNothing()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    // The occupancy rebuild fails after the insert: the insert goes too.
    runChange(s.db(), QStringLiteral("alter table sgxx rename to sgxx_away"));
    s.fill(QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    // Prepares the answer to the next modal and records its object name and text.
    auto seen = answerModal(QStringLiteral("确定"));
    s.click("RzBitBtn3");
    QVERIFY(seen->answered);
    // The failure reaches the operator in a box named errorReport whose text names the missing
    // table.
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    QVERIFY2(seen->text.contains(QStringLiteral("sgxx")), qPrintable(seen->text));
    // The insert was undone together with the failed rebuild.
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 0);
    QCOMPARE(occupancy.count(), 0);
    // The input stays on the panel for another try.
    QCOMPARE(s.name()->text(), QStringLiteral("张三"));
}

void TestResidentPanel::modifyAsksForDoubleClickFirst()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    // Dump taken to show that the refused modify wrote nothing.
    const QString before = residentDump(s.db());
    // The current row is 张三, but nothing was loaded into the panel.
    s.fill(QStringLiteral("王五"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // Having a current row is not enough; only a double-clicked row may be modified.
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("请先双击要修改的人员记录！"));
    QCOMPARE(residentDump(s.db()), before);

    // After a successful change the panel is empty again, and so is the memory of the loaded row.
    s.doubleClickRow(0);
    s.name()->setText(QStringLiteral("王五"));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select xingming from ryxx")).toString(), QStringLiteral("王五"));
    // A successful modify forgets the loaded row, so the next modify is refused again.
    s.fill(QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("请先双击要修改的人员记录！"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select xingming from ryxx")).toString(), QStringLiteral("王五"));
}

void TestResidentPanel::modifyWritesTheLoadedRow()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    const int roomB = addRoom(s.db(), QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("305"));
    // a is the id that the modify must update.
    const int a = addResident(s.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                              QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    s.doubleClickRow(s.shownRowOf(QStringLiteral("张三")));
    QCOMPARE(s.name()->text(), QStringLiteral("张三"));
    // The operator then selects another row before pressing 修改.
    s.grid()->setCurrentShownRow(s.shownRowOf(QStringLiteral("李四")));
    s.name()->setText(QStringLiteral("张三丰"));
    s.fill(QStringLiteral("张三丰"), QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("305"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    // The loaded row is written, not the current one.
    s.click("RzBitBtn6");
    QCOMPARE(occupancy.count(), 1);
    QSqlQuery q =
        runSelect(s.db(), QStringLiteral("select id, xingming, fj_id, louhao from ryxx order by id"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), a);
    QCOMPARE(q.value(1).toString(), QStringLiteral("张三丰"));
    // fj_id follows the room chosen on the panel.
    QCOMPARE(q.value(2).toInt(), roomB);
    QCOMPARE(q.value(3).toString(), QStringLiteral("2"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("李四"));
    // Both rooms are rebuilt: 李四 stays in 101 and 张三丰 moves to 305.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/4:李四;2/3楼/305:1/4:张三丰"));
}

void TestResidentPanel::modifyRefusesNameOfLodgedResident()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    for (const char *n : {"张三", "李四", "王五"})
        addResident(s.db(), QString::fromUtf8(n), QStringLiteral("1"), QStringLiteral("1楼"),
                    QStringLiteral("101"));
    s.start();
    // The name of another lodged resident is refused (neither has an identity number); the row keeps its own.
    s.doubleClickRow(s.shownRowOf(QStringLiteral("李四")));
    // 李四 may not take lodged 张三's name.
    s.name()->setText(QStringLiteral("张三"));
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("该人员已经登记！"));
    // There is still only one 张三.
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx where xingming='张三'")).toInt(), 1);
    s.doubleClickRow(s.shownRowOf(QStringLiteral("王五")));
    // 王五 keeping his own name is accepted.
    s.name()->setText(QStringLiteral("王五"));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx where xingming='王五'")).toInt(), 1);
}

void TestResidentPanel::modifyKeepsStoredCheckOut()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    s.start();
    s.doubleClickRow(0);
    // A stored check-out loads ticked.
    QVERIFY(s.checkOut()->isChecked());
    s.checkOut()->checkBox()->click();
    QVERIFY(!s.checkOut()->isChecked());
    s.mobile()->setText(QStringLiteral("13800000000"));
    // Unticking does not erase a stored check-out: the modify keeps the date and writes only the
    // new mobile.
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2016-03-01 00:00:00.000"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select moblie from ryxx")).toString(),
             QStringLiteral("13800000000"));

    // Ticked, the new date is written.
    s.doubleClickRow(0);
    // The reload ticks the box again, so the picked date is written.
    s.checkOut()->picker()->setDate(QDate(2016, 4, 2));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2016-04-02 00:00:00.000"));
}

void TestResidentPanel::doubleClickLoadsRow_data()
{
    // The value for tfsj; NULL when the QString is null.
    QTest::addColumn<QString>("tfsj");
    QTest::addColumn<bool>("ticked");
    // The date the check-out widget must show; 1899-12-30 whenever it is unticked.
    QTest::addColumn<QDate>("shownCheckOut");
    QTest::newRow("lodged") << QString() << false << QDate(1899, 12, 30);
    QTest::newRow("empty text") << QStringLiteral("") << false << QDate(1899, 12, 30);
    QTest::newRow("checked out") << QStringLiteral("2016-03-01 00:00:00.000") << true << QDate(2016, 3, 1);
    // A date without a time is read as checked out too.
    QTest::newRow("date alone") << QStringLiteral("2016-03-01") << true << QDate(2016, 3, 1);
    // Stored zero date: checked out for SQL, yet loaded unticked.
    QTest::newRow("zero date") << QStringLiteral("1899-12-30 00:00:00.000") << false << QDate(1899, 12, 30);
}

void TestResidentPanel::doubleClickLoadsRow()
{
    QFETCH(QString, tfsj);
    QFETCH(bool, ticked);
    QFETCH(QDate, shownCheckOut);
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"));
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(s.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"));
    runChange(
        s.db(),
        QStringLiteral("insert into ryxx(xingming,sex,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                       "ruzhushijian,tfsj) values('张三','女','139','财务部','1','1楼','101','1101',"
                       "'2016-02-13 00:00:00.000',:tfsj)"),
        {{QStringLiteral("tfsj"), tfsj.isNull() ? sqlNullText() : QVariant(tfsj)}});
    // The empty case is written again with a literal, so the column holds the empty text ''.
    if (tfsj.isEmpty() && !tfsj.isNull())
        runChange(s.db(), QStringLiteral("update ryxx set tfsj=''"));
    s.start();
    s.checkOut()->checkBox()->click(); // a stale tick must not survive the load
    s.doubleClickRow(0);
    QCOMPARE(s.name()->text(), QStringLiteral("张三"));
    QCOMPARE(s.sex()->currentText(), QStringLiteral("女"));
    QCOMPARE(s.mobile()->text(), QStringLiteral("139"));
    QCOMPARE(s.department()->currentText(), QStringLiteral("财务部"));
    QCOMPARE(s.building()->currentText(), QStringLiteral("1"));
    QCOMPARE(s.floor()->currentText(), QStringLiteral("1楼"));
    QCOMPARE(s.room()->currentText(), QStringLiteral("101"));
    // chuanghao is shown in the identity box.
    QCOMPARE(s.identity()->toPlainText(), QStringLiteral("1101"));
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    QCOMPARE(s.checkOut()->isChecked(), ticked);
    QCOMPARE(s.checkOut()->dateTime().date(), shownCheckOut);
    // The drop-downs are refilled for the loaded building and floor.
    QCOMPARE(s.floor()->count(), 2);
    QCOMPARE(s.room()->count(), 2);
    QCOMPARE(s.room()->itemText(1), QStringLiteral("102"));
    // The department list holds 财务部.
    QCOMPARE(s.department()->itemText(0), QStringLiteral("财务部"));
}

void TestResidentPanel::tickingCheckOutShowsToday()
{
    ResidentsSession s;
    s.start();
    // A fresh panel shows the zero date, unticked, with the picker disabled.
    QCOMPARE(s.checkOut()->dateTime().date(), QDate(1899, 12, 30));
    QVERIFY(!s.checkOut()->isChecked());
    QVERIFY(!s.checkOut()->picker()->isEnabled());
    s.checkOut()->checkBox()->click();
    QVERIFY(s.checkOut()->isChecked());
    // Ticking replaces the zero date with today and enables the picker.
    QCOMPARE(s.checkOut()->dateTime().date(), QDate::currentDate());
    QVERIFY(s.checkOut()->picker()->isEnabled());
    // 新 增 returns it to date 0, unticked.
    s.click("RzBitBtn13");
    // After 新增 the tick is gone and the zero date is back.
    QVERIFY(!s.checkOut()->isChecked());
    QCOMPARE(s.checkOut()->dateTime().date(), QDate(1899, 12, 30));
}

void TestResidentPanel::cascadeFollowsOperator()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("10楼"), QStringLiteral("1001"));
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(s.db(), QStringLiteral("O'Neil"), QStringLiteral("3楼"), QStringLiteral("301"));
    s.start();
    QComboBox *building = s.building();
    // Buildings 1 and O'Neil, each listed once although building 1 has three rooms.
    QCOMPARE(building->count(), 2);
    QCOMPARE(building->itemText(1), QStringLiteral("O'Neil"));
    // There are no floors until a building is chosen.
    QCOMPARE(s.floor()->count(), 0);

    // Opening the building list refills the floors for the building already shown.
    building->setEditText(QStringLiteral("1"));
    // Setting the text alone does not refill the floors.
    QCOMPARE(s.floor()->count(), 0);
    building->showPopup();
    building->hidePopup();
    // Building 1 has three floors.
    QCOMPARE(s.floor()->count(), 3);
    // Floors in natural order.
    QCOMPARE(s.floor()->itemText(0), QStringLiteral("1楼"));
    QCOMPARE(s.floor()->itemText(2), QStringLiteral("10楼"));

    // Picking an item moves the cascade one step; a building name with a quote works.
    QTest::keyClick(building, Qt::Key_Down); // picks the first item: 1
    QTest::keyClick(building, Qt::Key_Down); // then O'Neil
    QCOMPARE(building->currentText(), QStringLiteral("O'Neil"));
    // O'Neil has one floor; its rooms wait for a floor to be chosen.
    QCOMPARE(s.floor()->count(), 1);
    QCOMPARE(s.room()->count(), 0);
    QTest::keyClick(s.floor(), Qt::Key_Down);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("3楼"));
    // Choosing the floor fills its one room.
    QCOMPARE(s.room()->count(), 1);
    QCOMPARE(s.room()->itemText(0), QStringLiteral("301"));

    // Typing in the building refills the floors at each edit; the floor text stays.
    building->lineEdit()->clear();
    QTest::keyClicks(building->lineEdit(), QStringLiteral("1"));
    // After typing 1, the floors of building 1 return, yet the floor text 3楼 stays.
    QCOMPARE(s.floor()->count(), 3);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("3楼"));
    // The text is now 17, which names a building with no floors.
    QTest::keyClicks(building->lineEdit(), QStringLiteral("7"));
    QCOMPARE(s.floor()->count(), 0);
}

void TestResidentPanel::newButtonClearsPanel_data()
{
    QTest::addColumn<QString>("panel");  // typed, loaded (by a double-click), edited (after loading)
    QTest::addColumn<QString>("answer"); // to the question; empty when none is asked
    QTest::addColumn<bool>("cleared");
    QTest::newRow("typed, 取消 keeps it") << "typed"
                                          << "取消" << false;
    QTest::newRow("typed, 确定 clears it") << "typed"
                                           << "确定" << true;
    // An unchanged loaded row already matches the database, so nothing is asked.
    QTest::newRow("loaded, nothing to lose") << "loaded"
                                             << "" << true;
    QTest::newRow("loaded and edited, 取消 keeps it") << "edited"
                                                      << "取消" << false;
}

// 新增 empties the panel; what was typed and not saved is lost only after a question whose Enter keeps it.
void TestResidentPanel::newButtonClearsPanel()
{
    QFETCH(QString, panel);
    QFETCH(QString, answer);
    QFETCH(bool, cleared);
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    if (panel == QLatin1String("typed")) {
        s.fill(QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
        s.sex()->setEditText(QStringLiteral("女"));
        s.mobile()->setText(QStringLiteral("139"));
        s.department()->setEditText(QStringLiteral("财务部"));
        s.identity()->setPlainText(QStringLiteral("110101199001011237"));
    } else {
        s.doubleClickRow(s.shownRowOf(QStringLiteral("李四")));
        QCOMPARE(s.name()->text(), QStringLiteral("李四"));
        if (panel == QLatin1String("edited"))
            s.mobile()->setText(QStringLiteral("139"));
    }
    // A check-in date and a tick set before 新增 show what clearing keeps and what it resets.
    s.checkIn()->setDate(QDate(2016, 2, 13));
    s.checkOut()->checkBox()->click();
    const QString name = s.name()->text();

    std::shared_ptr<ModalSeen> seen;
    QString enterAnswers;
    if (!answer.isEmpty())
        seen = answerModal(answer, [&](QWidget *box) {
            enterAnswers = qobject_cast<QMessageBox *>(box)->defaultButton()->text();
        });
    s.click("RzBitBtn13");
    if (seen) {
        QVERIFY(seen->answered);
        // Enter must answer 取消, which keeps the input.
        QCOMPARE(enterAnswers, QStringLiteral("取消"));
        QCOMPARE(seen->text,
                 QStringLiteral("面板上输入的内容还没有保存，新增会清空这些输入。确定要清空吗？"));
    }
    if (!cleared) {
        QCOMPARE(s.name()->text(), name);
        QVERIFY(s.checkOut()->isChecked());
        return;
    }
    for (QLineEdit *e : {s.name(), s.mobile()})
        QCOMPARE(e->text(), QString());
    for (QComboBox *c : {s.department(), s.building(), s.floor(), s.room()})
        QCOMPARE(c->currentText(), QString());
    QCOMPARE(s.identity()->toPlainText(), QString());
    // The check-in date survives clearing.
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    // The tick is cleared.
    QVERIFY(!s.checkOut()->isChecked());
    // The building list is refilled and holds the one building.
    QCOMPARE(s.building()->count(), 1);
}

void TestResidentPanel::identityNumberAsked_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("written");
    // An 18-character number with the right check character is saved without a question.
    QTest::newRow("18, right check character") << u"110101199001011237"_s << QString() << QString() << true;
    // A lower-case x is accepted as the check character.
    QTest::newRow("18, X in lower case") << u"11010519491231002x"_s << QString() << QString() << true;
    // The 15-digit form passes without a question.
    QTest::newRow("15 digits, the older form") << u"110101900101123"_s << QString() << QString() << true;
    // No number means no question.
    QTest::newRow("none given") << QString() << QString() << QString() << true;
    // The question quotes the number and the check character that its first 17 characters call
    // for.
    const QString wrongCheck =
        u"身份证号“110101199001011234”的校验位不对（按前17位应为7），可能输错了。\n仍要按此保存吗？"_s;
    QTest::newRow("check character, 取消") << u"110101199001011234"_s << u"取消"_s << wrongCheck << false;
    QTest::newRow("check character, 确定") << u"110101199001011234"_s << u"确定"_s << wrongCheck << true;
    // Length and stray characters are each asked about in their own wording.
    QTest::newRow("too short") << u"A1234"_s << u"取消"_s
                               << u"身份证号“A1234”是5位，居民身份证号应为18位。\n仍要按此保存吗？"_s
                               << false;
    QTest::newRow("letters inside")
        << u"1101011990O1011237"_s << u"取消"_s
        << u"身份证号“1101011990O1011237”含有数字和末位X以外的字符。\n仍要按此保存吗？"_s << false;
}

// A mistyped identity number is asked about, never refused (files hold other forms): Enter answers 取消
// and keeps the input to correct.
void TestResidentPanel::identityNumberAsked()
{
    QFETCH(QString, identity);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, written);
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    s.fill(QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.sex()->setEditText(QStringLiteral("男"));
    s.identity()->setPlainText(identity);
    std::shared_ptr<ModalSeen> seen;
    QString enterAnswers;
    if (!answer.isEmpty())
        seen = answerModal(answer, [&](QWidget *box) {
            enterAnswers = qobject_cast<QMessageBox *>(box)->defaultButton()->text();
        });
    s.click("RzBitBtn3");
    if (seen) {
        QVERIFY(seen->answered);
        QCOMPARE(seen->text, question);
        QCOMPARE(enterAnswers, QStringLiteral("取消"));
    }
    // A row is written when no question was asked or the question was answered 确定.
    QCOMPARE(scalarInt(s.db(), QStringLiteral("select count(*) from ryxx")), written ? 1 : 0);
    // The panel empties only after a write; on 取消 the typed name stays for correction.
    QCOMPARE(s.name()->text(), written ? QString() : QStringLiteral("张三"));
}

// A correction of a resident whose stored number has another form is not asked about it again.
void TestResidentPanel::storedIdentityNotAskedAgain()
{
    ResidentsSession s;
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // The stored number G1234567 fits neither the 18-character nor the 15-character form.
    runChange(s.db(), QStringLiteral("insert into ryxx(xingming,sex,louhao,louceng,fangjianhao,chuanghao,"
                                     "ruzhushijian) values('张三','男','1','1楼','101','G1234567',"
                                     "'2016-02-13 00:00:00.000')"));
    rebuildOccupancy(s.db());
    s.start();
    s.doubleClickRow(0);
    s.mobile()->setText(QStringLiteral("13900000000"));
    // A plain click with no answer prepared: the new mobile must be written, so the unchanged
    // stored number raises no question.
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select moblie from ryxx")).toString(),
             QStringLiteral("13900000000"));
}

QTEST_MAIN(TestResidentPanel)
#include "tst_residentpanel.moc"
