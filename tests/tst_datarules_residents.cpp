/*
 * Tests the rules that guard resident registration and edits, driven through the residents page of
 * a logged-in main window. Each test seeds rooms and residents straight into the database and
 * rebuilds occupancy before starting the window, so the page sees the seeded rows when it opens. A
 * Page fills the form by object name and answers message boxes through the test-support helpers.
 * The tables are dumped before an action, so a refused or cancelled save can be shown to have
 * written nothing.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The residents an office can trust: duplicates judged among lodged residents, namesakes asked about,
// rooms never overbooked without a question, check-out never before check-in.
namespace {

// Adds a room in building '1' on floor '1楼' with the given bed count, and returns the largest id,
// which is the row just added while keys rise with each insert.
int room(QSqlDatabase db, const QString &number, int beds)
{
    runChange(db,
              QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼',:n,:b)"),
              {{QStringLiteral("n"), number}, {QStringLiteral("b"), beds}});
    return scalar(db, QStringLiteral("select max(id) from fjset")).toInt();
}

// Copies building, floor and room from the fjset row with the matching number, so a resident for
// an unknown room inserts nothing. The identity text goes into chuanghao and the check-in time is
// fixed. tfsj gets a date only for one who checked out; otherwise the null string is bound as
// NULL, which lodgedIn counts as still lodged.
void resident(QSqlDatabase db, const QString &name, const QString &number, const QString &identity,
              bool checkedOut = false)
{
    runChange(db,
              QStringLiteral(
                  "insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao,ruzhushijian,tfsj) "
                  "select id,:name,louhao,louceng,fangjianhao,:identity,'2016-02-13 00:00:00.000',:tfsj "
                  "from fjset where fangjianhao=:n"),
              {{QStringLiteral("name"), name},
               {QStringLiteral("n"), number},
               {QStringLiteral("identity"), identity},
               {QStringLiteral("tfsj"), checkedOut ? QStringLiteral("2016-03-01 00:00:00.000") : QString()}});
}

// Flattens every row of ryxx and sgxx into one text and writes NULL apart from the empty text, so
// two dumps are equal only when neither table changed.
QString dump(QSqlDatabase db)
{
    QStringList rows;
    for (const char *table : {"ryxx", "sgxx"}) {
        QSqlQuery q = runSelect(db, QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows.join(QLatin1Char('\n'));
}

// Owns the test folder and the main window for one test. start must run after the database is
// seeded and before any other member, since find reads through page.
struct Page
{
    TestFolder folder;
    std::unique_ptr<TForm1> window;
    ResidentsPage *page = nullptr;

    // Logs in with the clerk account it adds, then opens the page named TabSheet3 through
    // RzMenuButton2. Returns false when the window did not start or the page is missing, and the
    // tests turn that into a failed QVERIFY.
    bool start()
    {
        folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 1, 1);
        window = startMainWindow(folder, QStringLiteral("clerk"), QStringLiteral("pw"));
        if (!window)
            return false;
        page = window->findChild<ResidentsPage *>(QStringLiteral("TabSheet3"));
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
        return page != nullptr;
    }
    QSqlDatabase db() { return folder.db(); }
    template <typename T> T *find(const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Fills a new registration. The building and floor texts equal those room() stores, so the
    // typed number selects a seeded room.
    void fill(const QString &name, const QString &number, const QString &identity)
    {
        find<QLineEdit>("RzEdit3")->setText(name);
        find<QPlainTextEdit>("rzedit7")->setPlainText(identity);
        find<QComboBox>("RzComboBox1")->setEditText(QStringLiteral("1"));
        find<QComboBox>("RzComboBox3")->setEditText(QStringLiteral("1楼"));
        find<QComboBox>("RzComboBox4")->setEditText(number);
    }
    // Clicks the button answering each message in turn; returns their texts.
    QStringList click(const char *button, const QStringList &answers)
    {
        QList<std::shared_ptr<ModalSeen>> seen;
        // The answers are armed before the click because the boxes open while click() runs. An
        // empty list arms nothing, and the returned list is then empty.
        if (!answers.isEmpty())
            answerModals(answers, &seen);
        find<QPushButton>(button)->click();
        QStringList texts;
        // A box that never appeared leaves its entry unanswered and shows as <no message>, so a
        // missing question makes the comparison fail.
        for (const auto &s : seen)
            texts << (s->answered ? s->text : QStringLiteral("<no message>"));
        return texts;
    }
    // Selects the grid row with the matching resident name and emits the double-click that loads
    // it into the form. Shown rows are mapped through sourceRow because the shown order can differ
    // from MemTableEh2's own order. A name that is not listed fails the test.
    void load(const QString &name)
    {
        DataGrid *grid = find<DataGrid>("DBGridEh1");
        MemTable *table = find<MemTable>("MemTableEh2");
        for (int i = 0; i < grid->shownRowCount(); ++i) {
            if (table->text(grid->sourceRow(i), QStringLiteral("xingming")) == name) {
                grid->setCurrentShownRow(i);
                emit grid->rowDoubleClicked();
                return;
            }
        }
        QFAIL("resident not listed");
    }
};

// Counts the residents of a room whose tfsj is NULL or empty. This is the same split the seeding
// uses between lodged and checked-out residents.
int lodgedIn(QSqlDatabase db, const QString &number)
{
    return scalar(db, QStringLiteral(
                          "select count(*) from ryxx where fangjianhao='%1' and (tfsj is null or tfsj='')")
                          .arg(number))
        .toInt();
}

} // namespace

class TestDataRulesResidents : public QObject
{
    Q_OBJECT
private slots:
    void duplicates_data();
    void duplicates();
    void fullRoom_data();
    void fullRoom();
    void moveIntoFullRoom_data();
    void moveIntoFullRoom();
    void checkOutBeforeCheckIn();
};

// Each row seeds 张三 in room 101 with the stored identity and check-out state, then registers name
// and identity into room 102. The namesake rows store one identity and register a different one,
// so the page asks instead of refusing, and only 确定 writes. In both rows where the stored 张三 has
// checked out, the registration is written with no message.
void TestDataRulesResidents::duplicates_data()
{
    QTest::addColumn<QString>("storedIdentity");
    QTest::addColumn<bool>("storedCheckedOut");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    const QString namesake = QStringLiteral("已有同名人员“张三”（身份证 110101199001011237）住在 1号楼 1楼 "
                                            "101房间，确定要登记这位同名的新人员吗？");
    QTest::newRow("identity of a lodged resident")
        << u"110101199001011237"_qs << false << u"李四"_qs << u"110101199001011237"_qs
        << QStringList{u"确定"_qs} << QStringList{u"该身份证号已经登记！"_qs} << false;
    QTest::newRow("identity of one who checked out")
        << u"110101199001011237"_qs << true << u"张三"_qs << u"110101199001011237"_qs << QStringList()
        << QStringList() << true;
    QTest::newRow("name, no identities")
        << QString() << false << u"张三"_qs << QString() << QStringList{u"确定"_qs}
        << QStringList{u"该人员已经登记！"_qs} << false;
    QTest::newRow("name, one identity")
        << u"110101199001011237"_qs << false << u"张三"_qs << QString() << QStringList{u"确定"_qs}
        << QStringList{u"该人员已经登记！"_qs} << false;
    QTest::newRow("namesake, 取消") << u"110101199001011237"_qs << false << u"张三"_qs
                                    << u"110101199001011245"_qs << QStringList{u"取消"_qs}
                                    << QStringList{namesake} << false;
    QTest::newRow("namesake, 确定") << u"110101199001011237"_qs << false << u"张三"_qs
                                    << u"110101199001011245"_qs << QStringList{u"确定"_qs}
                                    << QStringList{namesake} << true;
    QTest::newRow("returning resident by name")
        << QString() << true << u"张三"_qs << QString() << QStringList() << QStringList() << true;
}

void TestDataRulesResidents::duplicates()
{
    QFETCH(QString, storedIdentity);
    QFETCH(bool, storedCheckedOut);
    QFETCH(QString, name);
    QFETCH(QString, identity);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    Page p;
    room(p.db(), QStringLiteral("101"), 4);
    room(p.db(), QStringLiteral("102"), 4);
    resident(p.db(), QStringLiteral("张三"), QStringLiteral("101"), storedIdentity, storedCheckedOut);
    rebuildOccupancy(p.db());
    QVERIFY(p.start());
    const QString before = dump(p.db());

    p.fill(name, QStringLiteral("102"), identity);
    QCOMPARE(p.click("RzBitBtn3", answers), messages);
    // A refused or cancelled registration leaves both tables as dumped and keeps the typed name in
    // the form.
    if (!written) {
        QCOMPARE(dump(p.db()), before);
        QCOMPARE(p.find<QLineEdit>("RzEdit3")->text(), name);
        return;
    }
    // A new row; the old one stays as history.
    QCOMPARE(scalar(p.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 2);
    QCOMPARE(lodgedIn(p.db(), QStringLiteral("102")), 1);
    // dengjiren records the logged-in account, which is clerk here.
    QCOMPARE(scalar(p.db(), QStringLiteral("select dengjiren from ryxx where fangjianhao='102'")).toString(),
             QStringLiteral("clerk"));
}

void TestDataRulesResidents::fullRoom_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("lodged");
    // After the full-room question, 取消 leaves the two lodged residents, and 确定 adds 丁 as a third.
    QTest::newRow("取消") << QStringList{u"取消"_qs} << 2;
    QTest::newRow("确定") << QStringList{u"确定"_qs} << 3;
}

void TestDataRulesResidents::fullRoom()
{
    QFETCH(QStringList, answers);
    QFETCH(int, lodged);
    Page p;
    // Room 101 has 2 beds, with 甲 and 乙 lodged and 丙 checked out, so the question reports 已住2人,
    // not 3.
    room(p.db(), QStringLiteral("101"), 2);
    resident(p.db(), QStringLiteral("甲"), QStringLiteral("101"), QString());
    resident(p.db(), QStringLiteral("乙"), QStringLiteral("101"), QString());
    // One who checked out takes no bed.
    resident(p.db(), QStringLiteral("丙"), QStringLiteral("101"), QString(), true);
    rebuildOccupancy(p.db());
    QVERIFY(p.start());
    const QString before = dump(p.db());

    p.fill(QStringLiteral("丁"), QStringLiteral("101"), QString());
    // Enter never overbooks: the question's default is 取消.
    QString enterAnswers;
    // The callback reads the box's default button before the answer is given, so the test sees
    // what Enter would choose.
    auto seen = answerModal(answers.first(), [&](QWidget *box) {
        enterAnswers = qobject_cast<QMessageBox *>(box)->defaultButton()->text();
    });
    p.find<QPushButton>("RzBitBtn3")->click();
    QCOMPARE(seen->text, u"房间 1 1楼 101 标配2人，已住2人，已经住满，确定仍要入住吗？"_qs);
    QCOMPARE(enterAnswers, u"取消"_qs);
    QCOMPARE(lodgedIn(p.db(), QStringLiteral("101")), lodged);
    // On 取消 nothing changes at all. On 确定, sgxx reports 3 for the room, one past its 2 beds, so
    // occupancy is updated in the same save.
    if (lodged == 2)
        QCOMPARE(dump(p.db()), before);
    else
        QCOMPARE(scalar(p.db(), QStringLiteral("select dangqianren from sgxx")).toInt(), 3);
}

void TestDataRulesResidents::moveIntoFullRoom_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("roomAfter");
    const QString question = QStringLiteral("房间 1 1楼 102 标配1人，已住1人，已经住满，确定仍要入住吗？");
    QTest::newRow("move, 取消") << u"102"_qs << QStringList{u"取消"_qs} << QStringList{question} << u"101"_qs;
    QTest::newRow("move, 确定") << u"102"_qs << QStringList{u"确定"_qs} << QStringList{question} << u"102"_qs;
    // Staying in a full room is no move: no question.
    QTest::newRow("stay") << u"101"_qs << QStringList() << QStringList() << u"101"_qs;
}

void TestDataRulesResidents::moveIntoFullRoom()
{
    QFETCH(QString, target);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(QString, roomAfter);
    Page p;
    // Both rooms have one bed and one resident, so each is full. 甲 is loaded from the list and
    // saved back through RzBitBtn6 with the room set to target. A move to 102 asks with 已住1人, and
    // 取消 leaves 甲 in 101.
    room(p.db(), QStringLiteral("101"), 1);
    room(p.db(), QStringLiteral("102"), 1);
    resident(p.db(), QStringLiteral("甲"), QStringLiteral("101"), QString());
    resident(p.db(), QStringLiteral("乙"), QStringLiteral("102"), QString());
    rebuildOccupancy(p.db());
    QVERIFY(p.start());
    p.load(QStringLiteral("甲"));
    p.find<QComboBox>("RzComboBox4")->setEditText(target);
    p.find<QLineEdit>("RzEdit6")->setText(QStringLiteral("13800000000"));
    QCOMPARE(p.click("RzBitBtn6", answers), messages);
    QCOMPARE(scalar(p.db(), QStringLiteral("select fangjianhao from ryxx where xingming='甲'")).toString(),
             roomAfter);
}

void TestDataRulesResidents::checkOutBeforeCheckIn()
{
    Page p;
    room(p.db(), QStringLiteral("101"), 2);
    QVERIFY(p.start());
    const QString before = dump(p.db());
    p.fill(QStringLiteral("甲"), QStringLiteral("101"), QString());
    p.find<DatePicker>("RzDateTimePicker1")->setDate(QDate(2016, 3, 2));
    // The check-out date counts only once its box is checked. It is set one day before check-in,
    // refused, and nothing is written.
    auto *checkOut = p.find<CheckedDatePicker>("RzDateTimePicker3");
    checkOut->setChecked(true);
    checkOut->picker()->setDate(QDate(2016, 3, 1));
    QCOMPARE(p.click("RzBitBtn3", {u"确定"_qs}), QStringList{u"退房时间不能早于入住时间！"_qs});
    QCOMPARE(dump(p.db()), before);
    // The same day is a stay of no night, and is kept.
    checkOut->picker()->setDate(QDate(2016, 3, 2));
    // The same-day save raises no message, so no answers are armed. A single ryxx row shows that
    // the refused attempt left nothing behind.
    QCOMPARE(p.click("RzBitBtn3", {}), QStringList());
    QCOMPARE(scalar(p.db(), QStringLiteral("select count(*) from ryxx")).toInt(), 1);
}

QTEST_MAIN(TestDataRulesResidents)
#include "tst_datarules_residents.moc"
