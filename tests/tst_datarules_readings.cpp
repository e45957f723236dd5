/*
 * Drives the main window's readings page. Each test picks room 1/1楼/101, types up to four amounts
 * and saves with RzBitBtn9, then checks what reached the shuidianfei table and how the grid shows
 * it. amountBounds feeds amounts at and past the limits. For every refused amount, a modal names
 * the field and the text as typed, and nothing is stored. displayFormats checks that quantities
 * keep their decimals, that money is shown with ￥ and two decimals, and that the grid's footers
 * use the same format.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Readings an office can trust: amounts bounded and refused by name, and shown with their decimals.
namespace {

struct ReadingsScreen
{
    std::unique_ptr<TForm1> window;
    QWidget *page = nullptr;

    // Logs in with startMainWindow's default account, then opens the page through its menu button.
    explicit ReadingsScreen(TestFolder &folder) : window(startMainWindow(folder))
    {
        if (!window)
            qFatal("login failed");
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton6"))->click();
        page = window->findChild<QWidget *>(QStringLiteral("TabSheet6"));
    }
    template <typename T> T *find(const char *name) const
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Picks room 1/1楼/101 and types the four amounts.
    void enter(const QStringList &amounts)
    {
        const QList<QPair<const char *, QString>> picks = {
            {"RzComboBox2", u"1"_qs}, {"RzComboBox6", u"1楼"_qs}, {"RzComboBox7", u"101"_qs}};
        for (const auto &[box, text] : picks) {
            auto *combo = find<QComboBox>(box);
            combo->setCurrentIndex(combo->findText(text));
        }
        const char *names[] = {"RzEdit1", "RzEdit2", "RzEdit10", "RzEdit11"};
        for (int i = 0; i < 4; ++i)
            find<QLineEdit>(names[i])->setText(amounts.value(i));
    }
    DataGrid *grid() const { return find<DataGrid>("DBGridEh4"); }
};

void addRoom101(const QSqlDatabase &db)
{
    runChange(db, QStringLiteral(
                      "insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼','101',2)"));
}

} // namespace

class TestDataRulesReadings : public QObject
{
    Q_OBJECT
private slots:
    void amountBounds_data();
    void amountBounds();
    void displayFormats_data();
    void displayFormats();
};

void TestDataRulesReadings::amountBounds_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("storedWater");
    // Each message is the field's label, the amount quoted as typed, and this shared suffix.
    const QString form = QStringLiteral("不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！");
    // A one followed by four hundred zeros is a 401-digit number, far past 10^12.
    QTest::newRow("a one and four hundred zeros")
        << QStringList{QStringLiteral("1") + QString(400, QLatin1Char('0'))}
        << QStringLiteral("水量“1%1”").arg(QString(400, QLatin1Char('0'))) + form << 0.0;
    QTest::newRow("10^12") << QStringList{u"1000000000000"_qs} << u"水量“1000000000000”"_qs + form << 0.0;
    // The message names the first field that fails. Here water is 1, so the electricity amount -2
    // is the one named.
    QTest::newRow("negative") << QStringList{u"1"_qs, u"-2"_qs} << u"电量“-2”"_qs + form << 0.0;
    QTest::newRow("negative in parentheses")
        << QStringList{u"1"_qs, u"1"_qs, u"(5)"_qs} << u"水费金额“(5)”"_qs + form << 0.0;
    QTest::newRow("five decimals") << QStringList{u"1"_qs, u"1"_qs, u"1"_qs, u"0.00001"_qs}
                                   << u"电费金额“0.00001”"_qs + form << 0.0;
    // Fifteen digits are what the engine's numbers keep exactly; a sixteenth would be stored changed.
    QTest::newRow("largest accepted")
        << QStringList{u"999,999,999,999.999"_qs} << QString() << 999999999999.999;
    // The same fifteen digits plus one more decimal make sixteen, which is refused.
    QTest::newRow("sixteen digits") << QStringList{u"999,999,999,999.9999"_qs}
                                    << u"水量“999,999,999,999.9999”"_qs + form << 0.0;
    // Four decimals is the limit: 0.0001 is stored, while 0.00001 above is refused.
    QTest::newRow("four decimals") << QStringList{u"0.0001"_qs} << QString() << 0.0001;
}

void TestDataRulesReadings::amountBounds()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, message);
    QFETCH(double, storedWater);
    TestFolder folder;
    addRoom101(folder.db());
    ReadingsScreen page(folder);
    page.enter(amounts);
    // Accepted amounts save without any modal, and the stored water amount is read back.
    if (message.isEmpty()) {
        page.find<QPushButton>("RzBitBtn9")->click();
        QCOMPARE(scalar(folder.db(), QStringLiteral("select sf from shuidianfei")).toDouble(), storedWater);
        return;
    }
    // Armed before the click, which blocks while the refusal box is open.
    auto seen = answerModal(QStringLiteral("确定"));
    page.find<QPushButton>("RzBitBtn9")->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    // A refusal stores no row at all.
    QCOMPARE(scalar(folder.db(), QStringLiteral("select count(*) from shuidianfei")).toInt(), 0);
}

void TestDataRulesReadings::displayFormats_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("cells");
    // Traces: the water and electricity amounts 25.5 and 0.25 keep their own decimals. The money
    // amount 25.50 shows as ￥25.50, and 3.456 rounds to ￥3.46.
    QTest::newRow("fractions") << QStringList{u"25.5"_qs, u"0.25"_qs, u"25.50"_qs, u"3.456"_qs}
                               << QStringList{u"25.5"_qs, u"0.25"_qs, u"￥25.50"_qs, u"￥3.46"_qs};
    // The grouped 12,345 is stored as a number and shown without grouping, and whole money amounts
    // gain .00.
    QTest::newRow("whole amounts") << QStringList{u"12,345"_qs, u"7"_qs, u"30"_qs, u"0"_qs}
                                   << QStringList{u"12345"_qs, u"7"_qs, u"￥30.00"_qs, u"￥0.00"_qs};
}

void TestDataRulesReadings::displayFormats()
{
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, cells);
    TestFolder folder;
    addRoom101(folder.db());
    ReadingsScreen page(folder);
    page.enter(amounts);
    page.find<QPushButton>("RzBitBtn9")->click();
    DataGrid *grid = page.grid();
    QCOMPARE(grid->shownRowCount(), 1);
    const QAbstractItemModel *model = grid->view()->model();
    const QStringList fields = {u"sf"_qs, u"df"_qs, u"shuifeijine"_qs, u"dianfeijine"_qs};
    QStringList shown;
    QStringList footers;
    for (const QString &field : fields) {
        // columnOf maps each field to its grid column, for both the first row's cell and the
        // footer below it.
        shown << model->index(0, grid->columnOf(field)).data().toString();
        footers << grid->footerText(grid->columnOf(field));
    }
    QCOMPARE(shown, cells);
    // One reading: each footer sums to the cell above it, in the same format.
    QCOMPARE(footers, cells);
}

QTEST_MAIN(TestDataRulesReadings)
#include "tst_datarules_readings.moc"
