/*
 * Tests the account panel on the settings page of a logged-in main window: adding accounts with
 * their rights, refusing incomplete input, storing passwords only as hashes, masking the password
 * input and deleting accounts. Each test builds a fresh TestFolder and opens a Panel on it. Panel
 * logs in through startMainWindow, opens the settings page and looks up the panel's controls by
 * object name. The tests drive those controls, answer any message box through answerModal, and
 * then check both the grid and the zhanghao table read straight from the folder's database.
 */
#include "accounts/accountstore.h"
#include "accounts/passwordhash.h"
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Counts the rows of zhanghao in the database itself, so the check does not depend on what the
// grid shows.
int accountRows(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("select count(*) from zhanghao")).toInt();
}

// Ordering by id keeps the result stable, so tests can compare it with a fixed list.
QStringList accountNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query = runSelect(db, QStringLiteral("select zhanghao from zhanghao order by id"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The account panel of a logged-in main window, on the settings page.
struct Panel
{
    // Owns the window; every pointer below points to one of its children and is valid only while
    // it lives.
    std::unique_ptr<TForm1> window;
    QWidget *panel = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *password = nullptr;
    QCheckBox *show = nullptr;
    QCheckBox *mayDelete = nullptr;
    QCheckBox *mayManage = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    DataGrid *grid = nullptr;

    // A failed login ends the whole run with qFatal. Clicking RzMenuButton3 first opens the
    // settings page, and only then are the controls looked up in suiPanel1.
    explicit Panel(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                   const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        if (!window)
            qFatal("login as %s failed", qPrintable(account));
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
        panel = window->findChild<QWidget *>(QStringLiteral("suiPanel1"));
        name = find<QLineEdit>("ds");
        // this-> is needed because the password parameter hides the member of the same name.
        this->password = find<QLineEdit>("xyj");
        show = find<QCheckBox>("xyjShow");
        mayDelete = find<QCheckBox>("suiCheckBox1");
        mayManage = find<QCheckBox>("suiCheckBox2");
        add = find<QPushButton>("RzBitBtn14");
        remove = find<QPushButton>("RzBitBtn15");
        grid = find<DataGrid>("DBGridEh2");
    }

    // Searches only inside the panel. A missing panel or control stops the run, so no test ever
    // receives a null pointer.
    template <typename T> T *find(const char *objectName) const
    {
        T *widget = panel ? panel->findChild<T *>(QString::fromLatin1(objectName)) : nullptr;
        if (!widget)
            qFatal("control %s not found in the account panel", objectName);
        return widget;
    }

    // Every text the grid shows, row by row.
    QStringList shownTexts() const
    {
        QStringList texts;
        // Reads through the view's model, so the texts are the displayed ones, masked cells
        // included, not the stored values.
        const QAbstractItemModel *model = grid->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->index(row, column).data().toString();
        return texts;
    }
};

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT
private slots:
    void addedAccountLogsInWithItsRights_data();
    void addedAccountLogsInWithItsRights();
    void incompleteInputIsRefused_data();
    void incompleteInputIsRefused();
    void passwordIsHashedAndNeverShown();
    void passwordInputMasksWithToggle();
    void gridListsAccountsPlainly();
    void deleteAccount_data();
    void deleteAccount();
    void panelLockedWithoutRight();
};

// Every row uses the same name; the rows vary only the two rights, each on its own.
void TestAccounts::addedAccountLogsInWithItsRights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("del");
    QTest::addColumn<bool>("rygl");
    QTest::newRow("both rights") << QStringLiteral("张三") << true << true;
    QTest::newRow("no right") << QStringLiteral("张三") << false << false;
    QTest::newRow("delete only") << QStringLiteral("张三") << true << false;
}

