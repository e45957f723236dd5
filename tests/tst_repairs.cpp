/*
 * Drives the repairs page of a logged-in main window through its named controls, then checks the
 * result in the baoxiu table, the caozuorizhi log and the grid. Each test builds a fresh
 * TestFolder and adds rooms. Some tests also store requests directly through openRepair and
 * closeRepair before a Page is opened, so the grid loads what is already stored. For each dialog,
 * answerModal is set up before the click that raises it, and the dialog's text is compared
 * afterwards. A refusal must leave the table, the log and the typed field as they were.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "core/equipment.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ledgertab.h"
#include "oplog/oplogstore.h"
#include "repairs/repairstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The repairs page of a logged-in main window, its controls found by name.
struct Page
{
    // Owns the main window. Every control pointer below is looked up under the page opened from
    // it, so the pointers are only good while this Page lives.
    std::unique_ptr<TForm1> window;
    QWidget *page = nullptr;
    QComboBox *building = nullptr;
    QComboBox *floor = nullptr;
    QComboBox *room = nullptr;
    QComboBox *equipment = nullptr;
    QLineEdit *reporter = nullptr;
    DatePicker *date = nullptr;
    QLineEdit *description = nullptr;
    DatePicker *fixDate = nullptr;
    QLineEdit *cost = nullptr;
    QPushButton *add = nullptr;
    QPushButton *start = nullptr;
    QPushButton *close = nullptr;
    QPushButton *remove = nullptr;
    DataGrid *grid = nullptr;

    // Logs in with the given account, admin/secret unless a test asks for another, opens the
    // ledger tab named repairsPage and looks up each control by its object name.
    explicit Page(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                  const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        QVERIFY(window);
        page = openLedgerPage(*window, QStringLiteral("repairsPage"));
        QVERIFY(page);
        // Each name here must match the object name set on the repairs page, or the test works on
        // the wrong control or none.
        building = control<QComboBox>(page, "repairBuilding");
        floor = control<QComboBox>(page, "repairFloor");
        room = control<QComboBox>(page, "repairRoom");
        equipment = control<QComboBox>(page, "repairEquipment");
        reporter = control<QLineEdit>(page, "repairReporter");
        date = control<DatePicker>(page, "repairDate");
        description = control<QLineEdit>(page, "repairDescription");
        fixDate = control<DatePicker>(page, "repairFixDate");
        cost = control<QLineEdit>(page, "repairCost");
        add = control<QPushButton>(page, "repairAddButton");
        start = control<QPushButton>(page, "repairStartButton");
        close = control<QPushButton>(page, "repairCloseButton");
        remove = control<QPushButton>(page, "repairDeleteButton");
        grid = control<DataGrid>(page, "DBGridRepairs");
    }

    // Sets the building, floor and room by their shown text, in that order from outer to inner.
    // findText gives -1 for a text not in a box, and -1 clears that box's choice.
    void pick(const QString &louhao, const QString &louceng, const QString &fangjianhao)
    {
        building->setCurrentIndex(building->findText(louhao));
        floor->setCurrentIndex(floor->findText(louceng));
        room->setCurrentIndex(room->findText(fangjianhao));
    }

    // The shown row of the request with that description.
    int rowOf(const QString &neirong) const
    {
        // Scans only the rows the grid shows, so a filtered-out request is not found. Gives -1
        // when no shown row has that neirong.
        for (int shown = 0; shown < grid->shownRowCount(); ++shown)
            if (cellOf(grid, shown, QStringLiteral("neirong")) == neirong)
                return shown;
        return -1;
    }
};

// Two rooms in different buildings, each with its own floor and number, so later tests can tell
// requests apart by louhao.
void addTwoRooms(TestFolder &folder)
{
    addRoom(folder.db(), QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(folder.db(), QStringLiteral("2号楼"), QStringLiteral("1楼"), QStringLiteral("101"));
}

// Builds a request whose fourth member is an empty string, with reporter 张伟 and operator admin.
// The report date defaults to 2026-03-02, which closeRefusals relies on as the earliest allowed
// fix date.
RepairInput request(const QString &louhao, const QString &louceng, const QString &fangjianhao,
                    const QString &neirong, const QDate &bxrq = QDate(2026, 3, 2))
{
    return {louhao,
            louceng,
            fangjianhao,
            QString(),
            QStringLiteral("张伟"),
            bxrq,
            neirong,
            QStringLiteral("admin")};
}

// Gives 0 while caozuorizhi does not exist yet, so a before/after difference also works before the
// first logged action.
int logRows(const QSqlDatabase &db)
{
    return hasOperationLog(db) ? scalarInt(db, QStringLiteral("select count(*) from caozuorizhi")) : 0;
}

} // namespace

// Each private slot is one QTest test. A slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestRepairs : public QObject
{
    Q_OBJECT
private slots:
    void openRequest_data();
    void openRequest();
    void statusChanges();
    void closeRefusals_data();
    void closeRefusals();
    void deleteNeedsRightAndConfirmation_data();
    void deleteNeedsRightAndConfirmation();
    void filterAndFooters();
    void dashboardCountsOpenRequestsPerBuilding();
    void renamedRoomShowsItsNewTexts();
    void equipmentOfTheChosenRoom();
};

// Each row changes one input of an otherwise valid request. An empty message means the request
// must be stored; any other text is the dialog expected. "tomorrow" is a marker that openRequest
// replaces with dateAfterTodayRefusal's text, because that text depends on today's date.
void TestRepairs::openRequest_data()
{
    // The building is always 1号楼, so only floor and room come from the row.
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("equipment");
    QTest::addColumn<QString>("reporter");
    QTest::addColumn<QString>("description");
    // Days from today for the report date: 0 is today, -3 three days back, 1 tomorrow.
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::newRow("room itself") << QStringLiteral("2楼") << QStringLiteral("201") << QString()
                                 << QStringLiteral(" 张伟 ") << QStringLiteral("门锁坏了") << 0 << QString();
    QTest::newRow("air conditioner") << QStringLiteral("2楼") << QStringLiteral("201")
                                     << QStringLiteral("空调") << QStringLiteral("张伟")
                                     << QStringLiteral("不制冷") << -3 << QString();
    QTest::newRow("no room") << QString() << QString() << QString() << QStringLiteral("张伟")
                             << QStringLiteral("门锁坏了") << 0 << QStringLiteral("房间号没有输入");
    QTest::newRow("no reporter") << QStringLiteral("2楼") << QStringLiteral("201") << QString()
                                 << QStringLiteral("   ") << QStringLiteral("门锁坏了") << 0
                                 << QStringLiteral("报修人没有输入");
    QTest::newRow("no description") << QStringLiteral("2楼") << QStringLiteral("201") << QString()
                                    << QStringLiteral("张伟") << QString() << 0
                                    << QStringLiteral("报修内容没有输入");
    QTest::newRow("tomorrow") << QStringLiteral("2楼") << QStringLiteral("201") << QString()
                              << QStringLiteral("张伟") << QStringLiteral("门锁坏了") << 1
                              << QStringLiteral("tomorrow");
}

void TestRepairs::openRequest()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, equipment);
    QFETCH(QString, reporter);
    QFETCH(QString, description);
    QFETCH(int, daysAhead);
    QFETCH(QString, message);
    TestFolder folder;
    addTwoRooms(folder);
    Page page(folder);
    // With empty floor and room, pick clears those boxes, giving the "no room" refusal.
    page.pick(QStringLiteral("1号楼"), floor, room);
    if (!equipment.isEmpty())
        page.equipment->setCurrentIndex(page.equipment->findText(equipment));
    page.reporter->setText(reporter);
    page.description->setText(description);
    const QDate day = QDate::currentDate().addDays(daysAhead);
    page.date->setDate(day);
    // The refusal for tomorrow quotes the date, so it is built here from the same day that was put
    // into the picker.
    if (message == QStringLiteral("tomorrow"))
        message = dateAfterTodayRefusal(QStringLiteral("报修日期"), day);

    // seen stays null for rows that must be stored. For refusals the answer must be armed before
    // the click, which raises the dialog.
    std::shared_ptr<ModalSeen> seen;
    if (!message.isEmpty())
        seen = answerModal(QStringLiteral("确定"));
    page.add->click();

    if (!message.isEmpty()) {
        QCOMPARE(seen->text, message);
        // Refused: not even the table is added.
        QVERIFY(!hasRepairsTable(folder.db()));
        // A refusal also writes no log row and keeps the reporter text so it can be corrected.
        QCOMPARE(logRows(folder.db()), 0);
        QCOMPARE(page.grid->shownRowCount(), 0);
        QCOMPARE(page.reporter->text(), reporter);
        return;
    }
    // The stored fj_id must be fjset's id for room 201, the room chosen through the boxes.
    const int roomId = scalarInt(folder.db(), QStringLiteral("select id from fjset where fangjianhao='201'"));
    // The value() indexes below follow this column order, for example 4 for shebei and 9 for wxrq.
    QSqlQuery stored = runSelect(folder.db(), QStringLiteral("select fj_id,louhao,louceng,fangjianhao,shebei,"
                                                             "baoxiuren,bxrq,neirong,zt,wxrq,feiyong,czy "
                                                             "from baoxiu"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), roomId);
    QCOMPARE(stored.value(3).toString(), QStringLiteral("201"));
    // With no equipment chosen, shebei is SQL NULL rather than empty text; with 空调 it holds that
    // text.
    QCOMPARE(stored.value(4).isNull(), equipment.isEmpty());
    QCOMPARE(stored.value(4).toString(), equipment);
    QCOMPARE(stored.value(5).toString(), QStringLiteral("张伟"));
    // bxrq is kept as date text at midnight with milliseconds, for example 2026-03-02 00:00:00.000
    // for that day.
    QCOMPARE(stored.value(6).toString(), day.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")));
    // A new request holds 待修 in zt. wxrq and feiyong stay NULL until it is closed.
    QCOMPARE(stored.value(8).toString(), QStringLiteral("待修"));
    QVERIFY(stored.value(9).isNull());
    QVERIFY(stored.value(10).isNull());
    QCOMPARE(stored.value(11).toString(), QStringLiteral("admin"));
    QVERIFY(!stored.next());
    // Exactly one log row, whose dongzuo is 报修登记 and whose xingming is the reporter.
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select dongzuo||'/'||xingming from caozuorizhi")),
             QStringList{QStringLiteral("报修登记/张伟")});
    QCOMPARE(page.grid->shownRowCount(), 1);
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("zt")), QStringLiteral("待修"));
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("wxrq")), QString());
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("feiyong")), QString());
    QCOMPARE(page.reporter->text(), QString());
}

// Runs one request through start, a refused second start, close with a cost and a refused second
// close. The log must then hold exactly the three accepted actions in order.
void TestRepairs::statusChanges()
{
    TestFolder folder;
    addTwoRooms(folder);
    QCOMPARE(openRepair(folder.db(), request(QStringLiteral("1号楼"), QStringLiteral("2楼"),
                                             QStringLiteral("201"), QStringLiteral("水龙头漏水"))),
             QString());
    Page page(folder);
    QCOMPARE(page.grid->shownRowCount(), 1);

    // Only one row is shown, so start and close act on it.
    page.start->click();
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("zt")), QStringLiteral("维修中"));
    // Started twice: refused, status kept.
    auto again = answerModal(QStringLiteral("确定"));
    page.start->click();
    QCOMPARE(again->text, QStringLiteral("该报修的状态是“维修中”，只有待修的报修才能开始维修！"));

    page.fixDate->setDate(QDate::currentDate());
    // Spaces around the cost and a thousands comma are accepted: " 1,200.5 " is stored as 1200.5.
    page.cost->setText(QStringLiteral(" 1,200.5 "));
    page.close->click();
    QSqlQuery stored = runSelect(folder.db(), QStringLiteral("select zt, wxrq, feiyong from baoxiu"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("已修好"));
    QCOMPARE(stored.value(1).toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")));
    QCOMPARE(stored.value(2).toDouble(), 1200.5);
    // A server's column has one type; a file's cell keeps the type it was given.
    if (!folder.onServer())
        QCOMPARE(scalar(folder.db(), QStringLiteral("select typeof(feiyong) from baoxiu")).toString(),
                 QStringLiteral("real"));
    // The grid shows wxrq through formatDate and feiyong with ￥ and two decimals: 1200.5 becomes
    // ￥1200.50.
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("wxrq")), formatDate(QDate::currentDate()));
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("feiyong")), QStringLiteral("￥1200.50"));
    // A successful close clears the cost field; closeRefusals checks that a refused close keeps
    // it.
    QCOMPARE(page.cost->text(), QString());

    auto closedTwice = answerModal(QStringLiteral("确定"));
    page.close->click();
    QCOMPARE(closedTwice->text, QStringLiteral("该报修已经修好了！"));
    // The refused second start and second close add nothing: only 报修登记, 开始维修 and 报修修好, in id
    // order.
    QCOMPARE(
        selectTexts(folder.db(), QStringLiteral("select dongzuo from caozuorizhi order by id")),
        (QStringList{QStringLiteral("报修登记"), QStringLiteral("开始维修"), QStringLiteral("报修修好")}));
    // The close entry's neirong records the move from 维修中 to 已修好.
    QVERIFY(scalar(folder.db(), QStringLiteral("select neirong from caozuorizhi where dongzuo='报修修好'"))
                .toString()
                .contains(QStringLiteral("状态 维修中 → 已修好")));
}

// Letters and a negative cost break the amount rule quoted in the message. fixDaysAfterReport -1
// puts the fix date at 2026-03-01, a day before request()'s report date, which is refused even
// with a valid cost of 30.
void TestRepairs::closeRefusals_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("fixDaysAfterReport");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << QStringLiteral("abc") << 0
                             << QStringLiteral(
                                    "维修费用“abc”不是有效的金额（不小于 0、小于 10^12、最多 4 位小数）！");
    QTest::newRow("negative") << QStringLiteral("-5") << 0
                              << QStringLiteral(
                                     "维修费用“-5”不是有效的金额（不小于 0、小于 10^12、最多 4 位小数）！");
    QTest::newRow("before the report")
        << QStringLiteral("30") << -1 << QStringLiteral("维修日期不能早于报修日期 2026-03-02！");
}

void TestRepairs::closeRefusals()
{
    QFETCH(QString, cost);
    QFETCH(int, fixDaysAfterReport);
    QFETCH(QString, message);
    TestFolder folder;
    addTwoRooms(folder);
    // The request keeps request()'s report date of 2026-03-02, the date the fix date is counted
    // from.
    QCOMPARE(openRepair(folder.db(), request(QStringLiteral("2号楼"), QStringLiteral("1楼"),
                                             QStringLiteral("101"), QStringLiteral("灯不亮"))),
             QString());
    Page page(folder);
    const int logBefore = logRows(folder.db());
    // Same day as the report for the cost rows, the day before for the date row.
    page.fixDate->setDate(QDate(2026, 3, 2).addDays(fixDaysAfterReport));
    page.cost->setText(cost);

    auto seen = answerModal(QStringLiteral("确定"));
    // Close is pressed without start, so the message comes from the cost or date check.
    page.close->click();

    QCOMPARE(seen->text, message);
    QSqlQuery stored = runSelect(folder.db(), QStringLiteral("select zt, wxrq, feiyong from baoxiu"));
    QVERIFY(stored.next());
    // The row is unchanged: still 待修, with wxrq and feiyong NULL, and no second row.
    QCOMPARE(stored.value(0).toString(), QStringLiteral("待修"));
    QVERIFY(stored.value(1).isNull());
    QVERIFY(stored.value(2).isNull());
    QVERIFY(!stored.next());
    QCOMPARE(logRows(folder.db()), logBefore);
    // The refused cost stays in the field for correction.
    QCOMPARE(page.cost->text(), cost);
}

void TestRepairs::deleteNeedsRightAndConfirmation_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList both = {QStringLiteral("灯不亮"), QStringLiteral("门锁坏了")};
    QTest::newRow("without the right")
        << QStringLiteral("clerk") << QStringLiteral("确定") << QStringLiteral("没有删除权限！？") << both;
    QTest::newRow("cancelled") << QStringLiteral("admin") << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除！？") << both;
    QTest::newRow("confirmed") << QStringLiteral("admin") << QStringLiteral("确定")
                               << QStringLiteral("请确认要删除！？")
                               << QStringList{QStringLiteral("门锁坏了")};
}

void TestRepairs::deleteNeedsRightAndConfirmation()
{
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    // The two accounts differ only in the third argument, 1 for admin and 0 for clerk, which
    // decides the delete right checked below.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    addTwoRooms(folder);
    for (const QString &neirong : {QStringLiteral("灯不亮"), QStringLiteral("门锁坏了")})
        QCOMPARE(openRepair(folder.db(), request(QStringLiteral("1号楼"), QStringLiteral("2楼"),
                                                 QStringLiteral("201"), neirong)),
                 QString());
    // Each account logs in with the password it was added with.
    Page page(folder, account,
              account == QStringLiteral("admin") ? QStringLiteral("secret") : QStringLiteral("pw"));
    // The request is selected by its neirong, so the test does not depend on the order the grid
    // shows rows in.
    page.grid->setCurrentShownRow(page.rowOf(QStringLiteral("灯不亮")));
    const int logBefore = logRows(folder.db());

    auto seen = answerModal(answer);
    page.remove->click();

    QCOMPARE(seen->text, message);
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select neirong from baoxiu order by neirong")),
             remaining);
    QCOMPARE(page.grid->shownRowCount(), remaining.size());
    // A log row is written only when a request was really deleted, and it is tagged admin/删除报修.
    QCOMPARE(logRows(folder.db()) - logBefore, remaining.size() == 1 ? 1 : 0);
    if (remaining.size() == 1)
        QCOMPARE(scalar(folder.db(),
                        QStringLiteral("select zhanghao||'/'||dongzuo from caozuorizhi order by id desc"))
                     .toString(),
                 QStringLiteral("admin/删除报修"));
}

// Four requests: three are closed on 2026-03-05 with costs 35.5, 120 and 0, and one is left open.
// The bxrq footer counts shown rows, and the feiyong footer sums their costs: 35.5 + 120 + 0 =
// 155.5, shown as ￥155.50.
void TestRepairs::filterAndFooters()
{
    TestFolder folder;
    addTwoRooms(folder);
    const struct
    {
        const char *louhao;
        const char *louceng;
        const char *fangjianhao;
        const char *neirong;
        const char *cost; // closed with this cost; nullptr: left open
    } requests[] = {{"1号楼", "2楼", "201", "灯不亮", "35.5"},
                    {"1号楼", "2楼", "201", "门锁坏了", "120"},
                    {"2号楼", "1楼", "101", "水龙头漏水", nullptr},
                    {"2号楼", "1楼", "101", "窗户关不上", "0"}};
    for (const auto &r : requests) {
        const QString neirong = QString::fromUtf8(r.neirong);
        QCOMPARE(openRepair(folder.db(), request(QString::fromUtf8(r.louhao), QString::fromUtf8(r.louceng),
                                                 QString::fromUtf8(r.fangjianhao), neirong)),
                 QString());
        if (r.cost) {
            const int id = scalarInt(folder.db(), QStringLiteral("select max(id) from baoxiu"));
            QCOMPARE(closeRepair(folder.db(), id, QDate(2026, 3, 5), QString::fromUtf8(r.cost),
                                 QStringLiteral("admin")),
                     QString());
        }
    }
    Page page(folder);
    QCOMPARE(footerOf(page.grid, QStringLiteral("bxrq")), QStringLiteral("共4条"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("feiyong")), QStringLiteral("￥155.50"));

    // For each filter alone: 已修好 keeps the three closed ones, ￥155.50. 待修 keeps the open one,
    // whose NULL cost sums to ￥0.00. 2号楼 keeps the open one and the one closed at 0, ￥0.00. 门锁
    // matches part of 门锁坏了 only, ￥120.00.
    const struct
    {
        const char *field;
        const char *filter;
        const char *count;
        const char *sum;
    } filters[] = {{"zt", "已修好", "共3条", "￥155.50"},
                   {"zt", "待修", "共1条", "￥0.00"},
                   {"louhao", "2号楼", "共2条", "￥0.00"},
                   {"neirong", "门锁", "共1条", "￥120.00"}};
    for (const auto &f : filters) {
        // Cleared each time, so each filter is checked alone rather than stacked on the last.
        page.grid->clearFilters();
        page.grid->setFilterText(page.grid->columnOf(QString::fromLatin1(f.field)),
                                 QString::fromUtf8(f.filter));
        QCOMPARE(footerOf(page.grid, QStringLiteral("bxrq")), QString::fromUtf8(f.count));
        QCOMPARE(footerOf(page.grid, QStringLiteral("feiyong")), QString::fromUtf8(f.sum));
    }
}

// Three requests entered through the page put one in 2号楼 and two in 10号楼. The openRepairs label on
// the main window must list both buildings with their counts. After one request is closed, only
// 10号楼 is left.
void TestRepairs::dashboardCountsOpenRequestsPerBuilding()
{
    TestFolder folder;
    addTwoRooms(folder);
    // The third room has the same floor and number texts as 2号楼's room, so pick reaches it only
    // through its building.
    addRoom(folder.db(), QStringLiteral("10号楼"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);
    auto *line = page.window->findChild<QLabel *>(QStringLiteral("openRepairs"));
    QVERIFY(line);
    // With no request stored, the label shows 无.
    QCOMPARE(line->text(), QStringLiteral("未修好的报修：无"));

    // The report date is left at whatever the picker holds, so these requests pass the date check.
    for (const char *louhao : {"10号楼", "2号楼", "10号楼"}) {
        page.pick(QString::fromUtf8(louhao), QStringLiteral("1楼"), QStringLiteral("101"));
        page.reporter->setText(QStringLiteral("王芳"));
        page.description->setText(QStringLiteral("灯不亮"));
        page.add->click();
    }
    QCOMPARE(openRepairsByBuilding(folder.db()).size(), 2);
    // The label is read after the first tab of RzPageControl1 is made current again.
    page.window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->setCurrentIndex(0);
    QCOMPARE(line->text(), QStringLiteral("未修好的报修：2号楼 1 件，10号楼 2 件"));

    // A closed request no longer counts.
    const int id =
        scalarInt(folder.db(), QStringLiteral("select min(b.id) from baoxiu b where louhao='2号楼'"));
    // An empty cost is accepted when closing.
    QCOMPARE(closeRepair(folder.db(), id, QDate::currentDate(), QString(), QStringLiteral("admin")),
             QString());
    const QList<OpenRepairCount> open = openRepairsByBuilding(folder.db());
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().louhao, QStringLiteral("10号楼"));
    QCOMPARE(open.first().count, 2);
}

void TestRepairs::renamedRoomShowsItsNewTexts()
{
    TestFolder folder;
    addTwoRooms(folder);
    QCOMPARE(openRepair(folder.db(), request(QStringLiteral("2号楼"), QStringLiteral("1楼"),
                                             QStringLiteral("101"), QStringLiteral("灯不亮"))),
             QString());
    QCOMPARE(openRepair(folder.db(), request(QStringLiteral("1号楼"), QStringLiteral("2楼"),
                                             QStringLiteral("201"), QStringLiteral("门锁坏了"))),
             QString());
    // The room texts change after the requests were stored: 101 becomes 102, and 201 is deleted.
    runChange(folder.db(), QStringLiteral("update fjset set fangjianhao='102' where fangjianhao='101'"));
    runChange(folder.db(), QStringLiteral("delete from fjset where fangjianhao='201'"));
    Page page(folder);
    // The renamed room under its new number; a deleted room's request keeps the texts it was made with.
    QCOMPARE(cellOf(page.grid, page.rowOf(QStringLiteral("灯不亮")), QStringLiteral("fangjianhao")),
             QStringLiteral("102"));
    QCOMPARE(cellOf(page.grid, page.rowOf(QStringLiteral("门锁坏了")), QStringLiteral("fangjianhao")),
             QStringLiteral("201"));
}

// The equipment drop-down offers what the chosen room has; a room whose equipment was never recorded, or
// no room yet, offers every kind.
void TestRepairs::equipmentOfTheChosenRoom()
{
    TestFolder folder;
    addTwoRooms(folder);
    // equipped is the value addRoom returns for room 202, bound as :fj so the equipment row
    // belongs to that room.
    const int equipped =
        addRoom(folder.db(), QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("202"));
    // Two of the twelve kinds: the second (2) and the fifth (1); the first stored as text, as old files do.
    QStringList fields = equipmentFields();
    // Only the fangjianshebei columns for kinds 0, 1 and 4 get values: '0', 2 and 1.
    runChange(folder.db(),
              QStringLiteral("insert into fangjianshebei(fj_id,%1,%2,%3) values(:fj,'0',2,1)")
                  .arg(fields.at(0), fields.at(1), fields.at(4)),
              {{QStringLiteral("fj"), equipped}});
    Page page(folder);
    // Collects every item text in the equipment box in box order.
    const auto offered = [&page] {
        QStringList items;
        for (int i = 0; i < page.equipment->count(); ++i)
            items << page.equipment->itemText(i);
        return items;
    };
    const qsizetype everyKind = equipmentKinds().size() + 1;
    QCOMPARE(offered().size(), everyKind);
    page.pick(QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("202"));
    QCOMPARE(offered(), (QStringList{QStringLiteral("（房间）"), equipmentKinds().at(1).caption,
                                     equipmentKinds().at(4).caption}));
    // Index 2 in 202's list is kind 4, the second kind that room has.
    page.equipment->setCurrentIndex(2);
    page.pick(QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("201"));
    // Room 201 has no fangjianshebei row, so every kind is offered again.
    QCOMPARE(offered().size(), everyKind);
    // The kind chosen stays chosen where the room has it too.
    QCOMPARE(page.equipment->currentText(), equipmentKinds().at(4).caption);
}

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestRepairs)
#include "tst_repairs.moc"
