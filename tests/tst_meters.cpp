/*
 * Tests water and electricity readings: the charge helpers meterWentBack, chargeFromMeter and
 * chargeFor; unit prices kept in the shezhi settings table; lastReading's choice of the earlier
 * reading by date; and the readings page TabSheet6, driven through Page. The meter value columns
 * sbds and dbds are absent from shuidianfei until a meter value is saved, and several tests check
 * that saves without meter values leave the nine original columns and the table list as they were.
 * Quantities and amounts are passed and compared as text, so the expected formatting, such as no
 * trailing zeros, is part of each check.
 */
#include "app/mainwindow.h"
#include "db/filestamp.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "readings/metercharge.h"
#include "readings/meterstore.h"
#include "readings/readingstore.h"
#include "readings/settingstore.h"
#include "rooms/roomstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// A reading as the original program stored it: no meter columns named.
void addPlainReading(const QSqlDatabase &db, int room, const QString &date, const QString &sf,
                     const QString &df)
{
    // The row gets only the original columns with both amounts 0; csbz is given no value, and no
    // meter columns are needed in the file.
    runChange(db,
              QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, shuifeijine, dianfeijine, czy) "
                             "values(:fj_id, :d, :sf, :df, 0, 0, 'admin')"),
              {{QStringLiteral("fj_id"), room},
               {QStringLiteral("d"), date},
               {QStringLiteral("sf"), sf},
               {QStringLiteral("df"), df}});
}

