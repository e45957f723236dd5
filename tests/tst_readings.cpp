/*
 * Checks a page that stores four amounts per room (water and electricity quantities and charges)
 * in table shuidianfei. parseAmount turns typed text into the stored form, or refuses it. Page
 * logs in, opens the page and finds its controls. Tests pick building, then floor, then room
 * through the cascading combo boxes, fill the amounts and press save or delete, answering any
 * modal message in advance with answerModal. They then read back the table, the grid's shown rows
 * and footers, and the controls' state.
 */
#include "app/mainwindow.h"
#include "core/numbers.h"
#include "db/dialect.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "readings/readingstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Counts every stored reading, including those the page no longer lists.
int readingCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("select count(*) from shuidianfei")).toInt();
}

// The readings page of a logged-in main window, its controls found by name.
struct Page
{
    // The window owns the page; the raw control pointers stay valid only as long as it lives.
    std::unique_ptr<TForm1> window;
    QComboBox *building = nullptr;
    QComboBox *floor = nullptr;
    QComboBox *room = nullptr;
    QLineEdit *amounts[4] = {};
    DatePicker *date = nullptr;
    QPushButton *save = nullptr;
    QPushButton *remove = nullptr;
    DataGrid *grid = nullptr;

    explicit Page(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                  const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        QVERIFY(window);
        // Clicks the menu button that shows the readings page before its controls are looked up.
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton6"))->click();
        building = find<QComboBox>("RzComboBox2");
        floor = find<QComboBox>("RzComboBox6");
        room = find<QComboBox>("RzComboBox7");
        // The inputs in order are the water quantity, the electricity quantity, the water charge
        // and the electricity charge, stored in sf, df, shuifeijine and dianfeijine.
        const char *names[] = {"RzEdit1", "RzEdit2", "RzEdit10", "RzEdit11"};
        for (int i = 0; i < 4; ++i)
            amounts[i] = find<QLineEdit>(names[i]);
        date = find<DatePicker>("RzDateTimePicker2");
        save = find<QPushButton>("RzBitBtn9");
        remove = find<QPushButton>("RzBitBtn10");
        grid = find<DataGrid>("DBGridEh4");
    }

    // Searches only inside TabSheet6, so a control with the same name on another page is not
    // picked. qFatal ends the whole run when a control is not found.
    template <typename T> T *find(const char *name) const
    {
        auto *page = window->findChild<QWidget *>(QStringLiteral("TabSheet6"));
        T *widget = page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        if (!widget)
            qFatal("control %s not found on the readings page", name);
        return widget;
    }

    // Picks as the operator does, one step of the cascade at a time.
    void pick(const QString &louhao, const QString &louceng, const QString &fangjianhao)
    {
        // findText gives -1 for an unknown text, which leaves that combo with nothing picked.
        building->setCurrentIndex(building->findText(louhao));
        floor->setCurrentIndex(floor->findText(louceng));
        room->setCurrentIndex(room->findText(fangjianhao));
    }

    void setAmounts(const QStringList &texts)
    {
        // value(i) gives an empty string past the end of the list, so a shorter list empties the
        // remaining inputs.
        for (int i = 0; i < 4; ++i)
            amounts[i]->setText(texts.value(i));
    }

    QStringList amountTexts() const
    {
        QStringList texts;
        for (QLineEdit *edit : amounts)
            texts << edit->text();
        return texts;
    }
};

} // namespace

class TestReadings : public QObject
{
    Q_OBJECT
private slots:
    void storedAmount_data();
    void storedAmount();
    void cascadeFillsFloorsThenRooms();
    void emptyAmountsStoreZero();
    void blankAmountStoresNull();
    void missingPartsInOrder_data();
    void missingPartsInOrder();
    void refusals_data();
    void refusals();
    void footersSumTheReadings();
    void deleteNeedsRightAndConfirmation_data();
    void deleteNeedsRightAndConfirmation();
    void readingOfDeletedRoomIsHiddenButKept();
};

