// Every page and dialog at one screen size and scale, given as QUORVEL_SCREEN ("1920x1080@125"; CTest runs
// this test once per office screen): no caption clipped, no control outside its parent, no two controls
// over each other, in the window as it opens and maximised.
#include "accounts/passworddialog.h"
#include "app/firstaccountdialog.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "backup/servercopydialog.h"
#include "grid/datagrid.h"
#include "grid/finddialog.h"
#include "importing/columnmappingdialog.h"
#include "importing/importcolumns.h"
#include "importing/importdialog.h"
#include "importing/importkind.h"
#include "intake/intakedialog.h"
#include "layoutfaults.h"
#include "offscreenscreen.h"
#include "residents/checkoutdialog.h"
#include "residents/transferdialog.h"
#include "roomboard/transferintodialog.h"
#include "rooms/roomdialog.h"
#include "testsupport.h"
#include "ui/info.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Reads the screen from QUORVEL_SCREEN, or uses 1366x768 at 100 percent when the variable is not
// set. main and the m_screen field each call this, so both parse the same text.
OffscreenScreen screenUnderTest()
{
    return OffscreenScreen::parse(qEnvironmentVariable("QUORVEL_SCREEN", QStringLiteral("1366x768@100")));
}

// Rooms and residents enough for every page to show rows and footers.
void seed(TestFolder &folder)
{
    QSqlDatabase db = folder.db();
    addRoomBlock(db, QStringLiteral("1"), QStringLiteral("1-3"), QStringLiteral("1-6"));
    addRoomBlock(db, QStringLiteral("学生公寓2"), QStringLiteral("1-2"), QStringLiteral("1-4"));
    addResident(db, QStringLiteral("张伟"), QStringLiteral("1"), QStringLiteral("1楼"),
                QStringLiteral("101"));
    addResident(db, QStringLiteral("欧阳娜娜"), QStringLiteral("1"), QStringLiteral("2楼"),
                QStringLiteral("203"), QStringLiteral("2016-03-01 00:00:00.000"),
                QStringLiteral("110101199901011234"));
}

// Puts the heading on its own line and each fault on an indented line below it: heading "Find"
// with faults a and b gives "Find:\n  a\n  b".
QString faultText(const QString &what, const QStringList &faults)
{
    return what + QStringLiteral(":\n  ") + faults.join(QStringLiteral("\n  "));
}

using DialogMaker = std::function<std::unique_ptr<QDialog>(const QSqlDatabase &, DataGrid *)>;

} // namespace

// Registers the std::function type with the meta-type system, which QTest::addColumn and QFETCH
// need so that each row can carry its dialog maker.
Q_DECLARE_METATYPE(DialogMaker)

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once before the other slots and cleanupTestCase once after them, so
    // every test in between shares the one window and folder built there.
    void initTestCase();
    void cleanupTestCase();
    // Each slot ending in _data fills the rows, and QtTest then runs the slot of the same name
    // once for each row.
    void faultsFound_data();
    void faultsFound();
    void pages_data();
    void pages();
    void dialogs_data();
    void dialogs();
    void message();
    void maximisedFillsScreen();
    void picturesAtScreenRatio();

private:
    // Opens each page of the window (and each tab of a page) and collects the faults of each.
    QStringList walkPages();
    // Processes pending events so the layout has settled. Then it fails the current test with
    // every fault found in the window, headed by the given name and the screen's name.
    void checkWindow(const QString &what, QWidget *window);

    // Parsed from the environment when the test object is made, which main does only after the
    // offscreen screen is set up.
    OffscreenScreen m_screen = screenUnderTest();
    std::unique_ptr<TestFolder> m_folder;
    // Started from m_folder, and cleanupTestCase resets the window before the folder.
    std::unique_ptr<TForm1> m_window;
};

