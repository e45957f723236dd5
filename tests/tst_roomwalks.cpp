/*
 * Drives the main window through whole user walks against a test folder, then checks what the
 * other pages show. deleteAll logs in an account with the given rights, clicks RzBitBtn11 and
 * answers the dialogs in order. It then compares the first line of each message seen, the table
 * counts, the grids and the backup list. backupListFollowsF5 checks that the backup list grows
 * only on refresh, and blockOfRoomsEndToEnd saves a block of rooms through the TForm3 dialog and
 * reads the room and occupancy grids.
 */
#include "app/mainwindow.h"
#include "backup/backupstore.h"
#include "db/registry.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "roomdriver.h"
#include "rooms/roomdialog.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Walks through the main window that change rooms and reload the other pages.
class TestRoomWalks : public QObject
{
    Q_OBJECT
private slots:
    void deleteAll_data();
    void deleteAll();
    void backupListFollowsF5();
    void blockOfRoomsEndToEnd();
};

void TestRoomWalks::deleteAll_data()
{
    // del and rygl are the two rights, 0 or 1, given to the account op, which is the one logged
    // in.
    QTest::addColumn<int>("del");
    QTest::addColumn<int>("rygl");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("wiped");
    // Two confirmations are asked before anything is removed, and a 取消 to either one leaves every
    // row in place.
    const QString first = QStringLiteral("请确认要删除全部数据，重新初始化设置！？");
    const QString second = QStringLiteral("请再次确认要删除全部数据，重新初始化设置！？");
    QTest::newRow("no right") << 0 << 1 << QStringList{QStringLiteral("确定")}
                              << QStringList{QStringLiteral("没有删除权限！？")} << false;
    QTest::newRow("neither right") << 0 << 0 << QStringList{QStringLiteral("确定")}
                                   << QStringList{QStringLiteral("没有删除权限！？")} << false;
    // The one who empties the file must be the one who may restore it.
    QTest::newRow("delete without account management")
        << 1 << 0 << QStringList{QStringLiteral("确定")}
        << QStringList{QStringLiteral("删除全部数据需要帐号管理权限，当前帐号没有该权限！")} << false;
    QTest::newRow("取消 first") << 1 << 1 << QStringList{QStringLiteral("取消")} << QStringList{first}
                                << false;
    QTest::newRow("取消 second") << 1 << 1 << QStringList{QStringLiteral("确定"), QStringLiteral("取消")}
                                 << QStringList{first, second} << false;
    // The third answer closes the message that reports the wipe and names the backup file on its
    // second line.
    QTest::newRow("确定 twice")
        << 1 << 1 << QStringList{QStringLiteral("确定"), QStringLiteral("确定"), QStringLiteral("确定")}
        << QStringList{first, second, QStringLiteral("全部数据已删除。删除前的数据已备份到：")} << true;
}

void TestRoomWalks::deleteAll()
{
    QFETCH(int, del);
    QFETCH(int, rygl);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, wiped);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // admin holds both rights, so an account able to restore exists whatever op is given.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("op"), QStringLiteral("pw"), del, rygl);
    // Three rooms and one resident give the room grid 3 rows whenever nothing is wiped.
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-3"));
    addResident(db, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    rebuildOccupancy(db);
    // A ledger's rows of people go with the rooms and residents.
    ensureTable(db, QStringLiteral("fangke"));
    runChange(db,
              QStringLiteral("insert into fangke(xingming,sfz,ry_id) values('王五','110101199001011234',1)"));
    auto window = openRoomSettings(folder, QStringLiteral("op"), QStringLiteral("pw"));
    QVERIFY(window);
    auto *backups = window->findChild<QTableWidget *>(QStringLiteral("backupList"));
    QVERIFY(backups);
    const int backupsBefore = backups->rowCount();
    QList<std::shared_ptr<ModalSeen>> seen;
    // The answers are set up before the click, so each dialog the click opens meets the next
    // answer, and seen gets one record per dialog.
    answerModals(answers, &seen);
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn11"), Qt::LeftButton);
    // The last dialog must have been answered, so no dialog was left open.
    QVERIFY(seen.last()->answered);
    QStringList texts;
    for (const auto &s : seen)
        texts << s->text.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(texts, messages);
    if (messages.first().startsWith(QStringLiteral("请确认要删除全部数据"))) {
        // The question names what goes and what stays.
        const QString question = seen.first()->text;
        for (const QString &named :
             {QStringLiteral("房间"), QStringLiteral("住宿人员"), QStringLiteral("访客记录"),
              QStringLiteral("住宿费记录"), QStringLiteral("保留：帐号、单价设置、操作日志")})
            QVERIFY2(question.contains(named), qPrintable(question));
    }
    if (wiped) {
        // The last message's second line names the copy made before the wipe.
        const QString copy = seen.last()->text.section(QLatin1Char('\n'), 1);
        QVERIFY2(QFileInfo(copy).isFile() && copy.contains(QStringLiteral("备份")), qPrintable(copy));
    }
    // Each table must be empty exactly when the wipe ran, and must keep its rows otherwise.
    for (const char *table : {"fjset", "fangjianshebei", "ryxx", "sgxx", "shuidianfei", "fangke"})
        QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from ") + QString::fromLatin1(table)) == 0,
                 wiped);
    // Both accounts survive in every row of the table, wiped or not.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from zhanghao")), 2);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), wiped ? 0 : 3);
    // The wipe leaves op logged in.
    QCOMPARE(window->loginState().account, QStringLiteral("op"));
    if (wiped) {
        // Every list of the window was reloaded empty.
        QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"))->shownRowCount(), 0);
        QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGridEh5"))->shownRowCount(), 0);
        QCOMPARE(footerOf(roomGrid(window.get()), QStringLiteral("fangjianhao")),
                 QStringLiteral("合计:0间房"));
        // The copy made before the wipe is listed at once (rygl 1: the panel is shown).
        QCOMPARE(backups->rowCount(), backupsBefore + 1);
    } else {
        // A refused or cancelled wipe makes no backup copy.
        QCOMPARE(backups->rowCount(), backupsBefore);
    }
}

