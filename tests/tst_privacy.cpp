/*
 * Checks that identity numbers and phones are shown in clear only to accounts with the right to
 * view personal data, and masked everywhere else: in the masking function, the residents grid and
 * its filter, the xlsx, csv and PDF outputs, the visitor and late-return ledgers, and the log
 * lines that record each file leaving the program. Further tests cover the right itself, the
 * history cleanup, login and file modes. The right is added to older database files at upgrade and
 * set from the account panel. History cleanup keeps, blanks or deletes old residents. A refused
 * login takes the same time for an unknown name, and the wait grows after repeated wrong
 * passwords. Files are created for the owner alone. Each test builds a fresh TestFolder database
 * with the seed helpers and usually starts a logged-in main window. It drives widgets by their
 * object names, then reads back shown cells, exported files through external tools, and the
 * caozuorizhi log table.
 */
#include "accounts/accountpanel.h"
#include "accounts/accountstore.h"
#include "accounts/loginlimitstore.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "backup/backupstore.h"
#include "core/ownerfiles.h"
#include "core/personaldata.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "history/historycleanupstore.h"
#include "latereturns/latereturnstore.h"
#include "ledgertab.h"
#include "printpreview.h"
#include "residents/residentspage.h"
#include "seed.h"
#include "testsupport.h"
#include "visitors/visitorstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Masked identity numbers keep the first six and last four characters: the 18 characters here
// become 6 + 8 stars + 4.
const QString identity = u"110101199003071234"_s;
const QString maskedIdentity = u"110101********1234"_s;
// Masked phones keep the first three and last four digits: 11 digits become 3 + 4 stars + 4.
const QString phone = u"13812345678"_s;
const QString maskedPhone = u"138****5678"_s;
// The visitor's values differ from the resident's, so a leak can be traced to the table it came
// from.
const QString visitorIdentity = u"320102198805061111"_s;
const QString maskedVisitorIdentity = u"320102********1111"_s;
const QString visitorPhone = u"13900001111"_s;
const QString maskedVisitorPhone = u"139****1111"_s;

// Every text of the file that holds identity numbers and phones, in clear and masked.
const QStringList clearTexts{identity, phone, visitorIdentity, visitorPhone};
// Entries pair by index: maskedTexts[i] is the masked form of clearTexts[i], the same pairing
// expectShown expects of its lists.
const QStringList maskedTexts{maskedIdentity, maskedPhone, maskedVisitorIdentity, maskedVisitorPhone};

// Runs pdftotext with layout kept and output to standard output ("-"). If it has not finished
// within 30 s, the marker returned holds neither clear nor masked texts, so at least one check in
// expectShown fails and prints it.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(30000))
        return u"<pdftotext failed>"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The texts of every cell of a workbook, read back by openpyxl as a spreadsheet reads them.
QString workbookText(const QString &path)
{
    // The script receives the workbook path as sys.argv[1]. It prints one line per row of the
    // active sheet, cells joined by '|' and empty cells as empty strings.
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sys, openpyxl\n"
                  "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows():\n"
                  "    print('|'.join('' if c.value is None else str(c.value) for c in row))"_s,
                  path});
    // A timeout or a nonzero exit returns the interpreter's standard error inside the marker, so
    // the failing check shows why openpyxl could not read the file.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return u"<openpyxl failed: %1>"_s.arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

QString fileText(const QString &path)
{
    // Reads the raw bytes as UTF-8, which is how the CSV export is compared here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<unreadable>"_s;
}

// Checks that a text shows the personal data as the right says: masked texts without the right, and never
// a clear one; the clear texts with it.
void expectShown(const QString &text, const QStringList &clear, const QStringList &masked, bool mayView,
                 const QString &where)
{
    // With the right, each clear text must appear and masked texts are not looked at. Without it,
    // clear[i] must be absent and masked[i] present, so both lists must be the same length.
    for (int i = 0; i < clear.size(); ++i) {
        if (mayView) {
            QVERIFY2(text.contains(clear[i]), qPrintable(where + u": no "_s + clear[i] + u"\n"_s + text));
        } else {
            QVERIFY2(!text.contains(clear[i]), qPrintable(where + u": shows "_s + clear[i] + u"\n"_s + text));
            QVERIFY2(text.contains(masked[i]), qPrintable(where + u": no "_s + masked[i] + u"\n"_s + text));
        }
    }
}

// Reads each shown row's cell through the view's model with the default display role. This gives
// the text after filtering and masking, not the stored value.
QString shownColumn(const DataGrid &grid, const QString &field)
{
    QStringList texts;
    const int column = grid.columnOf(field);
    for (int r = 0; r < grid.shownRowCount(); ++r)
        texts << grid.view()->model()->index(r, column).data().toString();
    return texts.join(u'\n');
}