QStringList readingColumnNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query = runSelect(db, QStringLiteral("select name from pragma_table_info('shuidianfei')"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Tables are sorted by name and SQLite's own sqlite% tables skipped, so an expected list can be
// sorted and compared whole.
QStringList fileTables(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query = runSelect(db, QStringLiteral("select name from sqlite_master where type='table' "
                                                   "and name not like 'sqlite%' order by name"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// shuidianfei's nine columns in order, without sbds and dbds.
const QStringList originalReadingColumns = {
    QStringLiteral("id"),          QStringLiteral("fj_id"), QStringLiteral("sfpcrq"),
    QStringLiteral("sf"),          QStringLiteral("df"),    QStringLiteral("shuifeijine"),
    QStringLiteral("dianfeijine"), QStringLiteral("csbz"),  QStringLiteral("czy")};

// The readings page of a logged-in main window, its controls found by name.
struct Page
{
    // Page owns the window; sheet points at the readings tab inside it, shown by clicking
    // RzMenuButton6, and lives only as long as the window.
    std::unique_ptr<TForm1> window;
    QWidget *sheet = nullptr;

    explicit Page(TestFolder &folder) : window(startMainWindow(folder))
    {
        QVERIFY(window);
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton6"))->click();
        sheet = window->findChild<QWidget *>(QStringLiteral("TabSheet6"));
        QVERIFY(sheet);
    }

    // A missing control ends the whole run with qFatal, since callers use the returned pointer at
    // once.
    template <typename T = QLineEdit> T *find(const char *name) const
    {
        T *widget = sheet->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("control %s not found on the readings page", name);
        return widget;
    }

    // findText returns -1 for text not listed, and setCurrentIndex(-1) leaves that combo with no
    // choice.
    void pick(const QString &louhao, const QString &louceng, const QString &fangjianhao)
    {
        for (const auto &[name, text] : {std::pair{"RzComboBox2", louhao}, std::pair{"RzComboBox6", louceng},
                                         std::pair{"RzComboBox7", fangjianhao}}) {
            auto *combo = find<QComboBox>(name);
            combo->setCurrentIndex(combo->findText(text));
        }
    }

    // Types a meter value and presses Enter, as the operator does.
    void enterMeter(const char *name, const QString &value)
    {
        // The field is cleared first so the typed keys replace any old value; Enter is what the
        // operator presses once a meter value is complete.
        QLineEdit *edit = find(name);
        edit->clear();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QString lastReadingLine() const { return find<QLabel>("lastReading")->text(); }
    DataGrid *grid() const { return find<DataGrid>("DBGridEh4"); }

    // row is a row as shown in the view; the single click selects it before the double click,
    // which loads that reading for correction.
    void doubleClickShownRow(int row)
    {
        QTableView *view = grid()->view();
        const QModelIndex index = view->model()->index(row, 0);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class TestMeters : public QObject
{
    Q_OBJECT
private slots:
    void chargeFromMeter_data();
    void chargeFromMeter();
    void chargeForTypedQuantity_data();
    void chargeForTypedQuantity();
    void pricesStoredInSettingsTable();
    void priceRefusals_data();
    void priceRefusals();
    void pricesOnSettingsPage();
    void lastReadingComesBeforeTheCorrectedOne();
    void meterFillsQuantitiesAndCharges();
    void firstReadingChargesFromSetup_data();
    void firstReadingChargesFromSetup();
    void meterWentBackAsksReplaced_data();
    void meterWentBackAsksReplaced();
    void originalLayoutUnchangedWithoutMeters();
    void firstMeterValueAddsColumns();
    void correctReading();
    void refusedCorrectionWritesNothing();
    void modifyNeedsDoubleClick();
};

// Columns: last and current meter text, whether the meter was replaced, the price, the expected
// meterWentBack answer, and the expected quantity and amount as text, where empty text means none.
void TestMeters::chargeFromMeter_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("wentBack");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    // With no last value the first meter value gives no quantity and no amount.
    QTest::newRow("first reading") << ""
                                   << "1234" << false << "3.5" << false << ""
                                   << "";
    // 1264 − 1234 = 30, and 30 × 3.5 = 105.
    QTest::newRow("normal") << "1234"
                            << "1264" << false << "3.5" << false << "30"
                            << "105";
    QTest::newRow("unchanged meter") << "1234"
                                     << "1234" << false << "3.5" << false << "0"
                                     << "0";
    // From 9980 back to 25 with a replaced meter, the quantity is the new reading itself: 25 × 2 =
    // 50.
    QTest::newRow("meter replaced") << "9980"
                                    << "25" << true << "2" << true << "25"
                                    << "50";
    // The same fall without replacement gives neither quantity nor amount, though meterWentBack is
    // still true.
    QTest::newRow("went back, not replaced") << "9980"
                                             << "25" << false << "2" << true << ""
                                             << "";
    // 1240.25 − 1234.5 = 5.75, and 5.75 × 3.2 = 18.4; a whole difference such as 6 shows no
    // decimals.
    QTest::newRow("decimals") << "1234.5"
                              << "1240.25" << false << "3.2" << false << "5.75"
                              << "18.4";
    QTest::newRow("decimals, whole difference") << "99.75"
                                                << "105.75" << false << "0.55" << false << "6"
                                                << "3.3";
    // 0.5 × 0.01 = 0.005 rounds up to 0.01, while 0.4 × 0.01 = 0.004 rounds down to 0.
    QTest::newRow("half a fen rounds up") << "0"
                                          << "0.5" << false << "0.01" << false << "0.5"
                                          << "0.01";
    QTest::newRow("below half a fen") << "0"
                                      << "0.4" << false << "0.01" << false << "0.4"
                                      << "0";
    // Without a usable price the quantity of 12 is still given, but no amount.
    QTest::newRow("price missing") << "100"
                                   << "112" << false << "" << false << "12"
                                   << "";
    QTest::newRow("price not a number") << "100"
                                        << "112" << false << "abc" << false << "12"
                                        << "";
    // Group separators are accepted: 1,250.5 − 1,000 = 250.5.
    QTest::newRow("grouped thousands") << "1,000"
                                       << "1,250.5" << false << "1" << false << "250.5"
                                       << "250.5";
    // "1o2" has a letter in it, so no quantity results; an empty meter value gives none either.
    QTest::newRow("meter not a number") << "100"
                                        << "1o2" << false << "1" << false << ""
                                        << "";
    QTest::newRow("empty meter") << "100"
                                 << "" << false << "1" << false << ""
                                 << "";
}

void TestMeters::chargeFromMeter()
{
    QFETCH(QString, last);
    QFETCH(QString, now);
    QFETCH(bool, replaced);
    QFETCH(QString, price);
    QFETCH(bool, wentBack);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QCOMPARE(meterWentBack(last, now), wentBack);
    // The leading :: calls the free function rather than this test slot of the same name.
    const MeterCharge charge = ::chargeFromMeter(last, now, replaced, price);
    QCOMPARE(charge.quantity, quantity);
    QCOMPARE(charge.amount, amount);
}

void TestMeters::chargeForTypedQuantity_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::newRow("whole") << "12"
                           << "3"
                           << "36";
    // 2.675 × 1 must give 2.68, rounding half a fen up although 2.675 has no exact binary double.
    QTest::newRow("fen") << "2.675"
                         << "1"
                         << "2.68";
    // −2.5 × 0.999 = −2.4975, which rounds to −2.5, so negative quantities are charged too.
    QTest::newRow("negative correction") << "-2.5"
                                         << "0.999"
                                         << "-2.5";
    QTest::newRow("blank") << "  "
                           << "3"
                           << "";
    // The product is near 10^30, beyond exact figures, so no amount is given.
    QTest::newRow("too large to be exact") << "999999999999999"
                                           << "999999999999999"
                                           << "";
}

void TestMeters::chargeForTypedQuantity()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QCOMPARE(chargeFor(quantity, price), amount);
}

void TestMeters::pricesStoredInSettingsTable()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The table list is taken before any price is read or saved.
    const QStringList before = fileTables(db);
    // Reading, and clearing prices never set, leave the file as it is.
    QCOMPARE(readUnitPrices(db).water, QString());
    // Saving two empty prices reports no error and, as the next check shows, creates no table.
    QCOMPARE(saveUnitPrices(db, {QString(), QString()}, QStringLiteral("admin")), QString());
    QCOMPARE(fileTables(db), before);

    // The water price is saved trimmed; the first real save adds shezhi and the operation log
    // table caozuorizhi.
    QCOMPARE(saveUnitPrices(db, {QStringLiteral(" 3.5 "), QStringLiteral("0.68")}, QStringLiteral("admin")),
             QString());
    // The settings table, and the operation log of the save.
    QStringList after = QStringList(before) << QStringLiteral("shezhi") << QStringLiteral("caozuorizhi");
    after.sort();
    QCOMPARE(fileTables(db), after);
    QCOMPARE(readUnitPrices(db).water, QStringLiteral("3.5"));
    QCOMPARE(readUnitPrices(db).electricity, QStringLiteral("0.68"));
    // Saving an empty electricity price clears the one stored before.
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("4"), QString()}, QStringLiteral("admin")), QString());
    QCOMPARE(readUnitPrices(db).water, QStringLiteral("4"));
    QCOMPARE(readUnitPrices(db).electricity, QString());
    // Besides the file stamp's key, only one shezhi row remains after both saves.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shezhi where xiang<>'%1'").arg(fileStampKey()))
                 .toInt(),
             1);
}

