/*
 * Builds the main window: a header strip with menu buttons, page tabs and a status bar. All pages
 * are given the same connection m_db and the login state m_login. FormCreate must run after
 * construction and before show, because it opens the file, makes sure an account exists, runs the
 * login and applies the operator's rights. Signals wired here let one page's changes refresh the
 * others. F5, change notices and a timer that watches for a replaced file make all lists read
 * again, or lead to a new login. Tabs from Occupancy to Settings stay hidden except the one a menu
 * button picks.
 */
#include "app/mainwindow.h"

#include "accounts/accountchangestore.h"
#include "accounts/accountpanel.h"
#include "accounts/accountstore.h"
#include "accounts/passworddialog.h"
#include "app/firstaccountdialog.h"
#include "app/lastaccount.h"
#include "app/logindialog.h"
#include "app/serverpassword.h"
#include "backup/backupflow.h"
#include "backup/backuppanel.h"
#include "backup/backupstore.h"
#include "backup/restoreflow.h"
#include "core/dateformat.h"
#include "core/errors.h"
#include "dashboard/dashboardpage.h"
#include "db/changenotices.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/dialect.h"
#include "db/filemessages.h"
#include "db/officesettings.h"
#include "db/schema.h"
#include "db/serverdatabase.h"
#include "grid/listpage.h"
#include "grid/memtable.h"
#include "history/historycleanuppanel.h"
#include "hygiene/hygienepage.h"
#include "intake/intakedialog.h"
#include "latereturns/latereturnspage.h"
#include "oplog/oplogpage.h"
#include "oplog/personaldataguard.h"
#include "payments/paymentspage.h"
#include "payments/receiptprint.h"
#include "readings/pricepanel.h"
#include "readings/readingspage.h"
#include "repairs/repairspage.h"
#include "report/gridreport.h"
#include "residents/occupancypage.h"
#include "residents/residentspage.h"
#include "roomboard/roomboardpage.h"
#include "rooms/equipmentpage.h"
#include "rooms/roomlistpanel.h"
#include "ui/dayclock.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/pictures.h"
#include "ui/svgpicture.h"
#include "visitors/visitorspage.h"

#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt keys database connections by name, so each main window gets its own name. The second window
// uses "quorvel-main-2".
int nextConnectionNumber = 0;

} // namespace

// Takes a single folder and turns it into DataFolders through portableFolders.
TForm1::TForm1(const QString &folder, QWidget *parent) : TForm1(portableFolders(folder), parent) {}