// processEvents lets the events posted by the click be handled before the caller looks for the
// page's widgets.
void press(TForm1 &window, const char *button)
{
    window.findChild<QToolButton *>(QString::fromLatin1(button))->click();
    QApplication::processEvents();
}

// Returns "account|content" for each log row of one action, oldest first. The action is pasted
// into the SQL text, so callers pass only fixed action names without quotes.
QString logOf(const QSqlDatabase &db, const QString &action)
{
    return selectTexts(
               db,
               u"select zhanghao||'|'||neirong from caozuorizhi where dongzuo='%1' order by id"_s.arg(action))
        .join(u'\n');
}

// The accounts, and a resident with an identity number and a phone, a visit and a late return.
void seedPersonalData(TestFolder &folder, const QString &account, bool manages, bool mayView)
{
    // admin is always added with all three flags set. The tested account is added only when it is
    // not admin, so the admin rows test admin's own right.
    QSqlDatabase db = folder.db();
    addAccount(db, u"admin"_s, u"secret"_s, true, true, true);
    if (account != u"admin"_s)
        addAccount(db, account, u"secret"_s, false, manages, mayView);
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s);
    // Only this resident carries the tested identity and phone. The second resident's number
    // contains neither its birthday nor its last four digits, which the filter checks rely on.
    const int resident = addResident(db, u"张三"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), identity);
    // The phone is written straight into the moblie column after the resident row exists.
    runChange(db, u"update ryxx set moblie=:m where id=:id"_s, {{u"m"_s, phone}, {u"id"_s, resident}});
    addResident(db, u"李四"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), u"110101200001011111"_s);
    const QDateTime now = QDateTime::currentDateTime();
    // The visit and the late return are timed one and two minutes before now and both point at the
    // first resident.
    addVisitor(db, {u"王五"_s, visitorIdentity, visitorPhone, resident, now.addSecs(-60), u"admin"_s});
    addLateReturn(db, {resident, now.addSecs(-120), u"加班"_s, u"admin"_s});
}

// Readable and writable by the owner, nothing for the group or others.
bool ownerOnly(const QString &path)
{
    // Any group or other bit fails the check; the owner needs read and write, while owner execute
    // is checked separately for folders.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions mode = QFile::permissions(path);
    return (mode & others) == 0 && (mode & QFile::ReadOwner) && (mode & QFile::WriteOwner);
}

} // namespace

class TestPrivacy : public QObject
{
    Q_OBJECT
private slots:
    void masksTexts_data();
    void masksTexts();
    void rightsAgainstResidentsPage_data();
    void rightsAgainstResidentsPage();
    void rightsAgainstLedgerPages_data();
    void rightsAgainstLedgerPages();
    void rightComesWithAccountManagementInOlderFiles();
    void accountPanelGivesAndTakesTheRight();
    void cleansHistory_data();
    void cleansHistory();
    void unknownAccountTakesAsLongAsWrongPassword();
    void waitsAfterWrongPasswords();
    void loginDialogSaysTheWait();
    void filesForTheOwnerAlone();
};

void TestPrivacy::masksTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The kinds travel through the int column and are cast back to PersonalKind in masksTexts.
    const int id = int(PersonalKind::IdentityNumber);
    const int tel = int(PersonalKind::Phone);
    const int free = int(PersonalKind::Mentions);
    QTest::newRow("18 digits") << id << identity << maskedIdentity;
    QTest::newRow("final X") << id << u"11010119900307123X"_s << u"110101********123X"_s;
    // A 15-character number keeps the same six and four: 110101 + 5 stars + 7123.
    QTest::newRow("15 digits") << id << u"110101900307123"_s << u"110101*****7123"_s;
    // Surrounding blanks are trimmed before masking, so the result equals the 18-digit case.
    QTest::newRow("blanks around") << id << u" 110101199003071234 "_s << maskedIdentity;
    // 8 characters keep 8 / 4 = 2 at the end and star the other 6.
    QTest::newRow("short number keeps a quarter") << id << u"E1234567"_s << u"******67"_s;
    QTest::newRow("empty identity") << id << QString() << QString();
    QTest::newRow("mobile") << tel << phone << maskedPhone;
    // Landline: 12 characters keep 3 + 5 stars + 4, and the dash is starred with the digits.
    QTest::newRow("landline") << tel << u"010-62345678"_s << u"010*****5678"_s;
    // 5 characters keep 5 / 4 = 1 at the end.
    QTest::newRow("short phone") << tel << u"12345"_s << u"****5"_s;
    // Mentions masks every identity number (including one ending in X) and mobile number found
    // inside free text and leaves the rest of the sentence as it is.
    QTest::newRow("log summary") << free
                                 << u"身份证 110101199003071234 → 11010119900307123X；手机 13812345678"_s
                                 << u"身份证 110101********1234 → 110101********123X；手机 138****5678"_s;
    // A 22-digit run matches neither form, so no part of it is masked.
    QTest::newRow("longer digit runs left alone")
        << free << u"单号 1381234567890123456789"_s << u"单号 1381234567890123456789"_s;
    QTest::newRow("no number") << free << u"入住 2楼 201"_s << u"入住 2楼 201"_s;
}

