/*
 * Drives the main window's accounts panel through its widgets against a TestFolder database. The
 * checks are that a taken account name is refused, that the logged-in account and the last holder
 * of the 帐号管理 right cannot be deleted, and that pressing Enter on the delete question deletes
 * nothing. AccountsPanel logs in and opens the panel, and it finds the panel's widgets by object
 * name. A modal answer is always armed before the button that raises the modal is clicked, because
 * the click blocks inside the box's event loop. Results are read back from the zhanghao table.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Accounts an office can trust: one account per name, never locked out of its own rights.
namespace {

// Account names in id order, so a comparison checks both which accounts remain and their order.
QStringList names(const QSqlDatabase &db)
{
    QStringList list;
    QSqlQuery q = runSelect(db, QStringLiteral("select zhanghao from zhanghao order by id"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

struct AccountsPanel
{
    std::unique_ptr<TForm1> window;
    QWidget *panel = nullptr;

    // startMainWindow logs in with the given account. A null window stops the whole run, because
    // every check needs the panel that the menu button then opens.
    AccountsPanel(TestFolder &folder, const QString &account, const QString &password)
        : window(startMainWindow(folder, account, password))
    {
        if (!window)
            qFatal("login failed");
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
        panel = window->findChild<QWidget *>(QStringLiteral("suiPanel1"));
    }
    // Searches only inside the panel, by object name.
    template <typename T> T *find(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    DataGrid *grid() const { return find<DataGrid>("DBGridEh2"); }
    // Walks the shown rows and maps each one to its source row to read zhanghao. The last match
    // becomes current, and no match leaves the current row as it was.
    void select(const QString &name)
    {
        for (int i = 0; i < grid()->shownRowCount(); ++i)
            if (grid()->table()->text(grid()->sourceRow(i), QStringLiteral("zhanghao")) == name)
                grid()->setCurrentShownRow(i);
    }
};

// Presses Enter on the next message box, as an operator in a hurry does, noting its default button.
void pressEnterOnNextQuestion(QString *defaultButton, int attemptsLeft = 500)
{
    // Polls every 10 ms for a modal message box, up to 500 more times (about five seconds). If
    // none appears it gives up and leaves defaultButton unchanged. The default button's text is
    // read before Enter, since Enter triggers that button.
    QTimer::singleShot(10, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (attemptsLeft > 0)
                pressEnterOnNextQuestion(defaultButton, attemptsLeft - 1);
            return;
        }
        *defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace

class TestDataRulesAccounts : public QObject
{
    Q_OBJECT
private slots:
    void nameTaken_data();
    void nameTaken();
    void deletionRefused_data();
    void deletionRefused();
    void enterNeverDeletes();
};

void TestDataRulesAccounts::nameTaken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("same name") << u"clerk"_qs;
    // Blanks around the typed name are dropped before the check, so the message names clerk
    // without them.
    QTest::newRow("blanks around") << u" clerk "_qs;
}

void TestDataRulesAccounts::nameTaken()
{
    QFETCH(QString, typed);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 0);
    AccountsPanel p(folder, QStringLiteral("admin"), QStringLiteral("secret"));
    p.find<QLineEdit>("ds")->setText(typed);
    p.find<QLineEdit>("xyj")->setText(QStringLiteral("other1"));
    auto seen = answerModal(QStringLiteral("确定"));
    p.find<QPushButton>("RzBitBtn14")->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, QStringLiteral("帐号“clerk”已经存在！"));
    QCOMPARE(names(folder.db()), (QStringList{u"admin"_qs, u"clerk"_qs}));
    // The input stays for a corrected name.
    QCOMPARE(p.find<QLineEdit>("ds")->text(), typed);
}

void TestDataRulesAccounts::deletionRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("rightTakenMeanwhile");
    QTest::addColumn<QString>("message");
    QTest::newRow("the logged-in account")
        << u"admin"_qs << false << u"帐号“admin”正在使用，不能删除当前登录的帐号！"_qs;
    // Another office took admin's 帐号管理 while this one was open: boss is the last holder left.
    QTest::newRow("the last 帐号管理 holder")
        << u"boss"_qs << true << u"帐号“boss”是最后一个有帐号管理权限的帐号，不能删除！"_qs;
    // An empty message means deletion goes ahead: the only modal is the confirmation question,
    // answered 确定, and boss is removed.
    QTest::newRow("one holder of several") << u"boss"_qs << false << QString();
}

void TestDataRulesAccounts::deletionRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, rightTakenMeanwhile);
    QFETCH(QString, message);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("boss"), QStringLiteral("pw"), 0, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 0);
    AccountsPanel p(folder, QStringLiteral("admin"), QStringLiteral("secret"));
    // The right is taken in the database after the panel has loaded, so the refusal can only come
    // from the rights as they stand when deleting.
    if (rightTakenMeanwhile)
        runChange(folder.db(), QStringLiteral("update zhanghao set rygl=0 where zhanghao='admin'"));
    p.select(target);
    QList<std::shared_ptr<ModalSeen>> seen;
    // Answers the first modal with 确定: the refusal in the refused rows, the confirmation question
    // otherwise.
    answerModals(QStringList{QStringLiteral("确定")}, &seen);
    p.find<QPushButton>("RzBitBtn15")->click();
    QVERIFY(seen.first()->answered);
    if (message.isEmpty()) {
        QCOMPARE(seen.first()->text, QStringLiteral("请确认要删除！？"));
        QCOMPARE(names(folder.db()), (QStringList{u"admin"_qs, u"clerk"_qs}));
    } else {
        QCOMPARE(seen.first()->text, message);
        QCOMPARE(names(folder.db()), (QStringList{u"admin"_qs, u"boss"_qs, u"clerk"_qs}));
    }
}

void TestDataRulesAccounts::enterNeverDeletes()
{
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 0, 0);
    AccountsPanel p(folder, QStringLiteral("admin"), QStringLiteral("secret"));
    p.select(QStringLiteral("clerk"));
    QString defaultButton;
    pressEnterOnNextQuestion(&defaultButton);
    p.find<QPushButton>("RzBitBtn15")->click();
    // Enter takes the default button, which is 取消, so the account list is unchanged.
    QCOMPARE(defaultButton, QStringLiteral("取消"));
    QCOMPARE(names(folder.db()), (QStringList{u"admin"_qs, u"clerk"_qs}));
}

QTEST_MAIN(TestDataRulesAccounts)
#include "tst_datarules_accounts.moc"
