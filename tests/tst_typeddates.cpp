/*
 * Checks the date and time inputs of the main window's pages as an operator would use them: click
 * into the first section, type keys, then read the input's text back or press the page's store
 * button. A day later than today must be refused by a modal whose text comes from
 * dateAfterTodayRefusal, and the page's table must keep its row count. Typed times must reach the
 * store unchanged, and an untouched visitor time must take the moment of the press.
 * parseStoredDateTime is compared against Qt's own fromString over a fixed list of stored forms.
 * Each test builds its own TestFolder and main window, so no state carries from one row to the
 * next. Every refusal is answered by answerModal, which is armed before the click that raises it.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "db/sql.h"
#include "ledgerdriver.h"
#include "ledgertab.h"
#include "roomdriver.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// A day later than today whenever these tests run, so that every page taking it must refuse it.
// Its text comes from formatDate, which keeps it in the form the inputs show.
const QDate farAhead(2099, 9, 2);

// Clicks into the first part of a date or time input, as the operator does, and types the keys.
void typeInto(QDateTimeEdit *edit, const QString &keys)
{
    QLineEdit *line = edit->findChild<QLineEdit *>();
    // QVERIFY returns from this void helper on failure, so the click and keys below are skipped
    // and the failure is already recorded.
    QVERIFY(line);
    // Width of the first two characters plus 3 pixels, so the click lands inside the first
    // section. For "2025-03-04" this measures "20", and for "22:15:00" it measures "22". Typing
    // then starts at the beginning of the input instead of wherever the cursor was left.
    const int x = line->fontMetrics().horizontalAdvance(line->text().left(2)) + 3;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    // Keys go to the date-time edit itself, not to its inner line edit, so they pass through its
    // section handling.
    QTest::keyClicks(edit, keys);
}

// A page of the main window, opened as the operator opens it.
QWidget *openPage(TForm1 &window, const QString &page)
{
    // Pages with a sheet of their own: the page name the tests use, the menu button that opens it,
    // and the sheet widget handed back to the caller.
    const struct
    {
        const char *page, *menuButton, *sheet;
    } ownTabs[] = {{"readings", "RzMenuButton6", "TabSheet6"}, {"residents", "RzMenuButton2", "TabSheet3"}};
    for (const auto &tab : ownTabs)
        if (page == QLatin1String(tab.page)) {
            window.findChild<QToolButton *>(QString::fromLatin1(tab.menuButton))->click();
            return window.findChild<QWidget *>(QString::fromLatin1(tab.sheet));
        }
    // Any other name, for example "visitorsPage", "repairsPage" or "lateReturnsPage", is opened
    // through openLedgerPage.
    return openLedgerPage(window, page);
}

void pick(QWidget *page, const char *name, const QString &text)
{
    auto *combo = control<QComboBox>(page, name);
    // Selects by exact item text. When the text is missing, findText gives -1 and the combo is
    // left with nothing selected.
    combo->setCurrentIndex(combo->findText(text));
}

// A room with a lodged resident, for the pages that record something of a resident.
void seed(const QSqlDatabase &db)
{
    // The texts "1", "1楼" and "101" are the ones that pick() and setEditText choose on the
    // readings, residents and repairs pages, so those combos find the room.
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // The empty sixth argument leaves the resident lodged. 李娜 is the resident that the visitor and
    // late-return pages search for.
    addResident(db, QStringLiteral("李娜"), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                QString(), QStringLiteral("110101199003071234"));
}

} // namespace

// Dates and times are taken as typed, and a day that has not come yet is refused, naming the input and
// the day, with nothing written.
class TestTypedDates : public QObject
{
    Q_OBJECT
private slots:
    void storedTextsReadAsQtReadsThem_data();
    void storedTextsReadAsQtReadsThem();
    void typedAsTyped_data();
    void typedAsTyped();
    void dayAfterTodayRefused_data();
    void dayAfterTodayRefused();
    void roomDialogRefusesDayAfterToday();
    void lateReturnKeepsTypedTime();
    void visitorTimeIsMomentOfRegistration_data();
    void visitorTimeIsMomentOfRegistration();
};

void TestTypedDates::typedAsTyped_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("keys");
    // Typing farAhead's text here is accepted as typed: refusal happens only at the store, not
    // while typing.
    QTest::newRow("盘查日期") << "readings"
                              << "RzDateTimePicker2"
                              << "2099-09-02";
    QTest::newRow("入住时间") << "residents"
                              << "RzDateTimePicker1"
                              << "2025-03-04";
    QTest::newRow("晚归时间") << "lateReturnsPage"
                              << "lateTime"
                              << "22:15:00";
    // The visitor input shows date and time to the second, so the keys give every section.
    QTest::newRow("来访时间") << "visitorsPage"
                              << "visitorTimeIn"
                              << "2026-01-05 08:30:00";
    QTest::newRow("报修日期") << "repairsPage"
                              << "repairDate"
                              << "2025-11-30";
}

void TestTypedDates::typedAsTyped()
{
    QFETCH(QString, page);
    QFETCH(QString, input);
    QFETCH(QString, keys);
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QWidget *shown = openPage(*window, page);
    QVERIFY(shown);
    // control() takes the object name as a char pointer, hence the Latin-1 conversion of the
    // fetched name.
    auto *edit = control<QDateTimeEdit>(shown, input.toLatin1().constData());
    typeInto(edit, keys);
    // Equal only when the input's display form matches the typed keys character for character, so
    // nothing was dropped or rewritten while typing.
    QCOMPARE(edit->text(), keys);
}

void TestTypedDates::dayAfterTodayRefused_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // Name of the table whose row count must stay the same after the refused store.
    QTest::addColumn<QString>("table"); // nothing is added to it
    const QString day = formatDate(farAhead);
    QTest::newRow("盘查日期") << "readings"
                              << "RzDateTimePicker2" << day << "RzBitBtn9"
                              << dateAfterTodayRefusal(QStringLiteral("盘查日期"), farAhead) << "shuidianfei";
    // Both residents rows press RzBitBtn3; they differ only in which picker carries farAhead.
    QTest::newRow("入住时间") << "residents"
                              << "RzDateTimePicker1" << day << "RzBitBtn3"
                              << dateAfterTodayRefusal(QStringLiteral("入住时间"), farAhead) << "ryxx";
    QTest::newRow("退房时间") << "residents"
                              << "RzDateTimePicker3" << day << "RzBitBtn3"
                              << dateAfterTodayRefusal(QStringLiteral("退房时间"), farAhead) << "ryxx";
    QTest::newRow("来访时间") << "visitorsPage"
                              << "visitorTimeIn" << day + QStringLiteral(" 10:00:00") << "visitorAddButton"
                              << dateAfterTodayRefusal(QStringLiteral("来访时间"), farAhead) << "fangke";
    QTest::newRow("报修日期") << "repairsPage"
                              << "repairDate" << day << "repairAddButton"
                              << dateAfterTodayRefusal(QStringLiteral("报修日期"), farAhead) << "baoxiu";
}

void TestTypedDates::dayAfterTodayRefused()
{
    QFETCH(QString, page);
    QFETCH(QString, input);
    QFETCH(QString, keys);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(QString, table);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seed(db);
    // A table that does not exist yet counts as 0 rows, so the count comparison holds whether or
    // not a successful store would have created the table first.
    const auto rows = [&] {
        return tableNamesOf(db).contains(table)
                   ? scalarInt(db, QStringLiteral("select count(*) from ") + table)
                   : 0;
    };
    const int before = rows();
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QWidget *shown = openPage(*window, page);
    QVERIFY(shown);

    // Everything else as it would be stored.
    if (page == QLatin1String("readings")) {
        // Chooses the seeded room, so the reading has a real room and only its date can cause a
        // refusal.
        pick(shown, "RzComboBox2", QStringLiteral("1"));
        pick(shown, "RzComboBox6", QStringLiteral("1楼"));
        pick(shown, "RzComboBox7", QStringLiteral("101"));
        control<QLineEdit>(shown, "RzEdit1")->setText(QStringLiteral("5"));
    } else if (page == QLatin1String("residents")) {
        control<QLineEdit>(shown, "RzEdit3")->setText(QStringLiteral("张三"));
        control<QComboBox>(shown, "rzedit4")->setEditText(QStringLiteral("男"));
        control<QComboBox>(shown, "RzComboBox1")->setEditText(QStringLiteral("1"));
        control<QComboBox>(shown, "RzComboBox3")->setEditText(QStringLiteral("1楼"));
        control<QComboBox>(shown, "RzComboBox4")->setEditText(QStringLiteral("101"));
        // Ticked only for the check-out row, so the check-out picker's value takes part only when
        // it carries farAhead.
        control<QCheckBox>(shown, "RzDateTimePicker3Check")
            ->setChecked(input == QLatin1String("RzDateTimePicker3"));
    } else if (page == QLatin1String("visitorsPage")) {
        control<QLineEdit>(shown, "visitorName")->setText(QStringLiteral("赵敏"));
        control<QLineEdit>(shown, "visitorIdentity")->setText(QStringLiteral("110101198001010011"));
        control<QLineEdit>(shown, "visitorResidentSearch")->setText(QStringLiteral("李娜"));
    } else if (page == QLatin1String("repairsPage")) {
        pick(shown, "repairBuilding", QStringLiteral("1"));
        pick(shown, "repairFloor", QStringLiteral("1楼"));
        pick(shown, "repairRoom", QStringLiteral("101"));
        control<QLineEdit>(shown, "repairReporter")->setText(QStringLiteral("张伟"));
        control<QLineEdit>(shown, "repairDescription")->setText(QStringLiteral("门锁坏了"));
    }
    auto *edit = shown->findChild<QDateTimeEdit *>(input);
    if (!edit) // the check-out picker sits inside its box
        edit = control<QWidget>(shown, input.toLatin1().constData())->findChild<QDateTimeEdit *>();
    QVERIFY(edit);
    typeInto(edit, keys);
    QCOMPARE(edit->text(), keys);

    // The click below runs the refusal's modal and returns only once it is answered, so the answer
    // must be armed first.
    auto seen = answerModal(QStringLiteral("确定"));
    control<QPushButton>(shown, button.toLatin1().constData())->click();
    QVERIFY(seen->answered);
    // The message must name the input, through its label, and the day typed.
    QCOMPARE(seen->text, message);
    // Nothing was written: the count is the same as before the window opened.
    QCOMPARE(rows(), before);
}

void TestTypedDates::roomDialogRefusesDayAfterToday()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    OpenRoomDialog open(db);
    // Fills every other field of the room dialog, so only the date typed into "sfpd" can be
    // refused.
    fillRoomDialog(
        open.dialog.get(),
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1-2"), QStringLiteral("2"), {}, {}, {}});
    typeInto(control<QDateTimeEdit>(open.dialog.get(), "sfpd"), formatDate(farAhead));
    auto seen = answerModal(QStringLiteral("确定"));
    open.save();
    QCOMPARE(seen->text, dateAfterTodayRefusal(QStringLiteral("初始盘查时间"), farAhead));
    // The refusal leaves the dialog open for correction instead of closing it.
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from fjset")), 0);
}

// A late return typed at the hour it happened is stored at that hour.
void TestTypedDates::lateReturnKeepsTypedTime()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seed(db);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QWidget *page = openPage(*window, QStringLiteral("lateReturnsPage"));
    QVERIFY(page);
    control<QLineEdit>(page, "lateResidentSearch")->setText(QStringLiteral("李娜"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Yesterday, so the typed hour cannot be later than now whatever time of day the test runs.
    control<QDateTimeEdit>(page, "lateDate")->setDate(yesterday);
    auto *time = control<QTimeEdit>(page, "lateTime");
    // Sets a value with other digits first; the typed keys must replace every section, including
    // the 05 seconds.
    time->setTime(QTime(23, 10, 5));
    typeInto(time, QStringLiteral("22:15:00"));
    control<QPushButton>(page, "lateAddButton")->click();
    // Yesterday at 22:15:00 exactly: both the hour set first and its seconds are gone.
    QCOMPARE(selectTexts(db, QStringLiteral("select wgsj from wangui")),
             QStringList{formatStoredDateTime(QDateTime(yesterday, QTime(22, 15)))});
}

void TestTypedDates::visitorTimeIsMomentOfRegistration_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("left as shown") << false;
    QTest::newRow("typed") << true;
}

// The page may stay open for minutes before 登记: a time left as shown is the moment of 登记, a typed one
// is kept.
void TestTypedDates::visitorTimeIsMomentOfRegistration()
{
    QFETCH(bool, typed);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seed(db);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QWidget *page = openPage(*window, QStringLiteral("visitorsPage"));
    QVERIFY(page);
    control<QLineEdit>(page, "visitorName")->setText(QStringLiteral("赵敏"));
    control<QLineEdit>(page, "visitorIdentity")->setText(QStringLiteral("110101198001010011"));
    control<QLineEdit>(page, "visitorResidentSearch")->setText(QStringLiteral("李娜"));
    const QDateTime earlier(QDate::currentDate().addDays(-1), QTime(8, 30));
    if (typed)
        typeInto(control<QDateTimeEdit>(page, "visitorTimeIn"),
                 earlier.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // Over a second between opening the page and pressing 登记, so a time taken when the page was
    // shown would fall at least one whole second before the press.
    QTest::qWait(1100);
    const QDateTime pressed = QDateTime::currentDateTime();
    control<QPushButton>(page, "visitorAddButton")->click();
    const QDateTime stored =
        parseStoredDateTime(scalar(db, QStringLiteral("select lfsj from fangke")).toString());
    if (typed)
        QCOMPARE(stored, earlier);
    else
        QVERIFY2(
            stored.secsTo(pressed) <= 0 && stored.secsTo(QDateTime::currentDateTime()) >= 0,
            qPrintable(formatStoredDateTime(stored) + QStringLiteral(" / ") + formatStoredDateTime(pressed)));
}

void TestTypedDates::storedTextsReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("text");
    // Each row is named by its text. The rows cover well-formed stored forms, impossible calendar
    // values, fractions of other lengths, missing parts, other separators, surrounding spaces and
    // text that is no date at all.
    for (const char *text : {"2016-03-01 00:00:00.000",
                             "2016-03-01 08:09:10",
                             "2016-03-01T23:59:59.999",
                             "2016-03-01T07:00:00",
                             "2024-02-29 12:00:00.500",
                             "2023-02-29 12:00:00.000",
                             "2016-13-01 00:00:00",
                             "2016-03-01 24:00:00",
                             "2016-03-01 10:61:00",
                             "2016-03-01 10:00:00.5",
                             "2016-03-01 10:00:00.5000",
                             "2016-3-01 10:00:00.000",
                             "2016-03-01 10:00",
                             "2016-03-01",
                             "2016/03/01 10:00:00",
                             "20x6-03-01 10:00:00",
                             "0000-01-01 00:00:00",
                             "2016-03-01 10:00:0x",
                             "2016-03-01 10:00:00,000",
                             "  2016-03-01 10:00:00  ",
                             "不是日期"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// A stored text is read digit by digit when it has the stored form; every text reads as Qt's own parser
// of the stored forms reads it.
void TestTypedDates::storedTextsReadAsQtReadsThem()
{
    QFETCH(QString, text);
    QDateTime expected;
    const QString trimmed = text.trimmed();
    // The expected value is the first of these forms under which Qt reads the trimmed text as
    // valid; order matters where more than one form could fit.
    for (const char *form : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                             "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        expected = QDateTime::fromString(trimmed, QString::fromLatin1(form));
        if (expected.isValid())
            break;
    }
    if (!expected.isValid()) {
        // No form fits, so only the first ten characters are read as a day at midnight. For
        // "2016-03-01" that gives 00:00 on that day; for "不是日期" there is no day, so the zero
        // date-time is expected.
        const QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
        expected = date.isValid() ? QDateTime(date, QTime(0, 0)) : zeroDateTime();
    }
    // The untrimmed text is passed, so parseStoredDateTime must cope with the surrounding spaces
    // itself.
    QCOMPARE(parseStoredDateTime(text), expected);
}

QTEST_MAIN(TestTypedDates)
#include "tst_typeddates.moc"