// Stops the run before any layout test unless the platform screen matches the requested one: for
// example, "@125" must give a device pixel ratio of 1.25. The screen-size override, the
// file-backed folder, its seed rows and the main window follow in that order. The window must be
// exposed before any test reads its geometry.
void TestLayout::initTestCase()
{
    QVERIFY2(m_screen.pixels.isValid(), "QUORVEL_SCREEN is not of the form 1920x1080@125");
    // The platform gives the screen the program sees: its size in the program's pixels, and the ratio.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->size(), m_screen.logicalSize());
    QCOMPARE(screen->devicePixelRatio(), m_screen.percent / 100.0);
    TfmForm::setScreenSizeOverride(screen->size());
    m_folder = std::make_unique<TestFolder>(TestFolder::Engine::File);
    seed(*m_folder);
    m_window = startMainWindow(*m_folder);
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestLayout::cleanupTestCase()
{
    m_window.reset();
    m_folder.reset();
}

// Checks layoutFaults itself on hand-made 200 × 100 panels. A label 12 wide cannot hold four
// characters, and a button 4 high cannot hold its caption. A button from x 150 with width 120 ends
// at 270, past the panel's 200. The label over x 10–130, y 10–40 and the button over x 100–190, y
// 30–60 share x 100–130, y 30–40. In the last row the same bounds give no fault because one
// control is hidden.
void TestLayout::faultsFound_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("expected");
    // Controls by name and bounds in a 200 × 100 panel: "label:x,y,w,h" or "button:..."; a caption of
    // four characters.
    QTest::newRow("laid out well") << QStringLiteral("label:10,10,120,30 button:10,50,120,30")
                                   << QStringList();
    QTest::newRow("caption clipped") << QStringLiteral("label:10,10,12,30")
                                     << QStringList{QStringLiteral("clipped: panel/label")};
    QTest::newRow("button caption clipped")
        << QStringLiteral("button:10,10,120,4") << QStringList{QStringLiteral("clipped: panel/button")};
    QTest::newRow("outside") << QStringLiteral("button:150,10,120,30")
                             << QStringList{QStringLiteral("outside its parent: panel/button")};
    QTest::newRow("overlapping") << QStringLiteral("label:10,10,120,30 button:100,30,90,30")
                                 << QStringList{QStringLiteral("overlapping: panel/label and panel/button")};
    QTest::newRow("hidden ones do not count")
        << QStringLiteral("label:10,10,120,30 -button:10,10,120,30") << QStringList();
}

// Builds each control from a token of the form "kind:x,y,w,h". A kind ending in "label" gives a
// QLabel and any other kind gives a QPushButton, so "-button" is a button too. The leading "-" is
// dropped from the object name, and those controls are hidden only after the window has been
// shown.
void TestLayout::faultsFound()
{
    QFETCH(QString, place);
    QFETCH(QStringList, expected);
    QWidget window;
    auto *panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, 200, 100);
    window.resize(200, 100);
    QList<QWidget *> hidden;
    for (const QString &control : place.split(QLatin1Char(' '))) {
        const QString kind = control.section(QLatin1Char(':'), 0, 0);
        const QStringList bounds = control.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        QWidget *w = nullptr;
        if (kind.endsWith(QLatin1String("label")))
            w = new QLabel(QStringLiteral("楼号房间"), panel);
        else
            w = new QPushButton(QStringLiteral("楼号房间"), panel);
        w->setObjectName(kind.startsWith(QLatin1Char('-')) ? kind.mid(1) : kind);
        // Every token must carry four numbers, because all four bounds are indexed directly.
        w->setGeometry(bounds[0].toInt(), bounds[1].toInt(), bounds[2].toInt(), bounds[3].toInt());
        if (kind.startsWith(QLatin1Char('-')))
            hidden.append(w);
    }
    window.show();
    for (QWidget *w : hidden)
        w->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = layoutFaults(&window);
    // The counts must match. Then each fault, in order, need only begin with the expected text,
    // and the full fault becomes the failure message.
    QCOMPARE(faults.size(), expected.size());
    for (int i = 0; i < faults.size(); ++i)
        QVERIFY2(faults.at(i).startsWith(expected.at(i)), qPrintable(faults.at(i)));
}

// A failing QVERIFY2 returns only from this helper, and the caller goes on with the failure
// already recorded.
void TestLayout::checkWindow(const QString &what, QWidget *window)
{
    QApplication::processEvents();
    const QStringList faults = layoutFaults(window);
    QVERIFY2(faults.isEmpty(),
             qPrintable(faultText(what + QStringLiteral(" at ") + m_screen.name(), faults)));
}

// Page 0 is chosen by index, and every other page through qiehuan with its index cast to
// TForm1::Page. On each page, every nested QTabWidget at any depth has each visible tab made
// current in turn. A page without one gets a single pass through the null placeholder. Faults are
// gathered from the whole window each time and headed "page/tab", or by the page caption alone.
QStringList TestLayout::walkPages()
{
    QStringList faults;
    auto *pages = m_window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    for (int page = 0; page < pages->count(); ++page) {
        if (page == 0)
            pages->setCurrentIndex(0);
        else
            m_window->qiehuan(TForm1::Page(page));
        QApplication::processEvents();
        QList<QTabWidget *> inner = pages->widget(page)->findChildren<QTabWidget *>();
        if (inner.isEmpty())
            inner.append(nullptr);
        for (QTabWidget *tabs : inner) {
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs && !tabs->isTabVisible(tab))
                    continue;
                QString name = pages->tabText(page).trimmed();
                if (tabs) {
                    tabs->setCurrentIndex(tab);
                    name += QLatin1Char('/') + tabs->tabText(tab);
                }
                QApplication::processEvents();
                const QStringList found = layoutFaults(m_window.get());
                if (!found.isEmpty())
                    faults << faultText(name, found);
            }
        }
    }
    return faults;
}