void TestPrivacy::masksTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(maskPersonal(PersonalKind(kind), text), shown);
}

void TestPrivacy::rightsAgainstResidentsPage_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("manages");
    QTest::addColumn<bool>("mayView");
    // Rows pair an account with whether it manages accounts and whether it may view. The manager
    // row shows that managing accounts alone does not grant the right.
    QTest::newRow("administrator with the right") << u"admin"_s << true << true;
    QTest::newRow("clerk without") << u"clerk"_s << false << false;
    QTest::newRow("account manager without") << u"manager"_s << true << false;
    QTest::newRow("clerk with") << u"viewer"_s << false << true;
}

void TestPrivacy::rightsAgainstResidentsPage()
{
    QFETCH(QString, account);
    QFETCH(bool, manages);
    QFETCH(bool, mayView);
    TestFolder folder;
    seedPersonalData(folder, account, manages, mayView);
    QSqlDatabase db = folder.db();
    auto window = startMainWindow(folder, account, u"secret"_s);
    QVERIFY(window);
    QTemporaryDir out;

    // 人员信息: the grid, its filter, its export and its print.
    press(*window, "RzMenuButton2");
    auto *residents = window->findChild<DataGrid *>(u"DBGridEh1"_s);
    QVERIFY(residents);
    // Both seeded residents are listed.
    QCOMPARE(residents->shownRowCount(), 2);
    expectShown(shownColumn(*residents, u"chuanghao"_s) + shownColumn(*residents, u"moblie"_s),
                {identity, phone}, {maskedIdentity, maskedPhone}, mayView, u"grid"_s);
    // The filter matches what is shown: the hidden birthday finds nobody without the right.
    residents->setFilterText(residents->columnOf(u"chuanghao"_s), u"19900307"_s);
    // 19900307 is the birthday inside the clear number; masking stars it, so without the right no
    // row matches.
    QCOMPARE(residents->shownRowCount(), mayView ? 1 : 0);
    residents->setFilterText(residents->columnOf(u"chuanghao"_s), u"********"_s);
    // Both 18-digit numbers mask to 8 stars, so the stars match both rows without the right and
    // neither with it.
    QCOMPARE(residents->shownRowCount(), mayView ? 0 : 2);
    residents->setFilterText(residents->columnOf(u"chuanghao"_s), u"1234"_s);
    // The last four digits are visible in either form, and only 张三's number has them.
    QCOMPARE(residents->shownRowCount(), 1);
    // Filters are cleared so the exports cover both rows, which the log lines below count as 2.
    residents->clearFilters();

    const QString xlsx = out.filePath(u"人员信息.xlsx"_s);
    const QString csv = out.filePath(u"人员信息.csv"_s);
    // Exports go through the grid's exporter and are expected to carry the same masking as the
    // shown cells.
    QVERIFY(residents->exporter()->exportTo(xlsx, ExportFormat::Xlsx));
    QVERIFY(residents->exporter()->exportTo(csv, ExportFormat::Csv));
    expectShown(workbookText(xlsx), {identity, phone}, {maskedIdentity, maskedPhone}, mayView, u"xlsx"_s);
    expectShown(fileText(csv), {identity, phone}, {maskedIdentity, maskedPhone}, mayView, u"csv"_s);

    auto *print = window->findChild<QPushButton *>(u"RzBitBtn5"_s);
    QVERIFY(print);
    // The residents page is pointed at the resources folder under QUORVEL_SOURCE_DIR before
    // printing.
    window->findChild<ResidentsPage *>()->setTemplateFolder(
        QString::fromLocal8Bit(qgetenv("QUORVEL_SOURCE_DIR")) + u"/resources"_s);
    const QString pdf = out.filePath(u"人员信息.pdf"_s);
    // The click opens the print preview, which is accepted, and the output is written to the PDF
    // path.
    QVERIFY(printPreviewToPdf([&] { print->click(); }, pdf, PreviewClose::Accept));
    expectShown(pdfText(pdf), {identity, phone}, {maskedIdentity, maskedPhone}, mayView, u"pdf"_s);

    // Each file that left the program is logged: the list, its rows, the file.
    const QString masking = mayView ? QString() : u"（身份证号、电话已遮挡）"_s;
    const QString exports = logOf(db, u"导出"_s);
    // Paths are logged with native separators, so the expected lines convert them the same way.
    for (const QString &line :
         {u"%1|导出“人员信息”2行，文件：%2%3"_s.arg(account, QDir::toNativeSeparators(xlsx), masking),
          u"%1|导出“人员信息”2行，文件：%2%3"_s.arg(account, QDir::toNativeSeparators(csv), masking)})
        QVERIFY2(exports.contains(line), qPrintable(line + u"\n"_s + exports));
    const QString prints = logOf(db, u"打印"_s);
    const QString printed =
        u"%1|打印“人员信息”2行，输出到：%2%3"_s.arg(account, QDir::toNativeSeparators(pdf), masking);
    QVERIFY2(prints.contains(printed), qPrintable(printed + u"\n"_s + prints));
}

