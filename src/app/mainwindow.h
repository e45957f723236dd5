#pragma once

#include "accounts/loginstate.h"
#include "app/adaptivewindow.h"
#include "app/datafolders.h"

#include <QSqlDatabase>

class QLabel;
class QTabWidget;
class QToolButton;
class OccupancyPage;
class ResidentsPage;
class ReadingsPage;
class EquipmentPage;
class RoomListPanel;
class AccountPanel;
class BackupPanel;
class HistoryCleanupPanel;
class DashboardPage;
class PricePanel;
class OpLogPage;
class VisitorsPage;
class InspectionsPage;
class PaymentsPage;
class RepairsPage;
class RoomBoardPage;
class ChangeNotices;
class QTimer;

// The main window: header with the menu buttons, the page control with its seven pages, the status bar.
class TForm1 : public TfmForm
{
    Q_OBJECT
public:
    // The database file is kept in folders.data; the report templates are read from folders.data when
    // the office keeps its own copy there, from folders.shipped otherwise.
    explicit TForm1(const DataFolders &folders, QWidget *parent = nullptr);
    // Everything in one folder, as in a portable copy.
    explicit TForm1(const QString &folder, QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up: formats, connection, first account, login, rights, home page. False when the program
    // should end (login cancelled, database unusable).
    bool FormCreate();

    // The tabs of the page control, in tab order.
    enum class Page
    {
        Home,
        Occupancy,
        Board, // 房态图, shown beside the occupancy list
        Residents,
        Readings,
        Equipment,
        Settings,
        Ledgers, // always shown beside the home tab
    };

    // Shows one page's tab and hides the other pages' tabs (the home tab always stays).
    void qiehuan(Page page);
    // The menu buttons 宿舍信息, 人员信息, 水电费用, 房间设备 and 系统设置: each shows its page and reads its
    // lists.
    void roomsClick();
    void residentsClick();
    void readingsClick();
    void equipmentClick();
    void settingsClick();
    // A click on a tab: the home tab hides the other pages' tabs again.
    void onPageTabClicked(int clickedIndex);
    // 切换用户: the login dialog again; the new operator's rights apply at once, 取消 keeps the current one.
    void switchUser();
    // 修改密码 of the logged-in operator.
    void changePassword();
    // A place of the home page: {building} or {building, floor} opens the room board on it, with the
    // occupancy list beside it filtered to the same rooms; {} opens the whole occupancy list.
    void showOccupancyOf(const QStringList &place);

    const LoginState &loginState() const { return m_login; }
    QSqlDatabase database() const { return m_db; }

private:
    void hidePageTabs(Page from, Page to, Page except = Page::Home);
    QWidget *buildHeader();
    QWidget *buildSettingsPage();
    // "日常登记": the daily ledgers, each a tab of ledgerTabs.
    QWidget *buildLedgersPage();
    // Opens the ledger tab shown.
    void openLedger();
    QToolButton *menuButton(QWidget *parent, const char *name, const QString &caption, const QString &icon,
                            int width);
    void reloadAllLists();
    // Reads every list again once an operator is logged in (F5, the 刷新 button, others' commits).
    void refreshLists();
    // After the screen adaptation: the menu's captions kept whole on a small screen.
    void fitHeaderTexts();
    // The header's account and the panels only holders of 帐号管理 see, for the operator just logged in.
    void applyLogin();
    // After a login inside the running window: the account's rights, the home page, every list read again.
    void beginSession(const LoginState &login);
    // "（只读）" in the title while the file is open read-only.
    void showFileStateInTitle();
    // Another copy of the program put another file in place of ours (a restore): it is opened again, the
    // operator logs in again (the accounts and passwords are the new file's) and every list is read again.
    // The login given up ends the program.
    void reopenReplacedFile();
    // Says so and reopens when the file was replaced while nothing was written.
    void noticeReplacedFile();

    QString m_folder;
    QSqlDatabase m_db;
    LoginState m_login;
    ChangeNotices *m_notices = nullptr;
    QTimer *m_noticePause = nullptr;
    QTimer *m_replacedWatch = nullptr;
    QTabWidget *m_pages = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    DashboardPage *m_dashboard = nullptr;
    OccupancyPage *m_occupancy = nullptr;
    RoomBoardPage *m_board = nullptr;
    ResidentsPage *m_residents = nullptr;
    ReadingsPage *m_readings = nullptr;
    EquipmentPage *m_equipment = nullptr;
    RoomListPanel *m_rooms = nullptr;
    AccountPanel *m_accounts = nullptr;
    BackupPanel *m_backup = nullptr;
    HistoryCleanupPanel *m_cleanup = nullptr;
    PricePanel *m_prices = nullptr;
    QTabWidget *m_settingsTabs = nullptr;
    OpLogPage *m_oplog = nullptr;
    QTabWidget *m_ledgerTabs = nullptr;
    VisitorsPage *m_visitors = nullptr;
    InspectionsPage *m_inspections = nullptr;
    PaymentsPage *m_payments = nullptr;
    RepairsPage *m_repairs = nullptr;
};