TForm1::TForm1(const DataFolders &folders, QWidget *parent) : TfmForm(parent), m_folder(folders.data)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Quorvel宿舍管理系统"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The connection is created before any page, because every page constructor is given m_db.
    m_db = createOfficeConnection(m_folder, QStringLiteral("quorvel-main-%1").arg(++nextConnectionNumber));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("RzPageControl1"));
    m_pages->tabBar()->setFont(yaheiFont(14));
    m_pages->setDocumentMode(true);
    m_occupancy = new OccupancyPage(m_db, m_pages);
    guardPersonalData(m_occupancy->grid(), m_db, m_login, QStringLiteral("房间信息"));
    m_residents = new ResidentsPage(m_db, m_login, m_pages);
    m_readings = new ReadingsPage(m_db, m_login, m_pages);
    m_equipment = new EquipmentPage(m_db, m_pages);
    m_dashboard = new DashboardPage(m_db, m_pages);
    m_board = new RoomBoardPage(m_db, m_login, m_pages);
    // Each connection uses its receiver as the context object, so the connection is dropped if
    // that receiver is destroyed first.
    connect(m_residents, &ResidentsPage::occupancyChanged, this,
            reported([this] { m_occupancy->listChanged(); }));
    connect(m_residents, &ResidentsPage::occupancyChanged, m_dashboard,
            reported([this] { m_dashboard->dataChanged(); }));
    connect(m_residents, &ResidentsPage::occupancyChanged, m_board,
            reported([this] { m_board->dataChanged(); }));
    connect(m_readings, &ReadingsPage::readingsChanged, m_board,
            reported([this] { m_board->dataChanged(); }));
    connect(m_board, &RoomBoardPage::occupancyChanged, this, reported([this] {
                m_occupancy->listChanged();
                m_residents->listChanged();
                m_dashboard->dataChanged();
            }));
    // The residents page is shown and opened first; the room is then prefilled on it. place is
    // captured by reference, which holds because runReported runs the lambda at once.
    connect(m_board, &RoomBoardPage::checkInRequested, this, [this](const LodgingPlace &place) {
        runReported([&] {
            residentsClick();
            m_residents->prefillRoom(place);
        });
    });
    connect(m_readings, &ReadingsPage::readingsChanged, m_dashboard,
            reported([this] { m_dashboard->dataChanged(); }));
    connect(m_dashboard, &DashboardPage::occupancyRequested, this,
            [this](const QStringList &place) { runReported([&] { showOccupancyOf(place); }); });
    // The order of this table sets the tab indexes. The code uses Page values as those indexes, so
    // the order and Page must stay in step. buildLedgersPage wires m_board and m_pages, so both
    // must exist before this table is built.
    const struct
    {
        QWidget *page;
        const char *name;
        QString caption;
    } pages[] = {
        {m_dashboard, "TabSheet1", QStringLiteral(" 首页 ")},
        {m_occupancy, "TabSheet2", QStringLiteral("房间信息")},
        {m_board, "roomBoardPage", QStringLiteral("房态图")},
        {m_residents, "TabSheet3", QStringLiteral("人员信息")},
        {m_readings, "TabSheet6", QStringLiteral("水费电费信息")},
        {m_equipment, "TabSheet7", QStringLiteral("房间设备信息")},
        {buildSettingsPage(), "TabSheet4", QStringLiteral("系统设置")},
        {buildLedgersPage(), "TabSheet8", QStringLiteral("日常登记")},
    };
    for (const auto &p : pages) {
        // The tab sheet is the page itself, so a test finds both by the sheet's name.
        p.page->setObjectName(QString::fromLatin1(p.name));
        m_pages->addTab(p.page, p.caption);
    }
    // Each report template: the office's own copy when it keeps one, the shipped one otherwise.
    m_residents->setTemplateFolder(folders.folderToRead(QStringLiteral("ryb.apt")));
    m_residents->setNoticeTemplateFolder(folders.folderToRead(IntakeDialog::noticeTemplateFileName()));
    m_visitors->setTemplateFolder(folders.folderToRead(VisitorsPage::templateFileName()));
    // findChildren searches the whole tree below the window, so every GridPrint on any page gets
    // its own template folder.
    for (GridPrint *print : findChildren<GridPrint *>())
        print->setTemplateFolder(folders.folderToRead(print->templateFileName()));
    m_payments->setTemplateFolder(folders.folderToRead(receiptTemplateFileName));
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("suiStatusBar1"));
    statusBar()->setFixedHeight(23);
    statusBar()->setSizeGripEnabled(false);
    // A server connection shows the server name; a file shows its absolute native path.
    auto *fileLabel = new QLabel(
        isServer(m_db) ? QStringLiteral("数据库服务器：") + serverName(m_db)
                       : QStringLiteral("数据库文件：") +
                             QDir::toNativeSeparators(QDir(m_folder).absoluteFilePath(databaseFileName())));
    fileLabel->setObjectName(QStringLiteral("databaseFileLabel"));
    fileLabel->setContentsMargins(0, 0, 6, 0);
    statusBar()->addPermanentWidget(fileLabel);

    // Other operators' changes: F5 or the button reads every list again; on a server their commits do it.
    auto *refresh = new QToolButton(statusBar());
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("刷新(F5)"));
    refresh->setAutoRaise(true);
    statusBar()->addPermanentWidget(refresh);
    connect(refresh, &QToolButton::clicked, this, reported([this] { refreshLists(); }));
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, reported([this] { refreshLists(); }));
    m_notices = new ChangeNotices(this);
    // start() on a running single-shot timer restarts it. A burst of notices arriving less than
    // 300 ms apart therefore gives one refresh, 300 ms after the last notice.
    m_noticePause = new QTimer(this);
    m_noticePause->setSingleShot(true);
    m_noticePause->setInterval(300);
    connect(m_notices, &ChangeNotices::changedElsewhere, m_noticePause, qOverload<>(&QTimer::start));
    connect(m_noticePause, &QTimer::timeout, this, reported([this] { refreshLists(); }));
    // A file replaced by another copy's restore is found within seconds, not at the next write.
    m_replacedWatch = new QTimer(this);
    // FormCreate starts this timer only for a file and not for a server. A tick is skipped while a
    // modal widget is open, so no message appears over a dialog.
    m_replacedWatch->setInterval(3000);
    connect(m_replacedWatch, &QTimer::timeout, this, reported([this] {
                if (!QApplication::activeModalWidget())
                    noticeReplacedFile();
            }));

    // tabBarClicked is also emitted for the tab already current, so clicking Home again still
    // hides the other tabs.
    connect(m_pages->tabBar(), &QTabBar::tabBarClicked, this,
            [this](int index) { runReported([&] { onPageTabClicked(index); }); });

    // The design size, adapted to the screen; the layouts let it grow to the whole screen when maximised.
    resize(1018, 683);
    // Before the login only the tabs outside Occupancy to Settings stay visible.
    hidePageTabs(Page::Occupancy, Page::Settings);
    adaptAfterConstruction();
    fitHeaderTexts();
}

