/*
 * Tests room creation, editing, deletion and listing at two levels. The first is the helpers that
 * parse ranges, compose and split room numbers, size batches and read amounts. The second is the
 * TForm3 dialog and the TForm1 main window, driven through their widgets. Dialog tests build an
 * OpenDialog, which shows the dialog without its modal loop, fill its inputs from a DialogInput,
 * press save, and then inspect visibility and the fjset, shuidianfei, fangjianshebei and sgxx
 * tables. Window tests use openSettings or startMainWindow and answer each modal with hooks
 * registered before the click that opens it. Every test starts from a fresh TestFolder database,
 * so counts are absolute.
 */
#include "app/mainwindow.h"
#include "core/equipment.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "rooms/equipmentpage.h"
#include "rooms/roomdialog.h"
#include "rooms/roomlistpanel.h"
#include "rooms/roomstore.h"
#include "rooms/roomtexts.h"
#include "testsupport.h"
#include "ui/datepicker.h"
#include "ui/wholenumberedit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <limits>

namespace {

// The members follow the dialog's inputs, and the struct stays an aggregate so tests can
// brace-initialize it in that order. biaopei defaults to "2" when a test omits it.
struct DialogInput
{
    QString louhao, louceng, fangjianhao, biaopei = QStringLiteral("2");
    QString sf, df;
    // The counts map by index onto equipmentFields(), and value(i) yields an empty string past the
    // end, so a short list leaves the later kinds blank.
    QStringList counts; // by position, blank when absent
};

// Every input is written, blanks included, so nothing typed earlier survives a refill; louhao is
// an editable combo box, so its edit text is set rather than a chosen item.
void fill(QWidget *dialog, const DialogInput &input)
{
    dialog->findChild<QComboBox *>(QStringLiteral("louhao"))->setEditText(input.louhao);
    dialog->findChild<QLineEdit *>(QStringLiteral("louceng"))->setText(input.louceng);
    dialog->findChild<QLineEdit *>(QStringLiteral("fangjianhao"))->setText(input.fangjianhao);
    dialog->findChild<QLineEdit *>(QStringLiteral("biaopei"))->setText(input.biaopei);
    dialog->findChild<QLineEdit *>(QStringLiteral("sf"))->setText(input.sf);
    dialog->findChild<QLineEdit *>(QStringLiteral("df"))->setText(input.df);
    const QStringList &fields = equipmentFields();
    for (int i = 0; i < fields.size(); ++i)
        dialog->findChild<QLineEdit *>(fields.at(i))->setText(input.counts.value(i));
}

// The combo box is tried first because louhao is one. Every other named input read here is a line
// edit. The date picker is read separately by the tests.
QString inputText(QWidget *dialog, const char *name)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QString::fromLatin1(name)))
        return combo->currentText();
    return dialog->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

// Returns the first column of the first row as an int, which serves for count(*), min(id) and a
// single id lookup alike.
int count(const QSqlDatabase &db, const QString &statement)
{
    return scalar(db, statement).toInt();
}

// Collects the first column of every result row in query order, so a statement's order by decides
// the list order.
QStringList column(const QSqlDatabase &db, const QString &statement)
{
    QStringList values;
    QSqlQuery query = runSelect(db, statement);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// A dialog of its own, shown without its modal loop, so a test can press its buttons.
struct OpenDialog
{
    // login is declared before dialog, so it is already constructed when the dialog's initializer
    // passes it; swapping the two members would hand over an object not yet built.
    LoginState login{QStringLiteral("admin"), 1, 1};
    std::unique_ptr<TForm3> dialog;
    OpenDialog(const QSqlDatabase &db, const QString &zt = QStringLiteral("add"),
               const QString &id = QStringLiteral("0"))
        : dialog(std::make_unique<TForm3>(db, login))
    {
        // The zt text selects the mode: add by default, or edit with a room id as editTexts uses
        // it; the default id is 0.
        dialog->setMode(zt);
        dialog->setRoomId(id);
        // show() rather than exec() returns at once, so a test can fill inputs and press buttons,
        // then read the outcome from isVisible() and result().
        dialog->show();
    }
    void save()
    {
        // RzBitBtn1 is the save button, the first of the two buttons at the end of the tab order
        // checked in dialogLayout.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
    }
};

// Creates one room per floor and room pair with two beds, a reading dated at midnight, the admin
// operator and no equipment counts; floor 1 and rooms 1-2 give 101 and 102.
void addRoomBlock(const QSqlDatabase &db, const QString &louhao, const QString &floors, const QString &rooms)
{
    RoomDetails details;
    details.louhao = louhao;
    details.biaopei = 2;
    details.readingDate = QDateTime(QDate(2016, 2, 1), QTime(0, 0));
    details.operatorName = QStringLiteral("admin");
    createRooms(db, details, batchRooms(parseRange(floors), parseRange(rooms)));
}

QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The main window is started with the given account, and RzMenuButton3 opens the room page only if
// the start succeeded. Otherwise the null window goes back, and the caller's QVERIFY fails.
std::unique_ptr<TForm1> openSettings(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                                     const QString &password = QStringLiteral("secret"))
{
    auto window = startMainWindow(folder, account, password);
    if (window)
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3")), Qt::LeftButton);
    return window;
}

DataGrid *roomGrid(QWidget *window)
{
    return window->findChild<DataGrid *>(QStringLiteral("DBGridEh3"));
}

} // namespace

class TestRooms : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
    void roomNumberTexts_data();
    void roomNumberTexts();
    void roomInputs_data();
    void roomInputs();
    void batchSizes_data();
    void batchSizes();
    void amounts_data();
    void amounts();
    void wholeNumberInput();

    void dialogLayout();
    void missingInput_data();
    void missingInput();
    void batchOfNinetySix();
    void refusedRanges_data();
    void refusedRanges();
    void hugeBatchRefused();
    void existingRoomsQuestion_data();
    void existingRoomsQuestion();
    void roomsSavedMeanwhileByAnotherCopyAreSkipped();
    void failingStatementWritesNothing();
    void progressOfLargeBlock();
    void amountThatIsNoNumber();
    void editTexts_data();
    void editTexts();

    void modifyFromList_data();
    void modifyFromList();
    void modifyRoomWithoutReading();
    void modifyUnreadableRoomPart();
    void modifyOnEmptyList();
    void deleteRoom_data();
    void deleteRoom();
    void deleteAll_data();
    void deleteAll();
    void equipmentPage();
    void blockOfRoomsEndToEnd();
};

