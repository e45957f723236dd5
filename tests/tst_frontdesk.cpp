/*
 * Drives the residents page of the main window through ResidentsSession the way a front-desk
 * operator works, then checks both what the dialogs ask and what ends up in the database. Each
 * slot seeds its own rooms and residents, mostly with seedFrontDesk, and starts the session. It
 * then selects rows by clicking them, queues answers for the modal dialogs the action will open,
 * and clicks the button. The answerModals steps are used in the order the dialogs appear, and the
 * ModalSeen records they fill are indexed in that same order. Results are compared as text dumps
 * of check-out days, of the occupancy rows and of the grid's selection. naturalOrder checks
 * RoomPicker and DataGrid directly over a plain test folder.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"
#include "ui/datepicker.h"
#include "ui/dayclock.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

// The front desk's actions on the residents page: 退房 and 删除 of the selected rows, 调房 with the free
// beds of each room, the rows kept selected after each action, the questions of the room rules, the
// natural order of floors and rooms, and the header's date past midnight.
class TestFrontDesk : public QObject
{
    Q_OBJECT
private slots:
    void checkOut_data();
    void checkOut();
    void multiDelete_data();
    void multiDelete();
    void transfer_data();
    void transfer();
    void transferRefusals_data();
    void transferRefusals();
    void freeBedsInRoomDropDown();
    void selectionKeptAfterModify();
    void mixedSex_data();
    void mixedSex();
    void naturalOrder_data();
    void naturalOrder();
    void headerDateFollowsClock();
};

namespace {

// This uses the same yyyy-MM-dd form that the check-out writes as its day and that the header
// label shows.
const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// Room 101 (4 beds): 张三, 李四, 王五 lodged, 赵六 checked out; 102 (2 beds): 钱七, 孙八, full; 103 (2 beds)
// empty. Every resident checked in on 2016-02-13.
void seedFrontDesk(const QSqlDatabase &db)
{
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"), 4);
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"), 2);
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("103"), 2);
    for (const char *name : {"张三", "李四", "王五"})
        addResident(db, QString::fromUtf8(name), QStringLiteral("1"), QStringLiteral("1楼"),
                    QStringLiteral("101"));
    // The last argument is the check-out time, so 赵六 counts as checked out and room 101 shows 3 of
    // 4 beds taken.
    addResident(db, QStringLiteral("赵六"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                QStringLiteral("2016-03-01 00:00:00.000"));
    addResident(db, QStringLiteral("钱七"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("102"));
    addResident(db, QStringLiteral("孙八"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("102"));
    // The occupancy is derived after all rooms and residents exist. The expected occupancy strings
    // in the tests start from this state.
    rebuildOccupancy(db);
}

// Clicks the rows of the names, the first plainly and the others with Ctrl, as an operator selects them.
void selectNames(ResidentsSession &s, const QStringList &names)
{
    // shownRowOf gives the row as displayed, so selecting works under any sort. scrollTo comes
    // before visualRect, because the rectangle of a row off screen lies outside the viewport and
    // the click would miss it. A failing QVERIFY2 here returns only from this helper.
    QTableView *view = s.grid()->view();
    const int column = s.grid()->columnOf(QStringLiteral("xingming"));
    for (int i = 0; i < names.size(); ++i) {
        const int row = s.shownRowOf(names.at(i));
        QVERIFY2(row >= 0, qPrintable(names.at(i)));
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          view->visualRect(index).center());
    }
}

// Maps each selected source row back to its name. Tests compare the result with the list given to
// selectNames, so the order of selectedSourceRows has to match the click order for these seeds.
QStringList selectedNames(ResidentsSession &s)
{
    QStringList names;
    for (int row : s.grid()->selectedSourceRows())
        names << s.table()->text(row, QStringLiteral("xingming"));
    return names;
}

// The current row is one of the selected and can be seen.
bool currentInView(ResidentsSession &s)
{
    // True only when the current index is valid, its row is selected, and its rectangle overlaps
    // the visible viewport, meaning the grid kept the acted-on row and scrolled to it.
    QTableView *view = s.grid()->view();
    const QModelIndex current = view->currentIndex();
    return current.isValid() && view->selectionModel()->isRowSelected(current.row(), QModelIndex()) &&
           view->viewport()->rect().intersects(view->visualRect(current));
}

// name:check-out day (empty when lodged), in id order.
QString checkOutDump(const QSqlDatabase &db)
{
    // coalesce turns a null tfsj into an empty day, and substr keeps the first ten characters. For
    // example, 2016-03-01 00:00:00.000 gives 赵六:2016-03-01, and a lodged resident gives a bare
    // name followed by a colon.
    QStringList rows;
    QSqlQuery q = runSelect(db, QStringLiteral("select xingming, substr(coalesce(tfsj,''),1,10) from ryxx "
                                               "order by id"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return rows.join(QLatin1Char(','));
}

void pickRoom(QWidget *dialog, const QString &room)
{
    // The room is matched by its EditRole data, the bare room number, because the shown label adds
    // a free-bed note such as 101（空1）. A text that is not in the list, such as none, gives index
    // -1, which leaves no room picked.
    auto *box = dialog->findChild<QComboBox *>(QStringLiteral("transferRoom"));
    QVERIFY(box);
    box->setCurrentIndex(box->findData(room, Qt::EditRole));
}

// Returns the DisplayRole labels, which carry the free-bed note. The bare numbers are checked
// separately with itemTexts.
QStringList itemLabels(const QComboBox *box)
{
    QStringList labels;
    for (int i = 0; i < box->count(); ++i)
        labels << box->itemData(i, Qt::DisplayRole).toString();
    return labels;
}

} // namespace

// An occupancy string reads building/floor/room:lodged/beds:names, with rooms joined by
// semicolons. For example, 101 shows 3/4 while three residents are lodged and 2/4 once 张三 leaves.
void TestFrontDesk::checkOut_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("answer"); // the check-out dialog's button; empty when none opens
    QTest::addColumn<QDate>("date");     // picked in the dialog; invalid keeps today
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("message"); // after the dialog (or instead of it)
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("occupancy");

    // These two strings are the unchanged states, and every row that writes nothing expects them.
    const QString before = QStringLiteral("张三:,李四:,王五:,赵六:2016-03-01,钱七:,孙八:");
    const QString full101 =
        QStringLiteral("1/1楼/101:3/4:张三  李四  王五;1/1楼/102:2/2:钱七  孙八;1/1楼/103:0/2:");
    QTest::newRow("one, today")
        << QStringList{QStringLiteral("张三")} << QStringLiteral("确定") << QDate()
        << QStringLiteral("确定要为1人办理退房吗？\n张三") << QString()
        << QStringLiteral("张三:%1,李四:,王五:,赵六:2016-03-01,钱七:,孙八:").arg(today)
        << QStringLiteral("1/1楼/101:2/4:李四  王五;1/1楼/102:2/2:钱七  孙八;1/1楼/103:0/2:");
    // 赵六 has already checked out, so the question counts 2 people and names the one skipped. Only
    // 张三 and 孙八 get the picked day.
    QTest::newRow("several with a checked-out row, date picked")
        << QStringList{QStringLiteral("张三"), QStringLiteral("赵六"), QStringLiteral("孙八")}
        << QStringLiteral("确定") << QDate(2016, 5, 1)
        << QStringLiteral("确定要为2人办理退房吗？\n张三、孙八\n已退房的1人跳过：赵六") << QString()
        << QStringLiteral("张三:2016-05-01,李四:,王五:,赵六:2016-03-01,钱七:,孙八:2016-05-01")
        << QStringLiteral("1/1楼/101:2/4:李四  王五;1/1楼/102:1/2:钱七;1/1楼/103:0/2:");
    QTest::newRow("cancelled") << QStringList{QStringLiteral("张三"), QStringLiteral("李四")}
                               << QStringLiteral("取消") << QDate()
                               << QStringLiteral("确定要为2人办理退房吗？\n张三、李四") << QString() << before
                               << full101;
    // Both residents checked in on 2016-02-13, so a 2016-01-01 check-out is refused for the whole
    // selection and nothing is written.
    QTest::newRow("date before a check-in refuses all")
        << QStringList{QStringLiteral("张三"), QStringLiteral("李四")} << QStringLiteral("确定")
        << QDate(2016, 1, 1) << QStringLiteral("确定要为2人办理退房吗？\n张三、李四")
        << QStringLiteral("退房时间不能早于入住时间！（张三、李四）") << before << full101;
    QTest::newRow("date after today refuses all")
        << QStringList{QStringLiteral("张三")} << QStringLiteral("确定") << QDate(2099, 9, 2)
        << QStringLiteral("确定要为1人办理退房吗？\n张三")
        << dateAfterTodayRefusal(QStringLiteral("退房时间"), QDate(2099, 9, 2)) << before << full101;
    // No dialog opens here. The answer is empty, and only the message box is acknowledged.
    QTest::newRow("only checked-out rows")
        << QStringList{QStringLiteral("赵六")} << QString() << QDate() << QString()
        << QStringLiteral("所选人员都已退房：赵六") << before << full101;
}

void TestFrontDesk::checkOut()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, answer);
    QFETCH(QDate, date);
    QFETCH(QString, question);
    QFETCH(QString, message);
    QFETCH(QString, written);
    QFETCH(QString, occupancy);
    ResidentsSession s;
    seedFrontDesk(s.db());
    s.start();
    selectNames(s, selection);
    QCOMPARE(selectedNames(s), selection);
    const QString residentsBefore = residentDump(s.db());
    const QString checkOutsBefore = checkOutDump(s.db());

    QString asked;
    // The steps follow the dialogs in order: the check-out dialog when one opens, then the message
    // box, then, after a refused date, the dialog again.
    QList<ModalStep> steps;
    if (!answer.isEmpty())
        steps.append({answer, [&](QWidget *dialog) {
                          QCOMPARE(dialog->objectName(), QStringLiteral("checkOutDialog"));
                          asked = dialog->findChild<QLabel *>(QStringLiteral("checkOutQuestion"))->text();
                          auto *picker = dialog->findChild<DatePicker *>(QStringLiteral("checkOutDate"));
                          // The dialog always opens on today's date, whatever the row holds.
                          QCOMPARE(picker->date(), QDate::currentDate());
                          if (date.isValid())
                              picker->setDate(date);
                      }});
    if (!message.isEmpty())
        steps.append({QStringLiteral("确定"), {}});
    // A refused date leaves the dialog open for another one; here the operator then gives up.
    const bool refusedInDialog = !answer.isEmpty() && !message.isEmpty();
    if (refusedInDialog)
        steps.append({QStringLiteral("取消"), [](QWidget *dialog) {
                          QCOMPARE(dialog->objectName(), QStringLiteral("checkOutDialog"));
                      }});
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(steps, &seen);
    s.click("checkOutButton");
    QCOMPARE(asked, question);
    // The message is the first box seen when no dialog opened, otherwise the second.
    if (!message.isEmpty())
        QCOMPARE(seen.at(answer.isEmpty() ? 0 : 1)->text, message);
    if (refusedInDialog)
        QVERIFY(seen.last()->answered);
    QCOMPARE(checkOutDump(s.db()), written);
    QCOMPARE(occupancyDump(s.db()), occupancy);
    // Nothing written leaves every column as it was; either way the rows stay selected.
    if (written == checkOutsBefore)
        QCOMPARE(residentDump(s.db()), residentsBefore);
    QCOMPARE(selectedNames(s), selection);
    QVERIFY(currentInView(s));
}

// right goes to start, and 0 leaves no delete right, which gives the refusal. With all six
// selected, the question names five and then counts all six.
void TestFrontDesk::multiDelete_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("remaining");
    const QString all = QStringLiteral("张三,李四,王五,赵六,钱七,孙八");
    const QStringList two = {QStringLiteral("李四"), QStringLiteral("钱七")};
    QTest::newRow("no right") << 0 << two << QStringList{QStringLiteral("确定")}
                              << QStringLiteral("没有删除权限！？") << all;
    QTest::newRow("cancelled") << 1 << two << QStringList{QStringLiteral("取消")}
                               << QStringLiteral("请确认要删除选中的2人（李四、钱七）！？") << all;
    QTest::newRow("confirmed") << 1 << two << QStringList{QStringLiteral("确定")}
                               << QStringLiteral("请确认要删除选中的2人（李四、钱七）！？")
                               << QStringLiteral("张三,王五,赵六,孙八");
    QTest::newRow("all six, five named")
        << 1 << all.split(QLatin1Char(',')) << QStringList{QStringLiteral("确定")}
        << QStringLiteral("请确认要删除选中的6人（张三、李四、王五、赵六、钱七等6人）！？") << QString();
}

void TestFrontDesk::multiDelete()
{
    QFETCH(int, right);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, answers);
    QFETCH(QString, message);
    QFETCH(QString, remaining);
    ResidentsSession s;
    seedFrontDesk(s.db());
    s.start(right);
    selectNames(s, selection);
    QList<std::shared_ptr<ModalSeen>> seen;
    // The answers are plain button texts. seen.first() is the first box shown, either the refusal
    // or the confirmation.
    answerModals(answers, &seen);
    s.click("RzBitBtn4");
    QCOMPARE(seen.first()->text, message);
    QCOMPARE(
        selectTexts(s.db(), QStringLiteral("select xingming from ryxx order by id")).join(QLatin1Char(',')),
        remaining);
    // The occupancy follows in the same write: every lodged resident left is counted, no one else.
    QCOMPARE(scalarInt(s.db(), QStringLiteral("select coalesce(sum(dangqianren),0) from sgxx")),
             scalarInt(s.db(), QStringLiteral("select count(*) from ryxx where tfsj is null or tfsj=''")));
    // An empty remaining means no rows are shown; splitting an empty string would give one empty
    // part, hence the explicit check.
    QCOMPARE(s.grid()->shownRowCount(),
             remaining.isEmpty() ? 0 : int(remaining.split(QLatin1Char(',')).size()));
}

// The answers follow the dialog's own 确定, and the listed questions are expected in the same order.
// Room 102 has 2 beds and 2 residents, so moving 张三 there asks the full-room question, and once
// confirmed it shows 3/2.
void TestFrontDesk::transfer_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("answers"); // to the questions after 确定, in order
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("occupancy");
    const QString stays =
        QStringLiteral("1/1楼/101:3/4:张三  李四  王五;1/1楼/102:2/2:钱七  孙八;1/1楼/103:0/2:");
    QTest::newRow("free room") << QStringLiteral("103") << QStringList() << QStringList()
                               << QStringLiteral("1/1楼/101:2/4:李四  王五;1/1楼/102:2/2:钱七  孙八;"
                                                 "1/1楼/103:1/2:张三");
    const QString full = QStringLiteral("房间 1 1楼 102 标配2人，已住2人，已经住满，确定仍要入住吗？");
    QTest::newRow("full room, confirmed")
        << QStringLiteral("102") << QStringList{QStringLiteral("确定")} << QStringList{full}
        << QStringLiteral("1/1楼/101:2/4:李四  王五;1/1楼/102:3/2:张三  钱七  孙八;1/1楼/103:0/2:");
    QTest::newRow("full room, cancelled")
        << QStringLiteral("102") << QStringList{QStringLiteral("取消")} << QStringList{full} << stays;
}

void TestFrontDesk::transfer()
{
    QFETCH(QString, room);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, occupancy);
    ResidentsSession s;
    seedFrontDesk(s.db());
    s.start();
    // Sorted by name descending: the row kept selected is found where it is shown, not at row 1.
    s.grid()->setSortColumns({{s.grid()->columnOf(QStringLiteral("xingming")), Qt::DescendingOrder}});
    selectNames(s, {QStringLiteral("张三")});
    // The id is read beforehand so the same row can be found after the move.
    const int id = scalarInt(s.db(), QStringLiteral("select id from ryxx where xingming='张三'"));
    // The move is written when no question was asked or when the last question was confirmed.
    const bool written = answers.isEmpty() || answers.last() == QStringLiteral("确定");

    QStringList labels;
    QString from;
    QList<ModalStep> steps{{QStringLiteral("确定"), [&](QWidget *dialog) {
                                QCOMPARE(dialog->objectName(), QStringLiteral("transferDialog"));
                                from = dialog->findChild<QLabel *>(QStringLiteral("transferFrom"))->text();
                                // The resident's building and floor come picked; the rooms show free beds.
                                labels = itemLabels(
                                    dialog->findChild<QComboBox *>(QStringLiteral("transferRoom")));
                                pickRoom(dialog, room);
                            }}};
    for (const QString &answer : answers)
        steps.append({answer, {}});
    // A cancelled question leaves the dialog open: it is closed with its own 取消.
    if (!written)
        steps.append({QStringLiteral("取消"), {}});
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(steps, &seen);
    s.click("transferButton");

    // The dialog shows the current room as building, floor and room, separated by spaces.
    QCOMPARE(from, QStringLiteral("1 1楼 101"));
    // 101 shows one free bed because three of its four are taken, 102 is full, and both beds in
    // 103 are free.
    QCOMPARE(labels, (QStringList{QStringLiteral("101（空1）"), QStringLiteral("102（满）"),
                                  QStringLiteral("103（空2）")}));
    // seen.at(0) is the transfer dialog itself, so the questions start at index 1.
    for (int i = 0; i < questions.size(); ++i)
        QCOMPARE(seen.at(i + 1)->text, questions.at(i));
    // When cancelled, the occupancy must be exactly the seeded one.
    QCOMPARE(occupancyDump(s.db()), occupancy);
    // The row moved as it is: same id, check-in date and registrar.
    QCOMPARE(
        scalar(s.db(), QStringLiteral("select fangjianhao||'|'||fj_id||'|'||ruzhushijian||'|'||dengjiren "
                                      "from ryxx where id=%1")
                           .arg(id))
            .toString(),
        QStringLiteral("%1|%2|2016-02-13 00:00:00.000|管理员")
            .arg(written ? room : QStringLiteral("101"))
            .arg(scalarInt(s.db(), QStringLiteral("select id from fjset where fangjianhao='%1'")
                                       .arg(written ? room : QStringLiteral("101")))));
    QCOMPARE(selectedNames(s), QStringList{QStringLiteral("张三")});
    QVERIFY(currentInView(s));
}

void TestFrontDesk::transferRefusals_data()
{
    // An empty room means the refusal comes before any dialog opens. none names no room, so
    // pickRoom leaves the box empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("room"); // picked in the dialog; empty when no dialog opens
    QTest::addColumn<QString>("message");
    QTest::newRow("checked out") << QStringLiteral("赵六") << QString()
                                 << QStringLiteral("该人员已经退房或已被删除！");
    QTest::newRow("same room") << QStringLiteral("张三") << QStringLiteral("101")
                               << QStringLiteral("目标房间就是现在住的房间！");
    QTest::newRow("no room picked") << QStringLiteral("张三") << QStringLiteral("none")
                                    << QStringLiteral("信息不完整！");
}

void TestFrontDesk::transferRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, room);
    QFETCH(QString, message);
    ResidentsSession s;
    seedFrontDesk(s.db());
    s.start();
    selectNames(s, {name});
    const QString before = residentDump(s.db());
    QList<std::shared_ptr<ModalSeen>> seen;
    // When a dialog opens, the steps are: pick and confirm, acknowledge the refusal, then cancel
    // the dialog that stays open. The refusal is therefore the second box seen.
    if (room.isEmpty())
        answerModals(QStringList{QStringLiteral("确定")}, &seen);
    else
        answerModals({{QStringLiteral("确定"), [&](QWidget *dialog) { pickRoom(dialog, room); }},
                      {QStringLiteral("确定"), {}},
                      {QStringLiteral("取消"), {}}},
                     &seen);
    s.click("transferButton");
    QCOMPARE(seen.at(room.isEmpty() ? 0 : 1)->text, message);
    QCOMPARE(residentDump(s.db()), before);
}

void TestFrontDesk::freeBedsInRoomDropDown()
{
    ResidentsSession s;
    seedFrontDesk(s.db());
    s.start();
    // The page's handlers are called directly after each edit text is set, because the lists below
    // depend on the chosen building and floor.
    s.building()->setEditText(QStringLiteral("1"));
    s.page->onBuildingChosen();
    s.floor()->setEditText(QStringLiteral("1楼"));
    s.page->onFloorChosen();
    QCOMPARE(itemLabels(s.room()), (QStringList{QStringLiteral("101（空1）"), QStringLiteral("102（满）"),
                                                QStringLiteral("103（空2）")}));
    QCOMPARE(itemTexts(s.room()),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));

    // Picking from the list writes the bare room number; the list then counts the new resident.
    s.name()->setText(QStringLiteral("周九"));
    // Three Down presses land on 103, the last item in the list.
    QTest::keyClick(s.room(), Qt::Key_Down);
    QTest::keyClick(s.room(), Qt::Key_Down);
    QTest::keyClick(s.room(), Qt::Key_Down);
    QCOMPARE(s.room()->currentText(), QStringLiteral("103"));
    QCOMPARE(s.clickAnswering("RzBitBtn3"), QStringLiteral("<no message>"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select fangjianhao from ryxx where xingming='周九'")).toString(),
             QStringLiteral("103"));
    // The floor is chosen again to refill the list, which now shows 103 with one of its two beds
    // free.
    s.building()->setEditText(QStringLiteral("1"));
    s.floor()->setEditText(QStringLiteral("1楼"));
    s.page->onFloorChosen();
    QCOMPARE(s.room()->itemData(2, Qt::DisplayRole).toString(), QStringLiteral("103（空1）"));
}

void TestFrontDesk::selectionKeptAfterModify()
{
    ResidentsSession s;
    seedFrontDesk(s.db());
    // The sixty residents are already checked out, so room 103's occupancy does not change. Their
    // zero-padded names, 住户00 to 住户59, push the last row far below the first screen.
    for (int i = 0; i < 60; ++i)
        addResident(s.db(), QStringLiteral("住户%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("1"),
                    QStringLiteral("1楼"), QStringLiteral("103"), QStringLiteral("2016-03-01 00:00:00.000"));
    s.start();
    // The last row, far below the first screen.
    const int row = s.shownRowOf(QStringLiteral("住户59"));
    // The double click loads the row into the inputs, and RzBitBtn6 then writes the changed mobile
    // number.
    s.doubleClickRow(row);
    QCOMPARE(s.name()->text(), QStringLiteral("住户59"));
    s.mobile()->setText(QStringLiteral("13900000000"));
    QCOMPARE(s.clickAnswering("RzBitBtn6"), QStringLiteral("<no message>"));
    QCOMPARE(scalar(s.db(), QStringLiteral("select moblie from ryxx where xingming='住户59'")).toString(),
             QStringLiteral("13900000000"));
    QCOMPARE(selectedNames(s), QStringList{QStringLiteral("住户59")});
    // The current index stays on the same shown row, and currentInView checks that the row was
    // scrolled into sight.
    QCOMPARE(s.grid()->view()->currentIndex().row(), row);
    QVERIFY(currentInView(s));
}

void TestFrontDesk::mixedSex_data()
{
    // An empty question means none is expected and no answer step is queued. 104 holds only 吴十,
    // set to female below. 101 holds three residents that the question calls male.
    QTest::addColumn<bool>("transfer"); // 调房 of 周九, lodged in 103; else 保存 of a new 周九
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("written");
    const QString female = QStringLiteral("房间 1 1楼 101 住的3人都是男性，确定要让女性“周九”入住吗？");
    QTest::newRow("female into a male room, confirmed")
        << false << QStringLiteral("女") << QStringLiteral("101") << QStringLiteral("确定") << female << true;
    QTest::newRow("female into a male room, cancelled")
        << false << QStringLiteral("女") << QStringLiteral("101") << QStringLiteral("取消") << female
        << false;
    QTest::newRow("male into a female room")
        << false << QStringLiteral("男") << QStringLiteral("104") << QStringLiteral("确定")
        << QStringLiteral("房间 1 1楼 104 住的1人都是女性，确定要让男性“周九”入住吗？") << true;
    QTest::newRow("male into a male room")
        << false << QStringLiteral("男") << QStringLiteral("101") << QString() << QString() << true;
    QTest::newRow("female into an empty room")
        << false << QStringLiteral("女") << QStringLiteral("103") << QString() << QString() << true;
    // With no sex given, no question is asked, even for the female room 104.
    QTest::newRow("no sex given") << false << QString() << QStringLiteral("104") << QString() << QString()
                                  << true;
    QTest::newRow("transfer of a female into a male room, confirmed")
        << true << QStringLiteral("女") << QStringLiteral("101") << QStringLiteral("确定") << female << true;
    QTest::newRow("transfer of a female into a male room, cancelled")
        << true << QStringLiteral("女") << QStringLiteral("101") << QStringLiteral("取消") << female << false;
    QTest::newRow("transfer of a female into a female room")
        << true << QStringLiteral("女") << QStringLiteral("104") << QString() << QString() << true;
}

void TestFrontDesk::mixedSex()
{
    QFETCH(bool, transfer);
    QFETCH(QString, sex);
    QFETCH(QString, room);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, written);
    ResidentsSession s;
    seedFrontDesk(s.db());
    addRoom(s.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("104"), 2);
    addResident(s.db(), QStringLiteral("吴十"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("104"));
    runChange(s.db(), QStringLiteral("update ryxx set sex='女' where xingming='吴十'"));
    // For a transfer, 周九 is first lodged in 103 with the row's sex stored. For a save, the sex is
    // typed into the page instead.
    if (transfer) {
        addResident(s.db(), QStringLiteral("周九"), QStringLiteral("1"), QStringLiteral("1楼"),
                    QStringLiteral("103"));
        runChange(s.db(), QStringLiteral("update ryxx set sex=:sex where xingming='周九'"),
                  {{QStringLiteral("sex"), sex}});
    }
    // The occupancy is rebuilt after every seed change, so the room checks see all residents.
    rebuildOccupancy(s.db());
    s.start();
    QList<std::shared_ptr<ModalSeen>> seen;
    if (transfer) {
        selectNames(s, {QStringLiteral("周九")});
        QList<ModalStep> steps{{QStringLiteral("确定"), [&](QWidget *dialog) { pickRoom(dialog, room); }}};
        if (!question.isEmpty())
            steps.append({answer, {}});
        if (!written)
            steps.append({QStringLiteral("取消"), {}});
        answerModals(steps, &seen);
        s.click("transferButton");
        // seen.at(0) is the transfer dialog. A question, when asked, is the second box; when none
        // came, an empty text is expected.
        QCOMPARE(seen.size() > 1 ? seen.at(1)->text : QString(), question);
        QCOMPARE(
            scalar(s.db(), QStringLiteral("select fangjianhao from ryxx where xingming='周九'")).toString(),
            written ? room : QStringLiteral("103"));
        // The transfer case ends here; the rest of the slot saves a new resident.
        return;
    }
    s.fill(QStringLiteral("周九"), QStringLiteral("1"), QStringLiteral("1楼"), room);
    s.sex()->setEditText(sex);
    if (question.isEmpty())
        QCOMPARE(s.clickAnswering("RzBitBtn3"), QStringLiteral("<no message>"));
    else
        QCOMPARE(s.clickAnswering("RzBitBtn3", answer), question);
    // A cancelled question leaves no row at all for 周九.
    QCOMPARE(scalarInt(s.db(), QStringLiteral("select count(*) from ryxx where xingming='周九'")),
             written ? 1 : 0);
}

void TestFrontDesk::naturalOrder_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("ordered");
    // The grid's order (grid/textranks.*, the Chinese collation) where it differs: letters alike in case.
    QTest::addColumn<QStringList>("inGrid");
    // ordered is what RoomPicker's lists give. Numbers inside texts compare by value, so 2楼 comes
    // before 10楼. Equal values keep a fixed order, 09 before 9 before 010. Chinese numerals
    // compare only as text.
    QTest::newRow("floors") << QStringList{u"10楼"_qs, u"2楼"_qs, u"1楼"_qs, u"9楼"_qs}
                            << QStringList{u"1楼"_qs, u"2楼"_qs, u"9楼"_qs, u"10楼"_qs} << QStringList();
    QTest::newRow("room numbers") << QStringList{u"4100"_qs, u"99"_qs, u"499"_qs, u"101"_qs}
                                  << QStringList{u"99"_qs, u"101"_qs, u"499"_qs, u"4100"_qs} << QStringList();
    // Only here does the grid differ: it puts a座 beside A座 instead of after B座.
    QTest::newRow("letters keep text order")
        << QStringList{u"B座"_qs, u"a座"_qs, u"A座"_qs} << QStringList{u"A座"_qs, u"B座"_qs, u"a座"_qs}
        << QStringList{u"a座"_qs, u"A座"_qs, u"B座"_qs};
    QTest::newRow("numbers inside texts")
        << QStringList{u"A10"_qs, u"B1"_qs, u"A2"_qs, u"1号楼"_qs}
        << QStringList{u"1号楼"_qs, u"A2"_qs, u"A10"_qs, u"B1"_qs} << QStringList();
    QTest::newRow("leading zeros") << QStringList{u"010"_qs, u"9"_qs, u"09"_qs}
                                   << QStringList{u"09"_qs, u"9"_qs, u"010"_qs} << QStringList();
    QTest::newRow("Chinese numerals as text")
        << QStringList{u"十楼"_qs, u"二楼"_qs} << QStringList{u"二楼"_qs, u"十楼"_qs} << QStringList();
}

void TestFrontDesk::naturalOrder()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, ordered);
    QFETCH(QStringList, inGrid);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The texts as buildings, as floors of building "1", as rooms of floor "1楼" of building "R".
    for (const QString &text : stored) {
        addRoom(db, text, QStringLiteral("1楼"), QStringLiteral("1"));
        addRoom(db, QStringLiteral("1"), text, QStringLiteral("1"));
        addRoom(db, QStringLiteral("R"), QStringLiteral("1楼"), text);
    }
    rebuildOccupancy(db);
    QWidget parent;
    RoomPicker picker(db, RoomPicker::Mode::Editable, &parent, QStringLiteral("b"), QStringLiteral("f"),
                      QStringLiteral("r"));
    picker.setShowsFreeBeds(true);
    picker.refillBuildings();
    QStringList buildingsShown = itemTexts(picker.buildingBox());
    // Buildings 1 and R exist only to hold the floor and room cases, so they are removed before
    // comparing.
    buildingsShown.removeAll(QStringLiteral("1"));
    buildingsShown.removeAll(QStringLiteral("R"));
    QCOMPARE(buildingsShown, ordered);
    picker.buildingBox()->setEditText(QStringLiteral("1"));
    picker.refillFloors();
    QCOMPARE(itemTexts(picker.floorBox()), ordered);
    picker.buildingBox()->setEditText(QStringLiteral("R"));
    picker.floorBox()->setEditText(QStringLiteral("1楼"));
    picker.refillRooms();
    QCOMPARE(itemTexts(picker.roomBox()), ordered);

    // A grid sorted by the room number column, both ways.
    MemTable table;
    DataGrid grid;
    grid.setTable(&table);
    grid.setColumns({GridColumn::of(u"fangjianhao", u"房号", 57)});
    // order by id loads the rooms in stored order, so any other order that appears comes from the
    // grid's sort.
    table.load(db, QStringLiteral("select fangjianhao from fjset where louhao='R' order by id"));
    // An empty inGrid means the grid must agree with RoomPicker.
    if (inGrid.isEmpty())
        inGrid = ordered;
    QStringList shown;
    grid.setSortColumns({{0, Qt::AscendingOrder}});
    for (int i = 0; i < grid.shownRowCount(); ++i)
        shown << table.text(grid.sourceRow(i), QStringLiteral("fangjianhao"));
    QCOMPARE(shown, inGrid);
    shown.clear();
    grid.setSortColumns({{0, Qt::DescendingOrder}});
    // Rows sorted descending are prepended, so the list reads back ascending and must equal the
    // same expected order.
    for (int i = 0; i < grid.shownRowCount(); ++i)
        shown.prepend(table.text(grid.sourceRow(i), QStringLiteral("fangjianhao")));
    QCOMPARE(shown, inGrid);
}

void TestFrontDesk::headerDateFollowsClock()
{
    ResidentsSession s;
    s.start();
    // Panel6 shows today's date when the session starts.
    auto *label = s.window->findChild<QLabel *>(QStringLiteral("Panel6"));
    auto *clock = s.window->findChild<DayClock *>(QStringLiteral("dayClock"));
    QVERIFY(label && clock);
    QCOMPARE(label->text(), today);
    // Past midnight the clock reads the next day.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // setToday replaces the clock's date source, and check() then has to carry the new day over to
    // the label.
    clock->setToday([tomorrow] { return tomorrow; });
    clock->check();
    QCOMPARE(label->text(), tomorrow.toString(QStringLiteral("yyyy-MM-dd")));
}

QTEST_MAIN(TestFrontDesk)
#include "tst_frontdesk.moc"
