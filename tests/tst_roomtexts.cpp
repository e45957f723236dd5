/*
 * Table-driven checks of the room text helpers. parseRange turns typed text into a NumberRange or
 * throws ConversionError. roomNumberText and floorText compose the stored texts, and roomInput
 * takes the typed room back out of a stored floor and number. parseAmount normalises an amount or
 * returns no value. Each data function lists rows, and the matching test runs once per row;
 * roomInputs also checks the round trip back to the stored number.
 */
#include "core/errors.h"
#include "core/numbers.h"
#include "rooms/roomtexts.h"

#include <QTest>

// The texts of rooms: ranges as typed, room numbers and the inputs shown for them, amounts.
class TestRoomTexts : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
    void roomNumberTexts_data();
    void roomNumberTexts();
    void roomInputs_data();
    void roomInputs();
    void amounts_data();
    void amounts();
};

void TestRoomTexts::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("error");
    QTest::newRow("range") << QStringLiteral("1-4") << 1 << 4 << QString();
    QTest::newRow("one floor as range") << QStringLiteral("3-3") << 3 << 3 << QString();
    // Neither side is swapped, so 24-1 keeps first 24 and last 1.
    QTest::newRow("backwards") << QStringLiteral("24-1") << 24 << 1 << QString();
    // A lone number, with its surrounding blanks trimmed, gives a range of one.
    QTest::newRow("single") << QStringLiteral(" 5 ") << 5 << 5 << QString();
    // An empty side fails, and the error quotes its empty text.
    QTest::newRow("no end") << QStringLiteral("1-") << 0 << 0
                            << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("no start") << QStringLiteral("-4") << 0 << 0
                              << QStringLiteral("'' is not a valid integer value");
    // Only the first dash splits, so the rest, 2-3, is the part that fails as a number.
    QTest::newRow("two dashes") << QStringLiteral("1-2-3") << 0 << 0
                                << QStringLiteral("'2-3' is not a valid integer value");
    // The end is read from its first ten characters only, 0000000000, so last is 0 and the
    // trailing 4 is dropped.
    QTest::newRow("end read from ten characters") << QStringLiteral("1-00000000004") << 1 << 0 << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ") << 0 << 0
                                 << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("letters") << QStringLiteral("a-3") << 0 << 0
                             << QStringLiteral("'a' is not a valid integer value");
}

void TestRoomTexts::ranges()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, error);
    try {
        const NumberRange range = parseRange(text);
        // This line is reached only without a throw, so a row that expects an error fails here.
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("expected: ") + error));
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    } catch (const ConversionError &e) {
        QCOMPARE(e.text(), error);
    }
}

void TestRoomTexts::roomNumberTexts_data()
{
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("number");
    QTest::newRow("305") << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("305");
    QTest::newRow("312") << QStringLiteral("3") << QStringLiteral("12") << QStringLiteral("312");
    QTest::newRow("1005") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("1005");
    // Rooms under 10 are padded to two digits (3 and 5 give 305), and wider rooms are appended as
    // they are (1 and 100 give 1100).
    QTest::newRow("1100") << QStringLiteral("1") << QStringLiteral("100") << QStringLiteral("1100");
    QTest::newRow("inner blank") << QStringLiteral("3") << QStringLiteral("1 2") << QStringLiteral("3102");
    // Texts that are not single numbers are joined as typed, with no padding.
    QTest::newRow("ranges as typed") << QStringLiteral("1-4") << QStringLiteral("1-24")
                                     << QStringLiteral("1-41-24");
}

void TestRoomTexts::roomNumberTexts()
{
    QFETCH(QString, floor);
    QFETCH(QString, room);
    QFETCH(QString, number);
    QCOMPARE(roomNumberText(floor, room), number);
    // floorText appends 楼 to the floor text, whatever that text holds.
    QCOMPARE(floorText(floor), floor + QStringLiteral("楼"));
}

void TestRoomTexts::roomInputs_data()
{
    QTest::addColumn<QString>("louceng");
    QTest::addColumn<QString>("fangjianhao");
    QTest::addColumn<QString>("input");
    QTest::newRow("305") << QStringLiteral("3楼") << QStringLiteral("305") << QStringLiteral("5");
    QTest::newRow("312") << QStringLiteral("3楼") << QStringLiteral("312") << QStringLiteral("12");
    QTest::newRow("1005") << QStringLiteral("10楼") << QStringLiteral("1005") << QStringLiteral("5");
    // The floor's digits are taken off the front of the stored number, so 1楼 with 1100 leaves 100.
    QTest::newRow("1100") << QStringLiteral("1楼") << QStringLiteral("1100") << QStringLiteral("100");
    QTest::newRow("3102") << QStringLiteral("3楼") << QStringLiteral("3102") << QStringLiteral("102");
    // A range as the floor cannot be split off the number, so roomInput must throw for this row.
    QTest::newRow("not a number") << QStringLiteral("1-4楼") << QStringLiteral("1-41-24") << QString();
}

void TestRoomTexts::roomInputs()
{
    QFETCH(QString, louceng);
    QFETCH(QString, fangjianhao);
    QFETCH(QString, input);
    // A null expected input marks the rows where a throw is required.
    if (input.isNull()) {
        QVERIFY_THROWS_EXCEPTION(ConversionError, roomInput(louceng, fangjianhao));
        return;
    }
    QCOMPARE(roomInput(louceng, fangjianhao), input);
    // Saving the shown input composes the stored number again.
    QCOMPARE(roomNumberText(floorInput(louceng), input), fangjianhao);
}

void TestRoomTexts::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("saved");
    // Blank input is accepted and saves nothing.
    QTest::newRow("blank") << QString() << true << QString();
    QTest::newRow("grouped") << QStringLiteral("12,345") << true << QStringLiteral("12345");
    // Parentheses mean a negative amount, and group separators are dropped.
    QTest::newRow("negative in parentheses")
        << QStringLiteral("(12,345)") << true << QStringLiteral("-12345");
    QTest::newRow("signed") << QStringLiteral("-7") << true << QStringLiteral("-7");
    // Trailing decimal zeros are dropped, so 12.50 is saved as 12.5.
    QTest::newRow("decimal from an older file") << QStringLiteral("12.50") << true << QStringLiteral("12.5");
    QTest::newRow("letters") << QStringLiteral("12a") << false << QString();
    // Parentheses and a minus sign together are refused.
    QTest::newRow("two signs") << QStringLiteral("(-5)") << false << QString();
    // Found by fuzzing: accepted, then stored as infinity.
    QTest::newRow("more digits than a number holds")
        << QStringLiteral("1") + QString(400, u'0') << false << QString();
}

void TestRoomTexts::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, saved);
    // Refused text yields no value, so only valid rows dereference the result.
    const std::optional<QString> parsed = parseAmount(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, saved);
}

QTEST_MAIN(TestRoomTexts)
#include "tst_roomtexts.moc"
