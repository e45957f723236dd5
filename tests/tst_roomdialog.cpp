/*
 * Qt Test cases that drive the room dialog (TForm3) through the OpenRoomDialog helper against a
 * fresh database in a TestFolder. Each case fills the inputs with fillRoomDialog and, where a
 * message box is expected, registers its answer with answerModal or answerModals before calling
 * save, because the boxes appear during save. It then checks the box's text, whether the dialog
 * stayed open, and row counts in fjset, shuidianfei, fangjianshebei and sgxx. A refused save is
 * expected to keep the inputs and leave all four tables as they were.
 */
#include "core/equipment.h"
#include "db/connection.h"
#include "db/sql.h"
#include "roomdriver.h"
#include "rooms/roomdialog.h"
#include "rooms/roomtexts.h"
#include "testsupport.h"
#include "ui/amountedit.h"
#include "ui/datepicker.h"
#include "ui/wholenumberedit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The room dialog on its own: its inputs, what a save writes, what it refuses.
class TestRoomDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the
    // slot of the same name.
    void wholeNumberInput();
    void dialogLayout();
    void missingInput_data();
    void missingInput();
    void batchOfNinetySix();
    void refusedRanges_data();
    void refusedRanges();
    void hugeBatchRefused();
    void largeBatchAsksFirst_data();
    void largeBatchAsksFirst();
    void repeatedNumbersRefused_data();
    void repeatedNumbersRefused();
    void existingRoomsQuestion_data();
    void existingRoomsQuestion();
    void roomsSavedMeanwhileByAnotherCopyAreSkipped();
    void failingStatementWritesNothing();
    void amountThatIsNoNumber();
    void editTexts_data();
    void editTexts();
};

void TestRoomDialog::wholeNumberInput()
{
    // The plain line edit is there only to take focus away, since the edit shows its formatted
    // text again once focus leaves it.
    QWidget window;
    auto *amount = new WholeNumberEdit(&window);
    amount->setDisplayFormat(QStringLiteral(",#;(,#)"));
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // Key clicks reach a widget only once the window is active and can hold focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy edits(amount, &WholeNumberEdit::valueEdited);

    // Values set from code use the format's part after ';' for negatives, so -12345 shows as
    // "(12,345)"; zero shows as empty, and neither change emits valueEdited.
    amount->setValue(-12345);
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));
    amount->setValue(0);
    QCOMPARE(amount->text(), QString());
    QCOMPARE(edits.count(), 0);

    amount->setFocus();
    // While focused the edit keeps only digits and a leading minus, so "-1a2+3-4x5" becomes
    // "-12345", and typing does emit valueEdited with that value.
    QTest::keyClicks(amount, QStringLiteral("-1a2+3-4x5"));
    QCOMPARE(amount->text(), QStringLiteral("-12345"));
    QCOMPARE(amount->value(), -12345);
    QVERIFY(edits.count() > 0);
    QCOMPARE(edits.last().at(0).toLongLong(), -12345);
    other->setFocus();
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));
    QCOMPARE(amount->value(), -12345);
    // Inserting text that holds letters over the whole text leaves it unchanged, so the value is
    // not taken in part.
    amount->selectAll();
    amount->insert(QStringLiteral("12abc"));
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));

    // A "#" format has no grouping; focusing drops leading zeros ("01200" to "1200"), and a 0 left
    // behind shows as empty.
    auto *counted = new WholeNumberEdit(&window);
    counted->setDisplayFormat(QStringLiteral("#"));
    counted->show();
    counted->setText(QStringLiteral("01200"));
    counted->setFocus();
    QCOMPARE(counted->text(), QStringLiteral("1200"));
    counted->setText(QStringLiteral("0"));
    other->setFocus();
    QCOMPARE(counted->text(), QString());
}