// The icon side is the header's maximum height minus the caption height minus 8, clamped to 12 to
// 20. Worked examples: 41 − 17 − 8 gives 16; 41 − 25 − 8 gives 8, which is raised to 12.
void TForm1::fitHeaderTexts()
{
    // The header shrinks with a small screen while its fonts stay: the menu's pictograms give up height
    // to their captions.
    QWidget *header = findChild<QWidget *>(QStringLiteral("headerPanel"));
    // Without a header panel there are no buttons to adjust.
    const auto buttons = header ? header->findChildren<QToolButton *>() : QList<QToolButton *>();
    for (QToolButton *button : buttons) {
        const int caption = button->fontMetrics().height();
        const int side = std::clamp(header->maximumHeight() - caption - 8, 12, 20);
        button->setIconSize(QSize(side, side));
    }
}

// The replaced-file handler registered in FormCreate for this window is removed first, then the
// connection is closed.
TForm1::~TForm1()
{
    clearFileReplacedHandler(this);
    m_db.close();
}

// Builds one header menu button: an SVG icon above its caption, in a bold 12-point font.
QToolButton *TForm1::menuButton(QWidget *parent, const char *name, const QString &caption,
                                const QString &icon, int width)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(svgIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFont(yaheiFont(12, true));
    // The width is the design's and follows the screen; the height is the header's.
    button->setFixedWidth(width);
    // The expanding height policy lets the button fill the header's height while its width stays
    // fixed.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

QWidget *TForm1::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("headerPanel"));
    // fitHeaderTexts reads this height as the maximum when it sizes the icons.
    header->setFixedHeight(41);
    header->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);

    auto *logo = new SvgPicture(QStringLiteral(":/quorvel.svg"), QSize(28, 28), header);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(logo);

    auto *company = new QLabel(QStringLiteral("Quorvel科技"), header);
    company->setObjectName(QStringLiteral("AALabel1"));
    company->setFont(yaheiFont(24));
    row->addWidget(company);
    row->addStretch(1);

    auto *menu = new QWidget(header);
    menu->setObjectName(QStringLiteral("menuPanel"));
    auto *menuRow = new QHBoxLayout(menu);
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->setSpacing(0);
    row->addWidget(menu);
    // Each entry pairs a button with a member function of this window.
    const struct
    {
        const char *name;
        QString caption;
        QString icon;
        void (TForm1::*handler)();
    } buttons[] = {
        {"RzMenuButton1", QStringLiteral("宿舍信息"), QStringLiteral(":/images/rooms.svg"),
         &TForm1::roomsClick},
        {"RzMenuButton2", QStringLiteral("人员信息"), QStringLiteral(":/images/residents.svg"),
         &TForm1::residentsClick},
        {"RzMenuButton6", QStringLiteral("水电费用"), QStringLiteral(":/images/readings.svg"),
         &TForm1::readingsClick},
        {"RzMenuButton5", QStringLiteral("房间设备"), QStringLiteral(":/images/equipment.svg"),
         &TForm1::equipmentClick},
        {"RzMenuButton3", QStringLiteral("系统设置"), QStringLiteral(":/images/settings.svg"),
         &TForm1::settingsClick},
    };
    for (const auto &b : buttons) {
        QToolButton *button = menuButton(menu, b.name, b.caption, b.icon, 96);
        menuRow->addWidget(button);
        // The pointer is copied because b refers into a local array that ends with this function.
        // The lambda must not keep b.
        const auto handler = b.handler;
        connect(button, &QToolButton::clicked, this, reported([this, handler] { (this->*handler)(); }));
    }
    // Two narrower buttons end the strip.
    QToolButton *password = menuButton(menu, "changePassword", QStringLiteral("修改密码"),
                                       QStringLiteral(":/images/login.svg"), 82);
    menuRow->addWidget(password);
    connect(password, &QToolButton::clicked, this, reported([this] { changePassword(); }));
    QToolButton *switching = menuButton(menu, "switchUser", QStringLiteral("切换用户"),
                                        QStringLiteral(":/images/residents.svg"), 82);
    menuRow->addWidget(switching);
    connect(switching, &QToolButton::clicked, this, reported([this] { switchUser(); }));

    auto *right = new QWidget(header);
    right->setObjectName(QStringLiteral("rightPanel"));
    right->setAttribute(Qt::WA_StyledBackground);
    right->setFixedWidth(120);
    auto *lines = new QVBoxLayout(right);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    row->addWidget(right);
    m_accountLabel = new QLabel(right);
    m_accountLabel->setObjectName(QStringLiteral("Panel7"));
    m_accountLabel->setFont(yaheiFont(12, true));
    m_accountLabel->setStyleSheet(QStringLiteral("color: red;"));
    m_accountLabel->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_accountLabel);
    m_dateLabel = new QLabel(right);
    m_dateLabel->setObjectName(QStringLiteral("Panel6"));
    m_dateLabel->setFont(yaheiFont(12, true));
    m_dateLabel->setStyleSheet(QStringLiteral("color: blue;"));
    m_dateLabel->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_dateLabel);
    // The program stays open for days at a front desk: the date follows the clock past midnight.
    auto *clock = new DayClock(this);
    clock->setObjectName(QStringLiteral("dayClock"));
    connect(clock, &DayClock::dayChanged, m_dateLabel,
            [label = m_dateLabel](const QDate &day) { label->setText(formatDate(day)); });
    return header;
}