void TestPrivacy::rightsAgainstLedgerPages_data()
{
    // Uses the same four account rows as the residents page.
    rightsAgainstResidentsPage_data();
}

void TestPrivacy::rightsAgainstLedgerPages()
{
    QFETCH(QString, account);
    QFETCH(bool, manages);
    QFETCH(bool, mayView);
    TestFolder folder;
    seedPersonalData(folder, account, manages, mayView);
    auto window = startMainWindow(folder, account, u"secret"_s);
    QVERIFY(window);
    QTemporaryDir out;
    // 访客登记 and 晚归登记.
    auto *visitors = qobject_cast<QWidget *>(openLedgerPage(*window, u"visitorsPage"_s));
    QVERIFY(visitors);
    auto *visitorGrid = visitors->findChild<DataGrid *>(u"DBGridVisitors"_s);
    // Only the one seeded visit is listed.
    QCOMPARE(visitorGrid->shownRowCount(), 1);
    expectShown(shownColumn(*visitorGrid, u"sfz"_s) + shownColumn(*visitorGrid, u"dianhua"_s),
                {visitorIdentity, visitorPhone}, {maskedVisitorIdentity, maskedVisitorPhone}, mayView,
                u"visitors"_s);
    const QString visitorsXlsx = out.filePath(u"访客.xlsx"_s);
    QVERIFY(visitorGrid->exporter()->exportTo(visitorsXlsx, ExportFormat::Xlsx));
    expectShown(workbookText(visitorsXlsx), {visitorIdentity, visitorPhone},
                {maskedVisitorIdentity, maskedVisitorPhone}, mayView, u"visitors xlsx"_s);
    auto *late = qobject_cast<QWidget *>(openLedgerPage(*window, u"lateReturnsPage"_s));
    QVERIFY(late);
    auto *lateGrid = late->findChild<DataGrid *>(u"DBGridLateReturns"_s);
    QCOMPARE(lateGrid->shownRowCount(), 1);
    // The late-return list and its counts grid both show the resident's identity from their sfz
    // column.
    expectShown(shownColumn(*lateGrid, u"sfz"_s), {identity}, {maskedIdentity}, mayView, u"late returns"_s);
    expectShown(shownColumn(*late->findChild<DataGrid *>(u"DBGridLateCounts"_s), u"sfz"_s), {identity},
                {maskedIdentity}, mayView, u"late counts"_s);

    const QString masking = mayView ? QString() : u"（身份证号、电话已遮挡）"_s;
    const QString line =
        u"%1|导出“访客登记”1行，文件：%2%3"_s.arg(account, QDir::toNativeSeparators(visitorsXlsx), masking);
    // Only the visitor export's log line is checked here, with its count of 1 row.
    QVERIFY2(logOf(folder.db(), u"导出"_s).contains(line), qPrintable(line));
}

