/*
 * Drives the late-returns ledger page through the real main window and checks its effect on the
 * database, the operation log and both grids. Each test makes a fresh TestFolder, seeds one room
 * with three residents, and some insert records straight through the store before the page is
 * built. Page logs in, opens the page and looks up its widgets by object name, so it must be built
 * after any seeding it should show. Any expected modal is answered by registering answerModal
 * before the click that raises it.
 */
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "latereturns/latereturnspage.h"
#include "latereturns/latereturnstore.h"
#include "ledgertab.h"
#include "oplog/oplogstore.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// Holds a logged-in window and pointers to the late-returns widgets; the pointers belong to the
// window, which the unique_ptr keeps alive for the Page's lifetime.
struct Page
{
    std::unique_ptr<TForm1> window;
    LateReturnsPage *page = nullptr;
    QLineEdit *search = nullptr;
    QComboBox *resident = nullptr;
    DatePicker *date = nullptr;
    QTimeEdit *time = nullptr;
    QLineEdit *reason = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    DatePicker *from = nullptr;
    DatePicker *to = nullptr;
    QPushButton *query = nullptr;
    DataGrid *grid = nullptr;
    DataGrid *counts = nullptr;

    explicit Page(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                  const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        QVERIFY(window);
        page = qobject_cast<LateReturnsPage *>(openLedgerPage(*window, QStringLiteral("lateReturnsPage")));
        QVERIFY(page);
        search = control<QLineEdit>(page, "lateResidentSearch");
        resident = control<QComboBox>(page, "lateResidentBox");
        date = control<DatePicker>(page, "lateDate");
        time = control<QTimeEdit>(page, "lateTime");
        reason = control<QLineEdit>(page, "lateReason");
        add = control<QPushButton>(page, "lateAddButton");
        remove = control<QPushButton>(page, "lateDeleteButton");
        from = control<DatePicker>(page, "lateFrom");
        to = control<DatePicker>(page, "lateTo");
        query = control<QPushButton>(page, "lateQueryButton");
        grid = control<DataGrid>(page, "DBGridLateReturns");
        counts = control<DataGrid>(page, "DBGridLateCounts");
    }

    // Both dates are set before the click, because the query reads the period only when the button
    // is pressed.
    void showPeriod(const QDate &first, const QDate &last)
    {
        from->setDate(first);
        to->setDate(last);
        query->click();
    }

    // Walks only the rows the grid currently shows, so a filter-row filter narrows the result.
    QStringList shown(const DataGrid *g, const QString &field) const
    {
        QStringList texts;
        for (int row = 0; row < g->shownRowCount(); ++row)
            texts << cellOf(g, row, field);
        return texts;
    }
};

// All three residents share one room; only the third gets a non-empty fifth argument, and the
// "checked out" case picks that resident.
void seedResidents(TestFolder &folder)
{
    addRoom(folder.db(), QStringLiteral("1号楼"), QStringLiteral("2楼"), QStringLiteral("201"));
    addResident(folder.db(), QStringLiteral("李娜"), QStringLiteral("1号楼"), QStringLiteral("2楼"),
                QStringLiteral("201"), QString(), QStringLiteral("110101199003071234"));
    addResident(folder.db(), QStringLiteral("刘洋"), QStringLiteral("1号楼"), QStringLiteral("2楼"),
                QStringLiteral("201"), QString(), QStringLiteral("320102199511230018"));
    addResident(folder.db(), QStringLiteral("李强"), QStringLiteral("1号楼"), QStringLiteral("2楼"),
                QStringLiteral("201"), QStringLiteral("2016-05-01"), QStringLiteral("320102199511239999"));
}

// Returns 0 when no resident has that name.
int idOf(const QSqlDatabase &db, const QString &xingming)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select id from ryxx where xingming=:x"),
                                {{QStringLiteral("x"), xingming}});
    return query.next() ? query.value(0).toInt() : 0;
}