void TestRoomDialog::dialogLayout()
{
    TestFolder folder;
    // Building "2" is added before "1" so that the combo's order checked below comes from sorting,
    // not from insertion.
    addRoomBlock(folder.db(), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"));
    addRoomBlock(folder.db(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    OpenRoomDialog open(folder.db());
    TForm3 *dialog = open.dialog.get();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("房间信息设置"));
    QCOMPARE(dialog->size(), QSize(698, 418));
    auto *louhao = dialog->findChild<QComboBox *>(QStringLiteral("louhao"));
    QVERIFY(louhao->isEditable());
    QCOMPARE(louhao->count(), 2);
    QCOMPARE(louhao->itemText(0), QStringLiteral("1"));
    QCOMPARE(louhao->currentText(), QString());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("louceng"))->toolTip(),
             QStringLiteral("直接输入楼层或1-4模式！"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fangjianhao"))->toolTip(),
             QStringLiteral("直接输入房间号或1-24模式"));
    // The bed count starts at 2 and the water-and-electricity date at today.
    QCOMPARE(inputText(dialog, "biaopei"), QStringLiteral("2"));
    QCOMPARE(dialog->findChild<DatePicker *>(QStringLiteral("sfpd"))->date(), QDate::currentDate());
    // Water and electricity take decimal amounts, grouped as ",#" with their decimals.
    QVERIFY(dialog->findChild<AmountEdit *>(QStringLiteral("sf")));
    QVERIFY(dialog->findChild<AmountEdit *>(QStringLiteral("df")));
    // Walks the focus chain from louhao, skipping unnamed widgets, widgets without Tab focus and
    // the inner line edit of spin boxes, to record the order Tab visits; the 21 steps must equal
    // the length of the expected list, so it changes with equipmentFields().
    QStringList tabOrder;
    QWidget *widget = louhao;
    for (int i = 0; i < 21; ++i) {
        tabOrder << widget->objectName();
        widget = widget->nextInFocusChain();
        while (widget->objectName().isEmpty() || !(widget->focusPolicy() & Qt::TabFocus) ||
               widget->objectName() == QStringLiteral("qt_spinbox_lineedit"))
            widget = widget->nextInFocusChain();
    }
    QCOMPARE(tabOrder,
             (QStringList{QStringLiteral("louhao"), QStringLiteral("louceng"), QStringLiteral("fangjianhao"),
                          QStringLiteral("biaopei"), QStringLiteral("sfpd"), QStringLiteral("sf"),
                          QStringLiteral("df")} +
              equipmentFields() + QStringList{QStringLiteral("RzBitBtn1"), QStringLiteral("RzBitBtn2")}));
    // Equipment counts use "#", so they show without grouping.
    for (const QString &field : equipmentFields())
        QCOMPARE(dialog->findChild<WholeNumberEdit *>(field)->displayFormat(), QStringLiteral("#"));
}

// The checks run building, floor, room, beds and report only the first blank input, so each row
// fills the inputs before the one left blank; whitespace alone counts as blank.
void TestRoomDialog::missingInput_data()
{
    QTest::addColumn<QString>("louhao");
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("biaopei");
    QTest::addColumn<QString>("message");
    QTest::newRow("building") << QStringLiteral("  ") << QString() << QString() << QString()
                              << QStringLiteral("楼号没有输入");
    QTest::newRow("floor") << QStringLiteral("1") << QStringLiteral("  ") << QString() << QString()
                           << QStringLiteral("楼层没有输入");
    QTest::newRow("room") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral(" ") << QString()
                          << QStringLiteral("房间号没有输入");
    QTest::newRow("beds") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("1")
                          << QStringLiteral("  ") << QStringLiteral("房间标配人数没有输入");
}

void TestRoomDialog::missingInput()
{
    QFETCH(QString, louhao);
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, biaopei);
    QFETCH(QString, message);
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    // DialogInput holds building, floor, room, beds, water, electricity and the equipment values,
    // in that order.
    fillRoomDialog(open.dialog.get(), {louhao, louceng, fangjianhao, biaopei, {}, {}, {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    // After the warning is answered the dialog stays open with the text as typed, and nothing
    // reaches fjset.
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "louceng"), louceng);
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRoomDialog::batchOfNinetySix()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    OpenRoomDialog open(db);
    // Floors 1-4 times rooms 1-24 make 96 rooms; water is left blank and electricity is typed with
    // grouping.
    DialogInput input{QStringLiteral("1"),
                      QStringLiteral("1-4"),
                      QStringLiteral("1-24"),
                      QStringLiteral("2"),
                      QString(),
                      QStringLiteral("12,345"),
                      {QStringLiteral("1"), QString(), QStringLiteral("0")}};
    fillRoomDialog(open.dialog.get(), input);
    open.save();
    QCOMPARE(open.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!open.dialog->isVisible());

    // Each room number is the floor followed by a two-digit room, and the floor is stored with 楼:
    // floor 1 room 1 is "101", floor 4 room 24 is "424".
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset where louhao='1' and biaopei=2")), 96);
    const QStringList numbers =
        selectTexts(db, QStringLiteral("select louceng||' '||fangjianhao from fjset order by id"));
    // Ids follow floor then room, so index 23 is the last room of floor 1 and index 24 the first
    // of floor 2.
    QCOMPARE(numbers.first(), QStringLiteral("1楼 101"));
    QCOMPARE(numbers.at(23), QStringLiteral("1楼 124"));
    QCOMPARE(numbers.at(24), QStringLiteral("2楼 201"));
    QCOMPARE(numbers.last(), QStringLiteral("4楼 424"));
    // One initial reading a room: blank water as 0, grouped electricity as the number.
    QCOMPARE(scalarInt(db, QStringLiteral(
                               "select count(*) from shuidianfei where csbz='初始' and sf=0 and df=12345 "
                               "and czy='admin' and sfpcrq like '____-__-__ 00:00:00.000'")),
             96);
    // Exactly one reading per room, and none pointing at a room that does not exist.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(distinct fj_id) from shuidianfei")), 96);
    QCOMPARE(scalarInt(db, QStringLiteral(
                               "select count(*) from shuidianfei where fj_id not in (select id from fjset)")),
             0);
    // Blank and zero counts are NULL.
    QCOMPARE(
        scalarInt(db, QStringLiteral(
                          "select count(*) from fangjianshebei where ds=1 and xyj is null and kt is null "
                          "and drh is null and fj_id in (select id from fjset)")),
        96);
    // The occupancy was rebuilt with the save.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sgxx where dangqianren=0 and biaopeiren=2")),
             96);
}