void TestMeters::priceRefusals_data()
{
    QTest::addColumn<QString>("water");
    QTest::addColumn<QString>("electricity");
    QTest::addColumn<QString>("message");
    // Each message quotes the refused value and gives the rule: not below 0, under 10^12, at most
    // 4 decimals.
    QTest::newRow("water not a number")
        << "三元"
        << "1"
        << "水价“三元”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！";
    QTest::newRow("electricity below zero")
        << "1"
        << "-0.5"
        << "电价“-0.5”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！";
}

void TestMeters::priceRefusals()
{
    QFETCH(QString, water);
    QFETCH(QString, electricity);
    QFETCH(QString, message);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Both prices are set first so the refused save can be seen to keep them.
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("2"), QStringLiteral("2")}, QStringLiteral("admin")),
             QString());
    // In the second row water "1" is valid, yet water must stay "2": a refused save writes neither
    // price.
    QCOMPARE(saveUnitPrices(db, {water, electricity}, QStringLiteral("admin")), message);
    QCOMPARE(readUnitPrices(db).water, QStringLiteral("2"));
    QCOMPARE(readUnitPrices(db).electricity, QStringLiteral("2"));
}

void TestMeters::pricesOnSettingsPage()
{
    TestFolder folder;
    // Water is set to 3 and electricity left empty before the window opens, so the settings page
    // must show both as stored.
    saveUnitPrices(folder.db(), {QStringLiteral("3"), QString()}, QStringLiteral("admin"));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
    auto *water = window->findChild<QLineEdit *>(QStringLiteral("waterPrice"));
    auto *electricity = window->findChild<QLineEdit *>(QStringLiteral("electricityPrice"));
    QVERIFY(water && electricity);
    QCOMPARE(water->text(), QStringLiteral("3"));
    QCOMPARE(electricity->text(), QString());
    electricity->setText(QStringLiteral("x"));
    // The refused save must show the message box, leave the stored price empty and write nothing
    // beside the button.
    auto seen = answerModal(QStringLiteral("确定"));
    window->findChild<QPushButton *>(QStringLiteral("savePrices"))->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, QStringLiteral("电价“x”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！"));
    QCOMPARE(readUnitPrices(folder.db()).electricity, QString());
    auto *saved = window->findChild<QLabel *>(QStringLiteral("pricesSaved"));
    QCOMPARE(saved->text(), QString());
    electricity->setText(QStringLiteral("0.6"));
    window->findChild<QPushButton *>(QStringLiteral("savePrices"))->click();
    QCOMPARE(readUnitPrices(folder.db()).electricity, QStringLiteral("0.6"));
    // The save is said beside the button.
    QVERIFY2(saved->text().startsWith(QStringLiteral("单价已保存")), qPrintable(saved->text()));
}