void TestRooms::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("error");
    // A range keeps its ends as typed; the two rows below show a single value and a backwards pair
    // are neither refused nor reordered here.
    QTest::newRow("range") << QStringLiteral("1-4") << 1 << 4 << QString();
    QTest::newRow("one floor as range") << QStringLiteral("3-3") << 3 << 3 << QString();
    // 24-1 parses as first 24 and last 1; refusedRanges shows the refusal comes later, at save.
    QTest::newRow("backwards") << QStringLiteral("24-1") << 24 << 1 << QString();
    // Surrounding spaces are trimmed, and a lone number becomes a one-value range.
    QTest::newRow("single") << QStringLiteral(" 5 ") << 5 << 5 << QString();
    // A missing end or start is reported with the empty part quoted in the error text.
    QTest::newRow("no end") << QStringLiteral("1-") << 0 << 0
                            << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("no start") << QStringLiteral("-4") << 0 << 0
                              << QStringLiteral("'' is not a valid integer value");
    // Only the first dash splits, so the rest, 2-3, is what fails to convert.
    QTest::newRow("two dashes") << QStringLiteral("1-2-3") << 0 << 0
                                << QStringLiteral("'2-3' is not a valid integer value");
    // The end is expected to read as 0 without an error, giving the range 1 to 0.
    QTest::newRow("end read from ten characters") << QStringLiteral("1-00000000004") << 1 << 0 << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ") << 0 << 0
                                 << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("letters") << QStringLiteral("a-3") << 0 << 0
                             << QStringLiteral("'a' is not a valid integer value");
}

void TestRooms::ranges()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, error);
    // A parse that returns must be a row with no error; VERIFY2 prints the expected error
    // otherwise. A throw is compared by its text.
    try {
        const NumberRange range = parseRange(text);
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("expected: ") + error));
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    } catch (const ConversionError &e) {
        QCOMPARE(e.text(), error);
    }
}

void TestRooms::roomNumberTexts_data()
{
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("number");
    QTest::newRow("305") << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("305");
    QTest::newRow("312") << QStringLiteral("3") << QStringLiteral("12") << QStringLiteral("312");
    // The floor is put in front of the room part: 10 and 5 give 1005, while 1 and 100 give 1100.
    QTest::newRow("1005") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("1005");
    QTest::newRow("1100") << QStringLiteral("1") << QStringLiteral("100") << QStringLiteral("1100");
    // The inner blank of 1 2 is stored as 0, so floor 3 and room 1 2 give 3102.
    QTest::newRow("inner blank") << QStringLiteral("3") << QStringLiteral("1 2") << QStringLiteral("3102");
    // Ranges are not expanded here; both texts are joined as typed into 1-41-24.
    QTest::newRow("ranges as typed") << QStringLiteral("1-4") << QStringLiteral("1-24")
                                     << QStringLiteral("1-41-24");
}

void TestRooms::roomNumberTexts()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, number);
    QCOMPARE(roomNumberText(floor, room), number);
    // floorText appends 楼 to whatever was typed, ranges included.
    QCOMPARE(floorText(floor), floor + QStringLiteral("楼"));
}

void TestRooms::roomInputs_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("input");
    QTest::newRow("305") << QStringLiteral("3楼") << QStringLiteral("305") << QStringLiteral("5");
    QTest::newRow("312") << QStringLiteral("3楼") << QStringLiteral("312") << QStringLiteral("12");
    QTest::newRow("1005") << QStringLiteral("10楼") << QStringLiteral("1005") << QStringLiteral("5");
    QTest::newRow("1100") << QStringLiteral("1楼") << QStringLiteral("1100") << QStringLiteral("100");
    QTest::newRow("3102") << QStringLiteral("3楼") << QStringLiteral("3102") << QStringLiteral("102");
    // A null input marks a row where splitting must throw, because 1-41-24 has no number after its
    // floor.
    QTest::newRow("not a number") << QStringLiteral("1-4楼") << QStringLiteral("1-41-24") << QString();
}

void TestRooms::roomInputs()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, input);
    // isNull tells the null QString() of the last row apart from an empty input.
    if (input.isNull()) {
        QVERIFY_THROWS_EXCEPTION(ConversionError, roomInput(louceng, fangjianhao));
        return;
    }
    QCOMPARE(roomInput(louceng, fangjianhao), input);
    // Saving the shown input composes the stored number again.
    QCOMPARE(roomNumberText(floorInput(louceng), input), fangjianhao);
}

void TestRooms::batchSizes_data()
{
    QTest::addColumn<int>("firstFloor");
    QTest::addColumn<int>("lastFloor");
    QTest::addColumn<int>("firstRoom");
    QTest::addColumn<int>("lastRoom");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qsizetype>("batch");
    // 100 floors of 100 rooms is 10000 rooms, still allowed, so the batch is built in full.
    QTest::newRow("at the bound") << 1 << 100 << 1 << 100 << qint64(10000) << qsizetype(10000);
    // One floor more makes 10100 rooms; batchSize still reports the product while batchRooms
    // returns nothing. hugeBatchRefused expects that figure in the message.
    QTest::newRow("above the bound") << 1 << 101 << 1 << 100 << qint64(10100) << qsizetype(0);
    // Found by fuzzing ("1-009100099", "2-0"): nine million floors walked for an empty room range.
    QTest::newRow("empty room range, wide floors") << 1 << 9100099 << 2 << 0 << qint64(0) << qsizetype(0);
    // Found by fuzzing: ranges a caller builds without the parser; their product overflowed.
    QTest::newRow("ranges wider than a count") << -2141188095 << 1825244672 << -2141188095 << 1825244672
                                               << std::numeric_limits<qint64>::max() << qsizetype(0);
}

