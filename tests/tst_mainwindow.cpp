/*
 * Tests the main window TForm1 after startMainWindow: which tabs of RzPageControl1 show after menu
 * buttons and tab clicks, captions and page object names, a panel hidden by rights, the first-run
 * flow that creates an administrator, refusal of a file holding only some tables, error reports
 * from slots, event dispatch and page loads, translations, skin colours, and that each grid column
 * names a field of its list. Widgets are found by object name throughout. main builds a
 * ReportingApplication instead of using QTEST_MAIN, and the event-dispatch check in
 * errorInHandlerIsReported needs that application.
 */
#include "accounts/passwordhash.h"
#include "app/mainwindow.h"
#include "app/skin.h"
#include "core/dateformat.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/listpage.h"
#include "grid/memtable.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Collects the indices of visible tabs in tab order, so comparing with a list also checks order;
// right after start it gives {0, 7}.
QList<int> visibleTabs(TForm1 &window)
{
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    QList<int> visible;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            visible << i;
    return visible;
}

// The daily ledgers' tab stays beside the home tab, whatever page is shown.
constexpr int ledgersTab = 7;
// The room board's tab goes with the occupancy list's.
constexpr int boardTab = 2;

int currentPage(TForm1 &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->currentIndex();
}

// When no tool button has the name, QVERIFY2 records the failure with the name as message and
// returns from this helper only.
void press(TForm1 &window, const char *button)
{
    auto *b = window.findChild<QToolButton *>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsOnHomeWithHeader();
    void menuButtonsShowOnePage_data();
    void menuButtonsShowOnePage();
    void homeTabRules();
    void captionsAndPages();
    void accountsPanelHiddenWithoutRight();
    void firstRunAsksForAdministrator();
    void firstRunCancelledEndsProgram();
    void halfFileIsRefusedUntouched();
    void errorInHandlerIsReported();
    void pageErrorIsReportedAndProgramGoesOn();
    void qtDialogsSpeakChinese();
    void toolButtonTextReadableOnItsBackground();
    void everyGridColumnIsSelectedByItsList();
};

// The window must start with only the home and ledgers tabs visible, home current, the header
// labels showing the account and today's date as yyyy-MM-dd, and the default login holding both
// rights as 1.
void TestMainWindow::startsOnHomeWithHeader()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvel宿舍管理系统"));
    QCOMPARE(visibleTabs(*window), (QList<int>{0, ledgersTab}));
    QCOMPARE(currentPage(*window), 0);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Panel7"))->text(), QStringLiteral("当前帐号:admin"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Panel6"))->text(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(window->loginState().del, 1);
    QCOMPARE(window->loginState().rygl, 1);
}

// Each row names a menu button, the page it must make current and the whole list of visible tabs
// after it; only the room information button also shows the room board's tab.
void TestMainWindow::menuButtonsShowOnePage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("visible");
    QTest::newRow("宿舍信息") << QStringLiteral("RzMenuButton1") << 1
                              << QList<int>{0, 1, boardTab, ledgersTab};
    QTest::newRow("人员信息") << QStringLiteral("RzMenuButton2") << 3 << QList<int>{0, 3, ledgersTab};
    QTest::newRow("水电费用") << QStringLiteral("RzMenuButton6") << 4 << QList<int>{0, 4, ledgersTab};
    QTest::newRow("房间设备") << QStringLiteral("RzMenuButton5") << 5 << QList<int>{0, 5, ledgersTab};
    QTest::newRow("系统设置") << QStringLiteral("RzMenuButton3") << 6 << QList<int>{0, 6, ledgersTab};
}

void TestMainWindow::menuButtonsShowOnePage()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(QList<int>, visible);
    TestFolder folder;
    auto window = startMainWindow(folder);
    // Pressing RzMenuButton2 first starts every row from the persons page, so its own row also
    // tests pressing the button that is already shown.
    press(*window, "RzMenuButton2");
    press(*window, button.toLatin1().constData());
    QCOMPARE(currentPage(*window), page);
    QCOMPARE(visibleTabs(*window), visible);
    // A second press keeps the same state.
    press(*window, button.toLatin1().constData());
    QCOMPARE(visibleTabs(*window), visible);
}