void TestMeters::lastReadingComesBeforeTheCorrectedOne()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // addRoom returns the room's id, used as fj_id; before any reading lastReading finds nothing.
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(lastReading(db, room).found, false);
    addPlainReading(db, room, QStringLiteral("2026-01-05"), QStringLiteral("1"), QStringLiteral("2"));
    LastReading last = lastReading(db, room);
    QVERIFY(last.found);
    QCOMPARE(last.sf, QStringLiteral("1"));
    QCOMPARE(last.waterMeter, QString()); // no meter columns at all

    // Each call adds a reading dated at midnight with water 5 and electricity 6, and returns the
    // new row's id, or -1 when addReading returns a message.
    const auto withMeters = [&](const QString &date, const QString &sbds, const QString &dbds) {
        ReadingInput input{QStringLiteral("1"),
                           QStringLiteral("1楼"),
                           QStringLiteral("101"),
                           QStringLiteral("5"),
                           QStringLiteral("6"),
                           QString(),
                           QString(),
                           QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0)),
                           QStringLiteral("admin"),
                           sbds,
                           dbds};
        // -1 when the reading was refused.
        return addReading(db, input).isEmpty()
                   ? scalar(db, QStringLiteral("select max(id) from shuidianfei")).toInt()
                   : -1;
    };
    const int feb = withMeters(QStringLiteral("2026-02-05"), QStringLiteral("100"), QStringLiteral("1000"));
    // March is given no water meter value, only electricity 1100.
    const int mar = withMeters(QStringLiteral("2026-03-05"), QString(), QStringLiteral("1100"));
    // Stored later, dated earlier: date order counts.
    const int jan = withMeters(QStringLiteral("2026-01-20"), QStringLiteral("90"), QStringLiteral("900"));
    QVERIFY(feb > 0 && mar > 0 && jan > 0);

    last = lastReading(db, room);
    QCOMPARE(last.sfpcrq.date(), QDate(2026, 3, 5));
    // The water meter comes from February, the latest reading that has one, while the date and
    // electricity come from March.
    QCOMPARE(last.waterMeter, QStringLiteral("100")); // March carries no water meter value
    QCOMPARE(last.electricityMeter, QStringLiteral("1100"));
    // With a reading's id as third argument, lastReading returns the reading dated just before it:
    // before March is February, electricity 1000.
    last = lastReading(db, room, mar);
    QCOMPARE(last.sfpcrq.date(), QDate(2026, 2, 5));
    QCOMPARE(last.electricityMeter, QStringLiteral("1000"));
    // Before February is the January 20 reading, stored last but dated earlier, with electricity
    // 900.
    last = lastReading(db, room, feb);
    QCOMPARE(last.electricityMeter, QStringLiteral("900"));
    // Before January 20 is the plain January 5 reading, which has no meter value.
    last = lastReading(db, room, jan);
    QCOMPARE(last.sfpcrq.date(), QDate(2026, 1, 5));
    QCOMPARE(last.waterMeter, QString());
}