// The example range in a backwards message is the two ends in ascending order, so "24-1" suggests
// 1-24.
void TestRoomDialog::refusedRanges_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("biaopei");
    QTest::addColumn<QString>("message");
    QTest::newRow("rooms backwards") << QStringLiteral("1-4") << QStringLiteral("24-1") << QStringLiteral("2")
                                     << QStringLiteral(
                                            "房间“24-1”的起点 24 大于终点 1，范围应从小到大（例如 1-24）！");
    QTest::newRow("floors backwards")
        << QStringLiteral("3-1") << QStringLiteral("1") << QStringLiteral("2")
        << QStringLiteral("楼层“3-1”的起点 3 大于终点 1，范围应从小到大（例如 1-3）！");
    // The end is read from its first ten characters, as the range always was.
    QTest::newRow("end read as 0")
        << QStringLiteral("1-00000000004") << QStringLiteral("1") << QStringLiteral("2")
        << QStringLiteral("楼层“1-00000000004”的起点 1 大于终点 0，范围应从小到大（例如 0-1）！");
    // A bed count of 0 has its own message; a count that is no whole number is refused further
    // down.
    QTest::newRow("no beds") << QStringLiteral("1") << QStringLiteral("1-3") << QStringLiteral("0")
                             << QStringLiteral("标配人数不能为 0，请输入房间的床位数！");
    // Each message names the input and the form expected of it.
    QTest::newRow("no end") << QStringLiteral("1-") << QStringLiteral("1") << QStringLiteral("2")
                            << QStringLiteral("楼层“1-”不是有效的楼层或范围（例如 3 或 1-4）");
    QTest::newRow("no start") << QStringLiteral("1") << QStringLiteral("-4") << QStringLiteral("2")
                              << QStringLiteral("房间“-4”不是有效的房间号或范围（例如 5 或 1-24）");
    QTest::newRow("two dashes") << QStringLiteral("1-2-3") << QStringLiteral("1") << QStringLiteral("2")
                                << QStringLiteral("楼层“1-2-3”不是有效的楼层或范围（例如 3 或 1-4）");
    QTest::newRow("beds") << QStringLiteral("1") << QStringLiteral("1-3") << QStringLiteral("两")
                          << QStringLiteral("标配人数“两”不是有效的数量（0 到 9999 的整数）！");
}