QWidget *TForm1::buildSettingsPage()
{
    auto *settings = new QWidget;
    auto *layout = new QHBoxLayout(settings);
    layout->setContentsMargins(4, 4, 4, 4);
    // Every panel here is created with m_db and m_login, except the operation log, which gets only
    // m_db.
    m_rooms = new RoomListPanel(m_db, m_login, settings);
    m_accounts = new AccountPanel(m_db, m_login, settings);
    m_backup = new BackupPanel(m_db, m_login, settings);
    m_prices = new PricePanel(m_db, m_login, settings);
    m_prices->setFixedWidth(330);
    m_oplog = new OpLogPage(m_db, settings);
    guardPersonalData(m_oplog->grid(), m_db, m_login, QStringLiteral("操作日志"));
    m_settingsTabs = new QTabWidget(settings);
    m_settingsTabs->setObjectName(QStringLiteral("settingsTabs"));
    m_settingsTabs->addTab(m_rooms, QStringLiteral("房间设置"));
    m_settingsTabs->addTab(m_oplog, QStringLiteral("操作日志"));
    m_cleanup = new HistoryCleanupPanel(m_db, m_login, settings);
    m_settingsTabs->addTab(m_cleanup, QStringLiteral("清理历史"));
    // Deleting history can touch any list, so every list is read again.
    connect(m_cleanup, &HistoryCleanupPanel::historyCleaned, this, reported([this] { reloadAllLists(); }));
    auto *right = new QVBoxLayout;
    right->addWidget(m_accounts, 1);
    right->addWidget(m_backup, 1);
    right->addWidget(m_prices);
    layout->addWidget(m_settingsTabs, 1);
    layout->addLayout(right);
    // The operation log and the cleanup panel are opened only when their tab becomes current.
    connect(m_settingsTabs, &QTabWidget::currentChanged, this, reported([this] {
                if (m_settingsTabs->currentWidget() == m_oplog)
                    m_oplog->open();
                if (m_settingsTabs->currentWidget() == m_cleanup)
                    m_cleanup->open();
            }));
    connect(m_rooms, &RoomListPanel::allDataDeleted, this, reported([this] { reloadAllLists(); }));
    // The title is updated first because the restored file may be read-only; the lists are then
    // read from it.
    connect(m_backup, &BackupPanel::restored, this, reported([this] {
                showFileStateInTitle();
                reloadAllLists();
            }));
    connect(m_rooms, &RoomListPanel::roomsChanged, this, reported([this] {
                m_dashboard->dataChanged();
                m_board->dataChanged();
            }));
    return settings;
}