void TestRooms::batchSizes()
{
    QFETCH(int, firstFloor);
    QFETCH(int, lastFloor);
    QFETCH(int, firstRoom);
    QFETCH(int, lastRoom);
    QFETCH(qint64, size);
    QFETCH(qsizetype, batch);
    const NumberRange floors{firstFloor, lastFloor};
    const NumberRange rooms{firstRoom, lastRoom};
    QCOMPARE(batchSize(floors, rooms), size);
    const QList<RoomPlace> places = batchRooms(floors, rooms);
    QCOMPARE(places.size(), batch);
    if (batch > 0) {
        // The first place is floor 1 room 1 as 101, and the last is floor 100 room 100 as 100100.
        QCOMPARE(places.first(), (RoomPlace{QStringLiteral("1楼"), QStringLiteral("101")}));
        QCOMPARE(places.last(), (RoomPlace{QStringLiteral("100楼"), QStringLiteral("100100")}));
    }
}

void TestRooms::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("saved");
    // A blank amount is accepted and saved as an empty string.
    QTest::newRow("blank") << QString() << true << QString();
    QTest::newRow("grouped") << QStringLiteral("12,345") << true << QStringLiteral("12345");
    // Grouping commas are dropped, and parentheses turn the amount negative.
    QTest::newRow("negative in parentheses")
        << QStringLiteral("(12,345)") << true << QStringLiteral("-12345");
    QTest::newRow("signed") << QStringLiteral("-7") << true << QStringLiteral("-7");
    // The decimal form is kept, with its trailing zero dropped: 12.50 saves as 12.5.
    QTest::newRow("decimal from an older file") << QStringLiteral("12.50") << true << QStringLiteral("12.5");
    QTest::newRow("letters") << QStringLiteral("12a") << false << QString();
    // Parentheses and a minus sign together are refused.
    QTest::newRow("two signs") << QStringLiteral("(-5)") << false << QString();
    // Found by fuzzing: accepted, then stored as infinity.
    QTest::newRow("more digits than a number holds")
        << QStringLiteral("1") + QString(400, u'0') << false << QString();
}

void TestRooms::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, saved);
    // An empty optional is the refusal; otherwise it holds the text to save.
    const std::optional<QString> parsed = parseAmount(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, saved);
}

void TestRooms::wholeNumberInput()
{
    QWidget window;
    auto *amount = new WholeNumberEdit(&window);
    // With this format, positive values are grouped and negative ones shown grouped in
    // parentheses.
    amount->setDisplayFormat(QStringLiteral(",#;(,#)"));
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // Focus changes below only take effect in an active window, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy edits(amount, &WholeNumberEdit::valueEdited);

    // Values set from code are formatted but do not emit valueEdited, which the zero count below
    // checks.
    amount->setValue(-12345);
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));
    amount->setValue(0);
    // Zero shows as an empty text.
    QCOMPARE(amount->text(), QString());
    QCOMPARE(edits.count(), 0);

    amount->setFocus();
    // While focused, letters and any sign after the first character are dropped, so -1a2+3-4x5
    // keeps -12345, shown unformatted.
    QTest::keyClicks(amount, QStringLiteral("-1a2+3-4x5"));
    QCOMPARE(amount->text(), QStringLiteral("-12345"));
    QCOMPARE(amount->value(), -12345);
    QVERIFY(edits.count() > 0);
    QCOMPARE(edits.last().at(0).toLongLong(), -12345);
    // Moving focus away formats the value again, parentheses and grouping included.
    other->setFocus();
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));
    QCOMPARE(amount->value(), -12345);
    amount->selectAll();
    // Replacing the whole text with one holding letters is refused, so the formatted text stays.
    amount->insert(QStringLiteral("12abc"));
    QCOMPARE(amount->text(), QStringLiteral("(12,345)"));

    auto *counted = new WholeNumberEdit(&window);
    counted->setDisplayFormat(QStringLiteral("#"));
    counted->show();
    // Taking focus strips leading zeros, so 01200 shows as 1200.
    counted->setText(QStringLiteral("01200"));
    counted->setFocus();
    QCOMPARE(counted->text(), QStringLiteral("1200"));
    // A typed 0 shows empty once focus leaves, as the # format shows no zero.
    counted->setText(QStringLiteral("0"));
    other->setFocus();
    QCOMPARE(counted->text(), QString());
}