void TestPrivacy::rightComesWithAccountManagementInOlderFiles()
{
    // An office's file from before the right: zhanghao without grxx, stamped 1.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorvel.s3db"_s);
    {
        QSqlDatabase db = openDatabase(path, u"older"_s);
        prepareSchema(db);
        // The fourth flag is the one seedPersonalData passes as manages: admin manages accounts
        // and clerk does not.
        addAccount(db, u"admin"_s, u"secret"_s, true, true);
        addAccount(db, u"clerk"_s, u"secret"_s, true, false);
        // Dropping grxx and stamping version 1 gives a file from before the right.
        runChange(db, u"alter table zhanghao drop column grxx"_s);
        runChange(db, u"PRAGMA user_version = 1"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"older"_s);
    QSqlDatabase db = openDatabase(path, u"upgraded"_s);
    // Opening the file is expected to upgrade it to the current schema version and to give grxx
    // from the manages flag. clerk, whose third flag is set, still gets 0.
    QCOMPARE(openDatabaseFile(db).kind, DatabaseFileState::Writable);
    QCOMPARE(storedSchemaVersion(db), schemaVersion);
    QCOMPARE(selectTexts(db, u"select zhanghao||':'||grxx from zhanghao order by id"_s),
             (QStringList{u"admin:1"_s, u"clerk:0"_s}));
    QVERIFY(checkLogin(db, u"admin"_s, u"secret"_s)->mayViewPersonalData());
    QVERIFY(!checkLogin(db, u"clerk"_s, u"secret"_s)->mayViewPersonalData());
    // Opened again, nothing changes: a right taken since stays taken.
    runChange(db, u"update zhanghao set grxx=0 where zhanghao='admin'"_s);
    QCOMPARE(openDatabaseFile(db).kind, DatabaseFileState::Writable);
    QCOMPARE(scalarInt(db, u"select grxx from zhanghao where zhanghao='admin'"_s), 0);
    db.close();
}

void TestPrivacy::accountPanelGivesAndTakesTheRight()
{
    TestFolder folder;
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    press(*window, "RzMenuButton3");
    auto *panel = window->findChild<AccountPanel *>(u"suiPanel1"_s);
    QVERIFY(panel);
    // Fills the name and password inputs and ticks the right for viewer before adding it.
    panel->findChild<QLineEdit *>(u"ds"_s)->setText(u"viewer"_s);
    panel->findChild<QLineEdit *>(u"xyj"_s)->setText(u"pw0001"_s);
    panel->findChild<QCheckBox *>(u"personalDataRight"_s)->setChecked(true);
    panel->findChild<QPushButton *>(u"RzBitBtn14"_s)->click();
    panel->findChild<QLineEdit *>(u"ds"_s)->setText(u"clerk"_s);
    panel->findChild<QLineEdit *>(u"xyj"_s)->setText(u"pw0001"_s);
    panel->findChild<QPushButton *>(u"RzBitBtn14"_s)->click();
    QSqlDatabase db = folder.db();
    const auto rights = [&] {
        return selectTexts(db, u"select zhanghao||':'||grxx from zhanghao order by id"_s);
    };
    QCOMPARE(rights(), (QStringList{u"admin:1"_s, u"viewer:1"_s, u"clerk:0"_s}));
    QVERIFY(!panel->findChild<QCheckBox *>(u"personalDataRight"_s)->isChecked());

    // The tick of the grid's column asks, then changes that right alone, and logs it.
    auto *grid = panel->findChild<DataGrid *>(u"DBGridEh2"_s);
    const int column = grid->columnOf(u"grxx"_s);
    QVERIFY(column >= 0);
    // Row 1 in shown order is viewer, the second account by id.
    grid->setCurrentShownRow(1);
    // The answer is armed before the click because the question is modal and would otherwise block
    // the test.
    auto seen = answerModal(u"确定"_s);
    const QRect cell = grid->view()->visualRect(grid->view()->model()->index(1, column));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(seen->answered);
    // The question names the account whose right is taken.
    QVERIFY2(seen->text.startsWith(u"取消帐号“viewer”的查看个人信息权限吗？"_s), qPrintable(seen->text));
    QCOMPARE(rights(), (QStringList{u"admin:1"_s, u"viewer:0"_s, u"clerk:0"_s}));
    // The change is logged with the right's old and new values.
    QVERIFY2(logOf(db, u"账号变更"_s).contains(u"帐号“viewer”：查看个人信息权限 是 → 否"_s),
             qPrintable(logOf(db, u"账号变更"_s)));
}

void TestPrivacy::cleansHistory_data()
{
    // Each row gives the cleanup mode, the residents expected afterwards as name|identity|phone,
    // and the ledger texts expected afterwards.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("ledgers");
    // Residents: lodged for years, left N-1 years ago, left N+1 years ago; each with a fee, a late return
    // and a visit. Visitors: N-1 and N+1 years ago.
    const QStringList lodged{u"在住|110101199003071234|13812345678"_s,
                             u"近退|110101199003072222|13800002222"_s};
    // KeepSurname turns 张三 into 张某 and clears the identity and phone. The old visitor 访客丙 becomes
    // 访某, and the visited name is rewritten the same way. Fees stay at 3.
    QTest::newRow("surname kept")
        << int(CleanupMode::KeepSurname) << (lodged + QStringList{u"张某||"_s})
        << QStringList{u"fee:3"_s, u"late:在住|110101199003071234;近退|110101199003072222;张某|"_s,
                       u"visit:访客甲|320102198805061111|在住;访客乙|320102198805062222|近退;"
                       "访某||张某"_s};
    // RemoveName leaves the old resident's row and the old visit with every field empty.
    QTest::newRow("name removed")
        << int(CleanupMode::RemoveName) << (lodged + QStringList{u"||"_s})
        << QStringList{u"fee:3"_s, u"late:在住|110101199003071234;近退|110101199003072222;|"_s,
                       u"visit:访客甲|320102198805061111|在住;访客乙|320102198805062222|近退;"
                       "||"_s};
    // Delete removes the old resident's row along with its fee, late return and visit, leaving 2
    // fees.
    QTest::newRow("deleted") << int(CleanupMode::Delete) << lodged
                             << QStringList{
                                    u"fee:2"_s, u"late:在住|110101199003071234;近退|110101199003072222"_s,
                                    u"visit:访客甲|320102198805061111|在住;访客乙|320102198805062222|近退"_s};
}

void TestPrivacy::cleansHistory()
{
    QFETCH(int, mode);
    QFETCH(QStringList, after);
    QFETCH(QStringList, ledgers);
    // With 3 years from 2026-12-14 the cutoff is 2023-12-14, as the log line below shows. 近退 left
    // 2024-12-14 and stays; 张三 left 2022-12-14 and is cleaned.
    constexpr int years = 3;
    const QDate today(2026, 12, 14);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s);
    // Leaving times come in three stored forms (with milliseconds, with seconds, date only), so
    // the cutoff is tested against each. 在住 has no leaving time.
    const struct
    {
        QString name;
        QString identity;
        QString phone;
        QString left;
        QString visitor;
        QString visitorIdentity;
        QString visited;
    } rows[] = {
        {u"在住"_s, u"110101199003071234"_s, u"13812345678"_s, QString(), u"访客甲"_s,
         u"320102198805061111"_s, today.addDays(-10).toString(u"yyyy-MM-dd 10:00:00"_s)},
        {u"近退"_s, u"110101199003072222"_s, u"13800002222"_s,
         today.addYears(-(years - 1)).toString(u"yyyy-MM-dd 09:00:00.000"_s), u"访客乙"_s,
         u"320102198805062222"_s, today.addYears(-(years - 1)).toString(u"yyyy-MM-dd 10:00:00"_s)},
        {u"张三"_s, u"110101199003073333"_s, u"13800003333"_s,
         today.addYears(-(years + 1)).toString(u"yyyy-MM-dd"_s), u"访客丙"_s, u"320102198805063333"_s,
         today.addYears(-(years + 1)).toString(u"yyyy-MM-dd 10:00:00"_s)},
    };
    // The fee table is made to exist before fee rows are inserted into it.
    ensureTable(db, u"zhusufei"_s);
    for (const auto &row : rows) {
        // Lodged while the ledgers take their rows, then checked out as stored.
        const int id = addResident(db, row.name, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), row.identity);
        // A photo is stored so the check after the cleanup can tell the cleaned row lost it.
        runChange(
            db, u"update ryxx set moblie=:m, sfz=:s, pict=:p where id=:id"_s,
            {{u"m"_s, row.phone}, {u"s"_s, row.identity}, {u"p"_s, QByteArray("photo")}, {u"id"_s, id}});
        // The ledgers as their stores make them, then rows of the past written as stored.
        QCOMPARE(addVisitor(db, {row.visitor, row.visitorIdentity, u"13900000000"_s, id,
                                 QDateTime::currentDateTime().addSecs(-60), u"admin"_s}),
                 QString());
        QCOMPARE(addLateReturn(db, {id, QDateTime::currentDateTime().addSecs(-60), u"晚"_s, u"admin"_s}),
                 QString());
        // bfr is set to the resident's name so the cleanup has a visited name to rewrite or
        // remove.
        runChange(db, u"update fangke set lfsj=:t, bfr=:n where ry_id=:id"_s,
                  {{u"t"_s, row.visited}, {u"n"_s, row.name}, {u"id"_s, id}});
        runChange(db, u"insert into zhusufei(ry_id,xueqi,jine,zt) values(:id,'2020',1200,1)"_s,
                  {{u"id"_s, id}});
        if (!row.left.isEmpty())
            runChange(db, u"update ryxx set tfsj=:t where id=:id"_s, {{u"t"_s, row.left}, {u"id"_s, id}});
    }
    const auto residents = [&] {
        // coalesce turns NULL into an empty field, giving texts such as "张某||".
        return selectTexts(db, u"select coalesce(xingming,'')||'|'||coalesce(chuanghao,'')||'|'||"
                               "coalesce(moblie,'') from ryxx order by id"_s);
    };
    const auto ledgerTexts = [&] {
        return QStringList{
            u"fee:%1"_s.arg(scalarInt(db, u"select count(*) from zhusufei"_s)),
            u"late:"_s + selectTexts(db, u"select coalesce(xingming,'')||'|'||coalesce(sfz,'') from wangui "
                                         "order by id"_s)
                             .join(u';'),
            u"visit:"_s + selectTexts(db, u"select coalesce(xingming,'')||'|'||coalesce(sfz,'')||'|'||"
                                          "coalesce(bfr,'') from fangke order by id"_s)
                              .join(u';')};
    };
    const QStringList before = residents();

    // No rule, nothing reached.
    QVERIFY(cleanupPreview(db, 0, CleanupMode(mode), today).isEmpty());
    QVERIFY(cleanHistory(db, 0, CleanupMode(mode), today, u"admin"_s).isEmpty());
    QCOMPARE(residents(), before);

    const CleanupCounts preview = cleanupPreview(db, years, CleanupMode(mode), today);
    QCOMPARE(preview.residents, 1);
    QCOMPARE(preview.visitors, 1);
    QCOMPARE(preview.lateReturns, 1);
    QCOMPARE(preview.visits, 1);
    // Fees are counted only when rows are deleted; the other modes keep them.
    QCOMPARE(preview.fees, mode == int(CleanupMode::Delete) ? 1 : 0);
    const CleanupCounts done =
        cleanHistory(db, years, CleanupMode(mode), today, u"admin"_s, u"/backup/x.s3db"_s);
    QCOMPARE(done.residents, preview.residents);
    QCOMPARE(residents(), after);
    QCOMPARE(ledgerTexts(), ledgers);
    if (mode != int(CleanupMode::Delete))
        QCOMPARE(scalarInt(db, u"select count(*) from ryxx where pict is not null or sfz is not null"_s), 2);
    const QString log = logOf(db, u"清理历史"_s);
    QVERIFY2(log.contains(u"2023-12-14以前退房的住宿人员1人、来访的访客1条"_s) &&
                 log.contains(u"/backup/x.s3db"_s),
             qPrintable(log));
    // Cleaned once: a second run finds nothing more and writes nothing.
    QVERIFY(cleanupPreview(db, years, CleanupMode(mode), today).isEmpty());
    QVERIFY(cleanHistory(db, years, CleanupMode(mode), today, u"admin"_s).isEmpty());
    // The repeat run adds no second log entry.
    QCOMPARE(scalarInt(db, u"select count(*) from caozuorizhi where dongzuo='清理历史'"_s), 1);
}