void TestAccounts::addedAccountLogsInWithItsRights()
{
    QFETCH(QString, name);
    QFETCH(bool, del);
    QFETCH(bool, rygl);
    TestFolder folder;
    {
        Panel panel(folder);
        QCOMPARE(panel.grid->shownRowCount(), 1);
        // The spaces around name and password check that adding trims both: the stored name is
        // compared unpadded below, and the next login uses "pw0001" without spaces.
        panel.name->setText(QLatin1Char(' ') + name + QLatin1Char(' '));
        panel.password->setText(QStringLiteral(" pw0001 "));
        panel.mayDelete->setChecked(del);
        panel.mayManage->setChecked(rygl);

        panel.add->click();

        // A successful add clears both inputs and both rights, and the grid grows from one row to
        // two.
        QCOMPARE(panel.name->text(), QString());
        QCOMPARE(panel.password->text(), QString());
        QVERIFY(!panel.mayDelete->isChecked());
        QVERIFY(!panel.mayManage->isChecked());
        QCOMPARE(panel.grid->shownRowCount(), 2);
        QCOMPARE(panel.grid->currentSourceRow(), 0);
        // The operator already logged in keeps the rights of the login.
        QCOMPARE(panel.window->loginState().account, QStringLiteral("admin"));
    }
    // Checked after the block, once the first window has been destroyed.
    QCOMPARE(accountNames(folder.db()), (QStringList{QStringLiteral("admin"), name}));

    // The next start lists the account and logs it in with exactly those rights.
    std::unique_ptr<TForm1> next = startMainWindow(folder, name, QStringLiteral("pw0001"));
    // A null window means the login with the new account was refused.
    QVERIFY(next);
    QCOMPARE(next->loginState().account, name);
    QCOMPARE(next->loginState().mayDelete(), del);
    QCOMPARE(next->loginState().mayManageAccounts(), rygl);
    auto *panel = next->findChild<QWidget *>(QStringLiteral("suiPanel1"));
    // Whether the panel is shown and the grid is enabled follows the account-management right that
    // was stored.
    QCOMPARE(panel->isHidden(), !rygl);
    QCOMPARE(panel->findChild<DataGrid *>(QStringLiteral("DBGridEh2"))->isEnabled(), rygl);
}

// Blank-only input counts as empty. In the last row " abcde " has 7 characters but only 5 after
// trimming, so length is judged on the trimmed text.
void TestAccounts::incompleteInputIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString noName = QStringLiteral("帐号没有输入！");
    const QString noPassword = QStringLiteral("密码没有输入！");
    QTest::newRow("no name") << QString() << QStringLiteral("pw0001") << noName;
    QTest::newRow("no password") << QStringLiteral("clerk") << QString() << noPassword;
    QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("pw0001") << noName;
    QTest::newRow("password of blanks") << QStringLiteral("clerk") << QStringLiteral("  ") << noPassword;
    // The rule of a changed or reset password.
    QTest::newRow("password of 5") << QStringLiteral("clerk") << QStringLiteral(" abcde ")
                                   << QStringLiteral("密码至少要6个字符！");
}

void TestAccounts::incompleteInputIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TestFolder folder;
    Panel panel(folder);
    panel.name->setText(name);
    panel.password->setText(password);
    // Set only to show afterwards that a refused add leaves the checkbox as it was.
    panel.mayDelete->setChecked(true);

    // Set up before the click, so the message box raised inside the click is answered with that
    // button and its text is recorded.
    auto seen = answerModal(QStringLiteral("确定"));
    panel.add->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);

    // Only the starting account remains; nothing was written.
    QCOMPARE(accountRows(folder.db()), 1);
    // A refusal keeps the typed text, untrimmed, so the user can correct it.
    QCOMPARE(panel.name->text(), name);
    QCOMPARE(panel.password->text(), password);
    QVERIFY(panel.mayDelete->isChecked());
    // The store-level call given the same input also gives a non-empty result, so the rule is not
    // held only by the form.
    QVERIFY(!addAccountFromForm(folder.db(), name, password, true, true, QStringLiteral("admin")).isEmpty());
}

