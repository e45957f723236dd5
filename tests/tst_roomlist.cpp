/*
 * Drives the main window's room settings page and equipment page through their real widgets, and
 * checks both what is shown and what reaches the database. Each test builds a fresh TestFolder
 * database and seeds rooms with the room store's own functions. It then opens the window and
 * presses buttons or emits grid signals. A click that opens a modal only returns once the modal
 * loop ends, so hooks from answerModal or answerModals are registered before the click. Each
 * hook's ModalSeen record then tells which dialog or message appeared and with what text.
 * Assertions compare the shown inputs, SQL tables, grid row counts and footers.
 */
#include "app/mainwindow.h"
#include "core/equipment.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "gridcells.h"
#include "residents/occupancy.h"
#include "roomdriver.h"
#include "rooms/roomdialog.h"
#include "rooms/roomstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The room list and the equipment list of the main window: the dialog opened from a row, deleting a room.
class TestRoomList : public QObject
{
    Q_OBJECT
private slots:
    void modifyFromList_data();
    void modifyFromList();
    void modifyRoomWithoutReading();
    void modifyUnreadableRoomPart();
    void modifyOnEmptyList();
    void deleteRoom_data();
    void deleteRoom();
    void deleteSeveralRooms_data();
    void deleteSeveralRooms();
    void equipmentPage();
    void naturalOrderAtFirst();
};

void TestRoomList::modifyFromList_data()
{
    // Each row gives the floor and room as typed in the dialog, and the number composed from them
    // as stored.
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("number");
    QTest::newRow("305") << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("305");
    // The floor here has two digits, so the dialog can only show 5 again from the stored 1005 by
    // splitting off the whole stored floor text, not a single digit.
    QTest::newRow("1005") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("1005");
}

void TestRoomList::modifyFromList()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, number);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The room gets three beds, a fixed reading date and amounts; the counts of {0, 2} leave the
    // first equipment kind at zero and set the second to 2.
    RoomDetails details = roomDetails(QStringLiteral("1"), 3);
    details.readingDate = QDateTime(QDate(2016, 2, 13), QTime(0, 0));
    details.sf = QStringLiteral("12345");
    details.df = QStringLiteral("7");
    details.counts = {0, 2};
    // Single-value ranges on both sides give exactly one room, which is why the list is expected
    // to show one row.
    createRooms(db, details, batchRooms(parseRange(floor), parseRange(room)));
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), 1);

    QMap<QString, QString> shown;
    // The hook runs while the dialog is open, records every input as text and the date picker in
    // ISO form, and then presses 保 存 to save without changes.
    auto seen = answerModal(QStringLiteral("保 存"), [&shown](QWidget *dialog) {
        for (const char *name : {"louhao", "louceng", "fangjianhao", "biaopei", "sf", "df", "ds", "xyj"})
            shown[QString::fromLatin1(name)] = inputText(dialog, name);
        shown[QStringLiteral("sfpd")] =
            dialog->findChild<DatePicker *>(QStringLiteral("sfpd"))->date().toString(Qt::ISODate);
    });
    // With one row in the list, RzBitBtn8 can only open the dialog for the seeded room.
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn8"), Qt::LeftButton);
    QVERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("TForm3"));
    QCOMPARE(shown.value(QStringLiteral("louhao")), QStringLiteral("1"));
    QCOMPARE(shown.value(QStringLiteral("louceng")), floor);
    QCOMPARE(shown.value(QStringLiteral("fangjianhao")), room);
    QCOMPARE(shown.value(QStringLiteral("biaopei")), QStringLiteral("3"));
    QCOMPARE(shown.value(QStringLiteral("sfpd")), QStringLiteral("2016-02-13"));
    // The stored 12345 is expected back with grouping, as the amount inputs show it.
    QCOMPARE(shown.value(QStringLiteral("sf")), QStringLiteral("12,345"));
    // A zero count is shown blank while a nonzero one shows its number, so ds is expected empty
    // and xyj 2.
    QCOMPARE(shown.value(QStringLiteral("ds")), QString());
    QCOMPARE(shown.value(QStringLiteral("xyj")), QStringLiteral("2"));
    // Saved unchanged, the same texts and amounts go back.
    QCOMPARE(selectTexts(db, QStringLiteral("select louceng||'|'||fangjianhao||'|'||biaopei from fjset")),
             QStringList{QStringLiteral("%1楼|%2|3").arg(floor, number)});
    QCOMPARE(selectTexts(db, QStringLiteral("select sf||'|'||df||'|'||substr(sfpcrq,1,10) from shuidianfei")),
             QStringList{QStringLiteral("12345|7|2016-02-13")});
    // The footer under fangjianhao counts the listed rooms.
    QCOMPARE(footerOf(roomGrid(window.get()), QStringLiteral("fangjianhao")), QStringLiteral("合计:1间房"));
}