void TestPrivacy::unknownAccountTakesAsLongAsWrongPassword()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addAccount(db, u"admin"_s, u"secret"_s, true, true);
    // The median of a few tries each, alternated, so that a busy machine slows both alike.
    QList<qint64> unknown, wrong;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        // An account that does not exist.
        QVERIFY(!checkLogin(db, u"nobody"_s, u"guess1"_s));
        unknown << timer.nsecsElapsed();
        timer.restart();
        // An existing account with the wrong password.
        QVERIFY(!checkLogin(db, u"admin"_s, u"guess1"_s));
        wrong << timer.nsecsElapsed();
    }
    std::sort(unknown.begin(), unknown.end());
    std::sort(wrong.begin(), wrong.end());
    // Index 2 is the median of the five sorted times. The ratio must lie between 0.5 and 2, so the
    // refusal time does not tell whether the name exists.
    const double ratio = double(unknown[2]) / double(wrong[2]);
    qInfo("login refused: unknown account %.1f ms, wrong password %.1f ms (medians of 5)", unknown[2] / 1e6,
          wrong[2] / 1e6);
    // Without the check against no account the unknown one answered in well under a hundredth.
    QVERIFY2(ratio > 0.5 && ratio < 2.0,
             qPrintable(u"unknown %1 ms, wrong %2 ms"_s.arg(unknown[2] / 1e6).arg(wrong[2] / 1e6)));
}

