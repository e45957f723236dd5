/*
 * Tests login from three sides: checkLogin against account rows in a temporary database, the
 * TForm2 login dialog driven through its named child widgets, and TForm1::FormCreate returning
 * false when that dialog is cancelled or closed. Each test builds its own TestFolder, so account
 * rows never carry over from one case to another. Message boxes are handled by answerModal, which
 * is called before the click or call that opens a box; its returned record is read afterwards for
 * the box's text, object name and whether it was answered.
 */
#include "accounts/accountstore.h"
#include "accounts/passwordhash.h"
#include "app/mainwindow.h"
#include "app/logindialog.h"
#include "db/sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void checkLoginCases_data();
    void checkLoginCases();
    void nullRightsReadAsZero();
    void firstMatchingRowDecides();
    void plainTextPasswordIsUpgraded();
    void wrongPasswordKeepsDialogOpen();
    void accountListIsDistinct();
    void cancelEndsTheProgram();
    void closingByOtherMeansEndsTheProgram();
};

// Each row gives typed account and password text and whether checkLogin must return a state. The
// rows cover blanks around either field, case in names, no account, empty or blank passwords, a
// stored account whose password is empty, and a name with a quote and a password with a question
// mark, which must be matched as plain text.
void TestLogin::checkLoginCases_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right password") << QStringLiteral("admin") << QStringLiteral("secret") << true;
    QTest::newRow("blanks around password") << QStringLiteral("admin") << QStringLiteral("  secret ") << true;
    QTest::newRow("blanks around account") << QStringLiteral(" admin ") << QStringLiteral("secret") << true;
    QTest::newRow("wrong password") << QStringLiteral("admin") << QStringLiteral("Secret") << false;
    QTest::newRow("names are case-sensitive") << QStringLiteral("Admin") << QStringLiteral("secret") << false;
    QTest::newRow("no account chosen") << QString() << QStringLiteral("secret") << false;
    QTest::newRow("empty password") << QStringLiteral("admin") << QString() << false;
    QTest::newRow("blank password") << QStringLiteral("admin") << QStringLiteral("   ") << false;
    // The 'nopass' row is inserted with an empty mima and both rights set, yet an empty typed
    // password must still find no login.
    QTest::newRow("account without password") << QStringLiteral("nopass") << QString() << false;
    QTest::newRow("quote in name") << QStringLiteral("o'neil") << QStringLiteral("x?y") << true;
}

void TestLogin::checkLoginCases()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, matches);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 0);
    folder.addAccount(QStringLiteral("o'neil"), QStringLiteral("x?y"), 0, 0);
    // Full SQL is used here because addAccount is given a password to store, while this row needs
    // mima to be an empty text.
    runChange(folder.db(),
              QStringLiteral("insert into zhanghao(zhanghao, mima, del, rygl) values('nopass', '', 1, 1)"));
    const std::optional<LoginState> state = checkLogin(folder.db(), account, password);
    QCOMPARE(state.has_value(), matches);
    // The account is compared with the trimmed input: for " admin " the state holds "admin".
    if (matches)
        QCOMPARE(state->account, account.trimmed());
}

// The row is inserted without del or rygl, so both columns are NULL; the state must read each as 0
// and grant neither right.
void TestLogin::nullRightsReadAsZero()
{
    TestFolder folder;
    runChange(folder.db(), QStringLiteral("insert into zhanghao(zhanghao, mima) values('clerk', :m)"),
              {{QStringLiteral("m"), hashPassword(QStringLiteral("pw"))}});
    const auto state = checkLogin(folder.db(), QStringLiteral("clerk"), QStringLiteral("pw"));
    QVERIFY(state);
    QCOMPARE(state->del, 0);
    QCOMPARE(state->rygl, 0);
    QVERIFY(!state->mayDelete());
    QVERIFY(!state->mayManageAccounts());
}

// Two rows share name and password but not rights. The expected del 0 and rygl 1 belong to the row
// added first, so only the first matching row sets the state.
void TestLogin::firstMatchingRowDecides()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("twin"), QStringLiteral("pw"), 0, 1);
    folder.addAccount(QStringLiteral("twin"), QStringLiteral("pw"), 1, 0);
    const auto state = checkLogin(folder.db(), QStringLiteral("twin"), QStringLiteral("pw"));
    QVERIFY(state);
    QCOMPARE(state->del, 0);
    QCOMPARE(state->rygl, 1);
}