void TestLayout::pages_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("as opened") << false;
    QTest::newRow("maximised") << true;
}

// First requires the window's minimum size hint to fit the available screen area. Otherwise part
// of some page could never be shown. The window is then shown normal or maximised, walked page by
// page, and returned to its normal state for the tests that follow.
void TestLayout::pages()
{
    QFETCH(bool, maximised);
    // Every page fits the screen: no page asks for more than the screen has.
    const QSize available = m_window->screen()->availableGeometry().size();
    const QSize least = m_window->minimumSizeHint();
    QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
             qPrintable(QStringLiteral("the window needs %1×%2 on a screen of %3×%4")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(available.width())
                            .arg(available.height())));
    if (maximised)
        m_window->showMaximized();
    else
        m_window->showNormal();
    QApplication::processEvents();
    const QStringList faults = walkPages();
    QVERIFY2(faults.isEmpty(),
             qPrintable(m_screen.name() + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    m_window->showNormal();
}

// Each row's maker receives the main window's database and the residents page's grid, and ignores
// whatever its dialog does not take. The login state is captured by reference. It belongs to
// m_window, which initTestCase makes before this slot runs and which lives until cleanupTestCase.
void TestLayout::dialogs_data()
{
    QTest::addColumn<DialogMaker>("make");
    const LoginState &login = m_window->loginState();
    QTest::newRow("登录") << DialogMaker(
        [](const QSqlDatabase &db, DataGrid *) { return std::make_unique<TForm2>(db); });
    QTest::newRow("第一个帐号") << DialogMaker(
        [](const QSqlDatabase &db, DataGrid *) { return std::make_unique<FirstAccountDialog>(db); });
    QTest::newRow("房间信息设置") << DialogMaker(
        [&login](const QSqlDatabase &db, DataGrid *) { return std::make_unique<TForm3>(db, login); });
    // The password callback takes any arguments through a generic lambda.
    QTest::newRow("修改密码") << DialogMaker([](const QSqlDatabase &, DataGrid *) {
        return std::make_unique<PasswordDialog>(QStringLiteral("修改密码"), true,
                                                [](auto &&...) { return QString(); });
    });
    QTest::newRow("导入人员") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        return std::make_unique<ImportDialog>(residentImportKind(db, QStringLiteral("admin")));
    });
    QTest::newRow("导入房间") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        return std::make_unique<ImportDialog>(roomImportKind(db, QStringLiteral("admin")));
    });
    // Three column titles, together with the matches that matchColumns finds for them among the
    // resident import fields.
    QTest::newRow("对应列") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        const QList<ImportField> fields = residentImportKind(db, QStringLiteral("admin")).fields;
        const QStringList titles = {QStringLiteral("姓名"), QStringLiteral("性别"),
                                    QStringLiteral("身份证号码")};
        return std::make_unique<ColumnMappingDialog>(fields, titles, matchColumns(fields, titles));
    });
    QTest::newRow("分配床位") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        return std::make_unique<IntakeDialog>(db, QStringLiteral("admin"));
    });
    QTest::newRow("调房") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        return std::make_unique<TransferDialog>(
            db, QStringLiteral("张伟"),
            LodgingPlace{QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("101")},
            [](const LodgingPlace &) { return true; });
    });
    QTest::newRow("调入") << DialogMaker([](const QSqlDatabase &db, DataGrid *) {
        return std::make_unique<TransferIntoDialog>(
            db, LodgingPlace{QStringLiteral("1"), QStringLiteral("1楼"), QStringLiteral("102")},
            [](int) { return true; });
    });
    QTest::newRow("退房") << DialogMaker([](const QSqlDatabase &, DataGrid *) {
        return std::make_unique<CheckOutDialog>(QStringLiteral("确定为张伟、欧阳娜娜办理退房吗？"),
                                                [](const QDateTime &) { return QString(); });
    });
    // The only maker that uses the grid passed in.
    QTest::newRow("查找") << DialogMaker([](const QSqlDatabase &, DataGrid *grid) {
        return std::make_unique<FindDialog>(grid,
                                            QStringList{QStringLiteral("姓名"), QStringLiteral("身份证号")});
    });
    QTest::newRow("复制到服务器") << DialogMaker(
        [](const QSqlDatabase &db, DataGrid *) { return std::make_unique<ServerCopyDialog>(db); });
}