void TestAccounts::passwordIsHashedAndNeverShown()
{
    TestFolder folder;
    Panel panel(folder);
    panel.name->setText(QStringLiteral("clerk"));
    panel.password->setText(QStringLiteral("open sesame"));
    panel.add->click();

    const QString stored =
        scalar(folder.db(), QStringLiteral("select mima from zhanghao where zhanghao='clerk'")).toString();
    // On failure, QVERIFY2 prints the stored value.
    QVERIFY2(isPasswordHash(stored), qPrintable(stored));
    QVERIFY(verifyPassword(stored, QStringLiteral("open sesame")));

    const QStringList texts = panel.shownTexts();
    QVERIFY(texts.contains(QStringLiteral("clerk")));
    // Two masked cells, one for each account, admin and clerk.
    QCOMPARE(texts.count(QStringLiteral("******")), 2);
    for (const QString &text : texts) {
        // No cell shows a hash or the plain password of either account.
        QVERIFY2(!text.contains(QStringLiteral("$argon2")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("sesame")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
    }
}

void TestAccounts::passwordInputMasksWithToggle()
{
    TestFolder folder;
    Panel panel(folder);
    QCOMPARE(panel.password->echoMode(), QLineEdit::Password);
    QCOMPARE(panel.show->text(), QStringLiteral("显示"));
    // A real mouse click, so the toggle is driven through the checkbox's own signal path.
    QTest::mouseClick(panel.show, Qt::LeftButton);
    QCOMPARE(panel.password->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(panel.show, Qt::LeftButton);
    QCOMPARE(panel.password->echoMode(), QLineEdit::Password);

    // After an add the input is masked again.
    panel.show->setChecked(true);
    panel.name->setText(QStringLiteral("clerk"));
    panel.password->setText(QStringLiteral("pw0001"));
    panel.add->click();
    // The input is masked even though the show checkbox was checked before the add.
    QCOMPARE(panel.password->echoMode(), QLineEdit::Password);
}

void TestAccounts::gridListsAccountsPlainly()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    Panel panel(folder);

    QStringList titles;
    // Appending "[x]" to checkbox columns lets one comparison check both the titles and the kind
    // of each column.
    for (const GridColumn &column : panel.grid->columns())
        titles << column.title + (column.checkBox ? QStringLiteral("[x]") : QString());
    QCOMPARE(titles, (QStringList{QStringLiteral("帐号"), QStringLiteral("密码"), QStringLiteral("删除[x]"),
                                  QStringLiteral("帐号管理[x]"), QStringLiteral("查看个人信息[x]")}));
    // Only a range is required, leaving room for style-dependent widths.
    QVERIFY(panel.panel->width() >= 300 && panel.panel->width() <= 360);

    // Stored order, no sorting by a title click, no footer row.
    QHeaderView *header = panel.grid->view()->horizontalHeader();
    // logicalIndex(0) picks the leftmost column as shown. The click lands 5 pixels inside it, at
    // mid-height of the header.
    const int firstColumn = header->logicalIndex(0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(firstColumn) + 5, header->height() / 2));
    QVERIFY(panel.grid->sortColumns().isEmpty());
    // The first row is still admin, so the click did not reorder the rows.
    QCOMPARE(panel.grid->table()->text(0, QStringLiteral("zhanghao")), QStringLiteral("admin"));
    auto *footer = panel.grid->findChild<QWidget *>(QStringLiteral("footer"));
    QVERIFY(footer && footer->isHidden());
}

void TestAccounts::deleteAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("onlyOne");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList both = {QStringLiteral("admin"), QStringLiteral("clerk")};
    // clerk is added with 0 as its first flag, and deleting is refused for it before any question.
    QTest::newRow("without the right") << QStringLiteral("clerk") << false << QStringLiteral("确定")
                                       << QStringLiteral("没有删除权限！？") << both;
    // Answering the confirmation with the cancel button keeps both accounts.
    QTest::newRow("cancelled") << QStringLiteral("admin") << false << QStringLiteral("取消")
                               << QStringLiteral("请确认要删除！？") << both;
    QTest::newRow("confirmed") << QStringLiteral("admin") << false << QStringLiteral("确定")
                               << QStringLiteral("请确认要删除！？") << QStringList{QStringLiteral("admin")};
    // Refused before the question: the last account, and the one logged in.
    QTest::newRow("last account") << QStringLiteral("admin") << true << QStringLiteral("确定")
                                  << QStringLiteral("帐号“admin”是最后一个帐号，不能删除！")
                                  << QStringList{QStringLiteral("admin")};
}

void TestAccounts::deleteAccount()
{
    QFETCH(QString, account);
    QFETCH(bool, onlyOne);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    if (!onlyOne)
        folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 1);
    // Picks the password that goes with the chosen account.
    Panel panel(folder, account,
                account == QStringLiteral("admin") ? QStringLiteral("secret") : QStringLiteral("pw"));
    // Selects the last shown row: clerk when there are two accounts, admin when it is the only
    // one.
    panel.grid->setCurrentShownRow(panel.grid->shownRowCount() - 1);

    auto seen = answerModal(answer);
    panel.remove->click();

    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message);
    QCOMPARE(accountNames(folder.db()), remaining);
    // The grid is reloaded to match what the table holds after the answer.
    QCOMPARE(panel.grid->shownRowCount(), remaining.size());
}

void TestAccounts::panelLockedWithoutRight()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    // clerk has 1 and 0 as its flags, the reverse of the clerk in the tests above.
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 1, 0);
    Panel panel(folder, QStringLiteral("clerk"), QStringLiteral("pw"));

    QVERIFY(panel.panel->isHidden());
    QVERIFY(!panel.grid->isEnabled());
    // Without the right the table model is never filled, not just hidden.
    QCOMPARE(panel.grid->table()->rowCount(), 0);
    // Opening the settings page again loads no accounts.
    panel.window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
    QCOMPARE(panel.grid->table()->rowCount(), 0);
    QVERIFY(panel.panel->isHidden());
}

// Generates main(), which creates the application object and runs every private slot as a test.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