void TestPrivacy::waitsAfterWrongPasswords()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addAccount(db, u"admin"_s, u"secret"_s, true, true);
    // Up to 4 failures there is no wait. The 5th gives 30 s and each further failure doubles it (6
    // gives 60), while at 50 failures the wait is held at 900 s.
    QCOMPARE(loginWaitSeconds(4), 0);
    QCOMPARE(loginWaitSeconds(5), 30);
    QCOMPARE(loginWaitSeconds(6), 60);
    QCOMPARE(loginWaitSeconds(50), 900);

    // A fixed time makes every remaining wait exact.
    QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    for (int i = 1; i <= 4; ++i) {
        const LoginAttempt attempt = attemptLogin(db, u"admin"_s, u"guess1"_s, now);
        QVERIFY(!attempt.state && !attempt.refusedForWait);
        QCOMPARE(attempt.failures, i);
        QCOMPARE(attempt.waitSeconds, 0);
    }
    LoginAttempt fifth = attemptLogin(db, u"admin"_s, u"guess1"_s, now);
    QCOMPARE(fifth.failures, 5);
    QCOMPARE(fifth.waitSeconds, 30);
    // Even the right password waits; the try is not counted.
    LoginAttempt early = attemptLogin(db, u"admin"_s, u"secret"_s, now.addSecs(10));
    QVERIFY(early.refusedForWait && !early.state);
    // 30 s of wait minus the 10 s already passed leaves 20.
    QCOMPARE(early.waitSeconds, 20);
    // Another account is not slowed by this one.
    addAccount(db, u"clerk"_s, u"secret"_s, false, false);
    QVERIFY(attemptLogin(db, u"clerk"_s, u"secret"_s, now.addSecs(10)).state);
    // The sixth wrong one doubles the wait; after it the right password logs in and clears the count.
    QCOMPARE(attemptLogin(db, u"admin"_s, u"guess1"_s, now.addSecs(30)).waitSeconds, 60);
    // 89 s is still inside the 60 s from now+30.
    QVERIFY(attemptLogin(db, u"admin"_s, u"secret"_s, now.addSecs(89)).refusedForWait);
    QVERIFY(attemptLogin(db, u"admin"_s, u"secret"_s, now.addSecs(90)).state);
    // The login at +90 reset the count, so the next wrong password is the first again.
    QCOMPARE(attemptLogin(db, u"admin"_s, u"guess1"_s, now.addSecs(91)).failures, 1);
    // Every wrong password is in the log; an unknown name too.
    QVERIFY(!attemptLogin(db, u"nobody"_s, u"guess1"_s, now).state);
    // The log has eight entries. The refused early try is not among them, and the unknown name
    // appears under its own name.
    QCOMPARE(
        selectTexts(db,
                    u"select zhanghao||':'||neirong from caozuorizhi where dongzuo='登录失败' order by id"_s),
        (QStringList{u"admin:密码错误，连续第1次"_s, u"admin:密码错误，连续第2次"_s,
                     u"admin:密码错误，连续第3次"_s, u"admin:密码错误，连续第4次"_s,
                     u"admin:密码错误，连续第5次"_s, u"admin:密码错误，连续第6次"_s,
                     u"admin:密码错误，连续第1次"_s, u"nobody:密码错误，连续第1次"_s}));
}