QWidget *TForm1::buildLedgersPage()
{
    auto *ledgers = new QWidget;
    auto *layout = new QVBoxLayout(ledgers);
    layout->setContentsMargins(4, 4, 4, 4);
    m_ledgerTabs = new QTabWidget(ledgers);
    m_ledgerTabs->setObjectName(QStringLiteral("ledgerTabs"));
    m_repairs = new RepairsPage(m_db, m_login, m_ledgerTabs);
    // The local copy is captured by the repairsChanged connection below.
    auto *repairs = m_repairs;
    m_visitors = new VisitorsPage(m_db, m_login, m_ledgerTabs);
    m_ledgerTabs->addTab(repairs, QStringLiteral("报修管理"));
    m_ledgerTabs->addTab(m_visitors, QStringLiteral("访客登记"));
    // This page is kept in no member, so it is reached only through m_ledgerTabs in openLedger and
    // reloadAllLists.
    m_ledgerTabs->addTab(new LateReturnsPage(m_db, m_login, m_ledgerTabs), QStringLiteral("晚归登记"));
    m_inspections = new InspectionsPage(m_db, m_login, m_ledgerTabs);
    m_payments = new PaymentsPage(m_db, m_login, m_ledgerTabs);
    m_ledgerTabs->addTab(m_inspections, QStringLiteral("卫生检查"));
    m_ledgerTabs->addTab(m_payments, QStringLiteral("缴费管理"));
    layout->addWidget(m_ledgerTabs);
    // A ledger tab change opens the ledger only while the ledgers page is showing. The connection
    // on m_pages below covers switching to that page.
    connect(m_ledgerTabs, &QTabWidget::currentChanged, this, reported([this] {
                if (m_pages->currentIndex() == int(Page::Ledgers))
                    openLedger();
            }));
    connect(repairs, &RepairsPage::repairsChanged, this, reported([this] {
                m_dashboard->dataChanged();
                m_board->dataChanged();
            }));
    // The ledger tab is set before the main page. If the ledgers page is not showing, the ledger
    // tab change opens nothing, and switching the main page opens repairs. If it is already
    // showing, the ledger tab change opens repairs and the same index emits nothing. The room is
    // prefilled after the page is opened.
    connect(m_board, &RoomBoardPage::repairRequested, this, [this](const LodgingPlace &place) {
        runReported([&] {
            m_ledgerTabs->setCurrentWidget(m_repairs);
            m_pages->setCurrentIndex(int(Page::Ledgers));
            m_repairs->prefillRoom(place.louhao, place.louceng, place.fangjianhao);
        });
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == int(Page::Ledgers))
            runReported([this] { openLedger(); });
    });
    return ledgers;
}