void TestRoomList::modifyRoomWithoutReading()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The room is added without a reading, which the empty sf cell in the grid confirms.
    addRoom(db, QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("312"), 2);
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    DataGrid *grid = roomGrid(window.get());
    QCOMPARE(grid->table()->text(0, QStringLiteral("sf")), QString());
    QMap<QString, QString> shown;
    auto seen = answerModal(QStringLiteral("退 出"), [&shown](QWidget *dialog) {
        shown[QStringLiteral("fangjianhao")] = inputText(dialog, "fangjianhao");
        shown[QStringLiteral("sf")] = inputText(dialog, "sf");
        shown[QStringLiteral("sfpd")] =
            dialog->findChild<DatePicker *>(QStringLiteral("sfpd"))->date().toString(Qt::ISODate);
    });
    // Emitting the grid's signal directly opens the dialog as a double click would, with no need
    // to aim at a cell.
    emit grid->rowDoubleClicked();
    QVERIFY(seen->answered);
    // The stored 312 on floor 3楼 is expected to be split back to the room part 12.
    QCOMPARE(shown.value(QStringLiteral("fangjianhao")), QStringLiteral("12"));
    QCOMPARE(shown.value(QStringLiteral("sf")), QString());
    // With no reading to load, the date picker is expected to stay at today.
    QCOMPARE(shown.value(QStringLiteral("sfpd")), QDate::currentDate().toString(Qt::ISODate));
    // Leaving with 退 出 must not create a reading for the room.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from shuidianfei")), 0);
}

void TestRoomList::modifyUnreadableRoomPart()
{
    TestFolder folder;
    // The floor and number were stored from ranges, so the number cannot be split into a floor and
    // a room part.
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1-4楼"), QStringLiteral("1-41-24"), 2);
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    auto seen = answerModal(QStringLiteral("确定"));
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn8"), Qt::LeftButton);
    // Opening is expected to stop at this message, so the message box, not the room dialog, is the
    // modal the hook answers.
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("info"));
    QCOMPARE(seen->text,
             QStringLiteral("房间号“1-41-24”不是有效的房间号（楼层后接数字，例如 305），无法修改！"));
    // No room dialog may be left behind after the refusal.
    QVERIFY(!window->findChild<TForm3 *>());
}

void TestRoomList::modifyOnEmptyList()
{
    TestFolder folder;
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    // Should a dialog open after all, close it so the test goes on and fails.
    bool opened = false;
    // If the click or the emit did open a modal, each would block in its loop. The timer fires
    // inside the 300 ms wait and closes the modal so the test reaches the assertion and fails
    // there.
    QTimer::singleShot(200, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn8"), Qt::LeftButton);
    // Both ways of opening the dialog are tried on the empty list.
    emit roomGrid(window.get())->rowDoubleClicked();
    QTest::qWait(300);
    QVERIFY(!opened);
    QCOMPARE(footerOf(roomGrid(window.get()), QStringLiteral("fangjianhao")), QStringLiteral("合计:0间房"));
    // The footers are still drawn with zero totals when the list is empty.
    QCOMPARE(footerOf(roomGrid(window.get()), QStringLiteral("biaopei")), QStringLiteral("合计:0个床位"));
}

void TestRoomList::deleteRoom_data()
{
    QTest::addColumn<int>("del");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("firstMessage");
    QTest::addColumn<int>("roomsLeft");
    // With del 0 on the account, the only message expected is the refusal, and both rooms stay.
    QTest::newRow("no right") << 0 << QStringList{QStringLiteral("确定")}
                              << QStringLiteral("没有删除权限！？") << 2;
    QTest::newRow("取消") << 1 << QStringList{QStringLiteral("取消")}
                          << QStringLiteral("请确认要删除房间 1 1楼 101！？") << 2;
    QTest::newRow("确定") << 1 << QStringList{QStringLiteral("确定")}
                          << QStringLiteral("请确认要删除房间 1 1楼 101！？") << 1;
}

void TestRoomList::deleteRoom()
{
    QFETCH(int, del);
    QFETCH(QStringList, answers);
    QFETCH(QString, firstMessage);
    QFETCH(int, roomsLeft);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The account gets its del flag from the row and is the one the window logs in with.
    folder.addAccount(QStringLiteral("op"), QStringLiteral("pw"), del, 1);
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    // Building the occupancy first gives sgxx one row per room, so its count after deleting can be
    // compared with roomsLeft.
    rebuildOccupancy(db);
    auto window = openRoomSettings(folder, QStringLiteral("op"), QStringLiteral("pw"));
    QVERIFY(window);
    QList<std::shared_ptr<ModalSeen>> seen;
    // The answers are used in order, one per modal, and each modal is recorded in seen.
    answerModals(answers, &seen);
    // RzBitBtn2 deletes the current row; the expected question names room 1 1楼 101, the first of
    // the two.
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn2"), Qt::LeftButton);
    QVERIFY(seen.last()->answered);
    QCOMPARE(seen.first()->text, firstMessage);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), roomsLeft);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), roomsLeft);
    // The room's own row goes and the occupancy is rebuilt with it; readings and equipment stay.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from shuidianfei")), 2);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fangjianshebei")), 2);
    // In this list, the occupancy is expected to shrink together with fjset.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sgxx")), roomsLeft);
}