void TestReadings::storedAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("storedType");
    // Columns: the typed text, whether it is accepted, the stored text, and SQLite's typeof of
    // what was stored.
    QTest::newRow("whole") << QStringLiteral("12") << true << QStringLiteral("12")
                           << QStringLiteral("integer");
    QTest::newRow("fraction") << QStringLiteral(" 12.5 ") << true << QStringLiteral("12.5")
                              << QStringLiteral("real");
    // Commas are taken as thousands separators and removed.
    QTest::newRow("grouped") << QStringLiteral("12,345") << true << QStringLiteral("12345")
                             << QStringLiteral("integer");
    QTest::newRow("grouped fraction")
        << QStringLiteral("1,234.5") << true << QStringLiteral("1234.5") << QStringLiteral("real");
    QTest::newRow("negative") << QStringLiteral("-3") << true << QStringLiteral("-3")
                              << QStringLiteral("integer");
    // A leading plus sign is dropped.
    QTest::newRow("plus sign") << QStringLiteral("+5") << true << QStringLiteral("5")
                               << QStringLiteral("integer");
    // Empty or blank text is accepted, and its empty result is stored as NULL.
    QTest::newRow("empty") << QString() << true << QString() << QStringLiteral("null");
    QTest::newRow("blanks") << QStringLiteral("   ") << true << QString() << QStringLiteral("null");
    QTest::newRow("letters") << QStringLiteral("abc") << false << QString() << QString();
    QTest::newRow("unit") << QStringLiteral("12元") << false << QString() << QString();
    // "1,2" is refused because a comma with one digit after it is not a thousands group.
    QTest::newRow("comma as decimal") << QStringLiteral("1,2") << false << QString() << QString();
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << QString() << QString();
    // Full-width digits are refused.
    QTest::newRow("wide digits") << QStringLiteral("１２") << false << QString() << QString();
    QTest::newRow("point alone") << QStringLiteral(".") << false << QString() << QString();
    QTest::newRow("inner blank") << QStringLiteral("1 2") << false << QString() << QString();
    // Found by fuzzing: four hundred digits were stored as infinity.
    QTest::newRow("more digits than a number holds")
        << QStringLiteral("1") + QString(400, u'0') << false << QString() << QString();
}

void TestReadings::storedAmount()
{
    QFETCH(QString, typed);
    QFETCH(bool, isNumber);
    QFETCH(QString, stored);
    QFETCH(QString, storedType);
    // std::nullopt means refused; for refused text only that is checked.
    const std::optional<QString> value = parseAmount(typed);
    QCOMPARE(value.has_value(), isNumber);
    if (!isNumber)
        return;
    QCOMPARE(*value, stored);

    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, QStringLiteral("insert into shuidianfei(sf) values(:sf)"),
              {{QStringLiteral("sf"), *value}});
    // A server's column has one type; the number read back is the one stored.
    if (isServer(db))
        QCOMPARE(scalar(db, QStringLiteral("select sf from shuidianfei")).toDouble(), value->toDouble());
    else
        QCOMPARE(scalar(db, QStringLiteral("select typeof(sf) from shuidianfei")).toString(), storedType);
}

void TestReadings::cascadeFillsFloorsThenRooms()
{
    TestFolder folder;
    // Building 1 has floor 1楼 with rooms 101 and 102, and floor 2楼 with 201. Building 2 has only
    // 1楼 with 101.
    for (const QString &room : {QStringLiteral("101"), QStringLiteral("102")})
        addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), room);
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(folder.db(), QStringLiteral("2"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);

    QCOMPARE(page.building->count(), 2);
    // Nothing is picked when the page opens.
    QCOMPARE(page.building->currentIndex(), -1);
    page.building->setCurrentIndex(page.building->findText(QStringLiteral("1")));
    QCOMPARE(page.floor->count(), 2);
    QCOMPARE(page.floor->currentIndex(), -1);
    QCOMPARE(page.room->count(), 0);
    page.floor->setCurrentIndex(page.floor->findText(QStringLiteral("1楼")));
    QCOMPARE(page.room->count(), 2);
    QCOMPARE(page.room->itemText(1), QStringLiteral("102"));
    page.room->setCurrentIndex(1);

    // A new building refills the floors only; the old rooms and their pick stay.
    page.building->setCurrentIndex(page.building->findText(QStringLiteral("2")));
    // Building 2 has a single floor, and no floor is picked yet.
    QCOMPARE(page.floor->count(), 1);
    QCOMPARE(page.floor->currentIndex(), -1);
    QCOMPARE(page.room->currentText(), QStringLiteral("102"));
}