void TForm1::openLedger()
{
    // Only ledgers that are ListPage get open; any other widget is skipped.
    if (auto *page = qobject_cast<ListPage *>(m_ledgerTabs->currentWidget()))
        page->open();
}

// Returns false to end the program; true means an operator has logged in. The order is fixed:
// check settings, take the server password, open the file or offer a restore, make sure an account
// exists, log in, then apply the rights and start watching.
bool TForm1::FormCreate()
{
    // The login is cleared first, so refreshLists and noticeReplacedFile do nothing until the
    // login succeeds.
    m_login.clear();
    fixProcessDateFormats();
    const DatabaseSettings settings = readDatabaseSettings(m_folder);
    if (settings.kind == DatabaseSettings::Invalid) {
        info(settings.problem + QStringLiteral("\n程序将退出。"), this);
        return false;
    }
    // A server whose password is not given ends the program here.
    if (isServer(m_db) && !connectWithPassword(m_db, this))
        return false;
    // A restore cut short (the program killed before its rename) leaves its copy beside the file.
    if (!isServer(m_db))
        removeUnfinishedRestore(m_db.databaseName());
    DatabaseFileState file = openDatabaseFile(m_db);
    if (file.damaged && !isServer(m_db)) {
        // A damaged file may not even let anyone log in: the restore is offered before the login.
        if (offerRestoreOfDamagedFile(m_db, file.message, this))
            file = {isReadOnly(m_db) ? DatabaseFileState::ReadOnly : DatabaseFileState::Writable, {}};
    } else if (!file.message.isEmpty()) {
        info(file.message, this);
    }
    // A damaged file whose restore was declined goes on with the kind it was opened with.
    if (file.kind == DatabaseFileState::Refused)
        return false;
    m_notices->listen(m_db);
    showFileStateInTitle();

    // The file opened, yet a damaged table may still fail here; the program ends with the cause.
    const QString name = QDir::toNativeSeparators(m_db.databaseName());
    // A failed count is shown with the file's native path; for a damaged file the engine's text is
    // left out of the message.
    int accounts = 0;
    try {
        accounts = accountCount(m_db);
    } catch (const AppError &e) {
        // The engine's own words stay out of the message; a damaged file says what to do instead.
        info(file.damaged
                 ? QStringLiteral("数据库文件“%1”已损坏，读不出帐号，无法登录。下次启动时可以选择用备份恢复。"
                                  "\n程序将退出。")
                       .arg(name)
                 : QStringLiteral("数据库文件“%1”无法使用：%2\n程序将退出。").arg(name, e.text()),
             this);
        return false;
    }
    // A read-only file with no account cannot gain one, so the program ends.
    if (accounts == 0 && file.kind == DatabaseFileState::ReadOnly) {
        info(QStringLiteral("数据库文件“%1”里没有帐号，文件又不能写入，无法建立第一个帐号。\n程序将退出。")
                 .arg(name),
             this);
        return false;
    }
    // The remembered account is offered first; a newly created first account takes its place.
    QString preferred = lastAccount(m_folder);
    if (accounts == 0) {
        FirstAccountDialog first(m_db, this);
        if (first.exec() != QDialog::Accepted)
            return false;
        preferred = first.account();
    }

    {
        TForm2 login(m_db, this);
        login.setPreferredAccount(preferred);
        if (login.exec() != QDialog::Accepted)
            return false;
        m_login = login.loginState();
    }
    // The account is remembered only after a successful login.
    rememberAccount(m_folder, m_login.account);
    applyLogin();
    setFileReplacedHandler(this, [this] { reopenReplacedFile(); });
    if (!isServer(m_db))
        m_replacedWatch->start();
    // A file this program may not change needs no copy against its changes.
    if (file.kind == DatabaseFileState::Writable && !isServer(m_db))
        backupAtFirstStartOfDay(m_db, this);

    m_pages->setCurrentIndex(int(Page::Home));
    hidePageTabs(Page::Occupancy, Page::Settings);
    return true;
}