void TestRooms::dialogLayout()
{
    TestFolder folder;
    // Building 2 is created before building 1, yet the combo box is expected to list 1 first and
    // to start with no current text.
    addRoomBlock(folder.db(), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"));
    addRoomBlock(folder.db(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    OpenDialog open(folder.db());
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
    QCOMPARE(inputText(dialog, "biaopei"), QStringLiteral("2"));
    QCOMPARE(dialog->findChild<DatePicker *>(QStringLiteral("sfpd"))->date(), QDate::currentDate());
    QCOMPARE(dialog->findChild<WholeNumberEdit *>(QStringLiteral("sf"))->displayFormat(),
             QStringLiteral(",#;(,#)"));
    QCOMPARE(dialog->findChild<WholeNumberEdit *>(QStringLiteral("df"))->displayFormat(),
             QStringLiteral(",#;(,#)"));
    QStringList tabOrder;
    QWidget *widget = louhao;
    // 21 stops are walked: seven room inputs, the twelve equipment inputs and the two buttons.
    // Unnamed widgets, widgets without tab focus, and Qt's inner spin box line edit named
    // qt_spinbox_lineedit are skipped, so each input counts once.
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
    // Every equipment input uses the # format, which shows a zero count blank.
    for (const QString &field : equipmentFields())
        QCOMPARE(dialog->findChild<WholeNumberEdit *>(field)->displayFormat(), QStringLiteral("#"));
}

void TestRooms::missingInput_data()
{
    QTest::addColumn<QString>("louhao");
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("biaopei");
    QTest::addColumn<QString>("message");
    // The checks run in order: building, floor, room, beds. Each row fills the fields before its
    // missing one, and a text of only spaces counts as missing.
    QTest::newRow("building") << QStringLiteral("  ") << QString() << QString() << QString()
                              << QStringLiteral("楼号没有输入");
    QTest::newRow("floor") << QStringLiteral("1") << QStringLiteral("  ") << QString() << QString()
                           << QStringLiteral("楼层没有输入");
    QTest::newRow("room") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral(" ") << QString()
                          << QStringLiteral("房间号没有输入");
    QTest::newRow("beds") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("1")
                          << QStringLiteral("  ") << QStringLiteral("房间标配人数没有输入");
}

void TestRooms::missingInput()
{
    QFETCH(QString, louhao);
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, biaopei);
    QFETCH(QString, message);
    TestFolder folder;
    OpenDialog open(folder.db());
    // The braces leave sf, df and the counts empty.
    fill(open.dialog.get(), {louhao, louceng, fangjianhao, biaopei, {}, {}, {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    // A refused save keeps the dialog open with its inputs and writes no room.
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "louceng"), louceng);
    QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRooms::batchOfNinetySix()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    OpenDialog open(db);
    // Floors 1-4 times rooms 1-24 gives 4 × 24 = 96 rooms. sf is blank, df is grouped, and the
    // counts are 1, blank and 0 for the first three kinds.
    DialogInput input{QStringLiteral("1"),
                      QStringLiteral("1-4"),
                      QStringLiteral("1-24"),
                      QStringLiteral("2"),
                      QString(),
                      QStringLiteral("12,345"),
                      {QStringLiteral("1"), QString(), QStringLiteral("0")}};
    fill(open.dialog.get(), input);
    open.save();
    // A successful save accepts the dialog and hides it.
    QCOMPARE(open.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!open.dialog->isVisible());

    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset where louhao='1' and biaopei=2")), 96);
    const QStringList numbers =
        column(db, QStringLiteral("select louceng||' '||fangjianhao from fjset order by id"));
    QCOMPARE(numbers.first(), QStringLiteral("1楼 101"));
    // Rooms are created floor by floor, so index 23 is the last room of floor 1 and index 24 the
    // first of floor 2.
    QCOMPARE(numbers.at(23), QStringLiteral("1楼 124"));
    QCOMPARE(numbers.at(24), QStringLiteral("2楼 201"));
    QCOMPARE(numbers.last(), QStringLiteral("4楼 424"));
    // One initial reading a room: blank water as 0, grouped electricity as the number.
    QCOMPARE(
        count(db, QStringLiteral("select count(*) from shuidianfei where csbz='初始' and sf=0 and df=12345 "
                                 "and czy='admin' and sfpcrq like '____-__-__ 00:00:00.000'")),
        96);
    // Each room has exactly one reading, and none points at a missing room.
    QCOMPARE(count(db, QStringLiteral("select count(distinct fj_id) from shuidianfei")), 96);
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from shuidianfei where fj_id not in (select id from fjset)")),
             0);
    // Blank and zero counts are NULL.
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from fangjianshebei where ds=1 and xyj is null and kt is null "
                           "and drh is null and fj_id in (select id from fjset)")),
             96);
    // The occupancy was rebuilt with the save.
    QCOMPARE(count(db, QStringLiteral("select count(*) from sgxx where dangqianren=0 and biaopeiren=2")), 96);
}

void TestRooms::refusedRanges_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("biaopei");
    QTest::addColumn<QString>("message");
    // A backwards room range is parsed without error but refused at save with this message.
    QTest::newRow("rooms backwards") << QStringLiteral("1-4") << QStringLiteral("24-1") << QStringLiteral("2")
                                     << QStringLiteral("楼层或房间号设置错误！");
    // The floor range reads as 1 to 0, which gives no rooms and the same refusal.
    QTest::newRow("end read as 0") << QStringLiteral("1-00000000004") << QStringLiteral("1")
                                   << QStringLiteral("2") << QStringLiteral("楼层或房间号设置错误！");
    QTest::newRow("no end") << QStringLiteral("1-") << QStringLiteral("1") << QStringLiteral("2")
                            << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("no start") << QStringLiteral("1") << QStringLiteral("-4") << QStringLiteral("2")
                              << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("two dashes") << QStringLiteral("1-2-3") << QStringLiteral("1") << QStringLiteral("2")
                                << QStringLiteral("'2-3' is not a valid integer value");
    // A bed count that is not a number is refused with the conversion text.
    QTest::newRow("beds") << QStringLiteral("1") << QStringLiteral("1-3") << QStringLiteral("两")
                          << QStringLiteral("'两' is not a valid integer value");
}

void TestRooms::refusedRanges()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, biaopei);
    QFETCH(QString, message);
    TestFolder folder;
    OpenDialog open(folder.db());
    fill(open.dialog.get(), {QStringLiteral("1"), louceng, fangjianhao, biaopei, {}, {}, {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "fangjianhao"), fangjianhao);
    // None of the four tables may be touched by a refused save.
    for (const char *table : {"fjset", "shuidianfei", "fangjianshebei", "sgxx"})
        QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from ") + QString::fromLatin1(table)), 0);
}