void TestReadings::emptyAmountsStoreZero()
{
    TestFolder folder;
    const int room = addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"));
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("306"));
    Page page(folder);
    // The date starts at today.
    QCOMPARE(page.date->date(), QDate::currentDate());
    page.date->setDate(QDate(2016, 2, 13));
    page.pick(QStringLiteral("1"), QStringLiteral("3楼"), QStringLiteral("305"));
    page.setAmounts({});

    page.save->click();

    QSqlQuery stored =
        runSelect(folder.db(), QStringLiteral("select fj_id, sfpcrq, sf, df, shuifeijine, dianfeijine, "
                                              "csbz is null, czy from shuidianfei"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), room);
    // The date is stored as text with a zero time and milliseconds.
    QCOMPARE(stored.value(1).toString(), QStringLiteral("2016-02-13 00:00:00.000"));
    for (int column = 2; column <= 5; ++column)
        QCOMPARE(stored.value(column).toString(), QStringLiteral("0"));
    QCOMPARE(stored.value(6).toInt(), 1);
    QCOMPARE(stored.value(7).toString(), QStringLiteral("admin"));
    QVERIFY(!stored.next());

    // After the save: the list reloaded, the building picked afresh, the rooms gone, the floor kept.
    QCOMPARE(page.grid->shownRowCount(), 1);
    QCOMPARE(page.grid->currentSourceRow(), 0);
    QCOMPARE(page.building->currentIndex(), -1);
    // The buildings list is reloaded with the one building, and nothing is picked.
    QCOMPARE(page.building->count(), 1);
    QCOMPARE(page.room->count(), 0);
    QCOMPARE(page.floor->currentText(), QStringLiteral("3楼"));
    QCOMPARE(page.amountTexts(), QStringList(4, QString()));
    QCOMPARE(page.date->date(), QDate(2016, 2, 13));
}

void TestReadings::blankAmountStoresNull()
{
    // Blanks are not "empty": the input is not set to 0, and its trimmed text is stored as NULL.
    TestFolder folder;
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // A blank first input is stored as NULL, an empty third input is saved as 0, and the fourth is
    // trimmed to 12.5.
    page.setAmounts({QStringLiteral("   "), QStringLiteral("7"), QString(), QStringLiteral(" 12.5 ")});

    page.save->click();

    QSqlQuery stored =
        runSelect(folder.db(), QStringLiteral("select sf is null, df, shuifeijine, dianfeijine "
                                              "from shuidianfei"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), 1);
    QCOMPARE(stored.value(1).toInt(), 7);
    QCOMPARE(stored.value(2).toInt(), 0);
    QCOMPARE(stored.value(3).toDouble(), 12.5);
}

void TestReadings::missingPartsInOrder_data()
{
    QTest::addColumn<bool>("building");
    QTest::addColumn<bool>("floor");
    QTest::addColumn<bool>("room");
    QTest::addColumn<QString>("message");
    // Room is checked first, then floor, then building, so the first of these with nothing picked
    // names the message.
    QTest::newRow("nothing") << false << false << false << QStringLiteral("房间号没有输入");
    QTest::newRow("building and floor") << true << true << false << QStringLiteral("房间号没有输入");
    QTest::newRow("room alone") << false << false << true << QStringLiteral("楼层号没有输入");
    QTest::newRow("building and room") << true << false << true << QStringLiteral("楼层号没有输入");
    QTest::newRow("floor and room") << false << true << true << QStringLiteral("楼号没有输入");
}