// Hides every tab whose index lies from from to to, both ends included, except except. Example:
// (Occupancy, Settings, Residents) hides the whole range but Residents.
void TForm1::hidePageTabs(Page from, Page to, Page except)
{
    for (int i = int(from); i <= int(to); ++i)
        if (i != int(except))
            m_pages->setTabVisible(i, false);
}

// Shows the chosen page's tab and selects it, then hides the rest of the range. Example: Board
// shows Board and hides the others, including Occupancy; the pair rule below then shows Occupancy
// again.
void TForm1::qiehuan(Page page)
{
    m_pages->setTabVisible(int(page), true);
    m_pages->setCurrentIndex(int(page));
    hidePageTabs(Page::Occupancy, Page::Settings, page);
    // The list of rooms and their board are two views of the same rooms: their tabs go together.
    if (page == Page::Occupancy || page == Page::Board) {
        m_pages->setTabVisible(int(Page::Occupancy), true);
        m_pages->setTabVisible(int(Page::Board), true);
    }
}

void TForm1::roomsClick()
{
    qiehuan(Page::Occupancy);
    m_occupancy->open();
}

void TForm1::residentsClick()
{
    qiehuan(Page::Residents);
    m_residents->open();
}

void TForm1::readingsClick()
{
    qiehuan(Page::Readings);
    m_readings->open();
}

void TForm1::equipmentClick()
{
    qiehuan(Page::Equipment);
    m_equipment->open();
}

// The operation log and cleanup panels are opened only if their tab is current; the others always
// open.
void TForm1::settingsClick()
{
    qiehuan(Page::Settings);
    m_rooms->open();
    m_accounts->open();
    m_backup->open();
    if (m_settingsTabs->currentWidget() == m_oplog)
        m_oplog->open();
    if (m_settingsTabs->currentWidget() == m_cleanup)
        m_cleanup->open();
    m_prices->open();
}

// Without a place only the room list is shown. With one, the board is set to the first two entries
// and shown, and the pair rule in qiehuan keeps the list tab visible too.
void TForm1::showOccupancyOf(const QStringList &place)
{
    roomsClick();
    m_occupancy->filterTo(place);
    if (place.isEmpty())
        return;
    m_board->showPlace(place.value(0), place.value(1));
    qiehuan(Page::Board);
}

void TForm1::onPageTabClicked(int clickedIndex)
{
    // Clicks on other tabs are left to QTabWidget's own switching.
    if (clickedIndex == int(Page::Ledgers)) {
        // Shown, the ledgers' page opens the ledger in view (currentChanged).
        m_pages->setCurrentIndex(clickedIndex);
        return;
    }
    if (clickedIndex != int(Page::Home))
        return;
    m_pages->setCurrentIndex(int(Page::Home));
    // The settings tab stays where it was.
    hidePageTabs(Page::Occupancy, Page::Equipment);
}

void TForm1::applyLogin()
{
    m_accountLabel->setText(QStringLiteral("当前帐号:") + m_login.account);
    m_dateLabel->setText(formatDate(QDate::currentDate()));
    // Without the right, the log list is emptied and the rooms tab is made current before the log
    // and cleanup tabs are hidden. A hidden tab is then never the current one.
    const bool manages = m_login.mayManageAccounts();
    if (manages) {
        m_accounts->unlockForOperatorWithRight();
        m_backup->unlockForOperatorWithRight();
    } else {
        m_accounts->lockForOperatorWithoutRight();
        m_backup->lockForOperatorWithoutRight();
        m_oplog->list()->clear();
        m_settingsTabs->setCurrentWidget(m_rooms);
    }
    m_settingsTabs->setTabVisible(m_settingsTabs->indexOf(m_oplog), manages);
    m_settingsTabs->setTabVisible(m_settingsTabs->indexOf(m_cleanup), manages);
}

