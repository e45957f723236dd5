/*
 * Drives the visitors ledger page of the main window: searching residents, registering a visit,
 * stamping a departure, deleting with rights and confirmation, the day list with its filter and
 * footer, and its printed report. Page logs in, opens the page and holds its controls by object
 * name. seedResidents and visit prepare rows directly through the store functions, before the
 * window reads them. Each test checks the fangke rows, the grid shown, and the row count that
 * logRows reads from caozuorizhi. Refusals and confirmations are modal, so answerModal is armed
 * before each click.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "db/sql.h"
#include "grid/cellvalue.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ledgertab.h"
#include "oplog/oplogstore.h"
#include "report/reportpreview.h"
#include "testsupport.h"
#include "ui/datepicker.h"
#include "visitors/visitorspage.h"
#include "visitors/visitorstore.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Page
{
    std::unique_ptr<TForm1> window;
    VisitorsPage *page = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *identity = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *search = nullptr;
    QComboBox *visited = nullptr;
    QDateTimeEdit *timeIn = nullptr;
    DatePicker *day = nullptr;
    QPushButton *add = nullptr;
    QPushButton *leave = nullptr;
    QPushButton *remove = nullptr;
    DataGrid *grid = nullptr;

    // Logs in as admin with password secret unless told otherwise; the delete test passes another
    // account.
    explicit Page(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                  const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        // QVERIFY returns from the constructor on failure, leaving the remaining pointers null;
        // the failure is already recorded.
        QVERIFY(window);
        page = qobject_cast<VisitorsPage *>(openLedgerPage(*window, QStringLiteral("visitorsPage")));
        QVERIFY(page);
        name = control<QLineEdit>(page, "visitorName");
        identity = control<QLineEdit>(page, "visitorIdentity");
        phone = control<QLineEdit>(page, "visitorPhone");
        search = control<QLineEdit>(page, "visitorResidentSearch");
        visited = control<QComboBox>(page, "visitorResidentBox");
        timeIn = control<QDateTimeEdit>(page, "visitorTimeIn");
        day = control<DatePicker>(page, "visitorDay");
        add = control<QPushButton>(page, "visitorAddButton");
        leave = control<QPushButton>(page, "visitorLeaveButton");
        remove = control<QPushButton>(page, "visitorDeleteButton");
        grid = control<DataGrid>(page, "DBGridVisitors");
    }

    // Index of the shown row whose xingming cell equals the name, or -1 when no shown row has it.
    int rowOf(const QString &visitor) const
    {
        for (int shown = 0; shown < grid->shownRowCount(); ++shown)
            if (cellOf(grid, shown, QStringLiteral("xingming")) == visitor)
                return shown;
        return -1;
    }

    QStringList shownVisitors() const
    {
        QStringList names;
        for (int shown = 0; shown < grid->shownRowCount(); ++shown)
            names << cellOf(grid, shown, QStringLiteral("xingming"));
        return names;
    }
};

// Two rooms with three residents, one of them checked out.
void seedResidents(TestFolder &folder)
{
    addRoom(folder.db(), QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("201"));
    addRoom(folder.db(), QStringLiteral("1号楼"), QStringLiteral("3楼"), QStringLiteral("301"));
    addResident(folder.db(), QStringLiteral("李娜"), QStringLiteral("1号楼"), QStringLiteral("2楼"),
                QStringLiteral("201"), QString(), QStringLiteral("110101199003071234"));
    addResident(folder.db(), QStringLiteral("刘洋"), QStringLiteral("1号楼"), QStringLiteral("3楼"),
                QStringLiteral("301"), QString(), QStringLiteral("320102199511230018"));
    addResident(folder.db(), QStringLiteral("李强"), QStringLiteral("1号楼"), QStringLiteral("3楼"),
                QStringLiteral("301"), QStringLiteral("2016-05-01"), QStringLiteral("320102199511239999"));
}

// Id of the first resident row with that name, or 0 when there is none.
int idOf(const QSqlDatabase &db, const QString &xingming)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select id from ryxx where xingming=:x"),
                                {{QStringLiteral("x"), xingming}});
    return query.next() ? query.value(0).toInt() : 0;
}

void visit(const QSqlDatabase &db, const QString &visitor, const QString &resident, const QDateTime &in,
           const QDateTime &out = {})
{
    // addVisitor returns an empty string on success; any message fails the setup here.
    QCOMPARE(addVisitor(db, {visitor, QStringLiteral("110101198001010011"), QStringLiteral("13800000000"),
                             idOf(db, resident), in, QStringLiteral("admin")}),
             QString());
    if (out.isValid()) {
        // The highest id in fangke is the visit just added, as long as nothing else adds rows in
        // between.
        const int id = scalarInt(db, QStringLiteral("select max(id) from fangke"));
        QCOMPARE(stampLeaving(db, id, out, QStringLiteral("admin")), QString());
    }
}

int logRows(const QSqlDatabase &db)
{
    // 0 when no operation log exists yet, so counts can be compared before anything was logged.
    return hasOperationLog(db) ? scalarInt(db, QStringLiteral("select count(*) from caozuorizhi")) : 0;
}

QString pdfText(const QString &pdf)
{
    QProcess process;
    // With -layout the columns keep their places, and "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestVisitors : public QObject
{
    Q_OBJECT
private slots:
    void residentSearch_data();
    void residentSearch();
    void addVisit_data();
    void addVisit();
    void leaveStampsTimeOut();
    void deleteNeedsRightAndConfirmation_data();
    void deleteNeedsRightAndConfirmation();
    void dayListInsideFirstFilterAndFooter();
    void dayListPrints();
};

void TestVisitors::residentSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("everyone lodged") << QString()
                                     << QStringList{QStringLiteral("刘洋"), QStringLiteral("李娜")}
                                     << QString();
    QTest::newRow("part of a name") << QStringLiteral("李") << QStringList{QStringLiteral("李娜")}
                                    << QStringLiteral("李娜");
    // A part of 刘洋's identity number finds him as well as a part of a name does.
    QTest::newRow("identity number") << QStringLiteral("19951123") << QStringList{QStringLiteral("刘洋")}
                                     << QStringLiteral("刘洋");
    QTest::newRow("checked out") << QStringLiteral("李强") << QStringList{} << QString();
    // "%" finds nobody, so the search text is matched as plain text.
    QTest::newRow("wildcard taken literally") << QStringLiteral("%") << QStringList{} << QString();
}

void TestVisitors::residentSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    TestFolder folder;
    seedResidents(folder);
    Page page(folder);
    page.search->setText(text);
    QStringList names;
    for (int i = 0; i < page.visited->count(); ++i)
        names << page.visited->itemText(i).section(QChar(0x3000), 0, 0);
    QCOMPARE(names, offered);
    QCOMPARE(page.visited->currentText().section(QChar(0x3000), 0, 0), chosen);
}

void TestVisitors::addVisit_data()
{
    QTest::addColumn<QString>("visitor");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("resident"); // searched for
    QTest::addColumn<int>("minutesAhead");
    QTest::addColumn<QString>("message"); // empty: stored
    // The spaces around the name are dropped on storing, as the expected row below shows.
    QTest::newRow("stored") << QStringLiteral(" 赵敏 ") << QStringLiteral("110101198001010011")
                            << QStringLiteral("李娜") << -30 << QString();
    QTest::newRow("no name") << QString() << QStringLiteral("110101198001010011") << QStringLiteral("李娜")
                             << -30 << QStringLiteral("访客姓名没有输入");
    // An identity of spaces alone counts as not given.
    QTest::newRow("no identity") << QStringLiteral("赵敏") << QStringLiteral("  ") << QStringLiteral("李娜")
                                 << -30 << QStringLiteral("访客身份证号没有输入");
    // Searching 李强 offers nobody, so no resident is chosen.
    QTest::newRow("nobody visited") << QStringLiteral("赵敏") << QStringLiteral("110101198001010011")
                                    << QStringLiteral("李强") << -30 << QStringLiteral("被访人没有选择");
    QTest::newRow("in the future") << QStringLiteral("赵敏") << QStringLiteral("110101198001010011")
                                   << QStringLiteral("李娜") << 30
                                   << QStringLiteral("来访时间不能晚于现在！");
}

void TestVisitors::addVisit()
{
    QFETCH(QString, visitor);
    QFETCH(QString, identity);
    QFETCH(QString, resident);
    QFETCH(int, minutesAhead);
    QFETCH(QString, message);
    TestFolder folder;
    seedResidents(folder);
    Page page(folder);
    page.name->setText(visitor);
    page.identity->setText(identity);
    page.phone->setText(QStringLiteral("13912345678"));
    page.search->setText(resident);
    // Truncated to the whole minute, then moved by minutesAhead. -30 is half an hour ago, and 30
    // lies ahead and must be refused.
    const QDateTime in =
        QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), QTime::currentTime().minute()))
            .addSecs(60 * minutesAhead);
    page.timeIn->setDateTime(in);

    std::shared_ptr<ModalSeen> seen;
    if (!message.isEmpty())
        seen = answerModal(QStringLiteral("确定"));
    page.add->click();

    if (!message.isEmpty()) {
        QCOMPARE(seen->text, message);
        // A refused visit does not even create the table, and logs nothing.
        QVERIFY(!hasVisitorsTable(folder.db()));
        QCOMPARE(logRows(folder.db()), 0);
        // The form keeps its text after a refusal, so the operator can correct it.
        QCOMPARE(page.name->text(), visitor);
        return;
    }
    // All fields joined by '/' into one text per row. lksj is null until departure, and coalesce
    // turns it into '-'.
    QCOMPARE(
        selectTexts(folder.db(),
                    QStringLiteral("select xingming||'/'||sfz||'/'||dianhua||'/'||bfr||'/'||louhao||louceng||"
                                   "fangjianhao||'/'||lfsj||'/'||coalesce(lksj,'-')||'/'||czy from fangke")),
        QStringList{QStringLiteral("赵敏/110101198001010011/13912345678/李娜/1号楼2楼201/%1/-/admin")
                        .arg(formatStoredDateTime(in))});
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select ry_id from fangke")),
             idOf(folder.db(), QStringLiteral("李娜")));
    QCOMPARE(selectTexts(folder.db(),
                         QStringLiteral("select dongzuo||'/'||xingming||'/'||fangjianhao from caozuorizhi")),
             QStringList{QStringLiteral("访客登记/李娜/201")});
    QCOMPARE(page.shownVisitors(), QStringList{QStringLiteral("赵敏")});
    // A visit with no time out shows （未离开） in its lksj cell.
    QCOMPARE(cellOf(page.grid, 0, QStringLiteral("lksj")), QStringLiteral("（未离开）"));
    QCOMPARE(page.name->text(), QString());
    // A stored visit clears the form, including the resident choice.
    QCOMPARE(page.visited->currentIndex(), -1);
}

void TestVisitors::leaveStampsTimeOut()
{
    TestFolder folder;
    seedResidents(folder);
    // Ten minutes back, so both visits and the departure lie before now.
    const QDateTime morning = QDateTime::currentDateTime().addSecs(-600);
    visit(folder.db(), QStringLiteral("赵敏"), QStringLiteral("李娜"), morning, morning.addSecs(60));
    visit(folder.db(), QStringLiteral("周杰"), QStringLiteral("刘洋"), morning.addSecs(120));
    Page page(folder);
    page.day->setDate(morning.date());
    // The one still inside comes first and is current.
    QCOMPARE(page.shownVisitors(), (QStringList{QStringLiteral("周杰"), QStringLiteral("赵敏")}));

    // The two readings around the click bracket the stamped time.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    page.leave->click();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime out = parseStoredDateTime(
        scalar(folder.db(), QStringLiteral("select lksj from fangke where xingming='周杰'")).toString());
    QVERIFY2(out >= before && out <= after, qPrintable(formatStoredDateTime(out)));
    // The grid shows the same time as stored, in CellValue's form.
    QCOMPARE(cellOf(page.grid, page.rowOf(QStringLiteral("周杰")), QStringLiteral("lksj")),
             CellValue::dateTimeText(out));
    QCOMPARE(
        scalar(folder.db(), QStringLiteral("select dongzuo from caozuorizhi order by id desc")).toString(),
        QStringLiteral("访客离开"));

    // Stamped already: refused, the time kept.
    const int logBefore = logRows(folder.db());
    // 赵敏 was stamped when seeded.
    page.grid->setCurrentShownRow(page.rowOf(QStringLiteral("赵敏")));
    auto seen = answerModal(QStringLiteral("确定"));
    page.leave->click();
    QCOMPARE(seen->text, QStringLiteral("该访客已经离开了！"));
    QCOMPARE(scalar(folder.db(), QStringLiteral("select lksj from fangke where xingming='赵敏'")).toString(),
             formatStoredDateTime(morning.addSecs(60)));
    // A refused stamp adds no log row.
    QCOMPARE(logRows(folder.db()), logBefore);
}

void TestVisitors::deleteNeedsRightAndConfirmation_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList both = {QStringLiteral("周杰"), QStringLiteral("赵敏")};
    // clerk lacks the right, so no confirmation is asked and nothing is removed.
    QTest::newRow("without the right")
        << QStringLiteral("clerk") << QStringLiteral("确定") << QStringLiteral("没有删除权限！？") << both;
    QTest::newRow("cancelled") << QStringLiteral("admin") << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除！？") << both;
    QTest::newRow("confirmed") << QStringLiteral("admin") << QStringLiteral("确定")
                               << QStringLiteral("请确认要删除！？") << QStringList{QStringLiteral("周杰")};
}

void TestVisitors::deleteNeedsRightAndConfirmation()
{
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    // The two accounts differ only in the third argument; the rows below show which of them may
    // delete.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    seedResidents(folder);
    const QDateTime morning = QDateTime::currentDateTime().addSecs(-600);
    visit(folder.db(), QStringLiteral("赵敏"), QStringLiteral("李娜"), morning);
    visit(folder.db(), QStringLiteral("周杰"), QStringLiteral("刘洋"), morning);
    // Logs in with the password that matches the chosen account.
    Page page(folder, account,
              account == QStringLiteral("admin") ? QStringLiteral("secret") : QStringLiteral("pw"));
    page.grid->setCurrentShownRow(page.rowOf(QStringLiteral("赵敏")));
    const int logBefore = logRows(folder.db());

    auto seen = answerModal(answer);
    page.remove->click();

    QCOMPARE(seen->text, message);
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select xingming from fangke order by xingming")),
             remaining);
    QCOMPARE(page.grid->shownRowCount(), remaining.size());
    // Exactly one log row, only when a visit was actually removed.
    QCOMPARE(logRows(folder.db()) - logBefore, remaining.size() == 1 ? 1 : 0);
}

void TestVisitors::dayListInsideFirstFilterAndFooter()
{
    TestFolder folder;
    seedResidents(folder);
    const QDate day(2026, 3, 2);
    visit(folder.db(), QStringLiteral("赵敏"), QStringLiteral("李娜"), QDateTime(day, QTime(9, 0)),
          QDateTime(day, QTime(10, 0)));
    visit(folder.db(), QStringLiteral("周杰"), QStringLiteral("刘洋"), QDateTime(day, QTime(14, 0)),
          QDateTime(day, QTime(15, 0)));
    // Began the day before and has no time out, so it shows on every later day.
    visit(folder.db(), QStringLiteral("吴婷"), QStringLiteral("刘洋"),
          QDateTime(day.addDays(-1), QTime(20, 0)));
    // Falls on the day after, so it must stay out of the first day's list.
    visit(folder.db(), QStringLiteral("黄强"), QStringLiteral("李娜"), QDateTime(day.addDays(1), QTime(8, 0)),
          QDateTime(day.addDays(1), QTime(9, 0)));
    Page page(folder);
    page.day->setDate(day);

    // The day's visits, latest first, after the visitor still inside from the day before.
    QCOMPARE(page.shownVisitors(),
             (QStringList{QStringLiteral("吴婷"), QStringLiteral("周杰"), QStringLiteral("赵敏")}));
    QCOMPARE(footerOf(page.grid, QStringLiteral("lfsj")), QStringLiteral("共3人次"));
    // Filters the bfr column on 刘洋. The footer then counts only the rows still shown.
    page.grid->setFilterText(page.grid->columnOf(QStringLiteral("bfr")), QStringLiteral("刘洋"));
    QCOMPARE(page.shownVisitors(), (QStringList{QStringLiteral("吴婷"), QStringLiteral("周杰")}));
    QCOMPARE(footerOf(page.grid, QStringLiteral("lfsj")), QStringLiteral("共2人次"));

    // Without clearing, the bfr filter would also apply to the next day.
    page.grid->clearFilters();
    page.day->setDate(day.addDays(1));
    // 吴婷 is still inside, and 黄强 came on that day.
    QCOMPARE(page.shownVisitors(), (QStringList{QStringLiteral("吴婷"), QStringLiteral("黄强")}));
}

void TestVisitors::dayListPrints()
{
    TestFolder folder;
    seedResidents(folder);
    const QDate day(2026, 3, 2);
    visit(folder.db(), QStringLiteral("赵敏"), QStringLiteral("李娜"), QDateTime(day, QTime(9, 0)),
          QDateTime(day, QTime(10, 30)));
    visit(folder.db(), QStringLiteral("吴婷"), QStringLiteral("刘洋"),
          QDateTime(day.addDays(-1), QTime(20, 0)));
    visit(folder.db(), QStringLiteral("黄强"), QStringLiteral("李娜"), QDateTime(day.addDays(1), QTime(8, 0)),
          QDateTime(day.addDays(1), QTime(9, 0)));
    Page page(folder);
    // dayReport needs the report templates found under the resources folder of the source tree.
    page.page->setTemplateFolder(QString::fromLocal8Bit(qgetenv("QUORVEL_SOURCE_DIR")) +
                                 QStringLiteral("/resources"));
    page.day->setDate(day);

    QList<QStringList> rows;
    const ReportTemplateResult report = page.page->dayReport(&rows);
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.report.title, QStringLiteral("访客登记表（2026-03-02）"));
    // 吴婷 and 赵敏; 黄强's visit is on the next day.
    QCOMPARE(rows.size(), 2);
    // Times of the day alone; the visit begun the day before with its date; still inside: no time out.
    QCOMPARE(rows.at(0).first(), QStringLiteral("吴婷"));
    // Her time in is shown with its date because it lies outside the day.
    QVERIFY(rows.at(0).contains(QStringLiteral("2026-03-01 20:00:00")));
    // Column 8, the time out, is empty while she is inside.
    QCOMPARE(rows.at(0).at(8), QString());
    // Columns 7 and 8 of 赵敏's row hold the times alone, without the day.
    QCOMPARE(rows.at(1).mid(7, 2), (QStringList{QStringLiteral("09:00:00"), QStringLiteral("10:30:00")}));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("day.pdf"));
    QCOMPARE(saveReportPdf(report.report, rows, QDate(2026, 3, 3), pdf), QString());
    const QString text = pdfText(pdf);
    for (const QString &expected : {QStringLiteral("访客登记表（2026-03-02）"), QStringLiteral("赵敏"),
                                    QStringLiteral("吴婷"), QStringLiteral("共 2 人次")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    // The printed list holds only the day's rows, like the rows returned by dayReport.
    QVERIFY(!text.contains(QStringLiteral("黄强")));
}

QTEST_MAIN(TestVisitors)
#include "tst_visitors.moc"