void lateReturn(const QSqlDatabase &db, const QString &xingming, const QDateTime &when,
                const QString &reason = QStringLiteral("加班"))
{
    // An empty string from the store means the record was accepted; the operator is always
    // recorded as admin.
    QCOMPARE(addLateReturn(db, {idOf(db, xingming), when, reason, QStringLiteral("admin")}), QString());
}

int logRows(const QSqlDatabase &db)
{
    // Counts 0 while the log table does not exist yet, so a before/after difference works even
    // when nothing has been logged.
    return hasOperationLog(db) ? scalarInt(db, QStringLiteral("select count(*) from caozuorizhi")) : 0;
}

} // namespace

class TestLateReturns : public QObject
{
    Q_OBJECT
private slots:
    void addLateReturn_data();
    void addLateReturn();
    void countsPerResidentOverThePeriod();
    void periodBackwardsIsRefused();
    void deleteNeedsRightAndConfirmation_data();
    void deleteNeedsRightAndConfirmation();
};

void TestLateReturns::addLateReturn_data()
{
    QTest::addColumn<QString>("searched");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("reason");
    // A non-empty message is the text of the refusal dialog, and then nothing may be stored or
    // logged.
    QTest::addColumn<QString>("message"); // empty: stored
    // The surrounding spaces check that the stored reason is trimmed.
    QTest::newRow("by name") << QStringLiteral("刘洋") << -1 << QStringLiteral(" 聚餐 ") << QString();
    // The search text occurs only in the first resident's identity number, so the lookup matches
    // by number rather than by name; an empty reason is stored as null.
    QTest::newRow("by identity number") << QStringLiteral("0307") << -2 << QString() << QString();
    QTest::newRow("checked out") << QStringLiteral("李强") << -1 << QStringLiteral("聚餐")
                                 << QStringLiteral("晚归人员没有选择");
    // The placeholder is swapped in the test body for the real text, which contains tomorrow's
    // date.
    QTest::newRow("tomorrow") << QStringLiteral("刘洋") << 1 << QStringLiteral("聚餐")
                              << QStringLiteral("tomorrow");
    // One character past the store's 100-character bound.
    QTest::newRow("reason too long") << QStringLiteral("刘洋") << -1 << QString(101, QLatin1Char('x'))
                                     << QStringLiteral("晚归原因最多 100 个字！");
}

void TestLateReturns::addLateReturn()
{
    QFETCH(QString, searched);
    QFETCH(int, daysAhead);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    TestFolder folder;
    seedResidents(folder);
    Page page(folder);
    page.search->setText(searched);
    const QDate day = QDate::currentDate().addDays(daysAhead);
    page.date->setDate(day);
    page.time->setTime(QTime(23, 40));
    // The input caps what is typed; a longer text set directly still meets the store's bound.
    page.reason->setMaxLength(1000);
    page.reason->setText(reason);
    if (message == QStringLiteral("tomorrow"))
        message = QStringLiteral("晚归时间 %1 23:40:00 不能晚于现在！").arg(formatDate(day));

    std::shared_ptr<ModalSeen> seen;
    // The modal runs its own event loop, so the answer must be queued before the click or the
    // click would block.
    if (!message.isEmpty())
        seen = answerModal(QStringLiteral("确定"));
    page.add->click();

    if (!message.isEmpty()) {
        QCOMPARE(seen->text, message);
        // A refusal must not even create the table, which shows the check runs before anything is
        // written.
        QVERIFY(!hasLateReturnsTable(folder.db()));
        QCOMPARE(logRows(folder.db()), 0);
        return;
    }
    // The identity-number search resolves to the first resident; the others are found by their own
    // names.
    const QString who = searched == QStringLiteral("0307") ? QStringLiteral("李娜") : searched;
    // A null reason shows as "-", so the blank and the padded reasons both compare against the
    // trimmed text.
    QCOMPARE(selectTexts(folder.db(),
                         QStringLiteral("select xingming||'/'||sfz||'/'||louhao||louceng||fangjianhao||'/'||"
                                        "wgsj||'/'||coalesce(yuanyin,'-')||'/'||czy from wangui")),
             QStringList{QStringLiteral("%1/%2/1号楼2楼201/%3/%4/admin")
                             .arg(who,
                                  who == QStringLiteral("李娜") ? QStringLiteral("110101199003071234")
                                                                : QStringLiteral("320102199511230018"),
                                  formatStoredDateTime(QDateTime(day, QTime(23, 40))),
                                  reason.trimmed().isEmpty() ? QStringLiteral("-") : reason.trimmed())});
    QCOMPARE(scalarInt(folder.db(), QStringLiteral("select ry_id from wangui")), idOf(folder.db(), who));
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select dongzuo||'/'||xingming from caozuorizhi")),
             QStringList{QStringLiteral("晚归登记/") + who});
    // The new record is listed, the period stretched back to its day when it began later.
    QCOMPARE(page.shown(page.grid, QStringLiteral("xingming")), QStringList{who});
    // The new record is the only one, so the counts grid shows a single row with a count of 1.
    QCOMPARE(page.shown(page.counts, QStringLiteral("cishu")), QStringList{QStringLiteral("1")});
    // After a successful add the resident selection is cleared.
    QCOMPARE(page.resident->currentIndex(), -1);
}