void TestMainWindow::homeTabRules()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));

    press(*window, "RzMenuButton2");
    press(*window, "RzMenuButton6");
    QCOMPARE(visibleTabs(*window), (QList<int>{0, 4, ledgersTab}));

    // From 人员信息 the home tab leaves only " 首页 ".
    press(*window, "RzMenuButton2");
    // The click goes to the centre of tab 0's rectangle on the tab bar, as a user's click would,
    // so the window's handling of tab bar clicks is tested and not only setCurrentIndex.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    QCOMPARE(currentPage(*window), 0);
    QCOMPARE(visibleTabs(*window), (QList<int>{0, ledgersTab}));

    // From 系统设置 its tab stays, and clicking it returns to the page.
    press(*window, "RzMenuButton3");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    QCOMPARE(currentPage(*window), 0);
    QCOMPARE(visibleTabs(*window), (QList<int>{0, 6, ledgersTab}));
    // Tab 6 is still visible after going home from the settings page, so clicking it must bring
    // the settings page back.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(6).center());
    QCOMPARE(currentPage(*window), 6);
    QCOMPARE(visibleTabs(*window), (QList<int>{0, 6, ledgersTab}));

    // The ledgers' tab opens its page and leaves the settings tab where it was.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(ledgersTab).center());
    QCOMPARE(currentPage(*window), ledgersTab);
    QCOMPARE(visibleTabs(*window), (QList<int>{0, 6, ledgersTab}));

    // From the room board the home tab leaves only " 首页 " too.
    press(*window, "RzMenuButton1");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(boardTab).center());
    QCOMPARE(currentPage(*window), boardTab);
    QCOMPARE(visibleTabs(*window), (QList<int>{0, 1, boardTab, ledgersTab}));
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    QCOMPARE(visibleTabs(*window), (QList<int>{0, ledgersTab}));
}

void TestMainWindow::captionsAndPages()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    // Captions and page object names are parallel lists indexed by tab; the home caption has one
    // blank on each side.
    const QStringList captions = {QStringLiteral(" 首页 "),       QStringLiteral("房间信息"),
                                  QStringLiteral("房态图"),       QStringLiteral("人员信息"),
                                  QStringLiteral("水费电费信息"), QStringLiteral("房间设备信息"),
                                  QStringLiteral("系统设置"),     QStringLiteral("日常登记")};
    const QStringList sheets = {QStringLiteral("TabSheet1"),     QStringLiteral("TabSheet2"),
                                QStringLiteral("roomBoardPage"), QStringLiteral("TabSheet3"),
                                QStringLiteral("TabSheet6"),     QStringLiteral("TabSheet7"),
                                QStringLiteral("TabSheet4"),     QStringLiteral("TabSheet8")};
    QCOMPARE(pages->count(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(pages->tabText(i), captions[i]);
        QCOMPARE(pages->widget(i)->objectName(), sheets[i]);
    }
    const QStringList buttons = {QStringLiteral("宿舍信息"), QStringLiteral("人员信息"),
                                 QStringLiteral("水电费用"), QStringLiteral("房间设备"),
                                 QStringLiteral("系统设置")};
    // The object names do not follow the buttons' order: the third button, for water and
    // electricity, is RzMenuButton6.
    const char *names[] = {"RzMenuButton1", "RzMenuButton2", "RzMenuButton6", "RzMenuButton5",
                           "RzMenuButton3"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(window->findChild<QToolButton *>(QString::fromLatin1(names[i]))->text(), buttons[i]);
}

void TestMainWindow::accountsPanelHiddenWithoutRight()
{
    TestFolder folder;
    // The clerk has del 1 but rygl 0, so on the settings page the panel suiPanel1 must stay
    // hidden.
    folder.addAccount(QStringLiteral("clerk"), QStringLiteral("pw"), 1, 0);
    auto window = startMainWindow(folder, QStringLiteral("clerk"), QStringLiteral("pw"));
    QVERIFY(window);
    press(*window, "RzMenuButton3");
    QWidget *panel = window->findChild<QWidget *>(QStringLiteral("suiPanel1"));
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
}

void TestMainWindow::firstRunAsksForAdministrator()
{
    // An empty temporary directory holds no database, so FormCreate takes the first-run path
    // before showing the login.
    QTemporaryDir dir;
    TForm1 window(dir.path());
    QList<std::shared_ptr<ModalSeen>> seen;
    // A password too short, then mismatched ones: the dialog stays with a message each time, then the
    // corrected entry.
    auto fill = [](const QString &password, const QString &again) {
        // The account is typed with blanks around it and is later read back from zhanghao as
        // 'boss', so it is stored trimmed.
        return [password, again](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("firstAccount"))
                ->setText(QStringLiteral("  boss "));
            dialog->findChild<QLineEdit *>(QStringLiteral("firstPassword"))->setText(password);
            dialog->findChild<QLineEdit *>(QStringLiteral("firstPasswordAgain"))->setText(again);
        };
    };
    auto fillLogin = [](QWidget *dialog) {
        auto *accounts = dialog->findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("boss")));
        dialog->findChild<QLineEdit *>(QStringLiteral("RzEdit28"))->setText(QStringLiteral("pa55word"));
    };
    // Answers are used in the order the modals appear: three first-account dialogs, each filled
    // then confirmed, with a message box after each of the first two, then the login dialog.
    // "pa55" has 4 characters, under the 6 required; "pa55word" and "pa56word" differ. seen holds
    // one record per modal, so seen[1] and seen[3] are the two messages and seen[5] the login
    // dialog.
    answerModals({{QStringLiteral("确定"), fill(QStringLiteral("pa55"), QStringLiteral("pa55"))},
                  {QStringLiteral("确定"), {}},
                  {QStringLiteral("确定"), fill(QStringLiteral("pa55word"), QStringLiteral("pa56word"))},
                  {QStringLiteral("确定"), {}},
                  {QStringLiteral("确定"), fill(QStringLiteral("pa55word"), QStringLiteral("pa55word"))},
                  {QStringLiteral("登 录"), fillLogin}},
                 &seen);
    QVERIFY(window.FormCreate());
    QCOMPARE(seen[0]->objectName, QStringLiteral("firstAccountDialog"));
    QCOMPARE(seen[1]->text, QStringLiteral("密码至少要6个字符！"));
    QCOMPARE(seen[3]->text, QStringLiteral("两次输入的密码不一致，请重新输入！"));
    QCOMPARE(seen[5]->objectName, QStringLiteral("TForm2"));
    QCOMPARE(window.loginState().account, QStringLiteral("boss"));
    QCOMPARE(window.loginState().del, 1);
    QCOMPARE(window.loginState().rygl, 1);
    // Exactly one account row must exist, holding 'boss' and a hashed password.
    QSqlQuery q = runSelect(window.database(), QStringLiteral("select zhanghao, mima from zhanghao"));
    QVERIFY(q.next());
    QCOMPARE(readText(q, QStringLiteral("zhanghao")), QStringLiteral("boss"));
    QVERIFY(isPasswordHash(readText(q, QStringLiteral("mima"))));
    QVERIFY(!q.next());
}

