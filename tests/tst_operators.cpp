/*
 * Drives the main window through clicks and answered dialogs, then checks the accounts table and
 * the log table in the database behind it. Office builds a test folder holding an administrator
 * and a clerk and starts the window logged in as the account it is given. Its helpers click a
 * right's tick in the accounts grid and read rights and log counts straight from SQL, not from the
 * screen. Each dialog answer is set up with answerModal or answerModals before the click that
 * opens the dialog, so it is in place when the dialog shows.
 */
#include "accounts/accountpanel.h"
#include "accounts/accountstore.h"
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "oplog/oplogpage.h"
#include "testsupport.h"
#include "ui/datepicker.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Given to the clerk by Office, and used again wherever a test logs in as the clerk.
const QString clerkPassword = QStringLiteral("first1");

struct Office
{
    // Declared before window, so the window is destroyed first and the folder's database outlives
    // it.
    TestFolder folder;
    std::unique_ptr<TForm1> window;

    // Both accounts exist before the window starts, so either one can log in here. The
    // administrator gets both numeric flags set and the clerk neither, which the tests read back
    // as the del and rygl rights.
    explicit Office(const QString &account = QStringLiteral("admin"),
                    const QString &password = QStringLiteral("secret"))
    {
        folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
        folder.addAccount(QStringLiteral("clerk"), clerkPassword, 0, 0);
        window = startMainWindow(folder, account, password);
    }

    // Searches every child of the window by object name. It returns null when no child of type T
    // has that name.
    template <typename T = QWidget> T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    AccountPanel *accounts() const { return find<AccountPanel>("suiPanel1"); }

    // Clicks the tick of a right in the accounts grid, on the account's row.
    void clickRight(const QString &account, const QString &field) const
    {
        // Only shown rows are searched, so the account must be visible in the grid when this is
        // called.
        DataGrid *grid = accounts()->grid();
        auto *view = grid->findChild<QTableView *>();
        for (int row = 0; row < grid->shownRowCount(); ++row) {
            if (cellOf(grid, row, QStringLiteral("zhanghao")) != account)
                continue;
            const QModelIndex index = view->model()->index(row, grid->columnOf(field));
            // Scrolled first, because a cell outside the viewport gives a point the click would
            // miss.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return;
        }
        // QFAIL marks the test failed, but it returns only from this helper.
        QFAIL("no such account in the grid");
    }

    // Reads the stored flag, so only a committed change shows here. field must be a column of
    // zhanghao.
    int right(const QString &account, const QString &field)
    {
        return scalarInt(folder.db(),
                         QStringLiteral("select %1 from zhanghao where zhanghao='%2'").arg(field, account));
    }

    // Only for use once the log table exists. Tests that expect no logged write look the table up
    // in sqlite_master instead.
    int logRows() { return scalarInt(folder.db(), QStringLiteral("select count(*) from caozuorizhi")); }
};

// The old-password box is filled only when the dialog has one, so the same filler serves the
// own-password dialog and the reset dialog.
void fillPasswords(QWidget *dialog, const QString &old, const QString &password, const QString &again)
{
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("oldPassword")))
        edit->setText(old);
    dialog->findChild<QLineEdit *>(QStringLiteral("newPassword"))->setText(password);
    dialog->findChild<QLineEdit *>(QStringLiteral("newPasswordAgain"))->setText(again);
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void rightsTakeEffectAfterSwitchUser();
    void switchCancelledKeepsOperator();
    void lastManagerKeepsTheRight();
    void ownPasswordChange_data();
    void ownPasswordChange();
    void resetPasswordOfSelectedAccount();
    void logPageListsTheDays();
};

// The tick is changed with 确定; the clerk's new right holds once the clerk logs in through 切换用户, and
// the panels of 帐号管理 are gone for the clerk.
void TestOperators::rightsTakeEffectAfterSwitchUser()
{
    Office office;
    // Opens the settings view, so the accounts panel and its grid are on screen before the tick is
    // clicked.
    office.window->settingsClick();
    // The confirmation is answered with 确定, and its text is kept in seen to check that it names
    // the clerk.
    auto seen = answerModal(QStringLiteral("确定"));
    office.clickRight(QStringLiteral("clerk"), QStringLiteral("del"));
    QVERIFY(seen->text.contains(QStringLiteral("clerk")));
    QCOMPARE(office.right(QStringLiteral("clerk"), QStringLiteral("del")), 1);
    // One confirmed change gives exactly one log row.
    QCOMPARE(office.logRows(), 1);
    QCOMPARE(cellOf(office.accounts()->grid(), 1, QStringLiteral("zhanghao")), QStringLiteral("clerk"));

    // 取消 changes nothing.
    answerModal(QStringLiteral("取消"));
    // Answered with 取消, so the rygl flag stays 0 and the log keeps its single row.
    office.clickRight(QStringLiteral("clerk"), QStringLiteral("rygl"));
    QCOMPARE(office.right(QStringLiteral("clerk"), QStringLiteral("rygl")), 0);
    QCOMPARE(office.logRows(), 1);

    // The answer for the login dialog that switchUser opens. The clerk's rights take effect from
    // this login on.
    scheduleLogin(QStringLiteral("clerk"), clerkPassword);
    office.window->switchUser();
    QCOMPARE(office.window->loginState().account, QStringLiteral("clerk"));
    QVERIFY(office.window->loginState().mayDelete());
    // The clerk never got rygl, so account management is denied: the accounts panel, the backup
    // panel and the log tab are all hidden.
    QVERIFY(!office.window->loginState().mayManageAccounts());
    QCOMPARE(office.find<QLabel>("Panel7")->text(), QStringLiteral("当前帐号:clerk"));
    QVERIFY(office.accounts()->isHidden());
    QVERIFY(office.find("backupPanel")->isHidden());
    auto *tabs = office.find<QTabWidget>("settingsTabs");
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(office.find("oplogPage"))));

    // Back to the administrator: everything is there again.
    scheduleLogin(QStringLiteral("admin"), QStringLiteral("secret"));
    // The administrator's login restores the panels and the log tab, and the grid lists both
    // accounts again.
    office.window->switchUser();
    office.window->settingsClick();
    QVERIFY(!office.accounts()->isHidden());
    QCOMPARE(office.accounts()->grid()->shownRowCount(), 2);
    QVERIFY(tabs->isTabVisible(tabs->indexOf(office.find("oplogPage"))));
}