void TestLateReturns::countsPerResidentOverThePeriod()
{
    TestFolder folder;
    seedResidents(folder);
    // Relative to the first date, the first resident returns at +0 23:10, +9 23:50 and +30 00:30,
    // and the second at +4 23:30 and -1 23:30.
    const QDate march(2026, 3, 1);
    lateReturn(folder.db(), QStringLiteral("李娜"), QDateTime(march, QTime(23, 10)));
    lateReturn(folder.db(), QStringLiteral("李娜"), QDateTime(march.addDays(9), QTime(23, 50)));
    lateReturn(folder.db(), QStringLiteral("李娜"), QDateTime(march.addDays(30), QTime(0, 30)));
    lateReturn(folder.db(), QStringLiteral("刘洋"), QDateTime(march.addDays(4), QTime(23, 30)));
    lateReturn(folder.db(), QStringLiteral("刘洋"), QDateTime(march.addDays(-1), QTime(23, 30)));
    Page page(folder);

    const struct
    {
        QDate first;
        QDate last;
        QStringList names;  // most first
        QStringList counts; // per name
        QString records;    // footer of the records
        QString sum;        // footer of the counts
    } periods[] = {
        {march,
         march.addDays(30),
         {QStringLiteral("李娜"), QStringLiteral("刘洋")},
         {QStringLiteral("3"), QStringLiteral("1")},
         QStringLiteral("共4次"),
         QStringLiteral("4")},
        // The last day counts whole: a return at 23:50 on the 10th is in a period that ends on the 10th.
        {march,
         march.addDays(9),
         {QStringLiteral("李娜"), QStringLiteral("刘洋")},
         {QStringLiteral("2"), QStringLiteral("1")},
         QStringLiteral("共3次"),
         QStringLiteral("3")},
        {march.addDays(-1),
         march.addDays(-1),
         {QStringLiteral("刘洋")},
         {QStringLiteral("1")},
         QStringLiteral("共1次"),
         QStringLiteral("1")},
        {march.addDays(40), march.addDays(50), {}, {}, QStringLiteral("共0次"), QStringLiteral("0")},
    };
    for (const auto &p : periods) {
        page.showPeriod(p.first, p.last);
        QCOMPARE(page.shown(page.counts, QStringLiteral("xingming")), p.names);
        QCOMPARE(page.shown(page.counts, QStringLiteral("cishu")), p.counts);
        QCOMPARE(footerOf(page.grid, QStringLiteral("wgsj")), p.records);
        QCOMPARE(footerOf(page.counts, QStringLiteral("cishu")), p.sum);
    }

    // The records' filter row narrows the records; the counts stay those of the period.
    page.showPeriod(march, march.addDays(30));
    // Only the second resident's +4 return survives the filter; the counts grid is not affected by
    // it.
    page.grid->setFilterText(page.grid->columnOf(QStringLiteral("xingming")), QStringLiteral("刘洋"));
    QCOMPARE(footerOf(page.grid, QStringLiteral("wgsj")), QStringLiteral("共1次"));
    QCOMPARE(page.shown(page.grid, QStringLiteral("wgsj")),
             QStringList{QStringLiteral("2026-03-05 23:30:00")});
}