void TestRooms::hugeBatchRefused()
{
    TestFolder folder;
    OpenDialog open(folder.db());
    // 101 floors of 100 rooms is 10100 rooms, above the bound of 10000.
    fill(open.dialog.get(), {QStringLiteral("1"),
                             QStringLiteral("1-101"),
                             QStringLiteral("1-100"),
                             QStringLiteral("2"),
                             {},
                             {},
                             {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    // The refusal must state the room count it computed.
    QVERIFY2(seen->text.contains(QStringLiteral("10100")), qPrintable(seen->text));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRooms::existingRoomsQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("roomRange");
    QTest::addColumn<int>("rooms");
    // Floor 2 rooms 1-6 already exist. Floors 1-4 times rooms 1-6 is 24 rooms, 6 of them existing,
    // so 确定 adds 18 for 24 in all; 取消 adds none and leaves the original 6.
    QTest::newRow("确定 adds the others") << QStringLiteral("确定") << QStringLiteral("1-6") << 24;
    QTest::newRow("取消 adds none") << QStringLiteral("取消") << QStringLiteral("1-6") << 6;
    // With rooms 1-24 the same 6 rooms lie inside a 96-room block, so 确定 adds the other 90.
    QTest::newRow("确定, large block") << QStringLiteral("确定") << QStringLiteral("1-24") << 96;
    QTest::newRow("取消, large block") << QStringLiteral("取消") << QStringLiteral("1-24") << 6;
}

void TestRooms::existingRoomsQuestion()
{
    QFETCH(QString, answer);
    QFETCH(QString, roomRange);
    QFETCH(int, rooms);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1-6"));
    // The seeded rooms get consecutive ids from firstId to firstId + 5, which the range checks
    // below use.
    const int firstId = count(db, QStringLiteral("select min(id) from fjset"));
    // Marking the seeded readings with 77 shows later whether any of them was overwritten.
    runChange(db, QStringLiteral("update shuidianfei set sf=77"));
    OpenDialog open(db);
    // Three beds, sf 5 and a first count of 1 all differ from the seeded rooms, so any overwrite
    // would show.
    fill(open.dialog.get(), {QStringLiteral("1"),
                             QStringLiteral("1-4"),
                             roomRange,
                             QStringLiteral("3"),
                             QStringLiteral("5"),
                             {},
                             {QStringLiteral("1")}});
    auto seen = answerModal(answer);
    open.save();
    QTRY_VERIFY(seen->answered);
    // The question lists the first five existing rooms and then the total of 6.
    QVERIFY2(seen->text.contains(QStringLiteral("2楼 201、2楼 202、2楼 203、2楼 204、2楼 205 等，共6间")),
             qPrintable(seen->text));
    // 取消 keeps the dialog open so the inputs can be changed; 确定 closes it.
    QCOMPARE(open.dialog->isVisible(), answer == QStringLiteral("取消"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset")), rooms);
    // No duplicates, and the rooms there before keep their beds, reading and equipment.
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)")),
             rooms);
    // The seeded rooms keep their two beds even though the input asks for three.
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset where louceng='2楼' and biaopei=2")), 6);
    QCOMPARE(
        count(db, QStringLiteral("select count(*) from shuidianfei where sf=77 and fj_id between %1 and %2")
                      .arg(firstId)
                      .arg(firstId + 5)),
        6);
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from fangjianshebei where ds is null and fj_id between %1 and %2")
                           .arg(firstId)
                           .arg(firstId + 5)),
             6);
    // One reading per room in all means no second reading was added to a seeded room.
    QCOMPARE(count(db, QStringLiteral("select count(*) from shuidianfei")), rooms);
}

void TestRooms::roomsSavedMeanwhileByAnotherCopyAreSkipped()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    // A second connection to the same database file stands in for another copy of the program
    // writing at the same time.
    QSqlDatabase other = openDatabase(folder.databasePath(), QStringLiteral("rooms-other-copy"));
    OpenDialog open(db);
    fill(open.dialog.get(),
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-6"), QStringLiteral("2"), {}, {}, {}});
    // While the question about the two rooms is open, another copy of the program saves rooms 103 and 104.
    QList<std::shared_ptr<ModalSeen>> seen;
    // The first hook answers the question about 101 and 102 only after another connection has
    // added 103 and 104. The second answers the message that follows.
    answerModals({{QStringLiteral("确定"),
                   [&other](QWidget *) {
                       addRoomBlock(other, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3-4"));
                   }},
                  {QStringLiteral("确定"), {}}},
                 &seen);
    open.save();
    QTRY_VERIFY(seen.at(1)->answered);
    // When the question is asked, only 101 and 102 exist.
    QVERIFY2(seen.at(0)->text.contains(QStringLiteral("共2间")), qPrintable(seen.at(0)->text));
    QCOMPARE(seen.at(1)->objectName, QStringLiteral("info"));
    QCOMPARE(seen.at(1)->text,
             QStringLiteral("有2间房在这期间已由另一个程序添加，没有重复添加；添加了其余2间。"));
    QVERIFY(!open.dialog->isVisible());
    // 2 seeded + 2 from the other connection + 2 added here = 6, with none twice.
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset")), 6);
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from (select distinct louhao,louceng,fangjianhao from fjset)")),
             6);
    QCOMPARE(count(db, QStringLiteral("select count(*) from shuidianfei")), 6);
    QCOMPARE(count(db, QStringLiteral("select count(*) from fangjianshebei")), 6);
    QCOMPARE(count(db, QStringLiteral("select count(*) from sgxx")), 6);
}

void TestRooms::failingStatementWritesNothing()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The trigger aborts any insert once fjset already holds 49 rows, so the 50th room of the 96
    // fails.
    runChange(db, QStringLiteral(
                      "create trigger fiftieth before insert on fjset "
                      "when (select count(*) from fjset)>=49 begin select raise(abort,'disk full'); end"));
    OpenDialog open(db);
    fill(open.dialog.get(), {QStringLiteral("1"),
                             QStringLiteral("1-4"),
                             QStringLiteral("1-24"),
                             QStringLiteral("2"),
                             {},
                             {},
                             {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    // The abort text is reported in the error box as it is.
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    QCOMPARE(seen->text, QStringLiteral("disk full"));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(inputText(open.dialog.get(), "louceng"), QStringLiteral("1-4"));
    // Empty tables after 49 successful inserts show the whole save runs in one transaction that
    // was rolled back.
    for (const char *table : {"fjset", "shuidianfei", "fangjianshebei", "sgxx"})
        QCOMPARE(count(db, QStringLiteral("select count(*) from ") + QString::fromLatin1(table)), 0);
    // The connection is usable again: the transaction was rolled back, not left open.
    runChange(db, QStringLiteral("drop trigger fiftieth"));
    // Saving the same inputs again must work and write all 96 rooms.
    open.save();
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset")), 96);
}

void TestRooms::progressOfLargeBlock()
{
    TestFolder folder;
    RoomDetails details;
    details.louhao = QStringLiteral("1");
    details.readingDate = QDateTime(QDate(2016, 2, 1), QTime(0, 0));
    QList<qsizetype> reported;
    // 5 floors times 50 rooms is 250 rooms; the callback receives the running total.
    createRooms(folder.db(), details, batchRooms({1, 5}, {1, 50}),
                [&reported](qsizetype done) { reported << done; });
    // Progress comes after each 100 rooms and once more at the end.
    QCOMPARE(reported, (QList<qsizetype>{100, 200, 250}));
    QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from fjset")), 250);
}

void TestRooms::amountThatIsNoNumber()
{
    TestFolder folder;
    OpenDialog open(folder.db());
    // 12a goes into sf, the fifth member of the input.
    fill(open.dialog.get(), {QStringLiteral("1"),
                             QStringLiteral("1"),
                             QStringLiteral("1"),
                             QStringLiteral("2"),
                             QStringLiteral("12a"),
                             {},
                             {}});
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QTRY_VERIFY(seen->answered);
    // The message must contain 水量 and the rejected text itself.
    QVERIFY2(seen->text.contains(QStringLiteral("水量")) && seen->text.contains(QStringLiteral("12a")),
             qPrintable(seen->text));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from fjset")), 0);
}

void TestRooms::editTexts_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("storedFloor");
    QTest::addColumn<QString>("storedNumber");
    // Even in edit mode, ranges are stored as typed, without being expanded.
    QTest::newRow("ranges stay as typed") << QStringLiteral("1-4") << QStringLiteral("1-24")
                                          << QStringLiteral("1-4楼") << QStringLiteral("1-41-24");
    QTest::newRow("inner blank") << QStringLiteral("3") << QStringLiteral("1 2") << QStringLiteral("3楼")
                                 << QStringLiteral("3102");
    QTest::newRow("tenth floor") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("10楼")
                                 << QStringLiteral("1005");
}

void TestRooms::editTexts()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, storedFloor);
    QFETCH(QString, storedNumber);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1-2"));
    // The room edited is 201, and its id is read back from the seeded block.
    const int id = count(db, QStringLiteral("select id from fjset where fangjianhao='201'"));
    // A reading marked 月度 is added, which the edit must keep.
    runChange(db, QStringLiteral("insert into shuidianfei(fj_id,sf,df,csbz) values(%1,5,5,'月度')").arg(id));
    // The two residents carry the room's old texts.
    for (const char *name : {"张三", "李四"})
        runChange(db, QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao) "
                                     "values(%1,'%2','1','2楼','201','%2')")
                          .arg(id)
                          .arg(QString::fromUtf8(name)));
    OpenDialog open(db, QStringLiteral("edit"), QString::number(id));
    // The building, beds, amounts and counts all change: sf 1,000 is grouped, the first count is
    // blank and the second is 2.
    fill(open.dialog.get(), {QStringLiteral("东区"),
                             louceng,
                             fangjianhao,
                             QStringLiteral("4"),
                             QStringLiteral("1,000"),
                             QStringLiteral("20"),
                             {QString(), QStringLiteral("2")}});
    open.save();
    QVERIFY(!open.dialog->isVisible());
    QCOMPARE(
        column(db, QStringLiteral("select louhao||'|'||louceng||'|'||fangjianhao||'|'||biaopei from fjset "
                                  "where id=%1")
                       .arg(id)),
        QStringList{QStringLiteral("东区|%1|%2|4").arg(storedFloor, storedNumber)});
    // Editing changes the room in place and adds no room.
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset")), 2);
    // The residents follow their room, so the occupancy keeps them under it with its beds.
    QCOMPARE(count(db, QStringLiteral("select count(*) from ryxx where louhao='东区' and louceng='%1' and "
                                      "fangjianhao='%2'")
                           .arg(storedFloor, storedNumber)),
             2);
    QCOMPARE(
        column(db, QStringLiteral("select dangqianren||'|'||biaopeiren||'|'||peop from sgxx where fj_id=%1")
                       .arg(id)),
        QStringList{QStringLiteral("2|4|张三  李四")});
    QCOMPARE(count(db, QStringLiteral("select count(*) from sgxx")), 2);
    // One initial reading replaced, the other reading kept; one equipment row.
    QCOMPARE(
        column(db, QStringLiteral("select csbz||'|'||sf||'|'||df from shuidianfei where fj_id=%1 order by id")
                       .arg(id)),
        (QStringList{QStringLiteral("月度|5|5"), QStringLiteral("初始|1000|20")}));
    QCOMPARE(column(db, QStringLiteral("select coalesce(ds,'-')||'|'||xyj from fangjianshebei where fj_id=%1")
                            .arg(id)),
             QStringList{QStringLiteral("-|2")});
}

