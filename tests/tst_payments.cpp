/*
 * Drives the payments page of a ledger window against a fresh test file and checks what it lists,
 * writes and logs. Each test builds its rows with Office and the store helpers before
 * PaymentsWindow opens the page, so the page finds them when it opens. The window's pick,
 * enterFee, choose and click then act as an operator would, and rows, logged and the grid footers
 * read the results back. Modal message boxes are answered by answerModal, set up before the click
 * that raises them, and the receipt test walks the print preview and file dialogs with a chain of
 * timers. The money, receipt-number and capital-figure tests call the store's functions directly,
 * without a window.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ledgerdriver.h"
#include "payments/money.h"
#include "payments/paymentspage.h"
#include "payments/paymentstore.h"
#include "payments/receiptprint.h"
#include "readings/settingstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A reading with money, dated as given, stored as the readings page stores it.
int addChargedReading(const QSqlDatabase &db, int room, const QString &day, const QString &water,
                      const QString &electricity)
{
    // sf and df are set to 1 and the day gets a midnight time part, matching the stored day format
    // that the page shows back as plain 2016-02-13.
    runChange(
        db,
        u"insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
        "values(:fj_id,:d,1,1,:w,:e,'admin')"_s,
        {{u"fj_id"_s, room}, {u"d"_s, day + u" 00:00:00.000"_s}, {u"w"_s, water}, {u"e"_s, electricity}});
    // The new row has the highest id because each test works alone in a fresh file; callers keep
    // it to name the reading by id later.
    return scalarInt(db, u"select max(id) from shuidianfei"_s);
}

// Two rooms with a lodged resident each, a checked-out one, and readings: 101 with money twice, 102 once
// with money and once without.
struct Office
{
    // Ids of the three charged readings, used where a test marks or prints a reading through
    // setPaid or receiptItems rather than through the grid.
    int reading101a = 0;
    int reading101b = 0;
    int reading102 = 0;

    explicit Office(const QSqlDatabase &db)
    {
        const int r101 = addRoom(db, u"1"_s, u"1楼"_s, u"101"_s);
        const int r102 = addRoom(db, u"1"_s, u"1楼"_s, u"102"_s);
        addResident(db, u"张三"_s, u"1"_s, u"1楼"_s, u"101"_s);
        addResident(db, u"李四"_s, u"1"_s, u"1楼"_s, u"101"_s);
        // The extra date argument makes 王五 the checked-out resident, so only 张三 and 李四 are offered
        // for room 101.
        addResident(db, u"王五"_s, u"1"_s, u"1楼"_s, u"101"_s, u"2016-03-01 00:00:00.000"_s);
        addResident(db, u"赵六"_s, u"1"_s, u"1楼"_s, u"102"_s);
        // Money per reading is water plus electricity: 10.1 + 20.2 = 30.30, 0.1 + 0.2 = 0.30 and 5
        // + 0 = 5.00, for a listed total of 35.60. 101a and 102 share the day 2016-02-13, so
        // choosing that day picks both.
        reading101a = addChargedReading(db, r101, u"2016-02-13"_s, u"10.1"_s, u"20.2"_s);
        reading101b = addChargedReading(db, r101, u"2016-03-13"_s, u"0.1"_s, u"0.2"_s);
        reading102 = addChargedReading(db, r102, u"2016-02-13"_s, u"5"_s, u"0"_s);
        addStoredReading(db, r102, u"3"_s); // no money: not a payment
    }
};

// A ledger window opened straight on the payments page and logged in as the given account; the
// default admin/secret matches the admin account the tests add.
struct PaymentsWindow : LedgerWindow
{
    explicit PaymentsWindow(TestFolder &folder, const QString &account = u"admin"_s,
                            const QString &password = u"secret"_s)
        : LedgerWindow(openLedger(folder, u"paymentsPage"_s, account, password))
    {
    }

    DataGrid *grid() const { return find<DataGrid>("DBGridPayments"); }
    DataGrid *unpaid() const { return find<DataGrid>("DBGridUnpaid"); }

    // Sets the building, floor and room boxes in that order. A text that is not offered makes
    // findText return -1, and setCurrentIndex(-1) clears the box rather than keeping the previous
    // choice.
    void pick(const QString &louhao, const QString &louceng, const QString &fangjianhao) const
    {
        const char *names[] = {"paymentBuilding", "paymentFloor", "paymentRoom"};
        const QString texts[] = {louhao, louceng, fangjianhao};
        for (int i = 0; i < 3; ++i) {
            auto *box = find<QComboBox>(names[i]);
            box->setCurrentIndex(box->findText(texts[i]));
        }
    }

    // Always works in room 101, then fills resident, term and amount and presses addFee; a refusal
    // comes as a modal box, so a caller expecting one must set up answerModal first.
    void enterFee(const QString &xingming, const QString &term, const QString &amount) const
    {
        pick(u"1"_s, u"1楼"_s, u"101"_s);
        auto *resident = find<QComboBox>("paymentResident");
        resident->setCurrentIndex(resident->findText(xingming));
        find<QLineEdit>("feeTerm")->setText(term);
        find<QLineEdit>("feeAmount")->setText(amount);
        find<QPushButton>("addFee")->click();
    }

    // The rows as "kind room name item amount status day operator", in the grid's order.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < grid()->shownRowCount(); ++row) {
            QStringList cells;
            for (const QString &field : {u"lb"_s, u"fangjianhao"_s, u"xingming"_s, u"xiangmu"_s, u"jine"_s,
                                         u"zt"_s, u"jfrq"_s, u"czy"_s})
                cells << cellOf(grid(), row, field);
            // Empty cells still take their place between spaces, so a reading row without a
            // resident, day paid or operator shows runs of two spaces, as in "水电费 101  2016-02-13
            // ￥30.30 未缴  ".
            texts << cells.join(u' ');
        }
        return texts;
    }

    // Selects the shown rows whose item (day or term) is among the given ones.
    void choose(const QStringList &items) const
    {
        QList<int> rows;
        // Matching is by item text alone, so one day can select several readings. Shown rows are
        // mapped to source rows because the selection is set on source rows, which stay fixed
        // while the filter and order of the shown rows change.
        for (int row = 0; row < grid()->shownRowCount(); ++row)
            if (items.contains(cellOf(grid(), row, u"xiangmu"_s)))
                rows << grid()->sourceRow(row);
        grid()->selectSourceRows(rows);
    }

    void click(const char *name) const { find<QPushButton>(name)->click(); }
};

QStringList logged(const QSqlDatabase &db)
{
    // A file of the original layout has no log table until its first logged write; an empty list
    // then means nothing was logged yet.
    if (!db.tables().contains(u"caozuorizhi"_s))
        return {};
    // coalesce turns a missing name into an empty field, which gives the double space in reading
    // entries such as "缴费 admin  水电费".
    return selectTexts(db, u"select dongzuo||' '||zhanghao||' '||coalesce(xingming,'')||' '||neirong "
                           "from caozuorizhi order by id"_s);
}

// Runs pdftotext with -layout, writing to standard output through "-"; the tool must be on the
// path. If it does not start or finish within 30 seconds, a marker text is returned so the
// caller's contains checks fail and print it.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(30000))
        return u"<pdftotext failed>"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    void listsReadingsWithMoneyAndFees();
    void feeEnteredPerResidentAndTerm();
    void refusedFeeWritesNothing_data();
    void refusedFeeWritesNothing();
    void statusChangedForTheChosenRows();
    void deleteNeedsTheRight_data();
    void deleteNeedsTheRight();
    void unpaidListPerRoomAndResident();
    void receiptOfThePaidRows();
    void receiptRefusedForUnpaidRows();
    void receiptNumbersFollowOneAnother_data();
    void receiptNumbersFollowOneAnother();
    void originalFileGainsOnlyTheNewTables();
    void exactMoney_data();
    void exactMoney();
    void capitalFigures_data();
    void capitalFigures();
};

void TestPayments::listsReadingsWithMoneyAndFees()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    QCOMPARE(w.rows(), (QStringList{u"水电费 101  2016-02-13 ￥30.30 未缴  "_s,
                                    u"水电费 101  2016-03-13 ￥0.30 未缴  "_s,
                                    u"水电费 102  2016-02-13 ￥5.00 未缴  "_s}));
    QCOMPARE(footerOf(w.grid(), u"lb"_s), u"共3条"_s);
    // 30.30 + 0.30 + 5.00 = 35.60 over the three listed readings.
    QCOMPARE(footerOf(w.grid(), u"jine"_s), u"￥35.60"_s);
    // The filter row narrows the list; the footers follow.
    w.grid()->setFilterText(w.grid()->columnOf(u"fangjianhao"_s), u"101"_s);
    // With fangjianhao filtered to 101 only its two readings stay: 30.30 + 0.30 = 30.60.
    QCOMPARE(footerOf(w.grid(), u"lb"_s), u"共2条"_s);
    QCOMPARE(footerOf(w.grid(), u"jine"_s), u"￥30.60"_s);
    w.grid()->setFilterText(w.grid()->columnOf(u"jine"_s), u">1"_s);
    // Filters combine: of 101's two rows only 30.30 is above 1.
    QCOMPARE(w.grid()->shownRowCount(), 1);
    // Opening the page created nothing.
    QVERIFY(!hasReadingPayments(db));
    QVERIFY(!hasFees(db));
}

void TestPayments::feeEnteredPerResidentAndTerm()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    w.pick(u"1"_s, u"1楼"_s, u"101"_s);
    // Only the lodged residents of the room are offered.
    auto *resident = w.find<QComboBox>("paymentResident");
    QStringList offered;
    for (int i = 0; i < resident->count(); ++i)
        offered << resident->itemText(i);
    QCOMPARE(offered, (QStringList{u"张三"_s, u"李四"_s}));

    // The grouping comma is accepted: "1,200.5" is stored as 1200.5 with zt 0, shown as ￥1200.50
    // and logged with two decimals.
    w.enterFee(u"李四"_s, u"2026年春季"_s, u"1,200.5"_s);
    QCOMPARE(scalar(db,
                    u"select z.xueqi||'|'||z.jine||'|'||z.zt||'|'||z.czy||'|'||r.xingming from zhusufei as z "
                    "join ryxx as r on z.ry_id=r.id"_s)
                 .toString(),
             u"2026年春季|1200.5|0|admin|李四"_s);
    QVERIFY(w.rows().contains(u"住宿费 101 李四 2026年春季 ￥1200.50 未缴  admin"_s));
    QCOMPARE(logged(db), QStringList{u"住宿费录入 admin 李四 2026年春季 金额 1200.50"_s});
    // After a successful entry the amount box is emptied for the next fee.
    QCOMPARE(w.find<QLineEdit>("feeAmount")->text(), QString());
}

void TestPayments::refusedFeeWritesNothing_data()
{
    QTest::addColumn<QString>("xingming");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    // A term of spaces only counts as not entered.
    QTest::newRow("no term") << u"李四"_s << u"  "_s << u"100"_s << u"学期没有输入"_s;
    QTest::newRow("no amount") << u"张三"_s << u"2026年春季"_s << QString() << u"金额没有输入"_s;
    QTest::newRow("amount with unit")
        << u"张三"_s << u"2026年春季"_s << u"12元"_s
        << u"金额“12元”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！"_s;
    QTest::newRow("negative amount") << u"张三"_s << u"2026年春季"_s << u"-5"_s
                                     << u"金额“-5”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！"_s;
    // 0.00 passes the number format but is refused as not greater than 0.
    QTest::newRow("zero amount") << u"张三"_s << u"2026年春季"_s << u"0.00"_s << u"金额“0.00”必须大于 0！"_s;
    // Matches the fee put on file before the window opens, so the same resident and term are
    // refused.
    QTest::newRow("same term twice") << u"张三"_s << u"2026年秋季"_s << u"100"_s
                                     << u"“张三”2026年秋季的住宿费已经录入！"_s;
}

void TestPayments::refusedFeeWritesNothing()
{
    QFETCH(QString, xingming);
    QFETCH(QString, term);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    // A fee of 2026年秋季 is on file before the operator types.
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"张三"_s, u"2026年秋季"_s, u"800"_s, u"admin"_s}),
             QString());
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    // Names and contents are taken before the window opens, so a write made by opening the page or
    // by the refused entry would show as a difference.
    const QStringList tables = tableNamesOf(db);
    const QStringList before = tableContents(db, tables);
    PaymentsWindow w(folder);
    QVERIFY(w.page);

    // Set up before the click, because the refusal box is modal and the click returns only once it
    // is answered.
    auto seen = answerModal(u"确定"_s);
    w.enterFee(xingming, term, amount);
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(tableNamesOf(db), tables);
    QCOMPARE(tableContents(db, tables), before);
}

void TestPayments::statusChangedForTheChosenRows()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"张三"_s, u"2026年春季"_s, u"800"_s, u"admin"_s}),
             QString());
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    w.find<DatePicker>("paymentDate")->setDate(QDate(2026, 3, 2));
    // 2016-02-13 matches both 101a and 102, so with the fee three rows are marked and 101b stays
    // unpaid; each takes the picker's day as jfrq.
    w.choose({u"2016-02-13"_s, u"2026年春季"_s});
    w.click("markPaid");

    QCOMPARE(w.rows(), (QStringList{u"住宿费 101 张三 2026年春季 ￥800.00 已缴 2026-03-02 admin"_s,
                                    u"水电费 101  2016-02-13 ￥30.30 已缴 2026-03-02 admin"_s,
                                    u"水电费 101  2016-03-13 ￥0.30 未缴  "_s,
                                    u"水电费 102  2016-02-13 ￥5.00 已缴 2026-03-02 admin"_s}));
    // The reading's status is kept beside it, keyed by its id.
    QCOMPARE(selectTexts(db, u"select sdf_id||'|'||zt||'|'||jfrq||'|'||czy from jiaofei order by sdf_id"_s),
             (QStringList{QString::number(office.reading101a) + u"|1|2026-03-02 00:00:00.000|admin"_s,
                          QString::number(office.reading102) + u"|1|2026-03-02 00:00:00.000|admin"_s}));
    // The first log entry precedes the marking and is skipped; the three markings follow in grid
    // order.
    QCOMPARE(logged(db).mid(1),
             (QStringList{u"缴费 admin 张三 住宿费 2026年春季 金额 800.00：状态 未缴 → 已缴 2026-03-02"_s,
                          u"缴费 admin  水电费 2016-02-13 金额 30.30：状态 未缴 → 已缴 2026-03-02"_s,
                          u"缴费 admin  水电费 2016-02-13 金额 5.00：状态 未缴 → 已缴 2026-03-02"_s}));

    // Already paid: nothing changes, nothing is logged.
    const int logRows = logged(db).size();
    // Marking an already-paid row again is refused with a message and adds no log entry.
    w.choose({u"2026年春季"_s});
    auto seen = answerModal(u"确定"_s);
    w.click("markPaid");
    QCOMPARE(seen->text, u"所选项目都已是已缴！"_s);
    QCOMPARE(logged(db).size(), logRows);

    w.choose({u"2026年春季"_s});
    w.click("markUnpaid");
    QCOMPARE(w.rows().first(), u"住宿费 101 张三 2026年春季 ￥800.00 未缴  admin"_s);
    // Undoing clears jfrq to null rather than keeping the old day.
    QCOMPARE(scalar(db, u"select coalesce(jfrq,'none') from zhusufei"_s).toString(), u"none"_s);
    QCOMPARE(logged(db).last(),
             u"撤销缴费 admin 张三 住宿费 2026年春季 金额 800.00：状态 已缴 2026-03-02 → 未缴"_s);

    // The filter on the status lists what is still owed.
    w.grid()->setFilterText(w.grid()->columnOf(u"zt"_s), u"未缴"_s);
    // Still owed: the 800 fee and 101b's 0.30, 800.30 in all.
    QCOMPARE(w.grid()->shownRowCount(), 2);
    QCOMPARE(footerOf(w.grid(), u"jine"_s), u"￥800.30"_s);
}

void TestPayments::deleteNeedsTheRight_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("feesLeft");
    // feesLeft stays 2 whenever nothing is deleted: the clerk lacks the right, the admin cancels,
    // or the chosen row is a reading.
    QTest::newRow("without the right")
        << u"clerk"_s << u"2026年春季"_s << u"确定"_s << u"没有删除权限！？"_s << 2;
    QTest::newRow("cancelled") << u"admin"_s << u"2026年春季"_s << u"取消"_s << u"请确认要删除！？"_s << 2;
    QTest::newRow("confirmed") << u"admin"_s << u"2026年春季"_s << u"确定"_s << u"请确认要删除！？"_s << 1;
    QTest::newRow("a reading") << u"admin"_s << u"2016-02-13"_s << u"确定"_s
                               << u"水电费记录请在“水费电费信息”页删除，这里只能删除住宿费！"_s << 2;
}

void TestPayments::deleteNeedsTheRight()
{
    QFETCH(QString, account);
    QFETCH(QString, chosen);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(int, feesLeft);
    TestFolder folder;
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    folder.addAccount(u"clerk"_s, u"pw"_s, 0, 1);
    QSqlDatabase db = folder.db();
    Office office(db);
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"张三"_s, u"2026年春季"_s, u"800"_s, u"admin"_s}),
             QString());
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"李四"_s, u"2026年秋季"_s, u"900"_s, u"admin"_s}),
             QString());
    const int readings = scalarInt(db, u"select count(*) from shuidianfei"_s);
    const int logRows = logged(db).size();
    PaymentsWindow w(folder, account, account == u"admin"_s ? u"secret"_s : u"pw"_s);
    QVERIFY(w.page);
    w.choose({chosen});

    auto seen = answerModal(answer);
    w.click("deletePayment");
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(scalarInt(db, u"select count(*) from zhusufei"_s), feesLeft);
    // Readings are never deleted from this page, whatever is chosen.
    QCOMPARE(scalarInt(db, u"select count(*) from shuidianfei"_s), readings);
    // Three charged readings plus the fees left.
    QCOMPARE(w.grid()->shownRowCount(), 3 + feesLeft);
    // Only a confirmed delete logs, naming the fee, its amount and its status.
    QCOMPARE(logged(db).mid(logRows),
             feesLeft == 2 ? QStringList()
                           : QStringList{u"删除住宿费 admin 张三 住宿费 2026年春季 金额 800.00，未缴"_s});
}

void TestPayments::unpaidListPerRoomAndResident()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"张三"_s, u"2026年春季"_s, u"800"_s, u"admin"_s}),
             QString());
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"李四"_s, u"2026年春季"_s, u"900"_s, u"admin"_s}),
             QString());
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"102"_s, u"赵六"_s, u"2026年春季"_s, u"700"_s, u"admin"_s}),
             QString());
    // Marks 102's reading paid before the window opens, so it is missing from what is owed.
    QCOMPARE(setPaid(db, {{PaymentKind::Reading, office.reading102}}, true, QDate(2026, 3, 2), u"admin"_s),
             1);
    PaymentsWindow w(folder);
    QVERIFY(w.page);

    const auto unpaidRows = [&](const QStringList &fields) {
        QStringList rows;
        for (int row = 0; row < w.unpaid()->shownRowCount(); ++row) {
            QStringList cells;
            for (const QString &field : fields)
                cells << cellOf(w.unpaid(), row, field);
            rows << cells.join(u' ');
        }
        return rows;
    };
    // Room 101 owes two fees and two readings, 800 + 900 + 30.30 + 0.30 = 1730.60; room 102 owes
    // only 赵六's 700. Together 2430.60 over 2 rooms.
    QCOMPARE(unpaidRows({u"fangjianhao"_s, u"bs"_s, u"je"_s}),
             (QStringList{u"101 4 ￥1730.60"_s, u"102 1 ￥700.00"_s}));
    QCOMPARE(footerOf(w.unpaid(), u"je"_s), u"￥2430.60"_s);
    QCOMPARE(footerOf(w.unpaid(), u"louhao"_s), u"共2间"_s);

    // Paying from the list updates what is owed.
    w.grid()->setFilterText(w.grid()->columnOf(u"xingming"_s), u"赵六"_s);
    w.choose({u"2026年春季"_s});
    w.click("markPaid");
    // With 赵六's fee paid room 102 owes nothing, so its row goes.
    QCOMPARE(unpaidRows({u"fangjianhao"_s, u"bs"_s, u"je"_s}), QStringList{u"101 4 ￥1730.60"_s});

    // Index 1 lists per resident; only two rows remain, the residents of 101 with unpaid fees.
    w.find<QComboBox>("unpaidGrouping")->setCurrentIndex(1);
    QCOMPARE(unpaidRows({u"xingming"_s, u"fangjianhao"_s, u"bs"_s, u"je"_s}).size(), 2);
    QVERIFY(
        unpaidRows({u"xingming"_s, u"fangjianhao"_s, u"bs"_s, u"je"_s}).contains(u"李四 101 1 ￥900.00"_s));
    QVERIFY(
        unpaidRows({u"xingming"_s, u"fangjianhao"_s, u"bs"_s, u"je"_s}).contains(u"张三 101 1 ￥800.00"_s));
    QCOMPARE(footerOf(w.unpaid(), u"xingming"_s), u"共2人"_s);
}

void TestPayments::receiptOfThePaidRows()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    QCOMPARE(addFee(db, {u"1"_s, u"1楼"_s, u"101"_s, u"张三"_s, u"2026年春季"_s, u"800.05"_s, u"admin"_s}),
             QString());
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    // The receipt template is read from the resources folder under QUORVEL_SOURCE_DIR.
    qobject_cast<PaymentsPage *>(w.page)->setTemplateFolder(
        QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(u"resources"_s));
    w.find<DatePicker>("paymentDate")->setDate(QDate(2026, 3, 2));
    w.choose({u"2016-03-13"_s, u"2026年春季"_s});
    w.click("markPaid");
    // Chosen again so the receipt covers exactly these two paid items.
    w.choose({u"2016-03-13"_s, u"2026年春季"_s});

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"收据.pdf"_s);
    bool saved = false;
    // Polls every 10 ms for the modal that is up: the file dialog gets the path and is accepted;
    // the print preview is saved to PDF once and rejected when seen again, which ends printing.
    // 2000 attempts allow about 20 seconds.
    std::function<void(int)> poll = [&](int attemptsLeft) {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            files->selectFile(pdf);
            static_cast<QDialog *>(files)->accept();
        } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            if (saved) {
                preview->reject();
                return;
            }
            saved = true;
            // The next poll is queued before trigger, because the PDF action opens its file dialog
            // modally and trigger returns only once that dialog closes.
            QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
            preview->findChild<QAction *>(u"savePdfAction"_s)->trigger();
            return;
        }
        if (attemptsLeft > 0)
            QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
    };
    // Queued before the click, which blocks in the preview's modal loop until the poll rejects it.
    QTimer::singleShot(10, [&] { poll(2000); });
    w.click("printReceipt");
    QVERIFY(saved);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"缴费收据"_s), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(u"住宿费.*张三.*2026年春季.*800\\.05.*2026-03-02.*admin"_s)),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(u"水电费.*101.*2016-03-13.*0\\.30.*2026-03-02"_s)),
             qPrintable(text));
    // 0.1 + 0.2 + 800.05, added exactly.
    QVERIFY2(text.contains(QRegularExpression(u"共\\s*2\\s*项.*合计：800\\.35\\s*元"_s)), qPrintable(text));
    // The receipt's number: the year's first, logged with what it covered.
    const QString number = QString::number(QDate::currentDate().year()) + u"000001"_s;
    // The number is the current year followed by a six-digit count, so the year's first in 2026 is
    // 2026000001.
    QVERIFY2(text.contains(u"No."_s + number), qPrintable(text));
    QCOMPARE(logged(db).last(), u"打印收据 admin  收据号 %1，2 项，合计 800.35 元"_s.arg(number));
    // Setting QUORVEL_KEEP_RECEIPT keeps a copy of the PDF at that path for inspection.
    if (qEnvironmentVariableIsSet("QUORVEL_KEEP_RECEIPT"))
        QFile::copy(pdf, qEnvironmentVariable("QUORVEL_KEEP_RECEIPT"));
}

void TestPayments::receiptRefusedForUnpaidRows()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    QCOMPARE(setPaid(db, {{PaymentKind::Reading, office.reading101a}}, true, QDate(2026, 3, 2), u"admin"_s),
             1);
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    // Choosing by day picks 101a and 102 on 2016-02-13 and 101b on 2016-03-13; only 101a is paid,
    // and the refusal names 101b's day.
    w.choose({u"2016-02-13"_s, u"2016-03-13"_s});
    auto seen = answerModal(u"确定"_s);
    w.click("printReceipt");
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, u"“水电费 2016-03-13”尚未缴费，只能为已缴的项目打印收据！"_s);
}

void TestPayments::receiptNumbersFollowOneAnother_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("the first of a file")
        << QString() << QDate(2026, 3, 2) << QStringList{u"2026000001"_s, u"2026000002"_s};
    // Stored as year and last count: "2026 41" gives 42 and 43, padded to six digits.
    QTest::newRow("on from the last")
        << u"2026 41"_s << QDate(2026, 3, 2) << QStringList{u"2026000042"_s, u"2026000043"_s};
    // A stored year other than the day's restarts the count at 1.
    QTest::newRow("a new year starts again")
        << u"2026 41"_s << QDate(2027, 1, 1) << QStringList{u"2027000001"_s, u"2027000002"_s};
    // The count grows past six digits instead of wrapping: 999999 + 1 gives 20261000000.
    QTest::newRow("past a million") << u"2026 999999"_s << QDate(2026, 12, 31)
                                    << QStringList{u"20261000000"_s, u"20261000001"_s};
    // A value that does not read as year and count starts again at 1.
    QTest::newRow("an edited value") << u"两千"_s << QDate(2026, 3, 2)
                                     << QStringList{u"2026000001"_s, u"2026000002"_s};
}

// Numbers taken in turn never repeat; each is logged. (Two desks at once: the sample writes of the
// concurrency test.)
void TestPayments::receiptNumbersFollowOneAnother()
{
    QFETCH(QString, stored);
    QFETCH(QDate, day);
    QFETCH(QStringList, numbers);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    // An empty value leaves shoujuhao unwritten, as in a file that has issued no receipt.
    if (!stored.isEmpty())
        writeSettings(db, {{u"shoujuhao"_s, stored}}, {u"admin"_s, u"设置"_s});
    const QList<ReceiptItem> items = receiptItems(db, {{PaymentKind::Reading, office.reading101a}});
    // The same items twice: each call takes the next number and logs it with the account given,
    // 30.30 being 101a's amount.
    QCOMPARE(issueReceiptNumber(db, items, u"admin"_s, day), numbers.at(0));
    QCOMPARE(issueReceiptNumber(db, items, u"clerk"_s, day), numbers.at(1));
    const QStringList log = logged(db);
    QCOMPARE(log.at(log.size() - 2), u"打印收据 admin  收据号 %1，1 项，合计 30.30 元"_s.arg(numbers.at(0)));
    QCOMPARE(log.last(), u"打印收据 clerk  收据号 %1，1 项，合计 30.30 元"_s.arg(numbers.at(1)));
}

// A file of the original layout: the payment status of a reading goes to a table of its own; the
// readings and every other table keep their layout and rows.
void TestPayments::originalFileGainsOnlyTheNewTables()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    Office office(db);
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    const QStringList tables = tableNamesOf(db);
    // The old tables keep their rows; the log, which a server has from its start, grows with the write.
    QStringList oldTables = tables;
    // The log is left out of the compared rows, since the window's writes add to it.
    oldTables.removeAll(u"caozuorizhi"_s);
    const QStringList readingColumns = columnNamesOf(db, u"shuidianfei"_s);
    const QStringList before = tableContents(db, oldTables);
    PaymentsWindow w(folder);
    QVERIFY(w.page);
    // Opening the page adds no table.
    QCOMPARE(tableNamesOf(db), tables);

    w.choose({u"2016-03-13"_s});
    w.click("markPaid");
    // A server has the log from its start; a file of the original layout gains it with the first write.
    QStringList grown = QStringList(tables) << u"caozuorizhi"_s << u"jiaofei"_s;
    // removeDuplicates covers a server, whose log table is already among the names; sorting
    // matches the sorted order tableNamesOf is compared in.
    grown.removeDuplicates();
    grown.sort();
    QCOMPARE(tableNamesOf(db), grown);
    // The reading table keeps its columns: the paid status goes to jiaofei instead.
    QCOMPARE(columnNamesOf(db, u"shuidianfei"_s), readingColumns);
    QCOMPARE(tableContents(db, oldTables), before);

    w.enterFee(u"张三"_s, u"2026年春季"_s, u"800"_s);
    // The first fee entry adds zhusufei.
    grown << u"zhusufei"_s;
    grown.sort();
    QCOMPARE(tableNamesOf(db), grown);
    QCOMPARE(tableContents(db, oldTables), before);
}

void TestPayments::exactMoney_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("total");
    // 0.1 + 0.2 = 0.30 with no rounding error, since each amount becomes integer units before
    // adding.
    QTest::newRow("tenths") << QStringList{u"0.1"_s, u"0.2"_s} << u"0.30"_s;
    // 0.0001 + 1.125 = 1.1251: four decimals are shown when needed, otherwise two.
    QTest::newRow("four decimals") << QStringList{u"0.0001"_s, u"1.125"_s} << u"1.1251"_s;
    // 999999999999.99 is just under the 10^12 limit of one amount; the total may reach it.
    QTest::newRow("large") << QStringList{u"999999999999.99"_s, u"0.01"_s} << u"1000000000000.00"_s;
    QTest::newRow("grouped") << QStringList{u"1,200.5"_s} << u"1200.50"_s;
    // No items give 0.00.
    QTest::newRow("none") << QStringList{} << u"0.00"_s;
}

void TestPayments::exactMoney()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    QList<ReceiptItem> items;
    for (const QString &amount : amounts) {
        ReceiptItem item;
        // value_or(-1) turns a refused amount into -1, so the QVERIFY below fails on it.
        item.units = moneyUnits(amount).value_or(-1);
        QVERIFY(item.units >= 0);
        items << item;
    }
    QCOMPARE(receiptTotal(items), total);
}

void TestPayments::capitalFigures_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capital");
    QTest::newRow("nothing") << u"0"_s << u"零元整"_s;
    QTest::newRow("whole") << u"800"_s << u"捌佰元整"_s;
    QTest::newRow("ten") << u"10"_s << u"壹拾元整"_s;
    QTest::newRow("zeros inside") << u"1050.03"_s << u"壹仟零伍拾元零叁分"_s;
    QTest::newRow("jiao only") << u"0.5"_s << u"伍角整"_s;
    QTest::newRow("fen only") << u"0.07"_s << u"柒分"_s;
    QTest::newRow("jiao and fen") << u"16.86"_s << u"壹拾陆元捌角陆分"_s;
    // 0.125 rounds up to 0.13 at the fen.
    QTest::newRow("rounded to the fen") << u"0.125"_s << u"壹角叁分"_s;
    // The empty groups between the highest figure and the final 1 are written as a single 零.
    QTest::newRow("a gap of groups") << u"100000001"_s << u"壹亿零壹元整"_s;
    QTest::newRow("group without thousands") << u"10500"_s << u"壹万零伍佰元整"_s;
    QTest::newRow("ten thousand") << u"20000"_s << u"贰万元整"_s;
}

// The receipt writes the total in capital figures, as a receipt must.
void TestPayments::capitalFigures()
{
    QFETCH(QString, amount);
    QFETCH(QString, capital);
    // The amount goes through moneyUnits first, so capitalAmount works on integer units, as
    // receiptTotal does.
    const std::optional<qint64> units = moneyUnits(amount);
    QVERIFY(units);
    QCOMPARE(capitalAmount(*units), capital);
}

QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