void TestPrivacy::loginDialogSaysTheWait()
{
    // Each wrong password costs a hash check: a test function of its own keeps within the time bound.
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addAccount(db, u"admin"_s, u"secret"_s, true, true);
    // The login dialog says it in Chinese: the fifth wrong password in a row, then a try too early.
    for (int i = 0; i < 4; ++i)
        attemptLogin(db, u"admin"_s, u"guess1"_s);
    TForm2 login(db);
    login.show();
    login.findChild<QComboBox *>(u"RzComboBox2"_s)->setCurrentText(u"admin"_s);
    login.findChild<QLineEdit *>(u"RzEdit28"_s)->setText(u"guess1"_s);
    auto answer = answerModal(u"确定"_s);
    login.findChild<QPushButton *>(u"suiButton1"_s)->click();
    QVERIFY(answer->answered);
    QVERIFY2(answer->text.contains(u"密码输入错误，请重新输入！"_s) &&
                 answer->text.contains(u"请30秒后再试"_s),
             qPrintable(answer->text));
    // The right password within the wait is refused, and the dialog stays open for another try.
    login.findChild<QLineEdit *>(u"RzEdit28"_s)->setText(u"secret"_s);
    answer = answerModal(u"确定"_s);
    login.findChild<QPushButton *>(u"suiButton1"_s)->click();
    QVERIFY2(answer->text.startsWith(u"帐号“admin”已连续输错密码5次，请"_s), qPrintable(answer->text));
    QVERIFY(login.isVisible());
}

void TestPrivacy::filesForTheOwnerAlone()
{
#ifndef Q_OS_LINUX
    QSKIP("file modes are Linux's");
#else
    // File permissions need a database on disk rather than in memory.
    TestFolder folder(TestFolder::Engine::File);
    QSqlDatabase db = folder.db();
    const QString data = folder.path() + u"/home/quorvel/data"_s;
    // Each folder along the path is expected to be created owner-only and enterable by the owner.
    QVERIFY(makeOwnerOnlyFolder(data));
    for (const QString &made : {folder.path() + u"/home"_s, folder.path() + u"/home/quorvel"_s, data})
        QVERIFY2(ownerOnly(made) && (QFile::permissions(made) & QFile::ExeOwner), qPrintable(made));
    // Both the backup file and the folder it was written to are checked.
    const QString backup = backupIntoFolder(db, QDateTime::currentDateTime());
    QVERIFY(ownerOnly(backup));
    QVERIFY(ownerOnly(QFileInfo(backup).absolutePath()));

    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s);
    addResident(db, u"张三"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), identity);
    auto window = startMainWindow(folder);
    press(*window, "RzMenuButton2");
    auto *grid = window->findChild<DataGrid *>(u"DBGridEh1"_s);
    // Each export format is written and then checked for owner-only mode.
    for (const auto &[name, format] :
         {std::pair{u"a.xlsx"_s, ExportFormat::Xlsx}, std::pair{u"a.csv"_s, ExportFormat::Csv}}) {
        const QString path = folder.path() + u"/"_s + name;
        QVERIFY(grid->exporter()->exportTo(path, format));
        QVERIFY2(ownerOnly(path), qPrintable(path));
    }
#endif
}

QTEST_MAIN(TestPrivacy)
#include "tst_privacy.moc"