void TestRoomList::deleteSeveralRooms_data()
{
    QTest::addColumn<QStringList>("chosen"); // room numbers, Ctrl-clicked in turn
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");
    // all is the expected result whenever nothing is deleted.
    const QStringList all = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                             QStringLiteral("104")};
    QTest::newRow("three, 确定") << QStringList{QStringLiteral("101"), QStringLiteral("102"),
                                                QStringLiteral("104")}
                                 << QStringLiteral("确定")
                                 << QStringLiteral(
                                        "请确认要删除选中的3间房（1 1楼 101、1 1楼 102、1 1楼 104）！？")
                                 << QStringList{QStringLiteral("103")};
    QTest::newRow("two, 取消") << QStringList{QStringLiteral("101"), QStringLiteral("102")}
                               << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除选中的2间房（1 1楼 101、1 1楼 102）！？")
                               << all;
    // One lodged room keeps every chosen room, and is named.
    QTest::newRow("one lodged") << QStringList{QStringLiteral("101"), QStringLiteral("103")}
                                << QStringLiteral("确定")
                                << QStringLiteral("1 1楼 103：该房间还有入住人员：张三，共1人，不能删除！")
                                << all;
}

void TestRoomList::deleteSeveralRooms()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, left);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Four rooms 101 to 104 are created on floor 1 of building 1; then a resident is placed in 103
    // and the occupancy is rebuilt, so 103 counts as lodged.
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-4"));
    addResident(db, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("103"));
    rebuildOccupancy(db);
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    DataGrid *grid = roomGrid(window.get());
    QTableView *view = grid->view();
    const int column = grid->columnOf(QStringLiteral("fangjianhao"));
    for (int i = 0; i < chosen.size(); ++i) {
        int row = 0;
        // Each chosen number is looked up among the shown rows, because the grid's order decides
        // which row holds it.
        while (row < grid->shownRowCount() &&
               cellOf(grid, row, QStringLiteral("fangjianhao")) != chosen.at(i))
            ++row;
        const QModelIndex index = view->model()->index(row, column);
        // The first click has no modifier and replaces any selection; each later one holds Ctrl
        // and adds its row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          view->visualRect(index).center());
    }
    // The selection size confirms that every click landed on a distinct row.
    QCOMPARE(grid->selectedSourceRows().size(), chosen.size());

    // A single answer is expected: either the confirmation, or the lodged-room refusal that comes
    // before any confirmation.
    auto seen = answerModal(answer);
    pushButton(window.get(), "RzBitBtn2")->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(selectTexts(db, QStringLiteral("select fangjianhao from fjset order by fangjianhao")), left);
    // The occupancy rows are expected to go with the rooms, so sgxx lists the same numbers as
    // fjset.
    QCOMPARE(selectTexts(db, QStringLiteral("select fangjianhao from sgxx order by fangjianhao")), left);
    QCOMPARE(grid->shownRowCount(), int(left.size()));
    // Each deleted room is logged; nothing deleted logs nothing.
    if (left.size() < 4)
        QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from caozuorizhi where dongzuo='删除房间'")),
                 4 - int(left.size()));
}