void TestRoomDialog::refusedRanges()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, biaopei);
    QFETCH(QString, message);
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    // The building is fixed at "1" so each row fails only on the floor, room or bed input it
    // names.
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"), louceng, fangjianhao, biaopei, {}, {}, {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "fangjianhao"), fangjianhao);
    // All four tables stay empty, so the refusal comes before any write.
    for (const char *table : {"fjset", "shuidianfei", "fangjianshebei", "sgxx"})
        QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from ") + QString::fromLatin1(table)),
                 0);
}

void TestRoomDialog::hugeBatchRefused()
{
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    // 101 floors times 100 rooms make 10100 rooms; even after 确定 nothing is written and the dialog
    // stays open, so this size is refused outright and not asked about.
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"),
                                       QStringLiteral("1-101"),
                                       QStringLiteral("1-100"),
                                       QStringLiteral("2"),
                                       {},
                                       {},
                                       {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QVERIFY2(seen->text.contains(QStringLiteral("10100")), qPrintable(seen->text));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRoomDialog::largeBatchAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rooms");
    QTest::newRow("取消 keeps the inputs") << QStringLiteral("取消") << 0;
    // Two floors times 501 rooms make 1002; the floor-1 numbers start with 1 and the floor-2
    // numbers with 2, so none repeat and only the count question is shown.
    QTest::newRow("确定 adds them") << QStringLiteral("确定") << 1002;
}

// A typo in a range ("1-501" for "1-51") makes a thousand rooms: asked first, naming the count, Enter
// answering 取消.
void TestRoomDialog::largeBatchAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(int, rooms);
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"),
                                       QStringLiteral("1-2"),
                                       QStringLiteral("1-501"),
                                       QStringLiteral("2"),
                                       {},
                                       {},
                                       {}});
    QString enterAnswers;
    // The callback runs while the box is open and reads its default button, which is what Enter
    // would press.
    auto seen = answerModal(answer, [&](QWidget *box) {
        enterAnswers = qobject_cast<QMessageBox *>(box)->defaultButton()->text();
    });
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text,
             QStringLiteral("将在楼号 1 添加 1002 间房（楼层 1-2，房间 1-501）。确定要添加这么多房间吗？"));
    QCOMPARE(enterAnswers, QStringLiteral("取消"));
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), rooms);
    // The dialog closes only when the rooms were added.
    QCOMPARE(open.dialog->isVisible(), rooms == 0);
}

void TestRoomDialog::repeatedNumbersRefused_data()
{
    QTest::addColumn<QString>("existing"); // floor/rooms of building 1 made before, empty for none
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("message"); // empty: created
    // Builds the expected refusal, naming the repeated number and the two floors that would both
    // produce it.
    const auto repeat = [](const char *number, const char *a, const char *b) {
        return QStringLiteral("房间号 %1 会重复：1 的 %2楼 和 %3楼 都会有 %1。房间号由楼层加两位房号组成，"
                              "每层超过 99 间时请分开添加或改正范围！")
            .arg(QLatin1String(number), QLatin1String(a), QLatin1String(b));
    };
    // Floor 1 room 101 and floor 11 room 1 both give "1101"; the box answered is this refusal
    // rather than the count question for the 10000 rooms.
    QTest::newRow("within the block")
        << QString() << QStringLiteral("1-20") << QStringLiteral("1-500") << repeat("1101", "1", "11");
    // Room 1101 already exists on floor 11, so adding room 101 on floor 1 repeats it; the existing
    // floor is named first.
    QTest::newRow("with a room of another floor") << QStringLiteral("11/1") << QStringLiteral("1")
                                                  << QStringLiteral("101") << repeat("1101", "11", "1");
    QTest::newRow("next to rooms of the same floor")
        << QStringLiteral("1/1-3") << QStringLiteral("1") << QStringLiteral("4-5") << QString();
    // Rooms stay two digits up to 99, so floors 1-10 give distinct numbers from "101" to "1099".
    QTest::newRow("99 rooms a floor")
        << QString() << QStringLiteral("1-10") << QStringLiteral("1-99") << QString();
}