void TestMeters::meterFillsQuantitiesAndCharges()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Prices 3.5 and 0.6; the earlier reading leaves meters at 1234.5 and 5000.
    saveUnitPrices(db, {QStringLiteral("3.5"), QStringLiteral("0.6")}, QStringLiteral("admin"));
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(addReading(db, {QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                             QStringLiteral("8"), QStringLiteral("80"), QString(), QString(),
                             QDateTime(QDate(2026, 2, 1), QTime(0, 0)), QStringLiteral("admin"),
                             QStringLiteral("1234.5"), QStringLiteral("5000")}),
             QString());
    Page page(folder);
    // Until a room is picked the last-reading line is empty; picking shows the earlier quantities
    // on one line and the meters on a second.
    QCOMPARE(page.lastReadingLine(), QString());
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(page.lastReadingLine(),
             QStringLiteral("上次读数：2026-02-01 水量 8 电量 80\n上次表数：水表 1234.5 电表 5000"));

    // 1240.25 − 1234.5 = 5.75, and 5.75 × 3.5 = 20.125, shown as 20.13.
    page.enterMeter("waterMeter", QStringLiteral("1240.25"));
    QCOMPARE(page.find("RzEdit1")->text(), QStringLiteral("5.75"));
    QCOMPARE(page.find("RzEdit10")->text(), QStringLiteral("20.13"));
    // 5120 − 5000 = 120, and 120 × 0.6 = 72.
    page.enterMeter("electricityMeter", QStringLiteral("5120"));
    QCOMPARE(page.find("RzEdit2")->text(), QStringLiteral("120"));
    QCOMPARE(page.find("RzEdit11")->text(), QStringLiteral("72"));
    // The operator may still type any quantity or amount; a typed quantity is charged at the price.
    page.find("RzEdit2")->clear();
    // keyClicks types key by key, so the amount is worked out again from the typed quantity: 100 ×
    // 0.6 = 60.
    QTest::keyClicks(page.find("RzEdit2"), QStringLiteral("100"));
    QCOMPARE(page.find("RzEdit11")->text(), QStringLiteral("60"));
    // An amount set by hand is saved as it stands, 55, not the 60 the price gives.
    page.find("RzEdit11")->setText(QStringLiteral("55"));

    // RzBitBtn9 saves a new reading; the row read back is the latest by id.
    page.find<QPushButton>("RzBitBtn9")->click();
    QCOMPARE(
        scalar(db, QStringLiteral("select sf||'|'||df||'|'||shuifeijine||'|'||dianfeijine||'|'||sbds||'|'||"
                                  "dbds from shuidianfei order by id desc limit 1"))
            .toString(),
        QStringLiteral("5.75|100|20.13|55|1240.25|5120"));
    // After the save the meter field and the last-reading line are empty again.
    QCOMPARE(page.find("waterMeter")->text(), QString());
    QCOMPARE(page.lastReadingLine(), QString());
}

void TestMeters::firstReadingChargesFromSetup_data()
{
    // pressEnter says whether Enter follows each typed meter value; fileHasMeterColumns whether
    // sbds and dbds exist before the page opens.
    QTest::addColumn<bool>("pressEnter");
    QTest::addColumn<bool>("fileHasMeterColumns");
    QTest::newRow("Enter, then 保存") << true << false;
    QTest::newRow("保存 straight after typing") << false << false;
    QTest::newRow("meter columns already there") << false << true;
}