// Builds this row's dialog from the window's database and the DataGrid found under TabSheet3,
// shows it and waits until it is exposed. Its layout is then checked under the data tag, which is
// read as UTF-8 because the tags are Chinese. The dialog must also fit the available screen area.
// It is destroyed when the unique_ptr leaves scope.
void TestLayout::dialogs()
{
    QFETCH(DialogMaker, make);
    auto *residents = m_window->findChild<QWidget *>(QStringLiteral("TabSheet3"));
    std::unique_ptr<QDialog> dialog = make(m_window->database(), residents->findChild<DataGrid *>());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    checkWindow(QString::fromUtf8(QTest::currentDataTag()), dialog.get());
    // The whole dialog is on the screen, its buttons within reach.
    const QRect screen = dialog->screen()->availableGeometry();
    QVERIFY2(dialog->width() <= screen.width() && dialog->height() <= screen.height(),
             qPrintable(QStringLiteral("%1×%2 on a screen of %3×%4")
                            .arg(dialog->width())
                            .arg(dialog->height())
                            .arg(screen.width())
                            .arg(screen.height())));
}

// The handler is set up before info() opens the box, and its callback reads the faults from the
// box it is handed. The test then requires the box to have been answered and to show no faults.
void TestLayout::message()
{
    QStringList faults;
    const auto seen =
        answerModal(QStringLiteral("确定"), [&faults](QWidget *box) { faults = layoutFaults(box); });
    info(QStringLiteral("房间“1-1楼-101”还住着2人，不能删除！请先为他们办理退房或调房。"), m_window.get());
    QVERIFY(seen->answered);
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(QStringLiteral("提示信息"), faults)));
}

// QTRY_VERIFY polls because maximising takes effect through later window events. The frame must
// then match the available area to within one pixel.
void TestLayout::maximisedFillsScreen()
{
    m_window->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());
    const QRect screen = m_window->screen()->availableGeometry();
    // Within the pixel by which the toolkit rounds a scaled screen's size (2560 / 1.5 = 1706.7).
    const auto fills = [&] {
        const QSize window = m_window->frameGeometry().size();
        return std::abs(window.width() - screen.width()) <= 1 &&
               std::abs(window.height() - screen.height()) <= 1;
    };
    QTRY_VERIFY2(fills(), qPrintable(QStringLiteral("%1×%2 on a screen of %3×%4")
                                         .arg(m_window->frameGeometry().width())
                                         .arg(m_window->frameGeometry().height())
                                         .arg(screen.width())
                                         .arg(screen.height())));
    // The page control takes the height between the header and the status bar, and the whole width.
    auto *pages = m_window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    // The rectangle is in window coordinates. QRect::bottom() is the last row inside, so bottom()
    // + 1 is the first row below. The page control must end where the status bar begins, and the
    // status bar must end where the window ends.
    const QRect shown(pages->mapTo(m_window.get(), QPoint(0, 0)), pages->size());
    QCOMPARE(shown.width(), m_window->width());
    QCOMPARE(shown.bottom() + 1, m_window->statusBar()->y());
    QCOMPARE(m_window->statusBar()->geometry().bottom() + 1, m_window->height());
    // Restored so the window is left as it was opened, with a wait until it is no longer
    // maximised.
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMaximized());
}

// The pixmap is requested at the button's icon size and the window's ratio. It must carry that
// ratio and measure the icon size times the ratio, rounded by toSize(): a 16 × 16 icon at 125
// percent gives 20 × 20.
void TestLayout::picturesAtScreenRatio()
{
    // A menu pictogram comes at the screen's ratio, so it is drawn from the SVG and not blown up.
    const qreal ratio = m_window->devicePixelRatioF();
    QCOMPARE(ratio, m_screen.percent / 100.0);
    auto *button = m_window->findChild<QToolButton *>(QStringLiteral("RzMenuButton1"));
    const QPixmap picture = button->icon().pixmap(button->iconSize(), ratio);
    QCOMPARE(picture.devicePixelRatio(), ratio);
    QCOMPARE(picture.size(), (QSizeF(button->iconSize()) * ratio).toSize());
}

// A hand-written main rather than QTEST_MAIN, so that the offscreen screen is set up before
// QApplication is constructed, which is when the platform and its screens come up.
int main(int argc, char *argv[])
{
    useOffscreenScreen(screenUnderTest());
    QApplication app(argc, argv);
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layout.moc"