void TestRooms::modifyFromList_data()
{
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("number");
    QTest::newRow("305") << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("305");
    QTest::newRow("1005") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("1005");
}

void TestRooms::modifyFromList()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, number);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    RoomDetails details;
    details.louhao = QStringLiteral("1");
    // The room gets three beds, a fixed reading date and amounts; the counts of {0, 2} leave the
    // first kind at zero and set the second to 2.
    details.biaopei = 3;
    details.readingDate = QDateTime(QDate(2016, 2, 13), QTime(0, 0));
    details.sf = QStringLiteral("12345");
    details.df = QStringLiteral("7");
    details.counts = {0, 2};
    details.operatorName = QStringLiteral("admin");
    // Single-value ranges give one room, hence the single list row.
    createRooms(db, details, batchRooms(parseRange(floor), parseRange(room)));
    auto window = openSettings(folder);
    QVERIFY(window);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), 1);

    QMap<QString, QString> shown;
    // The hook records every input while the dialog is open and then presses 保 存 without changes.
    auto seen = answerModal(QStringLiteral("保 存"), [&shown](QWidget *dialog) {
        for (const char *name : {"louhao", "louceng", "fangjianhao", "biaopei", "sf", "df", "ds", "xyj"})
            shown[QString::fromLatin1(name)] = inputText(dialog, name);
        shown[QStringLiteral("sfpd")] =
            dialog->findChild<DatePicker *>(QStringLiteral("sfpd"))->date().toString(Qt::ISODate);
    });
    // With one row in the list, RzBitBtn8 opens the seeded room.
    QTest::mouseClick(button(window.get(), "RzBitBtn8"), Qt::LeftButton);
    QVERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("TForm3"));
    QCOMPARE(shown.value(QStringLiteral("louhao")), QStringLiteral("1"));
    // The stored floor is shown without 楼, and the stored number is split back into the room part
    // as typed.
    QCOMPARE(shown.value(QStringLiteral("louceng")), floor);
    QCOMPARE(shown.value(QStringLiteral("fangjianhao")), room);
    QCOMPARE(shown.value(QStringLiteral("biaopei")), QStringLiteral("3"));
    QCOMPARE(shown.value(QStringLiteral("sfpd")), QStringLiteral("2016-02-13"));
    // The stored 12345 is shown with grouping.
    QCOMPARE(shown.value(QStringLiteral("sf")), QStringLiteral("12,345"));
    // A zero count shows blank, so ds is empty while xyj shows 2.
    QCOMPARE(shown.value(QStringLiteral("ds")), QString());
    QCOMPARE(shown.value(QStringLiteral("xyj")), QStringLiteral("2"));
    // Saved unchanged, the same texts and amounts go back.
    QCOMPARE(column(db, QStringLiteral("select louceng||'|'||fangjianhao||'|'||biaopei from fjset")),
             QStringList{QStringLiteral("%1楼|%2|3").arg(floor, number)});
    QCOMPARE(column(db, QStringLiteral("select sf||'|'||df||'|'||substr(sfpcrq,1,10) from shuidianfei")),
             QStringList{QStringLiteral("12345|7|2016-02-13")});
    // Footer column 2 counts the listed rooms.
    QCOMPARE(roomGrid(window.get())->footerText(2), QStringLiteral("合计:1间房"));
}