void TestRoomDialog::repeatedNumbersRefused()
{
    QFETCH(QString, existing);
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, message);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The existing column is "floor/rooms", split at the slash into addRoomBlock's floor and room
    // ranges.
    if (!existing.isEmpty())
        addRoomBlock(db, QStringLiteral("1"), existing.section(QLatin1Char('/'), 0, 0),
                     existing.section(QLatin1Char('/'), 1, 1));
    const int before = scalarInt(db, QStringLiteral("select count(*) from fjset"));
    OpenRoomDialog open(db);
    fillRoomDialog(open.dialog.get(),
                   {QStringLiteral("1"), louceng, fangjianhao, QStringLiteral("2"), {}, {}, {}});
    // An empty message means the save is expected to succeed, with no fangjianhao stored twice in
    // the whole table.
    if (message.isEmpty()) {
        open.save();
        QVERIFY(scalarInt(db, QStringLiteral("select count(*) from fjset")) > before);
        QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from (select fangjianhao from fjset group by "
                                              "fangjianhao having count(*)>1)")),
                 0);
        return;
    }
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), before);
}

void TestRoomDialog::existingRoomsQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("roomRange");
    QTest::addColumn<int>("rooms");
    // Floor 2 already holds rooms 1-6; floors 1-4 times rooms 1-6 make 24 with those six, and
    // rooms 1-24 make 96; 取消 leaves only the six.
    QTest::newRow("确定 adds the others") << QStringLiteral("确定") << QStringLiteral("1-6") << 24;
    QTest::newRow("取消 adds none") << QStringLiteral("取消") << QStringLiteral("1-6") << 6;
    QTest::newRow("确定, large block") << QStringLiteral("确定") << QStringLiteral("1-24") << 96;
    QTest::newRow("取消, large block") << QStringLiteral("取消") << QStringLiteral("1-24") << 6;
}

void TestRoomDialog::existingRoomsQuestion()
{
    QFETCH(QString, answer);
    QFETCH(QString, roomRange);
    QFETCH(int, rooms);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The existing rooms get their defaults here, and their readings are then set to sf=77 so any
    // rewrite of them would show.
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1-6"));
    // The six existing rooms are taken as the ids firstId to firstId+5.
    const int firstId = scalarInt(db, QStringLiteral("select min(id) from fjset"));
    runChange(db, QStringLiteral("update shuidianfei set sf=77"));
    OpenRoomDialog open(db);
    // The new rooms differ from the existing ones in beds (3), water (5) and the first equipment
    // value (1), so keeping the old rows is visible in each of them.
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"),
                                       QStringLiteral("1-4"),
                                       roomRange,
                                       QStringLiteral("3"),
                                       QStringLiteral("5"),
                                       {},
                                       {QStringLiteral("1")}});
    auto seen = answerModal(answer);
    open.save();
    QTRY_VERIFY(seen->answered);
    // The question lists the first five existing rooms, then 等 and the total of 6.
    QVERIFY2(seen->text.contains(QStringLiteral("2楼 201、2楼 202、2楼 203、2楼 204、2楼 205 等，共6间")),
             qPrintable(seen->text));
    QCOMPARE(open.dialog->isVisible(), answer == QStringLiteral("取消"));
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), rooms);
    // No duplicates, and the rooms there before keep their beds, reading and equipment.
    QCOMPARE(
        scalarInt(db, QStringLiteral(
                          "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)")),
        rooms);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset where louceng='2楼' and biaopei=2")),
             6);
    QCOMPARE(scalarInt(db, QStringLiteral(
                               "select count(*) from shuidianfei where sf=77 and fj_id between %1 and %2")
                               .arg(firstId)
                               .arg(firstId + 5)),
             6);
    QCOMPARE(
        scalarInt(db, QStringLiteral(
                          "select count(*) from fangjianshebei where ds is null and fj_id between %1 and %2")
                          .arg(firstId)
                          .arg(firstId + 5)),
        6);
    // One reading per room, so the rooms that already existed got no second reading.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from shuidianfei")), rooms);
}