// The password is stored as the plain text 'typed'. A wrong try must leave it as it was; the right
// one, even with blanks around it, replaces it with a hash that no longer contains the text.
void TestLogin::plainTextPasswordIsUpgraded()
{
    TestFolder folder;
    runChange(folder.db(),
              QStringLiteral("insert into zhanghao(zhanghao, mima, del, rygl) values('old', 'typed', 1, 1)"));
    QVERIFY(!checkLogin(folder.db(), QStringLiteral("old"), QStringLiteral("wrong")));
    QCOMPARE(scalar(folder.db(), QStringLiteral("select mima from zhanghao")).toString(),
             QStringLiteral("typed"));

    QVERIFY(checkLogin(folder.db(), QStringLiteral("old"), QStringLiteral(" typed ")));
    const QString stored = scalar(folder.db(), QStringLiteral("select mima from zhanghao")).toString();
    QVERIFY(isPasswordHash(stored));
    QVERIFY(!stored.contains(QStringLiteral("typed")));
    QVERIFY(checkLogin(folder.db(), QStringLiteral("old"), QStringLiteral("typed")));
    // Typing the stored hash itself must not log in, so the stored value is checked as a hash and
    // not compared as text.
    QVERIFY(!checkLogin(folder.db(), QStringLiteral("old"), stored));
}

void TestLogin::wrongPasswordKeepsDialogOpen()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    TForm2 dialog(folder.db());
    dialog.show();
    auto *accounts = dialog.findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("RzEdit28"));
    auto *login = dialog.findChild<QPushButton *>(QStringLiteral("suiButton1"));
    QVERIFY(accounts && password && login);
    // The only account is listed but none is chosen yet (index -1), and the password field hides
    // its text.
    QCOMPARE(accounts->count(), 1);
    QCOMPARE(accounts->currentIndex(), -1);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // No account chosen.
    password->setText(QStringLiteral("secret"));
    // After each refusal the box shows the wrong-password message, the password field is emptied,
    // the chosen account stays, and the dialog stays open.
    auto seen = answerModal(QStringLiteral("确定"));
    login->click();
    QCOMPARE(seen->text, QStringLiteral("密码输入错误，请重新输入！"));
    QVERIFY(password->text().isEmpty());
    QVERIFY(dialog.isVisible());

    accounts->setCurrentIndex(0);
    password->setText(QStringLiteral("nope"));
    seen = answerModal(QStringLiteral("确定"));
    login->click();
    QCOMPARE(seen->text, QStringLiteral("密码输入错误，请重新输入！"));
    QCOMPARE(accounts->currentText(), QStringLiteral("admin"));
    QVERIFY(dialog.isVisible());

    password->setText(QStringLiteral("secret"));
    login->click();
    // With the right password no box is expected; the dialog is accepted and its login state
    // carries the account's del right of 1.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.loginState().account, QStringLiteral("admin"));
    QCOMPARE(dialog.loginState().del, 1);
}

void TestLogin::accountListIsDistinct()
{
    TestFolder folder;
    // Three rows with two named 'b' must give two entries in name order: 'a' first although 'b'
    // was added first.
    folder.addAccount(QStringLiteral("b"), QStringLiteral("1"), 0, 0);
    folder.addAccount(QStringLiteral("a"), QStringLiteral("1"), 0, 0);
    folder.addAccount(QStringLiteral("b"), QStringLiteral("2"), 0, 0);
    TForm2 dialog(folder.db());
    dialog.show();
    auto *accounts = dialog.findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
    QCOMPARE(accounts->count(), 2);
    QCOMPARE(accounts->itemText(0), QStringLiteral("a"));
    QCOMPARE(accounts->itemText(1), QStringLiteral("b"));
}

void TestLogin::cancelEndsTheProgram()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    TForm1 window(folder.path());
    // The answer text has a space between its two characters; pressing that button cancels the
    // login, so FormCreate returns false and no account is set.
    answerModal(QStringLiteral("取 消"));
    QVERIFY(!window.FormCreate());
    QVERIFY(window.loginState().account.isEmpty());
}

void TestLogin::closingByOtherMeansEndsTheProgram()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    TForm1 window(folder.path());
    // No button is pressed here: the timer closes whatever modal widget is active after 50 ms, and
    // FormCreate must treat this as a cancel. The timer is started first so that it fires while
    // FormCreate waits on the dialog.
    QTimer::singleShot(50, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QVERIFY(!window.FormCreate());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