void TestLateReturns::periodBackwardsIsRefused()
{
    TestFolder folder;
    seedResidents(folder);
    // One record at 23:10 is enough to tell whether the grid keeps its earlier result.
    lateReturn(folder.db(), QStringLiteral("李娜"), QDateTime(QDate(2026, 3, 1), QTime(23, 10)));
    Page page(folder);
    page.showPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    QCOMPARE(page.grid->shownRowCount(), 1);

    // Moving the start past the unchanged end makes the period run backwards.
    page.from->setDate(QDate(2026, 3, 2));
    auto seen = answerModal(QStringLiteral("确定"));
    page.query->click();
    QCOMPARE(seen->text, QStringLiteral("开始日期不能晚于结束日期！"));
    // The refused query leaves the earlier listing in place rather than clearing it.
    QCOMPARE(page.grid->shownRowCount(), 1);
}

void TestLateReturns::deleteNeedsRightAndConfirmation_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList both = {QStringLiteral("刘洋"), QStringLiteral("李娜")};
    // The clerk account differs from admin only in its third addAccount argument, and the delete
    // attempt is refused before any confirmation.
    QTest::newRow("without the right")
        << QStringLiteral("clerk") << QStringLiteral("确定") << QStringLiteral("没有删除权限！？") << both;
    // Admin is asked to confirm, but cancelling leaves both records.
    QTest::newRow("cancelled") << QStringLiteral("admin") << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除！？") << both;
    QTest::newRow("confirmed") << QStringLiteral("admin") << QStringLiteral("确定")
                               << QStringLiteral("请确认要删除！？") << QStringList{QStringLiteral("刘洋")};
}

void TestLateReturns::deleteNeedsRightAndConfirmation()
{
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    // Accounts are added before seeding so that login can use them when Page is built.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    seedResidents(folder);
    const QDate day(2026, 3, 1);
    lateReturn(folder.db(), QStringLiteral("李娜"), QDateTime(day, QTime(23, 10)));
    lateReturn(folder.db(), QStringLiteral("刘洋"), QDateTime(day, QTime(23, 20)));
    Page page(folder, account,
              account == QStringLiteral("admin") ? QStringLiteral("secret") : QStringLiteral("pw"));
    page.showPeriod(day, day);
    // Latest first: 刘洋, then 李娜.
    page.grid->setCurrentShownRow(1);
    const int logBefore = logRows(folder.db());

    // The same queued answer serves either dialog, the missing-right notice or the confirmation.
    auto seen = answerModal(answer);
    page.remove->click();

    QCOMPARE(seen->text, message);
    QCOMPARE(selectTexts(folder.db(), QStringLiteral("select xingming from wangui order by xingming")),
             remaining);
    QCOMPARE(page.grid->shownRowCount(), remaining.size());
    // Exactly one log row is added only when a record was really deleted; a refusal or a cancel
    // logs nothing.
    QCOMPARE(logRows(folder.db()) - logBefore, remaining.size() == 1 ? 1 : 0);
}

QTEST_MAIN(TestLateReturns)
#include "tst_latereturns.moc"