void TestRooms::modifyRoomWithoutReading()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The room is inserted in SQL with no reading and no equipment row.
    runChange(db, QStringLiteral(
                      "insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','3楼','312',2)"));
    auto window = openSettings(folder);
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
    // Emitting the grid's signal opens the dialog as a double click would.
    emit grid->rowDoubleClicked();
    QVERIFY(seen->answered);
    // 312 on floor 3楼 is shown as the room part 12.
    QCOMPARE(shown.value(QStringLiteral("fangjianhao")), QStringLiteral("12"));
    QCOMPARE(shown.value(QStringLiteral("sf")), QString());
    // With no reading to load, the date stays at today.
    QCOMPARE(shown.value(QStringLiteral("sfpd")), QDate::currentDate().toString(Qt::ISODate));
    // Leaving with 退 出 writes no reading.
    QCOMPARE(count(db, QStringLiteral("select count(*) from shuidianfei")), 0);
}

void TestRooms::modifyUnreadableRoomPart()
{
    TestFolder folder;
    // The texts stored from ranges cannot be split back into a floor and a room.
    runChange(folder.db(),
              QStringLiteral(
                  "insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1-4楼','1-41-24',2)"));
    auto window = openSettings(folder);
    QVERIFY(window);
    auto seen = answerModal(QStringLiteral("确定"));
    QTest::mouseClick(button(window.get(), "RzBitBtn8"), Qt::LeftButton);
    QTRY_VERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    // The conversion error on the room part is expected to reach the error box as its own text.
    QCOMPARE(seen->text, QStringLiteral("'1-24' is not a valid integer value"));
    // No room dialog may be open after the error.
    QVERIFY(!window->findChild<TForm3 *>());
}

void TestRooms::modifyOnEmptyList()
{
    TestFolder folder;
    auto window = openSettings(folder);
    QVERIFY(window);
    // Should a dialog open after all, close it so the test goes on and fails.
    bool opened = false;
    // If the click or the emit opened a modal, it would block; the timer fires inside the 300 ms
    // wait and closes it so the assertion below can fail.
    QTimer::singleShot(200, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    QTest::mouseClick(button(window.get(), "RzBitBtn8"), Qt::LeftButton);
    emit roomGrid(window.get())->rowDoubleClicked();
    QTest::qWait(300);
    QVERIFY(!opened);
    QCOMPARE(roomGrid(window.get())->footerText(2), QStringLiteral("合计:0间房"));
    // Footer column 3 shows zero when the list is empty.
    QCOMPARE(roomGrid(window.get())->footerText(3), QStringLiteral("合计:0人"));
}

void TestRooms::deleteRoom_data()
{
    QTest::addColumn<int>("del");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("firstMessage");
    QTest::addColumn<int>("roomsLeft");
    // With del 0, the account only gets the refusal, and both rooms stay.
    QTest::newRow("no right") << 0 << QStringList{QStringLiteral("确定")}
                              << QStringLiteral("没有删除权限！？") << 2;
    QTest::newRow("取消") << 1 << QStringList{QStringLiteral("取消")} << QStringLiteral("请确认要删除！？")
                          << 2;
    QTest::newRow("确定") << 1 << QStringList{QStringLiteral("确定")} << QStringLiteral("请确认要删除！？")
                          << 1;
}

void TestRooms::deleteRoom()
{
    QFETCH(int, del);
    QFETCH(QStringList, answers);
    QFETCH(QString, firstMessage);
    QFETCH(int, roomsLeft);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The account's del flag comes from the row, and the window logs in with it.
    folder.addAccount(QStringLiteral("op"), QStringLiteral("pw"), del, 1);
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    rebuildOccupancy(db);
    auto window = openSettings(folder, QStringLiteral("op"), QStringLiteral("pw"));
    QVERIFY(window);
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(answers, &seen);
    // RzBitBtn2 deletes the current row after the question.
    QTest::mouseClick(button(window.get(), "RzBitBtn2"), Qt::LeftButton);
    QVERIFY(seen.last()->answered);
    QCOMPARE(seen.first()->text, firstMessage);
    QCOMPARE(count(db, QStringLiteral("select count(*) from fjset")), roomsLeft);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), roomsLeft);
    // Only the room's own row goes; the occupancy waits for its next rebuild.
    QCOMPARE(count(db, QStringLiteral("select count(*) from shuidianfei")), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from fangjianshebei")), 2);
    // Two rows stay in sgxx whether or not a room was deleted.
    QCOMPARE(count(db, QStringLiteral("select count(*) from sgxx")), 2);
}

void TestRooms::deleteAll_data()
{
    QTest::addColumn<int>("del");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("wiped");
    // Wiping takes two questions, and both must be answered 确定.
    const QString first = QStringLiteral("请确认要删除全部数据，重新初始化设置！？");
    const QString second = QStringLiteral("请再次确认确认要删除全部数据，重新初始化设置！？");
    // Without the right, the refusal is the only message; a 取消 at either question stops the wipe.
    QTest::newRow("no right") << 0 << QStringList{QStringLiteral("确定")}
                              << QStringList{QStringLiteral("没有删除权限！？")} << false;
    QTest::newRow("取消 first") << 1 << QStringList{QStringLiteral("取消")} << QStringList{first} << false;
    QTest::newRow("取消 second") << 1 << QStringList{QStringLiteral("确定"), QStringLiteral("取消")}
                                 << QStringList{first, second} << false;
    QTest::newRow("确定 twice") << 1 << QStringList{QStringLiteral("确定"), QStringLiteral("确定")}
                                << QStringList{first, second} << true;
}