void TestReadings::missingPartsInOrder()
{
    QFETCH(bool, building);
    QFETCH(bool, floor);
    QFETCH(bool, room);
    QFETCH(QString, message);
    TestFolder folder;
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // Unpick without running the cascade, so any mix of picks can be tried.
    const QList<QPair<QComboBox *, bool>> picks = {
        {page.building, building}, {page.floor, floor}, {page.room, room}};
    for (const auto &[combo, picked] : picks) {
        // Signals are blocked so clearing one combo does not let the cascade clear or refill the
        // others.
        const QSignalBlocker blocker(combo);
        if (!picked)
            combo->setCurrentIndex(-1);
    }
    // The invalid "abc" shows that the pick check comes before the amount check and before empty
    // inputs are set to 0.
    page.setAmounts({QStringLiteral("5"), QString(), QStringLiteral("abc"), QString()});

    // Armed before the click, because the message is modal.
    auto seen = answerModal(QStringLiteral("确定"));
    page.save->click();

    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(readingCount(folder.db()), 0);
    QCOMPARE(page.amountTexts(),
             (QStringList{QStringLiteral("5"), QString(), QStringLiteral("abc"), QString()}));
}

void TestReadings::refusals_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<bool>("roomDeleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("room gone") << QStringList{QStringLiteral("1")} << true
                               << QStringLiteral("没有该房间号！");
    QTest::newRow("water") << QStringList{QStringLiteral("abc")} << false
                           << QStringLiteral(
                                  "水量“abc”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
    QTest::newRow("electricity") << QStringList{QStringLiteral("1"), QStringLiteral("1,2")} << false
                                 << QStringLiteral(
                                        "电量“1,2”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
    QTest::newRow("water charge")
        << QStringList{QString(), QString(), QStringLiteral("12元")} << false
        << QStringLiteral("水费金额“12元”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
    QTest::newRow("electricity charge")
        << QStringList{QString(), QString(), QString(), QStringLiteral("1.2.3")} << false
        << QStringLiteral("电费金额“1.2.3”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
    // Inputs are checked in order and only the first invalid one is named.
    QTest::newRow("first bad input named")
        << QStringList{QStringLiteral("x"), QStringLiteral("y")} << false
        << QStringLiteral("水量“x”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
}

void TestReadings::refusals()
{
    QFETCH(QStringList, amounts);
    QFETCH(bool, roomDeleted);
    QFETCH(QString, message);
    TestFolder folder;
    const int room = addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    page.setAmounts(amounts);
    // Deleted after Page is built, so the combos were filled while the room existed.
    if (roomDeleted)
        runChange(folder.db(), QStringLiteral("delete from fjset where id=:id"),
                  {{QStringLiteral("id"), room}});

    auto seen = answerModal(QStringLiteral("确定"));
    page.save->click();

    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(readingCount(folder.db()), 0);
    // The picks stay for a corrected try; empty inputs were set to 0 before the check.
    QCOMPARE(page.room->currentText(), QStringLiteral("101"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(page.amounts[i]->text(),
                 amounts.value(i).isEmpty() ? QStringLiteral("0") : amounts.value(i));
}

void TestReadings::footersSumTheReadings()
{
    TestFolder folder;
    addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    Page page(folder);
    // Water quantities 10 + 12.5 + 0.25 give 22.75. Electricity 1,000 + 2 + 0.4 gives 1002.4.
    // Water charges 12.5 + 30 + 0.3 give ￥42.80. The untouched electricity charges give ￥0.00.
    const QList<QStringList> readings = {
        {QStringLiteral("10"), QStringLiteral("1,000"), QStringLiteral("12.5"), QString()},
        {QStringLiteral("12.5"), QStringLiteral("2"), QStringLiteral("30"), QString()},
        {QStringLiteral("0.25"), QStringLiteral("0.4"), QStringLiteral("0.3"), QString()},
    };
    for (const QStringList &amounts : readings) {
        // The cascade is picked again for each reading, because a save clears the picks.
        page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
        page.setAmounts(amounts);
        page.save->click();
    }
    QCOMPARE(readingCount(folder.db()), 3);
    QCOMPARE(scalar(folder.db(), QStringLiteral("select sum(df) from shuidianfei")).toDouble(), 1002.4);

    QCOMPARE(page.grid->shownRowCount(), 3);
    // Quantities and money keep their decimals.
    QCOMPARE(footerOf(page.grid, QStringLiteral("sf")), QStringLiteral("22.75"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("df")), QStringLiteral("1002.4"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("shuifeijine")), QStringLiteral("￥42.80"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("dianfeijine")), QStringLiteral("￥0.00"));
    // Text and date columns show an empty footer.
    for (const char *field : {"louhao", "louceng", "fangjianhao", "sfpcrq", "csbz", "czy"})
        QCOMPARE(footerOf(page.grid, QString::fromLatin1(field)), QString());

    // Cells show the decimals too; money always with its two places (an untouched input was saved as 0).
    QCOMPARE(cellOf(page.grid, 1, QStringLiteral("sf")), QStringLiteral("12.5"));
    QCOMPARE(cellOf(page.grid, 1, QStringLiteral("dianfeijine")), QStringLiteral("￥0.00"));
}

void TestReadings::deleteNeedsRightAndConfirmation_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    // clerk's account is added with its first flag 0 and is refused before any question. The
    // cancelled row answers 取消 to the confirmation, so nothing goes.
    QTest::newRow("without the right")
        << QStringLiteral("clerk") << true << QStringLiteral("确定") << QStringLiteral("没有删除权限！？")
        << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("cancelled") << QStringLiteral("admin") << true << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除！？")
                               << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("confirmed") << QStringLiteral("admin") << true << QStringLiteral("确定")
                               << QStringLiteral("请确认要删除！？") << QStringList{QStringLiteral("1")};
    // Readings whose room is gone are not listed: the question is asked, nothing is deleted.
    QTest::newRow("empty list") << QStringLiteral("admin") << false << QStringLiteral("确定")
                                << QStringLiteral("请确认要删除！？")
                                << QStringList{QStringLiteral("1"), QStringLiteral("2")};
}

void TestReadings::deleteNeedsRightAndConfirmation()
{
    QFETCH(QString, account);
    QFETCH(bool, listShown);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    const int room = addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addStoredReading(folder.db(), room, QStringLiteral("1"));
    // Two readings, with sf 1 and 2 in id order.
    addStoredReading(folder.db(), room, QStringLiteral("2"));
    if (!listShown)
        runChange(folder.db(), QStringLiteral("delete from fjset"));
    Page page(folder, account,
              account == QStringLiteral("admin") ? QStringLiteral("secret") : QStringLiteral("pw"));
    // Row 1 is the reading with sf 2, the one a confirmed delete removes.
    if (listShown)
        page.grid->setCurrentShownRow(1);

    auto seen = answerModal(answer);
    page.remove->click();

    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QStringList left;
    QSqlQuery query = runSelect(folder.db(), QStringLiteral("select sf from shuidianfei order by id"));
    while (query.next())
        left << query.value(0).toString();
    QCOMPARE(left, remaining);
    QCOMPARE(page.grid->shownRowCount(), listShown ? remaining.size() : 0);
}

void TestReadings::readingOfDeletedRoomIsHiddenButKept()
{
    TestFolder folder;
    const int gone = addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    const int kept = addRoom(folder.db(), QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102"));
    addStoredReading(folder.db(), gone, QStringLiteral("5"));
    addStoredReading(folder.db(), kept, QStringLiteral("7"));
    // The room is deleted after its reading was stored. The reading stays in the table but is left
    // out of the list and of the footer's sum.
    runChange(folder.db(), QStringLiteral("delete from fjset where id=:id"), {{QStringLiteral("id"), gone}});

    Page page(folder);

    QCOMPARE(page.grid->shownRowCount(), 1);
    QCOMPARE(page.grid->table()->text(page.grid->currentSourceRow(), QStringLiteral("fangjianhao")),
             QStringLiteral("102"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("sf")), QStringLiteral("7"));
    QCOMPARE(readingCount(folder.db()), 2);
}

QTEST_MAIN(TestReadings)
#include "tst_readings.moc"