// The room's setup reading holds its meters' start values: the first reading charges the use since them,
// and the list shows no meter value for the setup row.
void TestMeters::firstReadingChargesFromSetup()
{
    QFETCH(bool, pressEnter);
    QFETCH(bool, fileHasMeterColumns);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    saveUnitPrices(db, {QStringLiteral("3.5"), QStringLiteral("0.6")}, QStringLiteral("admin"));
    RoomDetails details = roomDetails(QStringLiteral("1"));
    // The room's sf and df become the start meter values the line shows for the setup reading.
    details.sf = QStringLiteral("12.75");
    details.df = QStringLiteral("100.5");
    createRooms(db, details, {{QStringLiteral("1楼"), QStringLiteral("101")}});
    // The columns are added in a committed transaction so they already exist when the page opens.
    if (fileHasMeterColumns) {
        Transaction transaction(db);
        ensureMeterColumns(db);
        transaction.commit();
    }
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(page.lastReadingLine(),
             QStringLiteral("上次读数：2016-02-01 房间设置的初始读数\n上次表数：水表 12.75 电表 100.5"));
    for (const auto &[name, value] : {std::pair{"waterMeter", QStringLiteral("20.5")},
                                      std::pair{"electricityMeter", QStringLiteral("180.25")}}) {
        QLineEdit *edit = page.find(name);
        QTest::keyClicks(edit, value);
        if (pressEnter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // The expected values are the same whether or not Enter was pressed, so the save works out the
    // charges itself.
    page.find<QPushButton>("RzBitBtn9")->click();
    // Only the new reading has csbz NULL: 20.5 − 12.75 = 7.75 and 7.75 × 3.5 = 27.125, shown as
    // 27.13; 180.25 − 100.5 = 79.75 and 79.75 × 0.6 = 47.85.
    QCOMPARE(selectTexts(db, QStringLiteral("select sf||'|'||df||'|'||shuifeijine||'|'||dianfeijine||'|'||"
                                            "sbds||'|'||dbds from shuidianfei where csbz is null")),
             QStringList{QStringLiteral("7.75|79.75|27.13|47.85|20.5|180.25")});

    DataGrid *grid = page.grid();
    QCOMPARE(grid->shownRowCount(), 2);
    // The setup row, marked by csbz, shows blank meter cells although its start values come from
    // that reading.
    for (int row = 0; row < 2; ++row) {
        const bool setup = cellOf(grid, row, QStringLiteral("csbz")) == QStringLiteral("初始");
        QCOMPARE(cellOf(grid, row, QStringLiteral("sbds")), setup ? QString() : QStringLiteral("20.5"));
        QCOMPARE(cellOf(grid, row, QStringLiteral("dbds")), setup ? QString() : QStringLiteral("180.25"));
    }

    // The next reading counts from the first one's meters.
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // Picking the room again brings the new reading's meters as the start for the next one.
    QVERIFY(page.lastReadingLine().endsWith(QStringLiteral("上次表数：水表 20.5 电表 180.25")));
}

void TestMeters::meterWentBackAsksReplaced_data()
{
    // Accepting the box counts the meter as new: 25 × 3.5 = 87.5; cancelling leaves both fields
    // empty. Either way the typed 25 stays in the meter field.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("replaced") << "确定"
                              << "25"
                              << "87.5";
    QTest::newRow("mistyped") << "取消"
                              << ""
                              << "";
}

void TestMeters::meterWentBackAsksReplaced()
{
    QFETCH(QString, answer);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    saveUnitPrices(db, {QStringLiteral("3.5"), QString()}, QStringLiteral("admin"));
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // The earlier reading leaves the water meter at 9980 and no electricity meter value.
    QCOMPARE(addReading(db, {QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                             QStringLiteral("8"), QStringLiteral("80"), QString(), QString(),
                             QDateTime(QDate(2026, 2, 1), QTime(0, 0)), QStringLiteral("admin"),
                             QStringLiteral("9980"), QString()}),
             QString());
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    auto seen = answerModal(answer);
    // Entering 25, below 9980, opens the question box before any quantity is filled in.
    page.enterMeter("waterMeter", QStringLiteral("25"));
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, QStringLiteral("水表读数 25 小于上次的 9980。是否换了新表？\n"
                                        "确定：按新表计，水量即为本次读数；取消：重新输入水表读数。"));
    QCOMPARE(page.find("RzEdit1")->text(), quantity);
    QCOMPARE(page.find("RzEdit10")->text(), amount);
    QCOMPARE(page.find("waterMeter")->text(), QStringLiteral("25"));
}

// A file of the original layout: readings entered without meter values leave it as it was, and the page
// shows no meter column.
void TestMeters::originalLayoutUnchangedWithoutMeters()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addPlainReading(db, room, QStringLiteral("2016-02-13"), QStringLiteral("12"), QStringLiteral("34"));
    const QStringList tables = fileTables(db);
    Page page(folder);
    // Without meter columns the grid has 10 columns, and it keeps 10 after the save.
    QCOMPARE(page.grid()->columns().size(), 10);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    QCOMPARE(page.lastReadingLine(), QStringLiteral("上次读数：2016-02-13 水量 12 电量 34"));
    // Only a water quantity is typed, so the save has no meter value to store.
    page.find("RzEdit1")->setText(QStringLiteral("5"));
    page.find<QPushButton>("RzBitBtn9")->click();
    // The new row is added, yet the column list stays the original nine.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shuidianfei")).toInt(), 2);
    QCOMPARE(readingColumnNames(db), originalReadingColumns);
    // The operation log is the one table a logged write adds.
    QStringList logged = QStringList(tables) << QStringLiteral("caozuorizhi");
    // The log table is the one change expected, so both lists are sorted before comparing.
    logged.sort();
    QCOMPARE(fileTables(db), logged);
    QCOMPARE(page.grid()->columns().size(), 10);
    QCOMPARE(page.grid()->shownRowCount(), 2);
}