void TestOperators::switchCancelledKeepsOperator()
{
    Office office;
    // The cancel button of this login dialog reads 取 消, with a space. Cancelling keeps the
    // administrator, with the same rights and status label.
    answerModal(QStringLiteral("取 消"));
    office.window->switchUser();
    QCOMPARE(office.window->loginState().account, QStringLiteral("admin"));
    QVERIFY(office.window->loginState().mayManageAccounts());
    QCOMPARE(office.find<QLabel>("Panel7")->text(), QStringLiteral("当前帐号:admin"));
}

// Refused before any question, and nothing written.
void TestOperators::lastManagerKeepsTheRight()
{
    Office office;
    office.window->settingsClick();
    auto seen = answerModal(QStringLiteral("确定"));
    // Taking rygl from the only account that holds it is refused before any confirmation. The flag
    // stays 1.
    office.clickRight(QStringLiteral("admin"), QStringLiteral("rygl"));
    QVERIFY2(seen->text.contains(QStringLiteral("最后一个有帐号管理权限")), qPrintable(seen->text));
    QCOMPARE(office.right(QStringLiteral("admin"), QStringLiteral("rygl")), 1);
    // The log table itself is looked for, because a refusal must not even create it.
    QCOMPARE(scalarInt(office.folder.db(),
                       QStringLiteral("select count(*) from sqlite_master where name='caozuorizhi'")),
             0);
}

// The message is the text of the second dialog: one success and four refusals, for a wrong old
// password, a short new one, a mismatched repeat and an empty old one.
void TestOperators::ownPasswordChange_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong old") << QStringLiteral("wrong1") << QStringLiteral("abcdef")
                               << QStringLiteral("abcdef") << QStringLiteral("原密码不正确！");
    // abc12 has five characters, one short of the six the message asks for.
    QTest::newRow("too short") << QStringLiteral("first1") << QStringLiteral("abc12")
                               << QStringLiteral("abc12") << QStringLiteral("新密码至少要6个字符！");
    QTest::newRow("differ") << QStringLiteral("first1") << QStringLiteral("abcdef")
                            << QStringLiteral("abcdeg")
                            << QStringLiteral("两次输入的新密码不一致，请重新输入！");
    QTest::newRow("no old") << QStringLiteral("") << QStringLiteral("abcdef") << QStringLiteral("abcdef")
                            << QStringLiteral("原密码没有输入！");
    QTest::newRow("changed") << QStringLiteral("first1") << QStringLiteral("abcdef")
                             << QStringLiteral("abcdef")
                             << QStringLiteral("密码已修改，下次登录请使用新密码。");
}

// Every operator changes their own password; a refusal keeps the dialog open and the old password.
void TestOperators::ownPasswordChange()
{
    QFETCH(QString, old);
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, message);
    // Logged in as the clerk, so the dialog changes the clerk's own password.
    Office office(QStringLiteral("clerk"), clerkPassword);
    // Only the success message starts with 密码已修改; every other row is a refusal.
    const bool changes = message.startsWith(QStringLiteral("密码已修改"));
    QList<std::shared_ptr<ModalSeen>> seen;
    // The first 确定 fills and submits the password dialog. The second closes the message, whose
    // text lands in seen at index 1.
    QList<ModalStep> steps = {
        {QStringLiteral("确定"), [&](QWidget *dialog) { fillPasswords(dialog, old, password, again); }},
        {QStringLiteral("确定"), {}},
    };
    // A refusal leaves the password dialog open, so a third answer, 取消, closes it.
    if (!changes)
        steps.append({QStringLiteral("取消"), {}});
    answerModals(steps, &seen);
    office.find<QToolButton>("changePassword")->click();
    QCOMPARE(seen.at(1)->text, message);
    QSqlDatabase db = office.folder.db();
    // Exactly one password logs in afterwards: the new one on success, the old one after a
    // refusal.
    QCOMPARE(bool(checkLogin(db, QStringLiteral("clerk"), password)), changes);
    QCOMPARE(bool(checkLogin(db, QStringLiteral("clerk"), clerkPassword)), !changes);
    // Only the success creates the log table; a refusal writes nothing.
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from sqlite_master where name='caozuorizhi'")),
             changes ? 1 : 0);
}