void TestRoomDialog::roomsSavedMeanwhileByAnotherCopyAreSkipped()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    // A second connection to the same file under its own connection name plays another copy of the
    // program.
    QSqlDatabase other = openDatabase(folder.databasePath(), QStringLiteral("rooms-other-copy"));
    OpenRoomDialog open(db);
    fillRoomDialog(
        open.dialog.get(),
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-6"), QStringLiteral("2"), {}, {}, {}});
    // While the question about the two rooms is open, another copy of the program saves rooms 103 and 104.
    QList<std::shared_ptr<ModalSeen>> seen;
    // Answers are given in the order the boxes appear; the first callback adds rooms 103 and 104
    // through the other connection before the question is answered.
    answerModals({{QStringLiteral("确定"),
                   [&other](QWidget *) {
                       addRoomBlock(other, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3-4"));
                   }},
                  {QStringLiteral("确定"), {}}},
                 &seen);
    open.save();
    QTRY_VERIFY(seen.at(1)->answered);
    // Only the two rooms there when saving began are named in the question; 103 and 104 are found
    // at write time, skipped, and reported in a separate notice that also counts the 105 and 106
    // added.
    QVERIFY2(seen.at(0)->text.contains(QStringLiteral("共2间")), qPrintable(seen.at(0)->text));
    QCOMPARE(seen.at(1)->objectName, QStringLiteral("notice"));
    QCOMPARE(seen.at(1)->text,
             QStringLiteral("有2间房在这期间已由另一个程序添加，没有重复添加；添加了其余2间。"));
    QVERIFY(!open.dialog->isVisible());
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), 6);
    QCOMPARE(
        scalarInt(db, QStringLiteral(
                          "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)")),
        6);
    // One reading, one equipment row and one occupancy row for each of the six rooms, none
    // doubled.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from shuidianfei")), 6);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fangjianshebei")), 6);
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sgxx")), 6);
}

void TestRoomDialog::failingStatementWritesNothing()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The trigger aborts the insert once fjset holds 49 rows, so the save fails on the 50th of its
    // 96 rooms after earlier rows were already written in the same transaction.
    runChange(db, QStringLiteral(
                      "create trigger fiftieth before insert on fjset "
                      "when (select count(*) from fjset)>=49 begin select raise(abort,'disk full'); end"));
    OpenRoomDialog open(db);
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"),
                                       QStringLiteral("1-4"),
                                       QStringLiteral("1-24"),
                                       QStringLiteral("2"),
                                       {},
                                       {},
                                       {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    // The failure is shown in the box named errorReport, not as a plain warning.
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    // The trigger's own words are the log's; the operator reads what happened in Chinese.
    QCOMPARE(seen->text, QStringLiteral("数据库文件中的触发器拒绝了这次写入，没有写入任何数据。"));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "louceng"), QStringLiteral("1-4"));
    // None of the 49 rooms written before the failure, nor their readings, equipment or occupancy,
    // remain.
    for (const char *table : {"fjset", "shuidianfei", "fangjianshebei", "sgxx"})
        QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from ") + QString::fromLatin1(table)), 0);
    // The connection is usable again: the transaction was rolled back, not left open.
    runChange(db, QStringLiteral("drop trigger fiftieth"));
    // The same inputs saved again, with no box expected, now write all 96 rooms.
    open.save();
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), 96);
}