void TestMeters::firstMeterValueAddsColumns()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addPlainReading(db, room, QStringLiteral("2016-02-13"), QStringLiteral("12"), QStringLiteral("34"));
    Page page(folder);
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    // No earlier meter value: the first one only gives the meter its start.
    page.enterMeter("electricityMeter", QStringLiteral("5000"));
    // With no earlier electricity meter, 5000 only sets the start and gives no quantity.
    QCOMPARE(page.find("RzEdit2")->text(), QString());
    page.find<QPushButton>("RzBitBtn9")->click();
    // The save adds sbds and dbds after the original columns.
    QCOMPARE(readingColumnNames(db), QStringList(originalReadingColumns)
                                         << QStringLiteral("sbds") << QStringLiteral("dbds"));
    // The new row holds dbds 5000 with sbds NULL; the old row keeps sf 12 and df 34 with no meter
    // value.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shuidianfei where sbds is null and dbds=5000"))
                 .toInt(),
             1);
    QCOMPARE(scalar(db, QStringLiteral("select sf||'|'||df from shuidianfei where csbz is null and "
                                       "dbds is null"))
                 .toString(),
             QStringLiteral("12|34"));
    // The grid now has 12 columns, with the electricity meter's title at index 5.
    QCOMPARE(page.grid()->columns().size(), 12);
    QCOMPARE(page.grid()->columns().at(5).title, QStringLiteral("电表读数"));
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    page.enterMeter("electricityMeter", QStringLiteral("5042"));
    // The next electricity value counts from the stored 5000: 5042 − 5000 = 42.
    QCOMPARE(page.find("RzEdit2")->text(), QStringLiteral("42"));
}

void TestMeters::correctReading()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Prices 2 for water and 1 for electricity.
    saveUnitPrices(db, {QStringLiteral("2"), QStringLiteral("1")}, QStringLiteral("admin"));
    addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addRoom(db, QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    // Each reading is for room 101 with every quantity and amount "1" and only the water meter
    // given, so the three rows differ by date and sbds.
    const auto add = [&](const QDate &date, const QString &sbds) {
        QCOMPARE(addReading(db, {QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"),
                                 QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral("1"), QDateTime(date, QTime(0, 0)), QStringLiteral("admin"),
                                 sbds, QString()}),
                 QString());
    };
    add(QDate(2026, 1, 1), QStringLiteral("100"));
    add(QDate(2026, 2, 1), QStringLiteral("130"));
    add(QDate(2026, 3, 1), QStringLiteral("170"));
    const int february = scalar(db, QStringLiteral("select id from shuidianfei where sbds=130")).toInt();

    Page page(folder);
    DataGrid *grid = page.grid();
    int shown = -1;
    // The shown row may differ from the stored one, so sourceRow maps each shown row to the table
    // to find February's id.
    for (int row = 0; row < grid->shownRowCount(); ++row)
        if (grid->table()->value(grid->sourceRow(row), QStringLiteral("id")).toInt() == february)
            shown = row;
    QVERIFY(shown >= 0);
    // The double click loads February's room, water meter 130 and date into the page.
    page.doubleClickShownRow(shown);
    QCOMPARE(page.find<QComboBox>("RzComboBox7")->currentText(), QStringLiteral("101"));
    QCOMPARE(page.find("waterMeter")->text(), QStringLiteral("130"));
    QCOMPARE(page.find<DatePicker>("RzDateTimePicker2")->date(), QDate(2026, 2, 1));
    // The last reading is the one before the corrected reading.
    QVERIFY(page.lastReadingLine().startsWith(QStringLiteral("上次读数：2026-01-01")));
    page.enterMeter("waterMeter", QStringLiteral("135"));
    // The last reading is January's 100, so 135 − 100 = 35, and 35 × 2 = 70.
    QCOMPARE(page.find("RzEdit1")->text(), QStringLiteral("35"));
    QCOMPARE(page.find("RzEdit10")->text(), QStringLiteral("70"));
    // Moved to the room upstairs, as the operator picks it.
    page.pick(QStringLiteral("1"), QStringLiteral("2楼"), QStringLiteral("201"));
    // modifyReading writes to the loaded row's id instead of adding a row, with the room now 201.
    page.find<QPushButton>("modifyReading")->click();

    // Still three rows; February's now holds room 201, the new quantity, amount and meter, and its
    // date is kept.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shuidianfei")).toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("select b.fangjianhao||'|'||sf||'|'||shuifeijine||'|'||sbds||'|'||"
                                       "substr(sfpcrq,1,10) from shuidianfei a join fjset b on a.fj_id=b.id "
                                       "where a.id=%1")
                            .arg(february))
                 .toString(),
             QStringLiteral("201|35|70|135|2026-02-01"));
    // The January and March rows are untouched.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shuidianfei where sbds in (100,170)")).toInt(),
             2);
    QCOMPARE(page.find("RzEdit1")->text(), QString());
    // The loaded reading is forgotten after the correction.
    auto seen = answerModal(QStringLiteral("确定"));
    // A second modify without a new double click is refused with a message, as the loaded reading
    // was dropped after the first.
    page.find<QPushButton>("modifyReading")->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, QStringLiteral("请先双击要修改的水电记录！"));
}

