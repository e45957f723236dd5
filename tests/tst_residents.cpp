/*
 * Drives the residents page through a real main window over a temporary database, and checks what
 * each action writes to ryxx and sgxx, what the page shows and which messages it raises. Seed
 * helpers insert fjset rooms and ryxx residents directly by SQL. Two dump helpers turn those
 * tables into strings, so a test can prove that a refused action changed nothing. Session logs in,
 * opens the page through its menu button, and gives named access to the panel widgets, the grid
 * and its table. Each test seeds first, then calls Session::start, then clicks buttons, usually
 * with answerModal armed before any click that raises a message.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "core/text.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residents/residentstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Inserts one fjset row and returns its id, read back as max(id) on the understanding that the new
// row has the largest id. biaopei defaults to 4, which becomes the middle number of each
// occupancyDump entry, for example 1/1楼/101:1/4:张三; checkInEndToEnd passes 2 and sees /2 instead.
int addRoom(QSqlDatabase db, const QString &louhao, const QString &louceng, const QString &fangjianhao,
            int biaopei = 4)
{
    runChange(db,
              QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) "
                             "values(:louhao,:louceng,:fangjianhao,:biaopei)"),
              {{QStringLiteral("louhao"), louhao},
               {QStringLiteral("louceng"), louceng},
               {QStringLiteral("fangjianhao"), fangjianhao},
               {QStringLiteral("biaopei"), biaopei}});
    return scalar(db, QStringLiteral("select max(id) from fjset")).toInt();
}

// A stored resident; an empty check-out text leaves tfsj NULL.
int addResident(QSqlDatabase db, const QString &name, const QString &louhao, const QString &louceng,
                const QString &fangjianhao, const QString &tfsj = QString(),
                const QString &chuanghao = QString())
{
    // fj_id comes from a subquery on the three room texts, so a resident whose room has no fjset
    // row gets a NULL fj_id instead of an error. checkedOutCountTakesBoundCondition seeds
    // residents this way with no rooms at all. ruzhushijian is fixed at 2016-02-13, which
    // blankCheckOutCell reads back as the shown check-in date.
    runChange(db,
              QStringLiteral("insert into ryxx(fj_id,xingming,sex,louhao,louceng,fangjianhao,chuanghao,"
                             "ruzhushijian,tfsj,dengjiren) values((select id from fjset where louhao=:louhao "
                             "and louceng=:louceng and fangjianhao=:fangjianhao),:xingming,'男',:louhao,"
                             ":louceng,:fangjianhao,:chuanghao,'2016-02-13 00:00:00.000',:tfsj,'管理员')"),
              {{QStringLiteral("xingming"), name},
               {QStringLiteral("louhao"), louhao},
               {QStringLiteral("louceng"), louceng},
               {QStringLiteral("fangjianhao"), fangjianhao},
               {QStringLiteral("chuanghao"), chuanghao},
               {QStringLiteral("tfsj"), tfsj}});
    // Uses the same max(id) rule as addRoom; modifyWritesTheLoadedRow compares this id with the
    // row that Modify changed.
    return scalar(db, QStringLiteral("select max(id) from ryxx")).toInt();
}

// Renders every column of every ryxx row, in id order, as one string. NULL is spelled out so that
// a NULL and an empty text differ. Two equal dumps, taken before and after a refused action, prove
// that nothing was written.
QString residentDump(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery q = runSelect(db, QStringLiteral("select * from ryxx order by id"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// Renders sgxx as louhao/louceng/fangjianhao:dangqianren/biaopeiren:peop, with rooms in text
// order, joined by ';'. For example, 1/1楼/101:2/4:张三  李四 has dangqianren 2, biaopeiren 4 and both
// names in peop, joined by two spaces, as deleteResident expects.
QString occupancyDump(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery q =
        runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao,dangqianren,biaopeiren,peop "
                                     "from sgxx order by louhao,louceng,fangjianhao"));
    while (q.next())
        rows << QStringLiteral("%1/%2/%3:%4/%5:%6")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return rows.join(QLatin1Char(';'));
}

// The main window over a temporary database, logged in, with the residents page opened by its menu button.
struct Session
{
    // Owns the temporary database and accounts. It is declared before window, so the window is
    // destroyed first and never outlives its database.
    TestFolder folder;
    std::unique_ptr<TForm1> window;
    // Found by object name in start; every widget accessor searches under it, so none of them may
    // be used before start.
    ResidentsPage *page = nullptr;

    // del is passed to addAccount as the account's delete right: deleteResident starts with 0 to
    // reach the refusal and with 1 to reach the confirmation.
    void start(int del = 1)
    {
        // The account must exist before the window starts, because start logs in with it; checkIn
        // later reads admin back as dengjiren.
        folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), del, 1);
        window = startMainWindow(folder);
        QVERIFY(window);
        page = window->findChild<ResidentsPage *>(QStringLiteral("TabSheet3"));
        QVERIFY(page);
        // The page only opens through this menu button; checkInEndToEnd checks that this also
        // makes it the current tab.
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
    }
    QSqlDatabase db() { return folder.db(); }
    // Looks a widget up under the page by object name. A missing widget stops the whole run with
    // qFatal instead of returning a null pointer that would crash later.
    template <typename T> T *find(const char *name)
    {
        T *w = page->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QLineEdit *name() { return find<QLineEdit>("RzEdit3"); }
    QComboBox *sex() { return find<QComboBox>("rzedit4"); }
    QLineEdit *mobile() { return find<QLineEdit>("RzEdit6"); }
    QComboBox *department() { return find<QComboBox>("RzComboBox5"); }
    QPlainTextEdit *identity() { return find<QPlainTextEdit>("rzedit7"); }
    QComboBox *building() { return find<QComboBox>("RzComboBox1"); }
    QComboBox *floor() { return find<QComboBox>("RzComboBox3"); }
    QComboBox *room() { return find<QComboBox>("RzComboBox4"); }
    DatePicker *checkIn() { return find<DatePicker>("RzDateTimePicker1"); }
    CheckedDatePicker *checkOut() { return find<CheckedDatePicker>("RzDateTimePicker3"); }
    DataGrid *grid() { return find<DataGrid>("DBGridEh1"); }
    MemTable *table() { return find<MemTable>("MemTableEh2"); }
    // Buttons go by object name: in the tests below RzBitBtn3 checks in, RzBitBtn6 modifies,
    // RzBitBtn4 deletes and RzBitBtn13 clears the panel.
    void click(const char *button) { find<QPushButton>(button)->click(); }

    // Sets texts only, and through setEditText, so the floor and room lists are not refilled;
    // cascadeFollowsOperator shows that setEditText alone leaves the floor list empty. Sex,
    // mobile, department, identity and the dates keep whatever they held.
    void fill(const QString &n, const QString &b, const QString &f, const QString &r)
    {
        name()->setText(n);
        building()->setEditText(b);
        floor()->setEditText(f);
        room()->setEditText(r);
    }
    // Clicks a button that shows one message, answers it and returns its text.
    QString clickAnswering(const char *button, const QString &answer = QStringLiteral("确定"))
    {
        // answerModal is armed before the click because the message is modal and the click does
        // not return until it is answered. If no message appears, the placeholder text makes the
        // caller's comparison fail with a readable value.
        auto seen = answerModal(answer);
        click(button);
        return seen->answered ? seen->text : QStringLiteral("<no message>");
    }
    // Scans the shown rows and maps each one through sourceRow into the table, because a filter
    // makes shown rows and table rows differ. Returns -1 when the name is not shown.
    int shownRowOf(const QString &xingming)
    {
        for (int i = 0; i < grid()->shownRowCount(); ++i)
            if (table()->text(grid()->sourceRow(i), QStringLiteral("xingming")) == xingming)
                return i;
        return -1;
    }
    void doubleClickRow(int shownRow)
    {
        QTableView *view = grid()->view();
        grid()->setCurrentShownRow(shownRow);
        const QModelIndex index = view->model()->index(shownRow, 0);
        // A click first: the view only takes a double-click on the item it saw pressed.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    QStringList shownNames()
    {
        QStringList names;
        for (int i = 0; i < grid()->shownRowCount(); ++i)
            names << table()->text(grid()->sourceRow(i), QStringLiteral("xingming"));
        return names;
    }
};

} // namespace

// Each private slot is one case; a slot with a _data partner runs once for each row that partner
// adds.
class TestResidents : public QObject
{
    Q_OBJECT
private slots:
    void trimRule();
    void checkedOutCountTakesBoundCondition();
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
    void deleteResident_data();
    void deleteResident();
    void deleteOnEmptyListDeletesNothing();
    void checkedOutFooter();
    void blankCheckOutCell();
    void cascadeFollowsOperator();
    void newButtonClearsPanel();
    void checkInEndToEnd();
};

void TestResidents::trimRule()
{
    // Tabs, CR and LF are trimmed along with spaces.
    QCOMPARE(trimBlanks(QStringLiteral(" \t张三\r\n")), QStringLiteral("张三"));
    // A full-width blank is text, not padding.
    QCOMPARE(trimBlanks(QStringLiteral("\u3000张三 ")), QStringLiteral("\u3000张三"));
    // A text of blanks alone trims to empty, which the save checks treat as a missing field, as
    // the name of blanks row in refusals_data shows.
    QCOMPARE(trimBlanks(QStringLiteral("   ")), QString());
}

// No fjset rows are seeded, and the count still works. Of the three residents, 甲 and 丙 have a
// tfsj, so the empty condition counts 2. Bound to louhao O'Neil, only 甲 is left, so the count is
// 1. The quote in O'Neil travels as the bound value f0.
void TestResidents::checkedOutCountTakesBoundCondition()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addResident(db, QStringLiteral("甲"), QStringLiteral("O'Neil"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    addResident(db, QStringLiteral("乙"), QStringLiteral("O'Neil"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(db, QStringLiteral("丙"), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"),
                QStringLiteral("2016-03-01 00:00:00.000"));
    QCOMPARE(checkedOutCount(db, SqlCondition{}), 2);
    const SqlCondition building{QStringLiteral("(louhao=:f0)"),
                                {{QStringLiteral("f0"), QStringLiteral("O'Neil")}}};
    QCOMPARE(checkedOutCount(db, building), 1);
}

void TestResidents::checkIn()
{
    Session s;
    const int roomId =
        addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    // The blanks around the name and the room are trimmed before the checks and the insert, so the
    // row stores 张三 and 101, and the room is found.
    s.fill(QStringLiteral("  张三 "), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral(" 101"));
    s.sex()->setEditText(QStringLiteral("男"));
    // A mobile made only of blanks trims to empty and is stored as NULL, as the moblie is null
    // column shows.
    s.mobile()->setText(QStringLiteral("   "));
    // The trailing newline is trimmed, and the identity text is stored in chuanghao (value 10).
    s.identity()->setPlainText(QStringLiteral("110101199001011234\n"));
    s.checkIn()->setDate(QDate(2016, 2, 13));
    // Armed before the click, so the single occupancyChanged of the save is counted.
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    s.click("RzBitBtn3");

    QSqlQuery q =
        runSelect(s.db(), QStringLiteral("select fj_id, typeof(fj_id), xingming, sex, old, moblie is "
                                         "null, bumen is null, louhao, louceng, fangjianhao, "
                                         "chuanghao, ruzhushijian, tfsj is null, dengjiren from ryxx"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), roomId);
    // typeof shows that fj_id was stored as an integer, not as text.
    QCOMPARE(q.value(1).toString(), QStringLiteral("integer"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("男"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("99"));
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("1楼"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("101"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("110101199001011234"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("2016-02-13 00:00:00.000"));
    // The check-out was left unticked, so tfsj is NULL rather than a date.
    QCOMPARE(q.value(12).toInt(), 1);
    // 登记人 is the account logged in.
    QCOMPARE(q.value(13).toString(), QStringLiteral("admin"));
    QVERIFY(!q.next());

    QCOMPARE(occupancy.count(), 1);
    // The save rebuilt sgxx: room 101 now has one lodged resident, 张三.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/4:张三"));
    // The panel is emptied but keeps sex and check-in date for the next entry.
    QCOMPARE(s.name()->text(), QString());
    QCOMPARE(s.building()->currentText(), QString());
    QCOMPARE(s.room()->currentText(), QString());
    QCOMPARE(s.identity()->toPlainText(), QString());
    QCOMPARE(s.sex()->currentText(), QStringLiteral("男"));
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    QCOMPARE(s.grid()->shownRowCount(), 1);
    // Footer column 8 counts the shown rows; column 9 counts the checked-out rows, none here.
    QCOMPARE(s.grid()->footerText(8), QStringLiteral("入住：1人"));
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:0"));
}

// message is what check-in shows for the row. modifyMessage is what Modify shows after 张三's row is
// loaded and overwritten with the same texts; an empty modifyMessage means Modify saves. The
// fixture has rooms 1/1楼/101 and 1/2楼/201, the lodged resident 张三 and the checked-out resident 李四.
void TestResidents::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("modifyMessage");
    const QString incomplete = QStringLiteral("信息不完整！");
    const QString registered = QStringLiteral("该人员已经登记！");
    const QString noRoom = QStringLiteral("没有该房间号！");
    const QString accepted;
    QTest::newRow("no name") << QString() << u"1"_s << u"1楼"_s << u"101"_s << incomplete << incomplete;
    QTest::newRow("name of blanks") << u"  \t"_s << u"1"_s << u"1楼"_s << u"101"_s << incomplete
                                    << incomplete;
    QTest::newRow("no building") << u"王五"_s << QString() << u"1楼"_s << u"101"_s << incomplete
                                 << incomplete;
    // A floor of one space trims to empty, so it counts as missing.
    QTest::newRow("no floor") << u"王五"_s << u"1"_s << u" "_s << u"101"_s << incomplete << incomplete;
    QTest::newRow("no room") << u"王五"_s << u"1"_s << u"1楼"_s << QString() << incomplete << incomplete;
    // The checks run in order: an empty input is reported before a duplicate or a missing room.
    QTest::newRow("empty before duplicate")
        << u"李四"_s << u"9"_s << u"1楼"_s << QString() << incomplete << incomplete;
    // Modify of 张三 may keep its name. Duplicates are judged among lodged residents only: the name of
    // 李四, who checked out, passes to the room check.
    QTest::newRow("lodged name") << u"张三"_s << u"1"_s << u"1楼"_s << u"101"_s << registered << accepted;
    QTest::newRow("checked-out name") << u"李四"_s << u"9"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
    QTest::newRow("trimmed name matches")
        << u" 张三 "_s << u"1"_s << u"1楼"_s << u"101"_s << registered << accepted;
    // The duplicate check runs before the room check. Check-in reports registered although
    // 9/9楼/901 does not exist, while Modify of 张三 passes the name check and stops at the room.
    QTest::newRow("duplicate before room")
        << u"张三"_s << u"9"_s << u"9楼"_s << u"901"_s << registered << noRoom;
    QTest::newRow("unknown building") << u"王五"_s << u"9"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
    // Every text is offered by its drop-down, yet together they name no room.
    QTest::newRow("room of another floor") << u"王五"_s << u"1"_s << u"2楼"_s << u"101"_s << noRoom << noRoom;
    // U+3000 is not trimmed, so the building text 1 followed by it names no building, and the room
    // check refuses.
    QTest::newRow("full-width blank kept")
        << u"王五"_s << u"1\u3000"_s << u"1楼"_s << u"101"_s << noRoom << noRoom;
}

void TestResidents::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, building);
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, message);
    QFETCH(QString, modifyMessage);
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    // sgxx is rebuilt before start, so the before-snapshot already holds the seeded residents; a
    // refused save must leave it equal.
    rebuildOccupancy(s.folder.db());
    s.start();
    const QString residentsBefore = residentDump(s.db());
    const QString occupancyBefore = occupancyDump(s.db());
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);

    s.fill(name, building, floor, room);
    QCOMPARE(s.clickAnswering("RzBitBtn3"), message);
    // The two dumps and the spy together prove that a refusal writes to neither table and emits
    // nothing.
    QCOMPARE(residentDump(s.db()), residentsBefore);
    QCOMPARE(occupancyDump(s.db()), occupancyBefore);
    QCOMPARE(occupancy.count(), 0);
    // A refused save leaves the panel as it was, for the operator to correct.
    QCOMPARE(s.name()->text(), name);

    // Modify runs the same checks on the loaded row (张三 may keep its own name).
    s.doubleClickRow(s.shownRowOf(QStringLiteral("张三")));
    s.fill(name, building, floor, room);
    // An accepted Modify raises no message, so the button is clicked without answering. The save
    // then rebuilds sgxx and emits once.
    if (modifyMessage.isEmpty()) {
        s.click("RzBitBtn6");
        QCOMPARE(occupancy.count(), 1);
    } else {
        QCOMPARE(s.clickAnswering("RzBitBtn6"), modifyMessage);
        QCOMPARE(residentDump(s.db()), residentsBefore);
        QCOMPARE(occupancy.count(), 0);
    }
}

void TestResidents::checkOutGivenAtCheckIn()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    s.fill(QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // A check-out never comes before the check-in.
    s.checkIn()->setDate(QDate(2017, 4, 1));
    // Clicking the box ticks the check-out. Only a ticked check-out has its picker date saved,
    // here 2017-05-01, which becomes tfsj with a zero time.
    s.checkOut()->checkBox()->click();
    s.checkOut()->picker()->setDate(QDate(2017, 5, 1));
    s.click("RzBitBtn3");
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2017-05-01 00:00:00.000"));
    // Stored as checked out: the room shows nobody.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:0/4:"));
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:1"));
    // The panel reset after a save unticks the check-out again.
    QVERIFY(!s.checkOut()->isChecked());
}

void TestResidents::failedRebuildWritesNothing()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    // The occupancy rebuild fails after the insert: the insert goes too.
    runChange(s.db(), QStringLiteral("alter table sgxx rename to sgxx_away"));
    s.fill(QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    auto seen = answerModal(QStringLiteral("确定"));
    s.click("RzBitBtn3");
    QVERIFY(seen->answered);
    // The failure is shown in a dialog named errorReport, and its text names the missing table.
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    QVERIFY2(seen->text.contains(QStringLiteral("sgxx")), qPrintable(seen->text));
    // No ryxx row remains, so the insert is undone together with the failed rebuild.
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 0);
    QCOMPARE(occupancy.count(), 0);
    // The panel is not cleared, so the operator can save again.
    QCOMPARE(s.name()->text(), QStringLiteral("张三"));
}

void TestResidents::modifyAsksForDoubleClickFirst()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    const QString before = residentDump(s.db());
    // The current row is 张三, but nothing was loaded into the panel.
    s.fill(QStringLiteral("王五"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // A current grid row is not enough. Modify needs a row loaded by double-click, and without one
    // it refuses without writing.
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("请先双击要修改的人员记录！"));
    QCOMPARE(residentDump(s.db()), before);

    // After a successful change the panel is empty again, and so is the memory of the loaded row.
    s.doubleClickRow(0);
    s.name()->setText(QStringLiteral("王五"));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select xingming from ryxx")).toString(), QStringLiteral("王五"));
    s.fill(QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // The row loaded before the first Modify is not reused: this Modify is refused, and the stored
    // name stays 王五.
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("请先双击要修改的人员记录！"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select xingming from ryxx")).toString(), QStringLiteral("王五"));
}

void TestResidents::modifyWritesTheLoadedRow()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    const int roomB =
        addRoom(s.folder.db(), QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("305"));
    const int a = addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"),
                              QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    // Modify writes the row that was loaded, id a, even though the grid's current row is then
    // moved to 李四.
    s.doubleClickRow(s.shownRowOf(QStringLiteral("张三")));
    QCOMPARE(s.name()->text(), QStringLiteral("张三"));
    // The operator then selects another row before pressing 修改.
    s.grid()->setCurrentShownRow(s.shownRowOf(QStringLiteral("李四")));
    s.name()->setText(QStringLiteral("张三丰"));
    s.fill(QStringLiteral("张三丰"), QStringLiteral("2"), QStringLiteral("3楼"), QStringLiteral("305"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    s.click("RzBitBtn6");
    QCOMPARE(occupancy.count(), 1);
    QSqlQuery q =
        runSelect(s.db(), QStringLiteral("select id, xingming, fj_id, louhao from ryxx order by id"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), a);
    QCOMPARE(q.value(1).toString(), QStringLiteral("张三丰"));
    // Changing the building, floor and room moves fj_id to the matching fjset row, roomB.
    QCOMPARE(q.value(2).toInt(), roomB);
    QCOMPARE(q.value(3).toString(), QStringLiteral("2"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("李四"));
    // Both rooms are rebuilt: 李四 stays in 101, and 张三丰 now counts in 305.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/4:李四;2/3楼/305:1/4:张三丰"));
}

void TestResidents::modifyRefusesNameOfLodgedResident()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    for (const char *n : {"张三", "李四", "王五"})
        addResident(s.folder.db(), QString::fromUtf8(n), QStringLiteral("1"), QStringLiteral("1楼"),
                    QStringLiteral("101"));
    s.start();
    // The name of another lodged resident is refused (neither has an identity number); the row keeps its own.
    s.doubleClickRow(s.shownRowOf(QStringLiteral("李四")));
    s.name()->setText(QStringLiteral("张三"));
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("该人员已经登记！"));
    // The refusal writes nothing: there is still exactly one row named 张三.
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx where xingming='张三'")).toInt(), 1);
    s.doubleClickRow(s.shownRowOf(QStringLiteral("王五")));
    s.name()->setText(QStringLiteral("王五"));
    // Keeping its own lodged name is accepted, because the duplicate check leaves out the loaded
    // row.
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx where xingming='王五'")).toInt(), 1);
}

void TestResidents::modifyKeepsStoredCheckOut()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    s.start();
    s.doubleClickRow(0);
    // Loading a checked-out row ticks the check-out.
    QVERIFY(s.checkOut()->isChecked());
    // Unticking and saving does not clear tfsj. The stored date stays, while the other change,
    // moblie, is written.
    s.checkOut()->checkBox()->click();
    QVERIFY(!s.checkOut()->isChecked());
    s.mobile()->setText(QStringLiteral("13800000000"));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2016-03-01 00:00:00.000"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select moblie from ryxx")).toString(),
             QStringLiteral("13800000000"));

    // Ticked, the new date is written.
    s.doubleClickRow(0);
    s.checkOut()->picker()->setDate(QDate(2016, 4, 2));
    s.click("RzBitBtn6");
    QCOMPARE(scalar(s.db(), QStringLiteral("select tfsj from ryxx")).toString(),
             QStringLiteral("2016-04-02 00:00:00.000"));
}

void TestResidents::doubleClickLoadsRow_data()
{
    // tfsj is the stored check-out text, where a null QString means NULL. ticked and shownCheckOut
    // are what loading the row must show. Only a real date ticks the box: NULL, an empty text and
    // the zero date 1899-12-30 all load unticked and show 1899-12-30. A date without a time loads
    // like a full one.
    QTest::addColumn<QString>("tfsj");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QDate>("shownCheckOut");
    QTest::newRow("lodged") << QString() << false << QDate(1899, 12, 30);
    QTest::newRow("empty text") << QStringLiteral("") << false << QDate(1899, 12, 30);
    QTest::newRow("checked out") << QStringLiteral("2016-03-01 00:00:00.000") << true << QDate(2016, 3, 1);
    QTest::newRow("date alone") << QStringLiteral("2016-03-01") << true << QDate(2016, 3, 1);
    // Stored zero date: checked out for SQL, yet loaded unticked.
    QTest::newRow("zero date") << QStringLiteral("1899-12-30 00:00:00.000") << false << QDate(1899, 12, 30);
}

void TestResidents::doubleClickLoadsRow()
{
    QFETCH(QString, tfsj);
    QFETCH(bool, ticked);
    QFETCH(QDate, shownCheckOut);
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"));
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(s.folder.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"));
    // This resident has every panel field set and no fj_id, so each widget can be checked after
    // the load.
    runChange(
        s.folder.db(),
        QStringLiteral("insert into ryxx(xingming,sex,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                       "ruzhushijian,tfsj) values('张三','女','139','财务部','1','1楼','101','1101',"
                       "'2016-02-13 00:00:00.000',:tfsj)"),
        {{QStringLiteral("tfsj"), tfsj.isNull() ? sqlNullText() : QVariant(tfsj)}});
    // The empty-text case is set again by an update with a literal '', so the row really holds an
    // empty text and not NULL.
    if (tfsj.isEmpty() && !tfsj.isNull())
        runChange(s.folder.db(), QStringLiteral("update ryxx set tfsj=''"));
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
    QCOMPARE(s.identity()->toPlainText(), QStringLiteral("1101"));
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    QCOMPARE(s.checkOut()->isChecked(), ticked);
    QCOMPARE(s.checkOut()->dateTime().date(), shownCheckOut);
    // The drop-downs are refilled for the loaded building and floor.
    QCOMPARE(s.floor()->count(), 2);
    QCOMPARE(s.room()->count(), 2);
    QCOMPARE(s.room()->itemText(1), QStringLiteral("102"));
    // The department list is filled from the stored residents' bumen, here the single value 财务部.
    QCOMPARE(s.department()->itemText(0), QStringLiteral("财务部"));
}

void TestResidents::tickingCheckOutShowsToday()
{
    Session s;
    s.start();
    // Unticked, the check-out shows the zero date 1899-12-30, and its picker is disabled.
    QCOMPARE(s.checkOut()->dateTime().date(), QDate(1899, 12, 30));
    QVERIFY(!s.checkOut()->isChecked());
    QVERIFY(!s.checkOut()->picker()->isEnabled());
    // Ticking enables the picker and moves its date to today.
    s.checkOut()->checkBox()->click();
    QVERIFY(s.checkOut()->isChecked());
    QCOMPARE(s.checkOut()->dateTime().date(), QDate::currentDate());
    QVERIFY(s.checkOut()->picker()->isEnabled());
    // 新 增 returns it to date 0, unticked.
    s.click("RzBitBtn13");
    QVERIFY(!s.checkOut()->isChecked());
    QCOMPARE(s.checkOut()->dateTime().date(), QDate(1899, 12, 30));
}

void TestResidents::deleteResident_data()
{
    // right is the delete right given to the account. answer is what the confirmation gets, and it
    // is empty where no confirmation comes. messages holds the expected text, of which only the
    // first is compared. remaining lists the ryxx names in id order after the click.
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("remaining");
    QTest::newRow("no right") << 0 << QString() << QStringList{QStringLiteral("没有删除权限！？")}
                              << QStringLiteral("张三,李四");
    QTest::newRow("cancelled") << 1 << QStringLiteral("取消")
                               << QStringList{QStringLiteral("请确认要删除！？")}
                               << QStringLiteral("张三,李四");
    QTest::newRow("confirmed") << 1 << QStringLiteral("确定")
                               << QStringList{QStringLiteral("请确认要删除！？")} << QStringLiteral("李四");
}

void TestResidents::deleteResident()
{
    QFETCH(int, right);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, remaining);
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    // sgxx is rebuilt, so the rows where nothing is deleted can compare against 2/4:张三  李四.
    rebuildOccupancy(s.folder.db());
    s.start(right);
    // Delete acts on the grid's current row, 张三; no double-click is needed.
    s.grid()->setCurrentShownRow(s.shownRowOf(QStringLiteral("张三")));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    // Where no answer is given, the refusal message is answered with the default.
    QCOMPARE(s.clickAnswering("RzBitBtn4", answer.isEmpty() ? QStringLiteral("确定") : answer),
             messages.first());
    QStringList names;
    QSqlQuery q = runSelect(s.db(), QStringLiteral("select xingming from ryxx order by id"));
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names.join(QLatin1Char(',')), remaining);
    // Only the confirmed row leaves 李四 alone. In that case sgxx is rebuilt with one lodged
    // resident, one signal is sent and the grid reloads to one row.
    const bool deleted = remaining == QStringLiteral("李四");
    QCOMPARE(occupancy.count(), deleted ? 1 : 0);
    QCOMPARE(occupancyDump(s.db()),
             deleted ? QStringLiteral("1/1楼/101:1/4:李四") : QStringLiteral("1/1楼/101:2/4:张三  李四"));
    QCOMPARE(s.grid()->shownRowCount(), deleted ? 1 : 2);
}

void TestResidents::deleteOnEmptyListDeletesNothing()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    // Nothing shown: the filter hides the one resident.
    s.grid()->setFilterText(0, QStringLiteral("李"));
    QCOMPARE(s.grid()->shownRowCount(), 0);
    // With no row shown, the confirmation still comes, and confirming it deletes nothing: the
    // hidden resident stays.
    QCOMPARE(s.clickAnswering("RzBitBtn4"), QStringLiteral("请确认要删除！？"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 1);
    // A double-click on no row changes nothing.
    s.page->DBGridEh1DblClick();
    QCOMPARE(s.name()->text(), QString());
}

void TestResidents::checkedOutFooter()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(s.folder.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    addResident(s.folder.db(), QStringLiteral("王五"), QStringLiteral("2"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-02 00:00:00.000"));
    // 赵六 is seeded with an empty text, which addResident stores as NULL, so only 李四 and 王五 count
    // as checked out.
    addResident(s.folder.db(), QStringLiteral("赵六"), QStringLiteral("2"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral(""));
    s.start();
    // 入住 counts every shown row, checked out or not: 4.
    QCOMPARE(s.grid()->footerText(8), QStringLiteral("入住：4人"));
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:2"));

    // Under the building filter the count follows the shown rows.
    s.grid()->setFilterText(4, QStringLiteral("2"));
    QCOMPARE(s.grid()->shownRowCount(), 2);
    QCOMPARE(s.grid()->footerText(8), QStringLiteral("入住：2人"));
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:1"));

    // A quote in a filter value is bound, not spliced: no error, no rows.
    s.grid()->setFilterText(4, QStringLiteral("2' or '1'='1"));
    QCOMPARE(s.grid()->shownRowCount(), 0);
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:0"));

    // Clearing the filters brings the count back to the whole table.
    s.grid()->clearFilters();
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:2"));
}

void TestResidents::blankCheckOutCell()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(s.folder.db(), QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("2016-03-01 00:00:00.000"));
    // 丙's tfsj is the zero date, which the grid shows blank but SQL counts as checked out.
    addResident(s.folder.db(), QStringLiteral("丙"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"), QStringLiteral("1899-12-30 00:00:00.000"));
    addResident(s.folder.db(), QStringLiteral("丁"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    s.start();
    QAbstractItemModel *model = s.grid()->view()->model();
    QStringList cells;
    for (int row = 0; row < s.grid()->shownRowCount(); ++row)
        cells << model->data(model->index(row, 9)).toString();
    // Lodged residents on odd and even rows, and a stored zero date, all show an empty cell.
    QCOMPARE(cells, (QStringList{QString(), QStringLiteral("2016-03-01"), QString(), QString()}));
    // The check-in column shows only the date part of 2016-02-13 00:00:00.000.
    QCOMPARE(model->data(model->index(0, 8)).toString(), QStringLiteral("2016-02-13"));
    // The zero date still counts as checked out in SQL.
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:2"));
}

void TestResidents::cascadeFollowsOperator()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // 10楼 is seeded between 1楼 and 2楼 so that the test can check the order of the list.
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("10楼"), QStringLiteral("1001"));
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(s.folder.db(), QStringLiteral("O'Neil"), QStringLiteral("3楼"), QStringLiteral("301"));
    s.start();
    QComboBox *building = s.building();
    // Each building is listed once: four rooms give two items, 1 and O'Neil.
    QCOMPARE(building->count(), 2);
    QCOMPARE(building->itemText(1), QStringLiteral("O'Neil"));
    QCOMPARE(s.floor()->count(), 0);

    // Opening the building list refills the floors for the building already shown.
    building->setEditText(QStringLiteral("1"));
    // setEditText alone does not refill the floors.
    QCOMPARE(s.floor()->count(), 0);
    building->showPopup();
    building->hidePopup();
    QCOMPARE(s.floor()->count(), 3);
    // Item 0 is 10楼, which matches ordering by text, where '0' comes before '楼'.
    QCOMPARE(s.floor()->itemText(0), QStringLiteral("10楼"));

    // Picking an item moves the cascade one step; a building name with a quote works.
    QTest::keyClick(building, Qt::Key_Down); // picks the first item: 1
    QTest::keyClick(building, Qt::Key_Down); // then O'Neil
    QCOMPARE(building->currentText(), QStringLiteral("O'Neil"));
    // Picking O'Neil refills the floors with its one floor, 3楼, and leaves the rooms empty until a
    // floor is picked.
    QCOMPARE(s.floor()->count(), 1);
    QCOMPARE(s.room()->count(), 0);
    QTest::keyClick(s.floor(), Qt::Key_Down);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("3楼"));
    QCOMPARE(s.room()->count(), 1);
    QCOMPARE(s.room()->itemText(0), QStringLiteral("301"));

    // Typing in the building refills the floors at each edit; the floor text stays.
    building->lineEdit()->clear();
    // Clearing and typing 1 gives building 1 again, so three floors. The floor text 3楼 is kept
    // even though it is not in the new list.
    QTest::keyClicks(building->lineEdit(), QStringLiteral("1"));
    QCOMPARE(s.floor()->count(), 3);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("3楼"));
    // The building text becomes 17, which names no building, so the floor list empties.
    QTest::keyClicks(building->lineEdit(), QStringLiteral("7"));
    QCOMPARE(s.floor()->count(), 0);
}

void TestResidents::newButtonClearsPanel()
{
    Session s;
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.start();
    s.fill(QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    s.sex()->setEditText(QStringLiteral("女"));
    s.mobile()->setText(QStringLiteral("139"));
    s.department()->setEditText(QStringLiteral("财务部"));
    s.identity()->setPlainText(QStringLiteral("1101"));
    s.checkIn()->setDate(QDate(2016, 2, 13));
    s.checkOut()->checkBox()->click();
    // The clear button empties the text fields and the list texts but keeps sex and the check-in
    // date, as the reset after a check-in does.
    s.click("RzBitBtn13");
    for (QLineEdit *e : {s.name(), s.mobile()})
        QCOMPARE(e->text(), QString());
    for (QComboBox *c : {s.department(), s.building(), s.floor(), s.room()})
        QCOMPARE(c->currentText(), QString());
    QCOMPARE(s.identity()->toPlainText(), QString());
    QCOMPARE(s.sex()->currentText(), QStringLiteral("女"));
    QCOMPARE(s.checkIn()->date(), QDate(2016, 2, 13));
    QVERIFY(!s.checkOut()->isChecked());
    // The building list is reloaded: one fjset building gives one item.
    QCOMPARE(s.building()->count(), 1);
}

// The walk of a check-in through the main window, from the menu button to both lists reloaded.
void TestResidents::checkInEndToEnd()
{
    Session s;
    // Each room has biaopei 2, so every occupancy entry ends in /2.
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addRoom(s.folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 2);
    addRoom(s.folder.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"), 2);
    addResident(s.folder.db(), QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    runChange(s.folder.db(), QStringLiteral("update ryxx set bumen='后勤部'"));
    rebuildOccupancy(s.folder.db());
    s.start();
    auto *pages = s.window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    // Opening the page through the menu button made it the current tab.
    QCOMPARE(pages->currentWidget(), s.page);
    QCOMPARE(s.grid()->shownRowCount(), 1);
    QCOMPARE(s.building()->count(), 2);
    QCOMPARE(s.department()->itemText(0), QStringLiteral("后勤部"));
    // The check-in picker starts at today.
    QCOMPARE(s.checkIn()->date(), QDate::currentDate());

    // Key_Down with no current item picks item 0, here building 1; each pick refills the next list
    // in the cascade.
    QTest::keyClick(s.building(), Qt::Key_Down);
    QCOMPARE(s.building()->currentText(), QStringLiteral("1"));
    QTest::keyClick(s.floor(), Qt::Key_Down);
    QCOMPARE(s.floor()->currentText(), QStringLiteral("1楼"));
    QTest::keyClick(s.room(), Qt::Key_Down);
    // Two presses pick 101, then 102.
    QTest::keyClick(s.room(), Qt::Key_Down);
    QCOMPARE(s.room()->currentText(), QStringLiteral("102"));
    s.name()->setText(QStringLiteral("张三"));
    s.sex()->setEditText(QStringLiteral("男"));
    s.mobile()->setText(QStringLiteral("13800000000"));
    s.department()->setEditText(QStringLiteral("财务部"));
    s.identity()->setPlainText(QStringLiteral("110101199001011234"));
    QSignalSpy occupancy(s.page, &ResidentsPage::occupancyChanged);
    s.click("RzBitBtn3");

    QCOMPARE(scalar(s.db(), QStringLiteral("select fangjianhao||'/'||bumen||'/'||moblie from ryxx "
                                           "where xingming='张三'"))
                 .toString(),
             QStringLiteral("102/财务部/13800000000"));
    // The occupancy table is rebuilt and the main window reloads the occupancy page's list.
    QCOMPARE(occupancy.count(), 1);
    // The rebuild covers all three rooms: 李四 unchanged in 101, 张三 in 102, and building 2's room
    // with nobody.
    QCOMPARE(occupancyDump(s.db()), QStringLiteral("1/1楼/101:1/2:李四;1/1楼/102:1/2:张三;2/1楼/101:0/2:"));
    // The occupancy page's grid is found through the main window, and its peop cells must now
    // include 张三.
    auto *occupancyGrid = s.window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QVERIFY(occupancyGrid);
    QCOMPARE(occupancyGrid->shownRowCount(), 3);
    QStringList lodged;
    for (int row = 0; row < occupancyGrid->shownRowCount(); ++row)
        lodged << occupancyGrid->table()->text(occupancyGrid->sourceRow(row), QStringLiteral("peop"));
    QVERIFY2(lodged.contains(QStringLiteral("张三")), qPrintable(lodged.join(u',')));
    // The residents grid reloads to 李四 and 张三, neither checked out.
    QCOMPARE(s.grid()->shownRowCount(), 2);
    QCOMPARE(s.grid()->footerText(8), QStringLiteral("入住：2人"));
    QCOMPARE(s.grid()->footerText(9), QStringLiteral("退房人数:0"));
    QCOMPARE(s.name()->text(), QString());
    // The department list gains the department saved with the new resident.
    QCOMPARE(s.department()->count(), 2);
    QCOMPARE(s.department()->itemText(1), QStringLiteral("财务部"));
}

// Builds the test application and runs each private slot. The moc include is needed because
// TestResidents is declared with Q_OBJECT in this file.
QTEST_MAIN(TestResidents)
#include "tst_residents.moc"