void TestMainWindow::firstRunCancelledEndsProgram()
{
    QTemporaryDir dir;
    TForm1 window(dir.path());
    answerModal(QStringLiteral("取消"));
    QVERIFY(!window.FormCreate());
    // The database file must exist even though no account was made, so the file is created
    // whatever the answer to the first-account dialog.
    QVERIFY(QFile::exists(dir.filePath(databaseFileName())));
}

void TestMainWindow::halfFileIsRefusedUntouched()
{
    QTemporaryDir dir;
    {
        // The file gets only fjset and ryxx, and the connection is closed in its own block before
        // the window opens the same file.
        QSqlDatabase db = openDatabase(dir.filePath(databaseFileName()), QStringLiteral("half"));
        runChange(db, QStringLiteral("create table fjset(id integer primary key, louhao text)"));
        runChange(db, QStringLiteral("create table ryxx(id integer primary key)"));
        db.close();
    }
    TForm1 window(dir.path());
    auto seen = answerModal(QStringLiteral("确定"));
    QVERIFY(!window.FormCreate());
    // The message must name tables the file lacks, such as fangjianshebei and zhanghao, but not
    // ryxx, which it has.
    QVERIFY(seen->text.contains(QStringLiteral("fangjianshebei")));
    QVERIFY(seen->text.contains(QStringLiteral("zhanghao")));
    QVERIFY(!seen->text.contains(QStringLiteral("ryxx")));
    // A second connection name is used to look again: sqlite_master still holding 2 entries shows
    // the window added nothing.
    QSqlDatabase db = openDatabase(dir.filePath(databaseFileName()), QStringLiteral("half-check"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from sqlite_master")).toInt(), 2);
}

void TestMainWindow::errorInHandlerIsReported()
{
    TestFolder folder;
    QPushButton button;
    int runs = 0;
    // reported wraps the slot so an error raised in it is shown in a box named errorReport. runs
    // reaching 2 shows the connection still fires after the first report.
    QObject::connect(&button, &QPushButton::clicked, &button, reported([&] {
        ++runs;
        runSelect(folder.db(), QStringLiteral("select * from missing_table"));
    }));
    auto seen = answerModal(QStringLiteral("确定"));
    button.click();
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    // Said in Chinese, the table named: a file's and a server's words alike.
    QCOMPARE(seen->text, QStringLiteral("数据库中没有数据表“missing_table”。"));
    seen = answerModal(QStringLiteral("确定"));
    button.click();
    QCOMPARE(runs, 2);
    QVERIFY(seen->answered);

    // An error escaping an event handler is reported by the application's dispatch.
    struct Throwing : QWidget
    {
        // Only QEvent::User throws; any other event goes to QWidget, so showing or painting the
        // widget works as usual.
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw ConversionError::notInteger(QStringLiteral("1-"));
            return QWidget::event(e);
        }
    } target;
    seen = answerModal(QStringLiteral("确定"));
    QEvent user(QEvent::User);
    QApplication::sendEvent(&target, &user);
    // The ConversionError's own text is shown as it is, in English and with the value in single
    // quotes.
    QCOMPARE(seen->text, QStringLiteral("'1-' is not a valid integer value"));
}

void TestMainWindow::pageErrorIsReportedAndProgramGoesOn()
{
    TestFolder folder;
    auto window = startMainWindow(folder);
    // Renaming ryxx away makes the persons page fail to load; renaming it back before the next
    // press shows that other pages load as before.
    runChange(folder.db(), QStringLiteral("alter table ryxx rename to ryxx_gone"));
    auto seen = answerModal(QStringLiteral("确定"));
    press(*window, "RzMenuButton2");
    QCOMPARE(seen->objectName, QStringLiteral("errorReport"));
    QCOMPARE(seen->text, QStringLiteral("数据库中没有数据表“ryxx”。"));
    // The page was switched before the failing load, and the window still works.
    QCOMPARE(currentPage(*window), 3);
    runChange(folder.db(), QStringLiteral("alter table ryxx_gone rename to ryxx"));
    press(*window, "RzMenuButton3");
    QCOMPARE(currentPage(*window), 6);
    QVERIFY(window->isVisible());
}

void TestMainWindow::qtDialogsSpeakChinese()
{
    // Once the translations are loaded, standard button texts such as Cancel come from them.
    loadChineseTranslations(*qApp);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

// White on the orange header; dark on the light bars (the print preview's 保存为PDF, the status bar).
void TestMainWindow::toolButtonTextReadableOnItsBackground()
{
    // The skin is read from the resources folder under the directory named by QUORVEL_SOURCE_DIR;
    // the scope guard empties the application stylesheet on leaving, even after a failed check, so
    // later tests run without the skin.
    loadSkin(*qApp, QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("resources")));
    const auto unskin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QVERIFY(!qApp->styleSheet().isEmpty());
    TestFolder folder;
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // ensurePolished applies the stylesheet before the palette is read; lightness runs from 0 to
    // 255, and the checks want above 200 on the header and below 120 on the light bars.
    const auto lightness = [](QToolButton *button) {
        button->ensurePolished();
        return button->palette().color(QPalette::ButtonText).lightness();
    };
    const auto header =
        window->findChild<QWidget *>(QStringLiteral("headerPanel"))->findChildren<QToolButton *>();
    QVERIFY(!header.isEmpty());
    for (QToolButton *button : header)
        QVERIFY2(lightness(button) > 200, qPrintable(button->objectName()));
    const auto bar = window->statusBar()->findChildren<QToolButton *>();
    QVERIFY(!bar.isEmpty());
    for (QToolButton *button : bar)
        QVERIFY2(lightness(button) < 120, qPrintable(button->objectName()));

    // A tool bar in a plain dialog, as in the print preview, must also give its buttons dark text.
    QDialog preview;
    auto *tools = new QToolBar(&preview);
    QAction *save = tools->addAction(QStringLiteral("保存为PDF"));
    QVERIFY(lightness(qobject_cast<QToolButton *>(tools->widgetForAction(save))) < 120);
}

void TestMainWindow::everyGridColumnIsSelectedByItsList()
{
    // A column a statement no longer selects under the grid's name would show blank without an error.
    TestFolder folder;
    // Every ListPage in the window is opened, then for each of its DataGrid children every
    // column's field must have an index in the grid's MemTable. The failure message names the
    // grid, the field, the list and all fields the list holds.
    auto window = startMainWindow(folder);
    const QList<ListPage *> pages = window->findChildren<ListPage *>();
    QVERIFY(!pages.isEmpty());
    for (ListPage *page : pages) {
        page->open();
        for (const DataGrid *grid : page->findChildren<DataGrid *>()) {
            const MemTable *list = grid->table();
            for (const GridColumn &column : grid->columns())
                QVERIFY2(list->fieldIndex(column.field) >= 0,
                         qPrintable(QStringLiteral("%1 shows %2; its list %3 has %4")
                                        .arg(grid->objectName(), column.field, list->objectName(),
                                             list->fieldNames().join(QLatin1Char(',')))));
        }
    }
}

// The application object is made before the test object and runs for the whole of qExec, which
// calls the private slots in the order they are declared.
int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