void TestMeters::refusedCorrectionWritesNothing()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addPlainReading(db, room, QStringLiteral("2016-02-13"), QStringLiteral("12"), QStringLiteral("34"));
    const int id = scalar(db, QStringLiteral("select id from shuidianfei")).toInt();
    // Fields in order: building, floor, room number, water and electricity quantities, two amounts
    // left empty, date, operator, water meter and electricity meter.
    ReadingInput input{QStringLiteral("1"),
                       QStringLiteral("1楼"),
                       QStringLiteral("101"),
                       QStringLiteral("5"),
                       QStringLiteral("6"),
                       QString(),
                       QString(),
                       QDateTime(QDate(2016, 2, 14), QTime(0, 0)),
                       QStringLiteral("admin"),
                       QStringLiteral("七"),
                       QString()};
    // updateReading returns an empty text on success and a message otherwise; here the water meter
    // "七" is not a number.
    QCOMPARE(updateReading(db, id, input),
             QStringLiteral("水表读数“七”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！"));
    input.sbds = QStringLiteral("7");
    // With a valid meter an id that no row has is refused.
    QCOMPARE(updateReading(db, id + 1, input), QStringLiteral("要修改的记录已不存在！"));
    input.fangjianhao = QStringLiteral("999");
    // A room number with no room is refused.
    QCOMPARE(updateReading(db, id, input), QStringLiteral("没有该房间号！"));
    // After the three refusals the row and its column list are as first inserted.
    QCOMPARE(scalar(db, QStringLiteral("select sf||'|'||df||'|'||sfpcrq from shuidianfei")).toString(),
             QStringLiteral("12|34|2016-02-13"));
    QCOMPARE(readingColumnNames(db), originalReadingColumns);
    // Accepted, the meter columns come with the correction, in the same transaction.
    input.fangjianhao = QStringLiteral("101");
    // The accepted correction adds the meter columns and stores sbds 7, and the date is now stored
    // with its time part.
    QCOMPARE(updateReading(db, id, input), QString());
    QCOMPARE(
        scalar(db, QStringLiteral("select sf||'|'||df||'|'||sbds||'|'||sfpcrq from shuidianfei")).toString(),
        QStringLiteral("5|6|7|2016-02-14 00:00:00.000"));
}

void TestMeters::modifyNeedsDoubleClick()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const int room = addRoom(db, QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    addPlainReading(db, room, QStringLiteral("2016-02-13"), QStringLiteral("12"), QStringLiteral("34"));
    Page page(folder);
    // The room is picked and a quantity typed, but no reading was double-clicked.
    page.pick(QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101"));
    page.find("RzEdit1")->setText(QStringLiteral("99"));
    auto seen = answerModal(QStringLiteral("确定"));
    page.find<QPushButton>("modifyReading")->click();
    QVERIFY(seen->answered);
    // The refusal leaves the stored sf at 12, not the typed 99.
    QCOMPARE(seen->text, QStringLiteral("请先双击要修改的水电记录！"));
    QCOMPARE(scalar(db, QStringLiteral("select sf from shuidianfei")).toString(), QStringLiteral("12"));
}

QTEST_MAIN(TestMeters)
#include "tst_meters.moc"