void TestRoomWalks::backupListFollowsF5()
{
    TestFolder folder;
    // With a server engine there is no database file to copy, so this walk is skipped.
    if (folder.onServer())
        QSKIP("the backup list is of a database file");
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    auto window = openRoomSettings(folder, QStringLiteral("admin"), QStringLiteral("secret"));
    QVERIFY(window);
    auto *backups = window->findChild<QTableWidget *>(QStringLiteral("backupList"));
    QVERIFY(backups);
    const int before = backups->rowCount();
    // A copy made meanwhile by another copy of the program.
    backupIntoFolder(folder.db(), QDateTime::currentDateTime());
    // The list does not refresh by itself when a copy appears in the folder.
    QCOMPARE(backups->rowCount(), before);
    // 刷新(F5) in the status bar, the same action as the key.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(backups->rowCount(), before + 1);
}

void TestRoomWalks::blockOfRoomsEndToEnd()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3")), Qt::LeftButton);
    QCOMPARE(footerOf(roomGrid(window.get()), QStringLiteral("fangjianhao")), QStringLiteral("合计:0间房"));
    auto seen = answerModal(QStringLiteral("保 存"), [](QWidget *dialog) {
        // Floors 1-4 by rooms 1-24 give the 96 rooms checked below. The 2 appears as biaopeiren on
        // all 96 sgxx rows and as 192 in the biaopei footer.
        fillRoomDialog(dialog, {QStringLiteral("1"),
                                QStringLiteral("1-4"),
                                QStringLiteral("1-24"),
                                QStringLiteral("2"),
                                {},
                                {},
                                {}});
    });
    // The click opens the dialog, and the prepared answer fills it and presses 保 存.
    QTest::mouseClick(pushButton(window.get(), "RzBitBtn1"), Qt::LeftButton);
    QVERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("TForm3"));
    // After saving, the window holds no TForm3 child any more.
    QVERIFY(!window->findChild<TForm3 *>());
    DataGrid *grid = roomGrid(window.get());
    QCOMPARE(grid->shownRowCount(), 96);
    QCOMPARE(footerOf(grid, QStringLiteral("fangjianhao")), QStringLiteral("合计:96间房"));
    QCOMPARE(footerOf(grid, QStringLiteral("biaopei")), QStringLiteral("合计:192个床位"));
    // sourceRow maps the first shown row to its table row, which holds 101, floor 1 room 1.
    QCOMPARE(grid->table()->text(grid->sourceRow(0), QStringLiteral("fangjianhao")), QStringLiteral("101"));
    QCOMPARE(grid->table()->text(grid->sourceRow(0), QStringLiteral("sf")), QStringLiteral("0"));
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from sgxx where biaopeiren=2")), 96);
    // The occupancy page already lists the new rooms, with 96 rooms by 2 giving 192 empty beds.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1")), Qt::LeftButton);
    auto *occupancy = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QCOMPARE(occupancy->shownRowCount(), 96);
    QCOMPARE(footerOf(occupancy, QStringLiteral("kcl")), QStringLiteral("空床量:192"));
}

QTEST_MAIN(TestRoomWalks)
#include "tst_roomwalks.moc"