void TForm1::switchUser()
{
    TForm2 login(m_db, this);
    // Cancelling keeps the current session unchanged.
    if (login.exec() == QDialog::Accepted)
        beginSession(login.loginState());
}

// Sets up a new session in order: take the state, remember the account, apply the rights, go back
// to Home with the other tabs hidden, then read every list again.
void TForm1::beginSession(const LoginState &login)
{
    m_login = login;
    rememberAccount(m_folder, m_login.account);
    applyLogin();
    m_pages->setCurrentIndex(int(Page::Home));
    hidePageTabs(Page::Occupancy, Page::Settings);
    reloadAllLists();
}

void TForm1::changePassword()
{
    // The dialog calls the lambda with the three entries, and the lambda's result goes back to the
    // dialog. Only an accepted dialog shows the notice.
    PasswordDialog dialog(
        QStringLiteral("修改密码"), true,
        [this](const QString &oldPassword, const QString &password, const QString &again) {
            return changeOwnPassword(m_db, m_login.account, oldPassword, password, again);
        },
        this);
    if (dialog.exec() == QDialog::Accepted)
        notice(QStringLiteral("密码已修改，下次登录请使用新密码。"), this);
}

void TForm1::showFileStateInTitle()
{
    setWindowTitle(QStringLiteral("Quorvel宿舍管理系统") +
                   (isReadOnly(m_db) ? QStringLiteral("（只读）") : QString()));
}

void TForm1::refreshLists()
{
    // Before the login there is nothing shown to read again.
    if (m_login.account.isEmpty())
        return;
    // A replaced file is checked first, so it leads to a reopen and a new login instead of a plain
    // reload.
    if (fileReplacedSinceOpen(m_db)) {
        noticeReplacedFile();
        return;
    }
    reloadAllLists();
}

void TForm1::noticeReplacedFile()
{
    // The check is made again here because the timer also calls this; with no login, or an
    // unchanged file, nothing happens.
    if (m_login.account.isEmpty() || !fileReplacedSinceOpen(m_db))
        return;
    info(replacedFileText(), this);
    reopenReplacedFile();
}

void TForm1::reopenReplacedFile()
{
    // The watch stays stopped while the file is reopened and the login dialog is open. It restarts
    // only after a new session has begun.
    m_replacedWatch->stop();
    const DatabaseFileState file = reopenDatabaseFile(m_db);
    if (!file.message.isEmpty())
        info(file.message, this);
    // A refused file or a cancelled login clears the login and closes the window.
    if (file.kind == DatabaseFileState::Refused) {
        m_login.clear();
        close();
        return;
    }
    showFileStateInTitle();
    TForm2 login(m_db, this);
    login.setPreferredAccount(m_login.account);
    if (login.exec() != QDialog::Accepted) {
        m_login.clear();
        close();
        return;
    }
    beginSession(login.loginState());
    m_replacedWatch->start();
}

void TForm1::reloadAllLists()
{
    // The connection is made sure to be open before any list reads from it.
    ensureOpen(m_db);
    m_accounts->reloadList();
    m_rooms->reloadList();
    m_occupancy->reloadList();
    m_readings->reloadList();
    m_equipment->reloadList();
    m_residents->reloadList();
    m_board->dataChanged();
    // After 删除全部数据 the folder holds the copy made before it.
    m_backup->reloadList();
    // Each ledger that is a ListPage is reloaded, including pages kept in no member.
    for (int i = 0; i < m_ledgerTabs->count(); ++i)
        if (auto *page = qobject_cast<ListPage *>(m_ledgerTabs->widget(i)))
            page->reloadList();
    // The dashboard is updated last, after every list has been read again.
    m_dashboard->dataChanged();
}