void TestRoomList::equipmentPage()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Building 2 made before building 1: the list still comes in the rooms' order.
    RoomDetails details = roomDetails(QStringLiteral("2"), 0);
    // The kind at index k gets the count k + 1, so each footer below identifies its kind.
    details.counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    createRooms(db, details, batchRooms(parseRange(QStringLiteral("1")), parseRange(QStringLiteral("1-2"))));
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    // Only the fjset row of 2/102 is removed, directly in SQL.
    runChange(db, QStringLiteral("delete from fjset where louhao='2' and fangjianhao='102'"));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // RzMenuButton5 switches the window to the equipment page that holds DBGridEh5.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton5")), Qt::LeftButton);
    auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGridEh5"));
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(grid->table()->objectName(), QStringLiteral("MemTableEh4"));
    // The deleted room's equipment row is no longer listed; rooms without equipment still are.
    QCOMPARE(grid->shownRowCount(), 3);
    QStringList rooms;
    for (int row = 0; row < grid->shownRowCount(); ++row)
        rooms << cellOf(grid, row, QStringLiteral("louhao")) + QLatin1Char('/') +
                     cellOf(grid, row, QStringLiteral("fangjianhao"));
    // Building 1 is listed before building 2 although it was created after it.
    QCOMPARE(rooms, (QStringList{QStringLiteral("1/101"), QStringLiteral("1/102"), QStringLiteral("2/101")}));
    QCOMPARE(grid->columns().size(), 15);
    // The room's texts, then the twelve kinds in the room dialog's order.
    const QStringList fields =
        QStringList{QStringLiteral("louhao"), QStringLiteral("louceng"), QStringLiteral("fangjianhao")} +
        equipmentFields();
    QStringList shown;
    for (const GridColumn &column : grid->columns())
        shown << column.field;
    QCOMPARE(shown, fields);
    QCOMPARE(grid->columns().at(grid->columnOf(QStringLiteral("ds"))).title, QStringLiteral("电视"));
    QCOMPARE(grid->columns().at(grid->columnOf(QStringLiteral("drh"))).title, QStringLiteral("电热壶"));
    for (const QString &field : fields) {
        const GridColumn &column = grid->columns().at(grid->columnOf(field));
        // The first three fields are not found among the equipment fields, so kind is -1 for them.
        const qsizetype kind = equipmentFields().indexOf(field); // -1 for the room's texts
        QCOMPARE(column.sortable, kind < 0);
        QVERIFY(column.filterable);
        if (kind >= 0) {
            QCOMPARE(column.displayFormat, QStringLiteral("#"));
            // Only room 201 of building 2 has equipment: kind k counted k + 1 times.
            QCOMPARE(footerOf(grid, field), QString::number(kind + 1));
        }
    }

    // The filter row: a building, the rooms that have a kind; the footers count what is left.
    QVERIFY(grid->isFilterRowVisible());
    const auto shownRooms = [grid] {
        QStringList rooms;
        for (int row = 0; row < grid->shownRowCount(); ++row)
            rooms << cellOf(grid, row, QStringLiteral("louhao")) + QLatin1Char('/') +
                         cellOf(grid, row, QStringLiteral("fangjianhao"));
        return rooms;
    };
    // The filter text =1 on louhao keeps only building 1.
    grid->setFilterText(grid->columnOf(QStringLiteral("louhao")), QStringLiteral("=1"));
    QCOMPARE(shownRooms(), (QStringList{QStringLiteral("1/101"), QStringLiteral("1/102")}));
    QCOMPARE(footerOf(grid, QStringLiteral("ds")), QString()); // none there; "#" shows no zero
    grid->setFilterText(grid->columnOf(QStringLiteral("louhao")), QString());
    // The louhao filter is cleared first, so the >0 filter on ds alone decides the rows, and only
    // 2/101 has a nonzero count.
    grid->setFilterText(grid->columnOf(QStringLiteral("ds")), QStringLiteral(">0"));
    QCOMPARE(shownRooms(), (QStringList{QStringLiteral("2/101")}));
    // The footer follows the filtered rows; the only room left is the one with all counts, so drh
    // still shows its kind's count.
    QCOMPARE(footerOf(grid, QStringLiteral("drh")), QString::number(equipmentFields().indexOf(u"drh") + 1));
}

// The list opens in the office's order: 2号楼 before 10号楼, 2楼 before 10楼, 209 before 1001.
void TestRoomList::naturalOrderAtFirst()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Building 10 is created before building 2, so the expected order cannot come from creation
    // order.
    for (const char *building : {"10", "2"})
        addRoomBlock(db, QString::fromLatin1(building), QStringLiteral("9-10"), QStringLiteral("9-10"));
    auto window = openRoomSettings(folder);
    QVERIFY(window);
    DataGrid *grid = roomGrid(window.get());
    QStringList shown;
    for (int row = 0; row < grid->shownRowCount(); ++row)
        shown << cellOf(grid, row, QStringLiteral("louhao")) + QLatin1Char('/') +
                     cellOf(grid, row, QStringLiteral("fangjianhao"));
    // A plain text sort would put 10 before 2 and 1009 before 909; the expected list compares each
    // part as a number.
    QCOMPARE(shown, (QStringList{QStringLiteral("2/909"), QStringLiteral("2/910"), QStringLiteral("2/1009"),
                                 QStringLiteral("2/1010"), QStringLiteral("10/909"), QStringLiteral("10/910"),
                                 QStringLiteral("10/1009"), QStringLiteral("10/1010")}));
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test, with
// its _data rows where present.
QTEST_MAIN(TestRoomList)
#include "tst_roomlist.moc"