void TestOperators::resetPasswordOfSelectedAccount()
{
    Office office;
    office.window->settingsClick();
    // Shown row 1 is the clerk, so the reset is for the clerk and not for the logged-in
    // administrator.
    office.accounts()->grid()->setCurrentShownRow(1);
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals({{QStringLiteral("确定"),
                   [](QWidget *dialog) {
                       fillPasswords(dialog, {}, QStringLiteral("reset99"), QStringLiteral("reset99"));
                   }},
                  {QStringLiteral("确定"), {}}},
                 &seen);
    office.find<QPushButton>("resetPassword")->click();
    QCOMPARE(seen.at(1)->text, QStringLiteral("帐号“clerk”的密码已重置。"));
    // The confirmation comes in the dialog named notice.
    QCOMPARE(seen.at(1)->objectName, QStringLiteral("notice"));
    QSqlDatabase db = office.folder.db();
    QVERIFY(checkLogin(db, QStringLiteral("clerk"), QStringLiteral("reset99")));
    // The log row names the administrator who reset the password, not the clerk whose password
    // changed.
    QCOMPARE(scalar(db, QStringLiteral("select zhanghao from caozuorizhi")).toString(),
             QStringLiteral("admin"));
    // The new password must not appear in the log text.
    QVERIFY(!scalar(db, QStringLiteral("select neirong from caozuorizhi"))
                 .toString()
                 .contains(QStringLiteral("reset99")));
}

// The page lists the picked days only, newest first, filters and exports what it shows.
void TestOperators::logPageListsTheDays()
{
    Office office;
    QSqlDatabase db = office.folder.db();
    const int clerk = scalarInt(db, QStringLiteral("select id from zhanghao where zhanghao='clerk'"));
    // An empty result means the store accepted the write. The delete and the add each log one row,
    // and the delete's row has id 1.
    QCOMPARE(deleteAccount(db, clerk, QStringLiteral("admin")), QString());
    QCOMPARE(addAccountFromForm(db, QStringLiteral("clerk2"), QStringLiteral("pw0001"), false, false,
                                QStringLiteral("admin")),
             QString());
    // A row of an earlier day, outside the default range.
    runChange(db, QStringLiteral("update caozuorizhi set sj=:sj where id=1"),
              {{QStringLiteral("sj"), QDateTime(QDate::currentDate().addDays(-40), QTime(9, 0))}});

    office.window->settingsClick();
    auto *tabs = office.find<QTabWidget>("settingsTabs");
    auto *page = office.find<OpLogPage>("oplogPage");
    tabs->setCurrentWidget(page);
    DataGrid *grid = page->grid();
    // The default range leaves out the row moved 40 days back, so only the clerk2 row shows.
    QCOMPARE(grid->shownRowCount(), 1);
    QVERIFY(cellOf(grid, 0, QStringLiteral("neirong")).contains(QStringLiteral("clerk2")));
    // A start 60 days back takes in the older row, which shows second because the newest comes
    // first.
    page->fromPicker()->setDate(QDate::currentDate().addDays(-60));
    office.find<QPushButton>("oplogQuery")->click();
    QCOMPARE(grid->shownRowCount(), 2);
    QVERIFY(cellOf(grid, 1, QStringLiteral("neirong")).contains(QStringLiteral("删除帐号")));
    // The filter on the content column hides the clerk2 row, so one row is left to export.
    grid->setFilterText(grid->columnOf(QStringLiteral("neirong")), QStringLiteral("删除帐号"));
    QCOMPARE(grid->shownRowCount(), 1);
    QCOMPARE(grid->exporter()->title(), QStringLiteral("操作日志"));
    // The export writes what the grid shows.
    const QString csv = office.folder.path() + QStringLiteral("/log.csv");
    // The file holds the filtered row and the header 内容, but not the hidden clerk2 row.
    QVERIFY(grid->exporter()->exportTo(csv, ExportFormat::Csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    QVERIFY(exported.contains(QStringLiteral("删除帐号“clerk”")));
    QVERIFY(!exported.contains(QStringLiteral("clerk2")));
    QVERIFY(exported.contains(QStringLiteral("内容")));

    // From after to is refused and the list stays.
    page->fromPicker()->setDate(QDate::currentDate().addDays(1));
    // A start of tomorrow is later than the end, so the query is refused with a message and the
    // filtered list keeps its one row.
    auto seen = answerModal(QStringLiteral("确定"));
    office.find<QPushButton>("oplogQuery")->click();
    QCOMPARE(seen->text, QStringLiteral("开始日期不能晚于结束日期！"));
    QCOMPARE(grid->shownRowCount(), 1);
}

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