void TestRoomDialog::amountThatIsNoNumber()
{
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    // Water "12a" is no number; the message names the water field and quotes the text.
    fillRoomDialog(open.dialog.get(), {QStringLiteral("1"),
                                       QStringLiteral("1"),
                                       QStringLiteral("1"),
                                       QStringLiteral("2"),
                                       QStringLiteral("12a"),
                                       {},
                                       {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QVERIFY2(seen->text.contains(QStringLiteral("水量")) && seen->text.contains(QStringLiteral("12a")),
             qPrintable(seen->text));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRoomDialog::editTexts_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("storedFloor");
    QTest::addColumn<QString>("storedNumber");
    // Ranges and texts that are no number are refused in edit mode (see the data-rule tests); a number is
    // written as a new room of a block would be.
    QTest::newRow("leading zeros") << QStringLiteral("03") << QStringLiteral("07") << QStringLiteral("3楼")
                                   << QStringLiteral("307");
    QTest::newRow("two-digit room") << QStringLiteral("3") << QStringLiteral("12") << QStringLiteral("3楼")
                                    << QStringLiteral("312");
    QTest::newRow("tenth floor") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("10楼")
                                 << QStringLiteral("1005");
}

void TestRoomDialog::editTexts()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, storedFloor);
    QFETCH(QString, storedNumber);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Two rooms on floor 2; room 201 gets a monthly reading besides its initial one, and two
    // residents.
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1-2"));
    const int id = scalarInt(db, QStringLiteral("select id from fjset where fangjianhao='201'"));
    addStoredReading(db, id, QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("月度"));
    for (const char *name : {"张三", "李四"})
        addResident(db, QString::fromUtf8(name), QStringLiteral("1"), QStringLiteral("2楼"),
                    QStringLiteral("201"), QString(), QString::fromUtf8(name));
    // Edit mode takes the room's id as text and rewrites that fjset row.
    OpenRoomDialog open(db, QStringLiteral("edit"), QString::number(id));
    // The new building, bed count, water "1,000", electricity 20 and the equipment values (first
    // blank, second 2) are each checked below.
    fillRoomDialog(open.dialog.get(), {QStringLiteral("东区"),
                                       louceng,
                                       fangjianhao,
                                       QStringLiteral("4"),
                                       QStringLiteral("1,000"),
                                       QStringLiteral("20"),
                                       {QString(), QStringLiteral("2")}});
    open.save();
    QVERIFY(!open.dialog->isVisible());
    QCOMPARE(selectTexts(
                 db, QStringLiteral("select louhao||'|'||louceng||'|'||fangjianhao||'|'||biaopei from fjset "
                                    "where id=%1")
                         .arg(id)),
             QStringList{QStringLiteral("东区|%1|%2|4").arg(storedFloor, storedNumber)});
    // The edit changes the row in place, so the table still holds two rooms.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), 2);
    // The residents follow their room, so the occupancy keeps them under it with its beds.
    QCOMPARE(
        scalarInt(db, QStringLiteral("select count(*) from ryxx where louhao='东区' and louceng='%1' and "
                                     "fangjianhao='%2'")
                          .arg(storedFloor, storedNumber)),
        2);
    // The room's occupancy row counts both residents, takes the new bed count and joins the names
    // with two spaces.
    QCOMPARE(selectTexts(
                 db, QStringLiteral("select dangqianren||'|'||biaopeiren||'|'||peop from sgxx where fj_id=%1")
                         .arg(id)),
             QStringList{QStringLiteral("2|4|张三  李四")});
    // Occupancy stays one row per room, with no extra row left under the old place.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sgxx")), 2);
    // The initial reading updated where it is, the other reading kept; one equipment row.
    QCOMPARE(selectTexts(db, QStringLiteral(
                                 "select csbz||'|'||sf||'|'||df from shuidianfei where fj_id=%1 order by id")
                                 .arg(id)),
             (QStringList{QStringLiteral("初始|1000|20"), QStringLiteral("月度|5|5")}));
    QCOMPARE(
        selectTexts(
            db,
            QStringLiteral("select coalesce(ds,'-')||'|'||xyj from fangjianshebei where fj_id=%1").arg(id)),
        QStringList{QStringLiteral("-|2")});
}

QTEST_MAIN(TestRoomDialog)
#include "tst_roomdialog.moc"