void TestRooms::deleteAll()
{
    QFETCH(int, del);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, wiped);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Both accounts exist before the wipe, so the zhanghao count of 2 afterwards shows accounts
    // are not wiped.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("op"), QStringLiteral("pw"), del, 1);
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-3"));
    // One resident is placed in the first room, so ryxx has a row to lose.
    runChange(db, QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao) "
                                 "select id,'张三',louhao,louceng,fangjianhao from fjset limit 1"));
    rebuildOccupancy(db);
    auto window = openSettings(folder, QStringLiteral("op"), QStringLiteral("pw"));
    QVERIFY(window);
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(answers, &seen);
    // RzBitBtn11 starts the wipe.
    QTest::mouseClick(button(window.get(), "RzBitBtn11"), Qt::LeftButton);
    QVERIFY(seen.last()->answered);
    QStringList texts;
    for (const auto &s : seen)
        texts << s->text;
    QCOMPARE(texts, messages);
    for (const char *table : {"fjset", "fangjianshebei", "ryxx", "sgxx", "shuidianfei"})
        QCOMPARE(count(db, QStringLiteral("select count(*) from ") + QString::fromLatin1(table)) == 0, wiped);
    QCOMPARE(count(db, QStringLiteral("select count(*) from zhanghao")), 2);
    QCOMPARE(roomGrid(window.get())->shownRowCount(), wiped ? 0 : 3);
    // The window keeps the logged-in op account after the wipe.
    QCOMPARE(window->loginState().account, QStringLiteral("op"));
    if (wiped) {
        // Every list of the window was reloaded empty.
        QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"))->shownRowCount(), 0);
        QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGridEh5"))->shownRowCount(), 0);
        QCOMPARE(roomGrid(window.get())->footerText(2), QStringLiteral("合计:0间房"));
    }
}

void TestRooms::equipmentPage()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Building 1 gets rooms without equipment, and building 2 gets rooms whose kind at index k
    // counts k + 1.
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"));
    RoomDetails details;
    details.louhao = QStringLiteral("2");
    details.readingDate = QDateTime(QDate(2016, 2, 1), QTime(0, 0));
    details.counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    createRooms(db, details, batchRooms(parseRange(QStringLiteral("1")), parseRange(QStringLiteral("1-2"))));
    // Only the fjset row of 2/102 is removed, directly in SQL.
    runChange(db, QStringLiteral("delete from fjset where louhao='2' and fangjianhao='102'"));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // RzMenuButton5 switches to the equipment page with DBGridEh5.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton5")), Qt::LeftButton);
    auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGridEh5"));
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(grid->table()->objectName(), QStringLiteral("MemTableEh4"));
    // The deleted room's equipment row is no longer listed; rooms without equipment still are.
    QCOMPARE(grid->shownRowCount(), 3);
    QCOMPARE(grid->columns().size(), 15);
    // Columns 0 to 2 hold the room's texts, so column 3 is the first equipment kind and column 14
    // the last.
    QCOMPARE(grid->columns().at(3).title, QStringLiteral("电视"));
    QCOMPARE(grid->columns().at(14).title, QStringLiteral("电热壶"));
    for (int i = 0; i < 15; ++i) {
        // Only the three room columns sort, and no column filters on this page.
        QCOMPARE(grid->columns().at(i).sortable, i < 3);
        QVERIFY(!grid->columns().at(i).filterable);
        if (i >= 3) {
            QCOMPARE(grid->columns().at(i).displayFormat, QStringLiteral("#"));
            // Column i shows the count of kind i - 3 in 2/101, which is i - 2: column 3 sums to 1
            // and column 14 to 12. Counting 2/102's equal counts as well would double each footer.
            QCOMPARE(grid->footerText(i), QString::number(i - 2));
        }
    }
}

void TestRooms::blockOfRoomsEndToEnd()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // RzMenuButton3 opens the room page, which starts with no rooms.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3")), Qt::LeftButton);
    QCOMPARE(roomGrid(window.get())->footerText(2), QStringLiteral("合计:0间房"));
    // The hook fills the add dialog with 4 floors times 24 rooms and saves with 保 存.
    auto seen = answerModal(QStringLiteral("保 存"), [](QWidget *dialog) {
        fill(dialog, {QStringLiteral("1"),
                      QStringLiteral("1-4"),
                      QStringLiteral("1-24"),
                      QStringLiteral("2"),
                      {},
                      {},
                      {}});
    });
    // RzBitBtn1 on the window opens the add dialog.
    QTest::mouseClick(button(window.get(), "RzBitBtn1"), Qt::LeftButton);
    QVERIFY(seen->answered);
    QCOMPARE(seen->objectName, QStringLiteral("TForm3"));
    // After the save no room dialog is left.
    QVERIFY(!window->findChild<TForm3 *>());
    DataGrid *grid = roomGrid(window.get());
    QCOMPARE(grid->shownRowCount(), 96);
    QCOMPARE(grid->footerText(2), QStringLiteral("合计:96间房"));
    // 96 rooms with two beds each is 192.
    QCOMPARE(grid->footerText(3), QStringLiteral("合计:192人"));
    QCOMPARE(grid->table()->text(grid->sourceRow(0), QStringLiteral("fangjianhao")), QStringLiteral("101"));
    // The blank sf input is stored and shown as 0.
    QCOMPARE(grid->table()->text(grid->sourceRow(0), QStringLiteral("sf")), QStringLiteral("0"));
    QCOMPARE(count(folder.db(), QStringLiteral("select count(*) from sgxx where biaopeiren=2")), 96);
    // RzMenuButton1 switches to the page with the occupancy grid DBGridEh15.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1")), Qt::LeftButton);
    auto *occupancy = window->findChild<DataGrid *>(QStringLiteral("DBGridEh15"));
    QCOMPARE(occupancy->shownRowCount(), 96);
    // No one lives in the new rooms, so all 192 beds are counted as empty.
    QCOMPARE(occupancy->footerText(5), QStringLiteral("空床人数:192"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test, with
// its _data rows where present.
QTEST_MAIN(TestRooms)
#include "tst_rooms.moc"
