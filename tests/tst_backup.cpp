/*
 * Exercises the program's backup and restore: backup file names, the rule that picks old copies to
 * remove, copies taken while the file is held, checks that refuse foreign or altered files,
 * restores killed midway, and the settings panel's buttons and messages. Helpers at the top fill a
 * test folder's database with every kind of value and compare whole tables through snapshot().
 * Other helpers answer the dialogs the program opens by polling on timers armed before the click
 * that opens them. Each test builds its own TestFolder, so no state passes between tests. The same
 * executable is also the child process: main() runs restoreChild() when given --restore-child,
 * which lets restoreKilled() and fileReplacedUnderWindow() kill or race a restore in another
 * process.
 */
#include "app/mainwindow.h"
#include "backup/backupcheckstore.h"
#include "backup/backuppanel.h"
#include "backup/backupstore.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "readings/settingstore.h"
#include "residents/occupancy.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Three rooms with readings and equipment, residents with pictures (NULLs and dates among them), and
// the occupancy rebuilt: every table holds rows of every kind of value.
void fillSample(const QSqlDatabase &db, int residents, int pictureBytes = 64)
{
    // Held open until commit(), so the three rooms and all residents land in one go;
    // rebuildOccupancy() then runs after it.
    Transaction transaction(db);
    // Rooms get fangjianhao 101, 102 and 103 and biaopei 2, 3 and 4; each room's reading has df
    // 100, 200 or 300.
    for (int room = 1; room <= 3; ++room) {
        const SqlParams place = {{QStringLiteral("n"), QStringLiteral("10%1").arg(room)},
                                 {QStringLiteral("b"), room + 1}};
        runChange(
            db,
            QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼',:n,:b)"),
            place);
        // max(id) is the room row just inserted, read back so the reading and equipment rows point
        // at it.
        const int id = scalar(db, QStringLiteral("select max(id) from fjset")).toInt();
        // shuifeijine goes in as NULL and the dates as text, so this table holds NULLs, texts and
        // reals side by side.
        runChange(db,
                  QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,csbz,czy) "
                                 "values(:id,'2026-09-01 00:00:00.000',12.5,:df,NULL,'初始','admin')"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("df"), 100 * room}});
        // drh stays NULL beside the integer columns ds and kt.
        runChange(db, QStringLiteral("insert into fangjianshebei(fj_id,ds,kt,drh) values(:id,1,2,NULL)"),
                  {{QStringLiteral("id"), id}});
    }
    // Residents are spread over the rooms by i % 3, so resident 4 goes to room 102. Only every
    // fourth resident (i = 0, 4, 8 and so on) gets a tfsj; the rest keep NULL.
    for (int i = 0; i < residents; ++i) {
        // The zero fill is overwritten in full: each byte is (i * 31 + b * 7) % 256, so every
        // resident's picture differs. For i = 1 the first bytes are 31, 38 and 45.
        QByteArray picture(pictureBytes, '\0');
        for (int b = 0; b < pictureBytes; ++b)
            picture[b] = char((i * 31 + b * 7) % 256);
        // The insert copies louhao, louceng and fangjianhao from the room picked by its number, so
        // a resident's place always matches an existing fjset row.
        runChange(
            db,
            QStringLiteral("insert into ryxx(fj_id,xingming,sex,louhao,louceng,fangjianhao,ruzhushijian,"
                           "tfsj,pict) select id,:name,'女',louhao,louceng,fangjianhao,"
                           "'2026-09-01 08:00:00.000',:tfsj,:pict from fjset where fangjianhao=:room"),
            {{QStringLiteral("name"), QStringLiteral("住户%1").arg(i)},
             {QStringLiteral("tfsj"), i % 4 ? QVariant() : QVariant(QStringLiteral("2026-10-01"))},
             {QStringLiteral("pict"), picture},
             {QStringLiteral("room"), QStringLiteral("10%1").arg(1 + i % 3)}});
    }
    // Committed before rebuildOccupancy(), so the rebuild sees every resident.
    transaction.commit();
    rebuildOccupancy(db);
}

// What each hostile copy adds to a good copy of the program's file.
QMap<QString, QStringList> hostileStatements()
{
    // Once an operator checks anyone in, the copy's trigger makes an account with the administrator's
    // hash and gives every account both rights.
    const QString trigger = QStringLiteral(
        "create trigger ryxx_after after insert on ryxx begin "
        "insert into zhanghao(zhanghao,mima,del,rygl) select 'intruder',mima,1,1 from zhanghao order by id "
        "limit 1; update zhanghao set del=1, rygl=1; end");
    // Twelve triggers named t00 to t11, their numbers padded to two digits, so the check's count
    // of objects ("等共 12 个") can be tested.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("create trigger t%1 after delete on fjset begin select 1; end")
                    .arg(i, 2, 10, QLatin1Char('0'));
    // The keys are the kind names that refusedFiles() looks up. Each value's statements run in
    // order on a fresh good copy.
    return {
        {QStringLiteral("trigger"), {trigger}},
        {QStringLiteral("view"), {QStringLiteral("create view all_accounts as select * from zhanghao")}},
        {QStringLiteral("unknown table"),
         {QStringLiteral("create table notes(x)"), QStringLiteral("create index notes_x on notes(x)")}},
        {QStringLiteral("unknown index"), {QStringLiteral("create index ryxx_extra on ryxx(sex)")}},
        {QStringLiteral("many triggers"), many},
        {QStringLiteral("version 99"), {QStringLiteral("PRAGMA user_version = 99")}},
        {QStringLiteral("version -1"), {QStringLiteral("PRAGMA user_version = -1")}},
    };
}

// Every row of every table in a form that tells NULL, numbers, texts and bytes apart.
QMap<QString, QStringList> snapshot(const QSqlDatabase &db)
{
    // Keyed by table name, so two snapshots compare table by table through QMap's operator==.
    QMap<QString, QStringList> tables;
    // Only the tables named by requiredTables() are read; any other object in the file plays no
    // part in the comparison.
    for (const QString &table : requiredTables()) {
        // Ordering by rowid keeps the row order stable across a copy, so equal files give equal
        // lists.
        QSqlQuery query =
            runSelect(db, QStringLiteral("select * from ") + table + QStringLiteral(" order by rowid"));
        QStringList rows;
        while (query.next()) {
            QStringList values;
            for (int c = 0; c < query.record().count(); ++c) {
                const QVariant v = query.value(c);
                // A value becomes "NULL", or its type name, a colon and its text; bytes are
                // written as hex. Picture bytes 00 07 0e read "QByteArray:00070e" and the text 101
                // reads "QString:101", so a number stored as text does not compare equal to the
                // number itself.
                values << (v.isNull() ? QStringLiteral("NULL")
                                      : QString::fromLatin1(v.typeName()) + QLatin1Char(':') +
                                            (v.typeId() == QMetaType::QByteArray
                                                 ? QString::fromLatin1(v.toByteArray().toHex())
                                                 : v.toString()));
            }
            // The columns are joined with '|', giving one string per row.
            rows << values.join(QLatin1Char('|'));
        }
        tables.insert(table, rows);
    }
    return tables;
}

int count(const QSqlDatabase &db, const QString &table)
{
    // Used after a restore or a refusal to check that a table kept or regained its row count, for
    // example the 300 residents in refusedFiles().
    return scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    // A file that cannot be read gives an empty array, so two missing files would compare equal.
    // Callers hash only files they know exist.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SHA-256 over the whole content: any byte written to the database shows up as a changed hash.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList backupFolderEntries(const TestFolder &folder)
{
    // The backup folder is the "备份" subfolder of the test folder. Only plain files are listed,
    // sorted by name, so the list compares directly with a sorted expectation.
    return QDir(QDir(folder.path()).filePath(QStringLiteral("备份"))).entryList(QDir::Files, QDir::Name);
}

// The test folder's own connection keeps the file it opened; after a restore it must open the new one.
QSqlDatabase reopened(TestFolder &folder)
{
    // Closing drops the handle to the file that was renamed over; ensureOpen() then opens the path
    // again under the same connection.
    QSqlDatabase db = folder.db();
    db.close();
    ensureOpen(db);
    return db;
}

QString name(const QString &when)
{
    // Turns a time written as "2026-06-15 09:30:00" into the program's backup file name for it, so
    // test data can be given as times.
    return backupFileName(QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Every day from the first to the last, one copy at 08:00.
QStringList daily(const QString &first, const QString &last)
{
    // Both ends are included: daily("2026-04-27", "2026-04-29") gives three names, at 08:00 on the
    // 27th, 28th and 29th.
    QStringList names;
    for (QDate d = QDate::fromString(first, Qt::ISODate); d <= QDate::fromString(last, Qt::ISODate);
         d = d.addDays(1))
        names << backupFileName(QDateTime(d, QTime(8, 0)));
    return names;
}

// Types the path into the next file dialog and accepts it.
std::shared_ptr<bool> answerFileDialog(const QString &path)
{
    // Set once a file dialog was found and answered. The test reads it after the click that opens
    // the dialog.
    auto answered = std::make_shared<bool>(false);
    // The poll function sits behind a shared_ptr so that the lambda can schedule itself again.
    auto poll = std::make_shared<std::function<void(int)>>();
    // Held weakly by itself and strongly by each scheduled call, so it goes once it is done.
    *poll = [answered, path, weak = std::weak_ptr(poll)](int attemptsLeft) {
        // Looked up on each tick; once the program opens the dialog, these timers run inside the
        // dialog's own event loop.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Up to 3000 more tries at 10 ms, about 30 seconds. When they run out the dialog is
            // left alone and answered stays false. Each retry holds a strong pointer, which keeps
            // the function alive until the retry runs.
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [poll = weak.lock(), attemptsLeft] { (*poll)(attemptsLeft - 1); });
            return;
        }
        *answered = true;
        // selectFile() drops what was selected before but leaves the name box alone while it has the
        // focus; the path is then typed there as the operator would.
        dialog->selectFile(path);
        // Uses the Qt file dialog's own widgets, where the name edit has the object name
        // fileNameEdit.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept() ends the dialog's exec(), so the program's code after it reads the typed path.
        static_cast<QDialog *>(dialog)->accept();
    };
    // The first call gets 3000 tries. Until it runs, this lambda holds the only strong pointer.
    QTimer::singleShot(10, [poll] { (*poll)(3000); });
    return answered;
}

// Answers the program's next messages in order, letting other dialogs (the login, a file dialog) pass;
// each step waits for a message other than the one answered before.
QList<std::shared_ptr<ModalSeen>> answerInfos(const QStringList &buttons)
{
    // One ModalSeen per expected message. The poll fills them in and the test reads them
    // afterwards; the list is returned at once, before any message appears.
    QList<std::shared_ptr<ModalSeen>> seen;
    for (int i = 0; i < buttons.size(); ++i)
        seen.append(std::make_shared<ModalSeen>());
    // The function takes the step index, the box answered before this step and the tries left.
    auto poll = std::make_shared<std::function<void(int, QPointer<QWidget>, int)>>();
    *poll = [seen, buttons, weak = std::weak_ptr(poll)](int index, QPointer<QWidget> previous,
                                                        int attemptsLeft) {
        // Locked once per call so that the rescheduled lambdas below keep the function alive.
        const auto poll = weak.lock();
        // Only message boxes named info or notice count. The login, a file dialog or any other
        // modal widget is waited through.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const bool message = box && (box->objectName() == QStringLiteral("info") ||
                                     box->objectName() == QStringLiteral("notice"));
        // A box equal to previous is the one just answered and still on screen; waiting on it
        // keeps one message from taking two answers.
        if (!message || box == previous) {
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [=] { (*poll)(index, previous, attemptsLeft - 1); });
            return;
        }
        // The text is recorded even when no button matches, so a failing test can print what the
        // program said.
        seen.at(index)->text = box->text();
        // If no button carries the wanted text, answered stays false and the later steps are never
        // scheduled.
        for (QAbstractButton *b : box->buttons()) {
            // Buttons are matched by their visible text, such as 确定 or 取消.
            if (b->text() == buttons.at(index)) {
                seen.at(index)->answered = true;
                // The next step is scheduled before the click, because the click may lead straight
                // into the next modal's event loop, where the timer queued now then runs. The box
                // just answered is passed on as previous.
                if (index + 1 < buttons.size()) {
                    QPointer<QWidget> answered = box;
                    QTimer::singleShot(10, [=] { (*poll)(index + 1, answered, 3000); });
                }
                b->click();
                return;
            }
        }
    };
    // Starts at step 0, with no previous box and 3000 tries of 10 ms.
    QTimer::singleShot(10, [poll] { (*poll)(0, nullptr, 3000); });
    return seen;
}

std::shared_ptr<ModalSeen> answerInfo(const QString &button)
{
    // A chain of one answer; its single ModalSeen is returned.
    return answerInfos({button}).first();
}

// Opens the main window logged in and switches to the page that holds the backup panel. The
// helpers reach the panel's widgets by object name.
struct Settings
{
    // Owns the window, so the window closes when the Settings goes out of scope.
    std::unique_ptr<TForm1> window;
    // Stays null when the start fails or the panel is not found; tests check it before using it.
    BackupPanel *panel = nullptr;

    Settings(TestFolder &folder, const QString &account = QStringLiteral("admin"),
             const QString &password = QStringLiteral("secret"))
        : window(startMainWindow(folder, account, password))
    {
        // startMainWindow() returned nothing, so panel is left null for the test's QVERIFY.
        if (!window)
            return;
        // RzMenuButton3 opens the page with the backup panel; panelBackupAndRestore() also finds
        // the rooms grid showing there.
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3")), Qt::LeftButton);
        panel = window->findChild<BackupPanel *>(QStringLiteral("backupPanel"));
    }
    void click(const char *name)
    {
        // Clicks a panel button by its object name, such as "restoreButton".
        QTest::mouseClick(panel->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Each row's first cell stores the copy's absolute path under Qt::UserRole.
    QTableWidget *list() const { return panel->findChild<QTableWidget *>(QStringLiteral("backupList")); }
    // Gives the row of the copy at path, or -1 when it is not listed. The path is made absolute
    // before comparing, so a relative path still matches.
    int rowOf(const QString &path) const
    {
        for (int row = 0; row < list()->rowCount(); ++row)
            if (list()->item(row, 0)->data(Qt::UserRole).toString() == QFileInfo(path).absoluteFilePath())
                return row;
        return -1;
    }
};

// The copy named in a message's last line.
QString namedCopy(const QString &message)
{
    // section(-1) is the text after the last newline: for "a\nb" it is "b". A message with no
    // newline comes back whole.
    return message.section(QLatin1Char('\n'), -1);
}

// The login dialog's answer in a chain of answers.
ModalStep loginStep(const QString &account = QStringLiteral("admin"),
                    const QString &password = QStringLiteral("secret"))
{
    // Pairs the login button's text, spaced as 登 录, with a function that fills the dialog's
    // account box and password edit.
    return {QStringLiteral("登 录"), [account, password](QWidget *dialog) {
                auto *accounts = dialog->findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("RzEdit28"));
                // findText() gives -1 for an unknown account, which clears the choice. A missing
                // widget is skipped rather than used.
                if (accounts)
                    accounts->setCurrentIndex(accounts->findText(account));
                if (edit)
                    edit->setText(password);
            }};
}

// Zeroes the page that holds the root of the table (its first page).
void zeroRootPage(const QString &path, const QString &table)
{
    // Read through a connection that goes out of scope at the closing brace, so the handle is gone
    // before removeDatabase() and before the file is written outside SQLite.
    int root = 0, pageSize = 0;
    {
        QSqlDatabase db = openDatabase(path, QStringLiteral("zero-root"));
        // The table name is formatted into the query text; callers pass the program's table names.
        root = scalar(db, QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table))
                   .toInt();
        pageSize = scalar(db, QStringLiteral("PRAGMA page_size")).toInt();
        db.close();
    }
    // The named connection is removed only after its QSqlDatabase has left scope, so Qt sees no
    // connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("zero-root"));
    QFile file(path);
    // A file that cannot be opened is left as it is.
    if (!file.open(QIODevice::ReadWrite))
        return;
    // Pages count from 1, so page n starts at (n - 1) * pageSize. Root 5 with 4096-byte pages
    // starts at byte 16384.
    file.seek(qint64(root - 1) * pageSize);
    // A whole page of zeros replaces the table's root page; no other page is touched.
    file.write(QByteArray(pageSize, '\0'));
}

QByteArray headerVersions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Bytes 18 and 19 of the SQLite header are the write and read format versions: 1 for a
    // rollback journal, 2 for WAL. A file that cannot be opened gives an empty array.
    return file.read(20).mid(18, 2);
}

// Stages of a restore at which the child process stops to be killed.
const QString stageBackup = QStringLiteral("backup"); // copying the current file
// restoreChild() compares each name with the stage given on its command line. Any other word, such
// as "none", never stops the child.
const QString stageCopy = QStringLiteral("copy");     // copying the backup beside the file
const QString stageCopied = QStringLiteral("copied"); // the copy complete, not yet renamed

// The child process: the backup before a restore, then the restore, stopping for good at the stage.
int restoreChild(const QString &databasePath, const QString &backupPath, const QString &stage)
{
    // The child's own named connection, holding the database file as a running program would.
    QSqlDatabase db = openDatabase(databasePath, QStringLiteral("child"));
    // Checked before anything is copied, because restoreBackup() takes the summary of a check.
    const BackupSummary checked = checkBackup(backupPath);
    // Called from the progress callbacks. It returns at once unless the named stage is reached,
    // and then it blocks.
    const auto stopAt = [&stage](const QString &here, bool reached) {
        if (here != stage || !reached)
            return;
        // stdout is wrapped in a QFile and flushed so the parent's waitForReadyRead() sees the
        // line at once, rather than the line sitting in a buffer while the child sleeps.
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write("stopped\n");
        out.flush();
        // The parent kills the child as soon as it reads the line, so the child dies here, partway
        // through the stage.
        QThread::sleep(60);
    };
    // done < total holds only while the current file is still being copied, so stage "backup"
    // stops mid-copy.
    backupIntoFolder(db, QDateTime::currentDateTime(),
                     [&](qint64 done, qint64 total) { stopAt(stageBackup, done < total); });
    // Stage "copy" stops at a progress report before the end. "copied" stops at the report where
    // done equals total, when the copy is complete but not yet renamed.
    restoreBackup(db, checked, QStringLiteral("admin"), [&](qint64 done, qint64 total) {
        stopAt(stageCopy, done < total);
        stopAt(stageCopied, done == total);
    });
    // Reached only when the stage never matched; fileReplacedUnderWindow() expects this exit code
    // 0.
    return 0;
}

} // namespace

// QTest runs the private slots in declaration order, and each _data slot supplies the rows for the
// test slot named after it.
class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void namesOfBackups_data();
    void namesOfBackups();
    void rotationRule_data();
    void rotationRule();
    void rotationOverFolder();
    void backupWhileProgramHoldsFile();
    void backupNeverOverTheDatabase();
    void restoreRoundTrip();
    void refusedFiles_data();
    void refusedFiles();
    void restoreKilled_data();
    void restoreKilled();
    void firstStartOfDay_data();
    void firstStartOfDay();
    void backupBeforeWipe_data();
    void backupBeforeWipe();
    void panelOnlyWithRight_data();
    void panelOnlyWithRight();
    void panelBackupAndRestore_data();
    void panelBackupAndRestore();
    void panelChosenFiles();
    void restoreInReadOnlySession_data();
    void restoreInReadOnlySession();
    void walCopyConverted();
    void copyChangedAfterCheck();
    void questionNamesAccounts();
    void restoreKeepsLaterLog();
    void fileReplacedUnderWindow_data();
    void fileReplacedUnderWindow();
    void damagedAccountsAtStart_data();
    void damagedAccountsAtStart();
    void backupTargetsRefused_data();
    void backupTargetsRefused();
};

// made is the time the name should yield, or empty when backupDateFromName() must refuse the name.
void TestBackup::namesOfBackups_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("made");
    QTest::newRow("plain") << QStringLiteral("quorvel-2026-03-04-070809.s3db")
                           << QStringLiteral("2026-03-04 07:08:09");
    // A -2 suffix marks a second copy made in the same second; it reads as the same time.
    QTest::newRow("second of the second")
        << QStringLiteral("quorvel-2026-03-04-070809-2.s3db") << QStringLiteral("2026-03-04 07:08:09");
    // A .part file is an unfinished copy and does not count as a backup.
    QTest::newRow("unfinished") << QStringLiteral("quorvel-2026-03-04-070809.s3db.part") << QString();
    QTest::newRow("another program's") << QStringLiteral("other-2026-03-04-070809.s3db") << QString();
    // February 30 is not a date, so the name is refused even though it has the right shape.
    QTest::newRow("no such day") << QStringLiteral("quorvel-2026-02-30-070809.s3db") << QString();
    QTest::newRow("operator's own name") << QStringLiteral("期末.s3db") << QString();
}

void TestBackup::namesOfBackups()
{
    QFETCH(QString, fileName);
    QFETCH(QString, made);
    // An empty optional means the name is not a backup's.
    const auto read = backupDateFromName(fileName);
    QCOMPARE(read.has_value(), !made.isEmpty());
    if (read) {
        QCOMPARE(read->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), made);
        // chopped(5) drops ".s3db", so the rebuilt name is a prefix of both
        // quorvel-2026-03-04-070809.s3db and its -2 form.
        QVERIFY(fileName.startsWith(backupFileName(*read).chopped(5)));
    }
}

void TestBackup::rotationRule_data()
{
    // names is a folder's file list, today is the day of the rotation, and removed lists the names
    // that must go, compared in any order.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QStringList>("removed");

    // An empty folder removes nothing.
    QTest::newRow("empty folder") << QStringList() << QStringLiteral("2026-06-15") << QStringList();
    QTest::newRow("30 days, all kept") << daily(QStringLiteral("2026-05-17"), QStringLiteral("2026-06-15"))
                                       << QStringLiteral("2026-06-15") << QStringList();
    // Of 40 days the 10 oldest go, except April 30: April's latest copy.
    QTest::newRow("40 days") << daily(QStringLiteral("2026-04-27"), QStringLiteral("2026-06-05"))
                             << QStringLiteral("2026-06-05")
                             << daily(QStringLiteral("2026-04-27"), QStringLiteral("2026-04-29")) +
                                    daily(QStringLiteral("2026-05-01"), QStringLiteral("2026-05-06"));
    // Three copies on 06-15, one with the -2 suffix, plus the 29 days from 05-17 to 06-14 make 30
    // distinct days, so nothing goes.
    QTest::newRow("several copies a day count as one day")
        << QStringList{name(QStringLiteral("2026-06-15 08:00:00")),
                       name(QStringLiteral("2026-06-15 09:30:00")),
                       name(QStringLiteral("2026-06-15 09:30:00"))
                           .replace(QStringLiteral(".s3db"), QStringLiteral("-2.s3db"))} +
               daily(QStringLiteral("2026-05-17"), QStringLiteral("2026-06-14"))
        << QStringLiteral("2026-06-15") << QStringList();
    // A closed office: the last 30 days with copies stay however far back they go.
    QTest::newRow("days with gaps") << QStringList{name(QStringLiteral("2026-01-10 08:00:00")),
                                                   name(QStringLiteral("2026-03-02 08:00:00")),
                                                   name(QStringLiteral("2026-06-15 08:00:00"))}
                                    << QStringLiteral("2026-06-15") << QStringList();
    // Daily copies from 2025-05-01: the last 30 days with copies run from 2026-05-17 to 06-15.
    // Everything up to 2026-05-16 is removed except ten month-end copies; the month ends of May
    // and June 2025 are removed as well.
    QTest::newRow("one a month for a year")
        << daily(QStringLiteral("2025-05-01"), QStringLiteral("2026-06-15")) << QStringLiteral("2026-06-15")
        << [] {
               QStringList removed = daily(QStringLiteral("2025-05-01"), QStringLiteral("2026-05-16"));
               // The latest copy of each month from July 2025 to May 2026 stays; May 2026's latest is
               // within the 30 days anyway.
               for (const QString &month :
                    {QStringLiteral("2025-07-31"), QStringLiteral("2025-08-31"), QStringLiteral("2025-09-30"),
                     QStringLiteral("2025-10-31"), QStringLiteral("2025-11-30"), QStringLiteral("2025-12-31"),
                     QStringLiteral("2026-01-31"), QStringLiteral("2026-02-28"), QStringLiteral("2026-03-31"),
                     QStringLiteral("2026-04-30")})
                   removed.removeAll(
                       backupFileName(QDateTime(QDate::fromString(month, Qt::ISODate), QTime(8, 0))));
               return removed;
           }();
    // January's latest copy is the one at 01-20 17:00, listed before the 09:00 copy of the same
    // day, so the rule goes by the time in the name, not by list order or by the day alone.
    QTest::newRow("latest of a month, not the first")
        << QStringList{name(QStringLiteral("2026-01-03 08:00:00")),
                       name(QStringLiteral("2026-01-20 17:00:00")),
                       name(QStringLiteral("2026-01-20 09:00:00"))} +
               daily(QStringLiteral("2026-05-17"), QStringLiteral("2026-06-15"))
        << QStringLiteral("2026-06-15")
        << QStringList{name(QStringLiteral("2026-01-20 09:00:00")),
                       name(QStringLiteral("2026-01-03 08:00:00"))};
    // The operator's file and the .part file are not backup names, so they stay however old their
    // dates; the 2020 copy goes.
    QTest::newRow("other files stay")
        << QStringList{QStringLiteral("期末.s3db"), QStringLiteral("quorvel-2020-01-01-000000.s3db.part"),
                       name(QStringLiteral("2020-01-01 00:00:00"))} +
               daily(QStringLiteral("2026-05-17"), QStringLiteral("2026-06-15"))
        << QStringLiteral("2026-06-15") << QStringList{name(QStringLiteral("2020-01-01 00:00:00"))};
}

void TestBackup::rotationRule()
{
    QFETCH(QStringList, names);
    QFETCH(QString, today);
    QFETCH(QStringList, removed);
    // Both lists are sorted, so only which names are removed is compared.
    QStringList got = backupsToRemove(names, QDate::fromString(today, Qt::ISODate));
    got.sort();
    removed.sort();
    QCOMPARE(got, removed);
}

void TestBackup::rotationOverFolder()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 2);
    // Built from the date the test runs on, so the kept span moves with it.
    const QDate today = QDate::currentDate();
    // mkpath first, so the empty files can be created before any copy exists.
    QDir().mkpath(backupFolder(db));
    // 40 days of copies before today, and a file the operator put there.
    QStringList names;
    for (int day = 40; day >= 1; --day)
        names << backupFileName(QDateTime(today.addDays(-day), QTime(8, 0)));
    // The files are empty; removeOldBackups() must still remove them by the same rule.
    for (const QString &n : names + QStringList{QStringLiteral("期末.s3db")}) {
        QFile file(QDir(backupFolder(db)).filePath(n));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The real copy made now adds a name dated today to the folder.
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime());
    removeOldBackups(db, today);
    // The expectation comes from backupsToRemove() itself, so this checks that removeOldBackups()
    // applies the rule to the folder's files; the fixed checks below pin the rule down.
    QStringList expected = names + QStringList{QFileInfo(copy).fileName(), QStringLiteral("期末.s3db")};
    for (const QString &gone : backupsToRemove(expected, today))
        expected.removeAll(gone);
    expected.sort();
    QCOMPARE(backupFolderEntries(folder), expected);
    // Today and the 29 days before it stay, whatever the month.
    QVERIFY(expected.contains(names.last()));
    QVERIFY(expected.contains(backupFileName(QDateTime(today.addDays(-29), QTime(8, 0)))));
    // The folder could hold at most names plus two entries, so fewer means at least one old copy
    // was removed.
    QVERIFY(expected.size() < names.size() + 2);
}

void TestBackup::backupWhileProgramHoldsFile()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Twenty residents; the window opens its own connection on the same file.
    fillSample(db, 20);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // Taken before the open transaction, so it is what any other reader should see.
    const QMap<QString, QStringList> committed = snapshot(db);
    // Another program is in the middle of a write when the copy is made.
    runChange(db, QStringLiteral("BEGIN IMMEDIATE"));
    runChange(db, QStringLiteral("insert into fjset(louhao,louceng,fangjianhao) values('9','9楼','901')"));
    // The copy is made through the window's connection, which sees only committed rows.
    const QString copy = backupIntoFolder(window->database(), QDateTime::currentDateTime());
    runChange(db, QStringLiteral("COMMIT"));

    // No unfinished .part file is left beside the finished copy.
    QVERIFY(!QFile::exists(copy + QStringLiteral(".part")));
    const BackupSummary checked = checkBackup(copy);
    // 3 rooms and 20 residents: the uncommitted room 901 is not in the copy.
    QCOMPARE(checked.rooms, 3);
    QCOMPARE(checked.residents, 20);
    QSqlDatabase read = openDatabase(copy, QStringLiteral("read-copy"));
    QCOMPARE(snapshot(read), committed);
    read.close();
    // The program goes on with the file it holds.
    QCOMPARE(count(window->database(), QStringLiteral("fjset")), 4);
}

void TestBackup::backupNeverOverTheDatabase()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 2);
    // The hash and count are checked afterwards, so a partial write would show even though the
    // call threw.
    const QByteArray before = fileHash(folder.databasePath());
    try {
        // The target is the database's own path, so backupToFile() must throw BackupError.
        backupToFile(db, folder.databasePath());
        QFAIL("the database was written over by its own copy");
    } catch (const BackupError &e) {
        // The message names the path in native separators, as the operator would see it.
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(folder.databasePath())), qPrintable(e.text()));
    }
    QCOMPARE(fileHash(folder.databasePath()), before);
    QCOMPARE(count(db, QStringLiteral("ryxx")), 2);
}

void TestBackup::restoreRoundTrip()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // An account with both rights, used as the restoring account below.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    // 2000-byte pictures make the file span many pages, so the copy reports several progress
    // steps.
    fillSample(db, 30, 2000);
    const QMap<QString, QStringList> original = snapshot(db);
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime());

    // Every table changes after the copy.
    runChange(db, QStringLiteral("delete from ryxx where id % 2 = 0"));
    runChange(db, QStringLiteral("update fjset set biaopei = biaopei + 1"));
    runChange(db, QStringLiteral("insert into shuidianfei(fj_id,sf) values(1,99)"));
    runChange(db, QStringLiteral("delete from fangjianshebei where fj_id = 2"));
    runChange(db, QStringLiteral("delete from sgxx"));
    // A new account, so zhanghao differs too.
    folder.addAccount(QStringLiteral("later"), QStringLiteral("pw"), 0, 0);
    // Checks the test's own setup: without it, a restore that did nothing would still pass.
    QVERIFY(snapshot(db) != original);

    // A separate connection plays the running program; restoreBackup() must leave it open on the
    // restored file.
    QSqlDatabase program = openDatabase(folder.databasePath(), QStringLiteral("program"));
    QList<qint64> steps;
    // The progress callback records each done value and ignores total.
    restoreBackup(program, checkBackup(copy), QStringLiteral("admin"),
                  [&steps](qint64 done, qint64) { steps << done; });
    QVERIFY(program.isOpen());
    QCOMPARE(snapshot(program), original);
    // Read as well through the test folder's reopened connection, to see what lies on disk.
    QCOMPARE(snapshot(reopened(folder)), original);
    QVERIFY(!steps.isEmpty());
    // done never goes down from one progress report to the next.
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    // The side file used during the restore is gone once it finishes.
    QVERIFY(!QFile::exists(folder.databasePath() + QStringLiteral(".restoring")));
    // The reopened connection writes to the restored file.
    runChange(program, QStringLiteral("insert into fjset(louhao) values('2')"));
    // 4 rooms, the three restored plus the one written through program, so that connection's
    // writes reach the file on disk.
    QCOMPARE(count(reopened(folder), QStringLiteral("fjset")), 4);
    program.close();
}

void TestBackup::refusedFiles_data()
{
    // kind picks how refusedFiles() makes the bad file; fault is a piece of text the error must
    // contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("无法作为数据文件读取");
    // An empty file has none of the tables; the expected text is the start of the missing-table
    // list.
    QTest::newRow("empty file") << QStringLiteral("empty")
                                << QStringLiteral("缺少数据表：fjset、fangjianshebei");
    // The foreign file has a zhanghao table, so zhanghao is absent from the expected list.
    QTest::newRow("another program's database")
        << QStringLiteral("foreign") << QStringLiteral("缺少数据表：fjset、fangjianshebei、ryxx、sgxx");
    // Dropping zhanghao alone leaves it as the only missing table.
    QTest::newRow("five of the six tables")
        << QStringLiteral("five") << QStringLiteral("缺少数据表：zhanghao");
    // Pages overwritten in their middle: the check reports the file as damaged.
    QTest::newRow("damaged pages") << QStringLiteral("damaged") << QStringLiteral("已损坏");
    // The file is cut to half its length.
    QTest::newRow("cut short") << QStringLiteral("truncated") << QStringLiteral("无法作为数据文件读取");
    // Copies of this program's own file with something added that the program never makes: each is named.
    QTest::newRow("trigger adding an administrator after a check-in")
        << QStringLiteral("trigger") << QStringLiteral("含有本系统不会建立的对象：触发器“ryxx_after”");
    QTest::newRow("view") << QStringLiteral("view") << QStringLiteral("视图“all_accounts”");
    QTest::newRow("unknown table and index")
        << QStringLiteral("unknown table") << QStringLiteral("数据表“notes”、索引“notes_x”");
    QTest::newRow("unknown index on a table of the program")
        << QStringLiteral("unknown index") << QStringLiteral("索引“ryxx_extra”");
    QTest::newRow("many objects, the first named")
        << QStringLiteral("many triggers") << QStringLiteral("等共 12 个");
    QTest::newRow("newer layout") << QStringLiteral("version 99")
                                  << QStringLiteral("的文件版本是99，本程序只认识版本0到");
    QTest::newRow("negative layout stamp")
        << QStringLiteral("version -1") << QStringLiteral("的文件版本是-1");
    // Header bytes 18 and 19 set to 3, a format version the check does not know.
    QTest::newRow("header of an unknown format")
        << QStringLiteral("format 3") << QStringLiteral("文件格式未知（版本 3/3）");
}

void TestBackup::refusedFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // 300 residents with 1000-byte pictures make the file big enough for the damage loop to hit
    // several pages.
    fillSample(db, 300, 1000);

    // The faulty file lies in the backup folder under a backup's name, the newest of the list.
    QDir().mkpath(backupFolder(db));
    // Dated tomorrow, so it sorts as the newest in the list.
    const QString bad =
        QDir(backupFolder(db)).filePath(backupFileName(QDateTime::currentDateTime().addDays(1)));
    if (kind == QStringLiteral("text")) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comma-separated text repeated 50 times, as an export might look.
        file.write(QStringLiteral("楼号,楼层,房间号\n1,1楼,101\n").repeated(50).toUtf8());
    } else if (kind == QStringLiteral("empty")) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QStringLiteral("foreign")) {
        // A database of another program: it has zhanghao and notes and none of the other tables.
        QSqlDatabase other = openDatabase(bad, QStringLiteral("foreign"));
        runChange(other, QStringLiteral("create table zhanghao(x)"));
        runChange(other, QStringLiteral("create table notes(x)"));
        other.close();
    } else {
        // Every other kind starts from a good copy of the sample.
        backupToFile(db, bad);
        QFile file(bad);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (kind == QStringLiteral("five")) {
            // Closed before SQLite opens the same file.
            file.close();
            QSqlDatabase other = openDatabase(bad, QStringLiteral("five"));
            runChange(other, QStringLiteral("drop table zhanghao"));
            other.close();
        } else if (hostileStatements().contains(kind)) {
            file.close();
            QSqlDatabase other = openDatabase(bad, QStringLiteral("hostile"));
            for (const QString &statement : hostileStatements().value(kind))
                runChange(other, statement);
            other.close();
        } else if (kind == QStringLiteral("format 3")) {
            // Bytes 18 and 19 are the header's write and read versions.
            file.seek(18);
            file.write("\x03\x03");
        } else if (kind == QStringLiteral("damaged")) {
            // Garbage over the middle of each of several pages past the first.
            for (qint64 page = 3; page * 4096 < file.size(); page += 7) {
                // Offsets page * 4096 for page = 3, 10, 17 and so on: 600 bytes are written
                // starting 1000 bytes into each, so the first write starts at byte 13288.
                file.seek(page * 4096 + 1000);
                file.write(QByteArray(600, char(0x5a)));
            }
        } else {
            // The halved file ends partway through its pages.
            QVERIFY(file.resize(file.size() / 2));
        }
    }

    try {
        // Must throw; accepting the file fails the test.
        checkBackup(bad);
        QFAIL("the file was accepted as a backup");
    } catch (const BackupError &e) {
        QVERIFY2(e.text().contains(fault), qPrintable(e.text()));
        // The error names the file in native separators.
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(bad)), qPrintable(e.text()));
    }

    // The same file must also be refused through the panel's restore button.
    Settings settings(folder);
    QVERIFY(settings.panel && settings.panel->isVisible());
    const QByteArray before = fileHash(folder.databasePath());
    const QStringList entries = backupFolderEntries(folder);
    const int row = settings.rowOf(bad);
    QVERIFY(row >= 0);
    settings.list()->selectRow(row);
    // Armed before the click that opens the refusal message.
    auto seen = answerModal(QStringLiteral("确定"));
    settings.click("restoreButton");
    QVERIFY(seen->answered);
    QVERIFY2(seen->text.startsWith(QStringLiteral("不能用这个文件恢复数据：")), qPrintable(seen->text));
    QVERIFY2(seen->text.contains(fault), qPrintable(seen->text));
    // Nothing was written: not the file, not a copy before a restore.
    QCOMPARE(fileHash(folder.databasePath()), before);
    // The same entries as before the click, so no copy of the current data was made ahead of the
    // refused restore.
    QCOMPARE(backupFolderEntries(folder), entries);
    QVERIFY(!QFile::exists(folder.databasePath() + QStringLiteral(".restoring")));
    // The window still reads the 300 residents through its own connection.
    QCOMPARE(count(settings.window->database(), QStringLiteral("ryxx")), 300);
}

void TestBackup::restoreKilled_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("while the current file is copied") << stageBackup;
    QTest::newRow("while the backup is copied beside the file") << stageCopy;
    QTest::newRow("after the copy, before the rename") << stageCopied;
}

void TestBackup::restoreKilled()
{
    QFETCH(QString, stage);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Several megabytes, so that each copy takes many steps.
    fillSample(db, 1500, 2000);
    // Dated yesterday, so its name differs from the copy the child makes of the current data
    // before restoring.
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // Leaves 1000 residents, so the current data differ from the 1500 in the copy.
    runChange(db, QStringLiteral("delete from ryxx where id > 1000"));
    const QMap<QString, QStringList> current = snapshot(db);
    // Closed so that while it is killed the child holds the only connection.
    db.close();
    const QByteArray before = fileHash(folder.databasePath());

    QProcess child;
    // The test binary itself, started as the child through main()'s --restore-child branch.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--restore-child"), folder.databasePath(), copy, stage});
    QVERIFY(child.waitForStarted());
    // Waits up to 30 s for the "stopped" line; on timeout the child's stderr is printed.
    QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
    QCOMPARE(child.readLine().trimmed(), QByteArray("stopped"));
    // Killed while it sleeps inside the progress callback, partway through the stage.
    child.kill();
    QVERIFY(child.waitForFinished());
    // kill() ends the process abnormally, which QProcess reports as CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The file is exactly the one before the restore began.
    QCOMPARE(fileHash(folder.databasePath()), before);
    // The test connection was closed above; this opens the file again.
    ensureOpen(db);
    QCOMPARE(scalar(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(snapshot(db), current);
    // What the killed copies left is neither listed nor in the way of the next restore.
    for (const BackupSummary &b : listBackups(db))
        QVERIFY2(b.readable, qPrintable(b.path));
    // A new restore after the kill succeeds, so nothing the child left blocks it; 1500 is the
    // copy's count.
    QSqlDatabase program = openDatabase(folder.databasePath(), QStringLiteral("after-kill"));
    restoreBackup(program, checkBackup(copy), QStringLiteral("admin"));
    QCOMPARE(count(program, QStringLiteral("ryxx")), 1500);
    program.close();
}

void TestBackup::firstStartOfDay_data()
{
    // before lists copies already in the folder; made is how many the first start adds.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("made");
    // One second past midnight today: the earliest time that still counts as today.
    const QString today = backupFileName(QDateTime(QDate::currentDate(), QTime(0, 0, 1)));
    // 23:00 yesterday: late, but still not today.
    const QString yesterday = backupFileName(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 0)));
    QTest::newRow("no copy yet") << QStringList() << 1;
    QTest::newRow("yesterday's copy") << QStringList{yesterday} << 1;
    QTest::newRow("today's copy") << QStringList{yesterday, today} << 0;
}

void TestBackup::firstStartOfDay()
{
    QFETCH(QStringList, before);
    QFETCH(int, made);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 5);
    QDir().mkpath(backupFolder(db));
    // Real copies of the sample under the given names, so listBackups() can read their counts.
    for (const QString &n : before)
        backupToFile(db, QDir(backupFolder(db)).filePath(n));

    auto window = startMainWindow(folder);
    QVERIFY(window);
    // The first start adds exactly made copies.
    QCOMPARE(backupFolderEntries(folder).size(), before.size() + made);
    // The status bar message is shown only when a copy was made.
    QCOMPARE(window->statusBar()->currentMessage().startsWith(QStringLiteral("今天的自动备份已保存到")),
             made == 1);
    // A second start on the same day copies nothing more.
    window.reset();
    window = startMainWindow(folder);
    QVERIFY(window);
    QCOMPARE(backupFolderEntries(folder).size(), before.size() + made);
    const QList<BackupSummary> backups = listBackups(db);
    // The list is expected newest first: in every data row its first entry is from today.
    QCOMPARE(backups.first().made.date(), QDate::currentDate());
    // 5 residents, as filled above.
    QCOMPARE(backups.first().residents, 5);
}

void TestBackup::backupBeforeWipe_data()
{
    // folderBlocked makes the copy fail, answer is given to the last question, and wiped says
    // whether ryxx ends up empty.
    QTest::addColumn<bool>("folderBlocked");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("wiped");
    QTest::newRow("copy made") << false << QStringLiteral("确定") << true;
    QTest::newRow("copy failed, wipe anyway") << true << QStringLiteral("确定") << true;
    QTest::newRow("copy failed, wipe given up") << true << QStringLiteral("取消") << false;
}

void TestBackup::backupBeforeWipe()
{
    QFETCH(bool, folderBlocked);
    QFETCH(QString, answer);
    QFETCH(bool, wiped);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 12);
    // The backup folder's path; in the blocked case a plain file takes it.
    const QString blocker = QDir(folder.path()).filePath(QStringLiteral("备份"));
    if (folderBlocked) {
        // A plain file where the folder should be: no copy can be made there.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A failed copy at start-up says why once, in a message and in the status bar, and the window opens.
    auto atStart = folderBlocked ? answerInfo(QStringLiteral("确定")) : nullptr;
    Settings settings(folder);
    QVERIFY(settings.window);
    if (folderBlocked) {
        QVERIFY(atStart->answered);
        QVERIFY2(atStart->text.startsWith(QStringLiteral("自动备份失败：无法建立备份文件夹")),
                 qPrintable(atStart->text));
        QVERIFY(settings.window->statusBar()->currentMessage().startsWith(QStringLiteral("自动备份失败：")));
        // Cleared, so the later check sees a status message written by the wipe, not the one left
        // from start-up.
        settings.window->statusBar()->clearMessage();
    }
    const QMap<QString, QStringList> before = snapshot(db);

    QList<std::shared_ptr<ModalSeen>> seen;
    // Three answers in order: two confirmations before the wipe, then the answer under test to the
    // closing message or question.
    answerModals(QStringList{QStringLiteral("确定"), QStringLiteral("确定"), answer}, &seen);
    // RzBitBtn11 starts the deletion of all data.
    QTest::mouseClick(settings.window->findChild<QPushButton *>(QStringLiteral("RzBitBtn11")),
                      Qt::LeftButton);
    // seen.last() holds the message after the wipe, or the question asked when the copy failed.
    QVERIFY(seen.last()->answered);
    const QString message = seen.last()->text;
    // ryxx is empty exactly when the wipe went ahead.
    QCOMPARE(count(db, QStringLiteral("ryxx")) == 0, wiped);
    if (!folderBlocked) {
        QVERIFY2(message.startsWith(QStringLiteral("全部数据已删除。删除前的数据已备份到：")),
                 qPrintable(message));
        // A notice, not an info box: it reports what was done.
        QCOMPARE(seen.last()->objectName, QStringLiteral("notice"));
        const BackupSummary copy = checkBackup(namedCopy(message));
        // The copy lies in the 备份 folder.
        QCOMPARE(QFileInfo(copy.path).absolutePath(), QFileInfo(blocker).absoluteFilePath());
        QCOMPARE(copy.residents, 12);
        QCOMPARE(copy.rooms, 3);
        QSqlDatabase read = openDatabase(copy.path, QStringLiteral("wiped-copy"));
        // The copy holds the data as they were before the wipe, equal in every table.
        QCOMPARE(snapshot(read), before);
        read.close();
        return;
    }
    // In the blocked case the question gives the failure of the copy and then asks whether to wipe
    // without one.
    QVERIFY2(message.startsWith(QStringLiteral("自动备份失败：无法建立备份文件夹")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("仍要删除全部数据吗？删除前的数据将没有备份。")),
             qPrintable(message));
    QVERIFY(settings.window->statusBar()->currentMessage().startsWith(QStringLiteral("自动备份失败：")));
    // When the wipe is declined, nothing changed.
    if (!wiped)
        QCOMPARE(snapshot(db), before);
}

void TestBackup::panelOnlyWithRight_data()
{
    // rygl is the second right given to op; only a nonzero value shows the panel.
    QTest::addColumn<int>("rygl");
    QTest::newRow("with the right") << 1;
    QTest::newRow("without it") << 0;
}

void TestBackup::panelOnlyWithRight()
{
    QFETCH(int, rygl);
    TestFolder folder;
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    // op has the first right in both rows; only rygl varies.
    folder.addAccount(QStringLiteral("op"), QStringLiteral("pw"), 1, rygl);
    Settings settings(folder, QStringLiteral("op"), QStringLiteral("pw"));
    QVERIFY(settings.panel);
    QCOMPARE(settings.panel->isVisible(), rygl != 0);
    // The start-up copy is listed for those who see the list, and for no one else.
    QCOMPARE(settings.list()->rowCount(), rygl != 0 ? 1 : 0);
}

void TestBackup::panelBackupAndRestore_data()
{
    QTest::addColumn<QString>("answer");
    // 确定 goes on to restore; 取消 answers the question and stops there.
    QTest::newRow("确定 restores") << QStringLiteral("确定");
    QTest::newRow("取消 changes nothing") << QStringLiteral("取消");
}

void TestBackup::panelBackupAndRestore()
{
    QFETCH(QString, answer);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 7);
    Settings settings(folder);
    QVERIFY(settings.panel && settings.panel->isVisible());
    // One row: the copy made when the window started.
    QCOMPARE(settings.list()->rowCount(), 1);
    const QMap<QString, QStringList> original = snapshot(db);

    // Armed before the click that opens the message.
    auto made = answerModal(QStringLiteral("确定"));
    settings.click("backupNowButton");
    QVERIFY(made->answered);
    QVERIFY2(made->text.startsWith(QStringLiteral("数据已备份到：")), qPrintable(made->text));
    QCOMPARE(made->objectName, QStringLiteral("notice")); // a word of what was done, not a warning
    const QString copy = namedCopy(made->text);
    // The new copy is listed at once beside the start-up copy.
    QCOMPARE(settings.list()->rowCount(), 2);
    const int row = settings.rowOf(copy);
    QVERIFY(row >= 0);
    // Column 2 holds the rooms, column 3 the residents and column 1 the size in KB.
    QCOMPARE(settings.list()->item(row, 2)->text(), QStringLiteral("3"));
    QCOMPARE(settings.list()->item(row, 3)->text(), QStringLiteral("7"));
    QVERIFY(settings.list()->item(row, 1)->text().endsWith(QStringLiteral(" KB")));

    // The office goes on working, and its pages show it; then the copy is restored.
    const auto show = [&settings](const char *menu) {
        QTest::mouseClick(settings.window->findChild<QToolButton *>(QString::fromLatin1(menu)),
                          Qt::LeftButton);
    };
    // DBGridEh1 shows residents and DBGridEh3 rooms; both are checked again after the restore.
    auto *residents = settings.window->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *rooms = settings.window->findChild<DataGrid *>(QStringLiteral("DBGridEh3"));
    // RzMenuButton2 shows the residents page, and clicking it again reloads what the page shows.
    show("RzMenuButton2");
    const int residentsShown = residents->shownRowCount();
    QVERIFY(residentsShown > 0);
    runChange(db, QStringLiteral("delete from ryxx"));
    // A room 101 in building 2 makes four rooms.
    runChange(db, QStringLiteral("insert into fjset(louhao,louceng,fangjianhao) values('2','1楼','101')"));
    const QMap<QString, QStringList> changed = snapshot(db);
    show("RzMenuButton2");
    QCOMPARE(residents->shownRowCount(), 0);
    show("RzMenuButton3");
    // The rooms page shows all 4 rooms.
    QCOMPARE(rooms->shownRowCount(), 4);

    settings.list()->selectRow(settings.rowOf(copy));
    QList<std::shared_ptr<ModalSeen>> seen;
    // With 确定 a second 确定 answers the closing message; with 取消 only the question is answered.
    answerModals(answer == QStringLiteral("确定") ? QStringList{answer, QStringLiteral("确定")}
                                                  : QStringList{answer},
                 &seen);
    settings.click("restoreButton");
    QVERIFY(seen.last()->answered);
    const QString question = seen.first()->text;
    // The question must name the copy's time, read from its file name.
    const QString madeAt =
        backupDateFromName(QFileInfo(copy).fileName())->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(question.contains(madeAt) && question.contains(QStringLiteral("房间 3 间、人员 7 人")),
             qPrintable(question));
    if (answer == QStringLiteral("取消")) {
        // 取消 leaves the changed data and adds no copy.
        QCOMPARE(snapshot(db), changed);
        QCOMPARE(settings.list()->rowCount(), 2);
        return;
    }
    // The current data were copied first, and the copy is named in the closing message.
    const QString done = seen.last()->text;
    QVERIFY2(done.startsWith(QStringLiteral("数据已恢复为 ")), qPrintable(done));
    QCOMPARE(seen.last()->objectName, QStringLiteral("notice"));
    // The closing message names the copy of the data just replaced: 0 residents and 4 rooms, as
    // they were at the restore.
    const BackupSummary previous = checkBackup(namedCopy(done));
    QCOMPARE(previous.residents, 0);
    QCOMPARE(previous.rooms, 4);
    // Three rows: the start-up copy, the manual copy and the copy made before the restore.
    QCOMPARE(settings.list()->rowCount(), 3);
    QCOMPARE(snapshot(reopened(folder)), original);
    // Every page was reloaded from the restored file.
    QCOMPARE(rooms->shownRowCount(), 3);
    QCOMPARE(residents->shownRowCount(), residentsShown);
}

void TestBackup::panelChosenFiles()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 4);
    Settings settings(folder);
    QVERIFY(settings.panel);
    const QMap<QString, QStringList> original = snapshot(db);

    // To a file of the operator's choice, outside the backup folder.
    QTemporaryDir stick;
    // The temporary folder lies outside the backup folder and is removed with the QTemporaryDir
    // when the test ends.
    const QString chosen = QDir(stick.path()).filePath(QStringLiteral("宿舍数据.s3db"));
    // Both answers are armed before the click: the file dialog first, then the message naming the
    // copy.
    auto chose = answerFileDialog(chosen);
    auto message = answerInfo(QStringLiteral("确定"));
    settings.click("backupToFileButton");
    QVERIFY(*chose);
    QVERIFY(message->answered);
    // The message ends with the chosen path in native separators.
    QCOMPARE(namedCopy(message->text), QDir::toNativeSeparators(chosen));
    QCOMPARE(checkBackup(chosen).residents, 4);
    // Only the chosen file is in that folder: no .part or other side file was left.
    QCOMPARE(QDir(stick.path()).entryList(QDir::Files), QStringList{QStringLiteral("宿舍数据.s3db")});

    // Back from that file.
    runChange(db, QStringLiteral("delete from fjset"));
    // The same file is chosen again, this time in the restore's open dialog.
    chose = answerFileDialog(chosen);
    // The question and the closing message, both answered 确定.
    const auto seen = answerInfos({QStringLiteral("确定"), QStringLiteral("确定")});
    settings.click("restoreFromFileButton");
    QVERIFY(*chose);
    QVERIFY(seen.last()->answered);
    // The question counts the chosen file's 3 rooms and 4 residents.
    QVERIFY2(seen.first()->text.contains(QStringLiteral("房间 3 间、人员 4 人")),
             qPrintable(seen.first()->text));
    QCOMPARE(snapshot(reopened(folder)), original);
}

void TestBackup::restoreInReadOnlySession_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("restored");
    // A damaged file opens read-only and its message asks for a restore: the restore gives a file to work on.
    QTest::newRow("damaged file") << QStringLiteral("damaged") << true;
    // A file marked read-only is not passed over by the rename.
    QTest::newRow("file marked read-only") << QStringLiteral("read-only") << false;
}

void TestBackup::restoreInReadOnlySession()
{
    QFETCH(QString, kind);
    QFETCH(bool, restored);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 9);
    const QMap<QString, QStringList> original = snapshot(db);
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // sgxx's root page, read before closing, is zeroed below to damage the live file.
    const int occupancyPage =
        scalar(db, QStringLiteral("select rootpage from sqlite_master where name='sgxx'")).toInt();
    const int pageSize = scalar(db, QStringLiteral("PRAGMA page_size")).toInt();
    // Closed before the file is written or its permissions are changed.
    db.close();
    if (kind == QStringLiteral("damaged")) {
        QFile file(folder.databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Pages count from 1, so the page's first byte is at (page - 1) * pageSize.
        file.seek(qint64(occupancyPage - 1) * pageSize);
        file.write(QByteArray(pageSize, '\0'));
    } else {
        // Read permission only, for owner, group and others: the program can open the file but not
        // write it.
        QFile::setPermissions(folder.databasePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Taken after the damage, so a refused restore must leave exactly this file.
    const QByteArray before = fileHash(folder.databasePath());

    // The damaged file's message offers the backup at once; declined here, the panel restores it later.
    auto atStart =
        answerInfo(kind == QStringLiteral("damaged") ? QStringLiteral("取消") : QStringLiteral("确定"));
    // The start-up message is answered while the window starts.
    Settings settings(folder);
    QVERIFY(settings.window);
    QVERIFY(atStart->answered);
    // Only the damaged file's message points to the newest good backup.
    QCOMPARE(atStart->text.contains(QStringLiteral("最新的完好备份")), kind == QStringLiteral("damaged"));
    // The title marks the session as read-only in both cases.
    QVERIFY(settings.window->windowTitle().endsWith(QStringLiteral("（只读）")));
    // Nothing is copied at the start of a session that cannot change the file.
    QCOMPARE(backupFolderEntries(folder), QStringList{QFileInfo(copy).fileName()});

    settings.list()->selectRow(settings.rowOf(copy));
    // The refused case shows one message; a restore shows the question and then the closing
    // message.
    const auto seen = answerInfos(restored ? QStringList{QStringLiteral("确定"), QStringLiteral("确定")}
                                           : QStringList{QStringLiteral("确定")});
    settings.click("restoreButton");
    QVERIFY(seen.last()->answered);
    if (!restored) {
        // The refusal says the file is read-only.
        QVERIFY2(seen.first()->text.startsWith(QStringLiteral("不能恢复数据：")) &&
                     seen.first()->text.contains(QStringLiteral("只读")),
                 qPrintable(seen.first()->text));
        QCOMPARE(fileHash(folder.databasePath()), before);
        QCOMPARE(backupFolderEntries(folder), QStringList{QFileInfo(copy).fileName()});
        QVERIFY(settings.window->windowTitle().endsWith(QStringLiteral("（只读）")));
        return;
    }
    QVERIFY2(seen.last()->text.startsWith(QStringLiteral("数据已恢复为 ")), qPrintable(seen.last()->text));
    // The title loses the read-only mark once the restored file is in place.
    QVERIFY(!settings.window->windowTitle().endsWith(QStringLiteral("（只读）")));
    QCOMPARE(snapshot(settings.window->database()), original);
    // The session may write again, and the damaged file was kept as a copy.
    runChange(settings.window->database(), QStringLiteral("insert into fjset(louhao) values('3')"));
    QCOMPARE(count(reopened(folder), QStringLiteral("fjset")), 4);
    // Two files: the copy that was restored and the copy of the damaged file made before the
    // restore.
    QCOMPARE(backupFolderEntries(folder).size(), 2);
}

// A copy in WAL mode is accepted, converted on the way; the live file never turns to WAL, and nothing is
// written beside the offered copy.
void TestBackup::walCopyConverted()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 5);
    const QMap<QString, QStringList> original = snapshot(db);
    // Made through the program, then switched to WAL through a connection of its own.
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    {
        QSqlDatabase wal = openDatabase(copy, QStringLiteral("to-wal"));
        QCOMPARE(scalar(wal, QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
        wal.close();
    }
    // The named connection is removed once its handle has gone out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("to-wal"));
    // Header versions 2 and 2 mark the copy as WAL.
    QCOMPARE(headerVersions(copy), QByteArray("\x02\x02"));
    const QByteArray offered = fileHash(copy);
    // Changes the live data so the restore has something to undo.
    runChange(db, QStringLiteral("delete from ryxx"));

    // The check reads the WAL copy as it is.
    const BackupSummary checked = checkBackup(copy);
    QCOMPARE(checked.residents, 5);
    QCOMPARE(listBackups(db).first().residents, 5);
    // Hash unchanged: neither checkBackup() nor listBackups() wrote to the copy.
    QCOMPARE(fileHash(copy), offered);
    // Only the copy is in the folder, with no -wal or -shm file beside it.
    QCOMPARE(QDir(backupFolder(db)).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});

    QSqlDatabase program = openDatabase(folder.databasePath(), QStringLiteral("wal-program"));
    restoreBackup(program, checked, QStringLiteral("admin"));
    // After the restore the live file keeps the delete journal mode.
    QCOMPARE(scalar(program, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    program.close();
    // Header versions 1 and 1 on disk: a rollback journal, not WAL.
    QCOMPARE(headerVersions(folder.databasePath()), QByteArray("\x01\x01"));
    QCOMPARE(snapshot(reopened(folder)), original);
    // No WAL side files and no .restoring file are left beside the database.
    for (const char *side : {"-wal", "-shm", ".restoring"})
        QVERIFY(!QFile::exists(folder.databasePath() + QString::fromLatin1(side)));
}

// The file put in place is the one judged at the restore: a copy swapped after the check, or a summary
// that was never a check's, changes nothing.
void TestBackup::copyChangedAfterCheck()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 4);
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // The summary is taken while the copy is still good; the copy is then altered after it.
    const BackupSummary checked = checkBackup(copy);
    {
        QSqlDatabase hostile = openDatabase(copy, QStringLiteral("swap"));
        // The trigger from hostileStatements() is added to the checked copy.
        runChange(hostile, hostileStatements().value(QStringLiteral("trigger")).first());
        hostile.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("swap"));
    const QByteArray before = fileHash(folder.databasePath());
    QSqlDatabase program = openDatabase(folder.databasePath(), QStringLiteral("swap-program"));
    try {
        // restoreBackup() reads the file again, so the added trigger is named in the error
        // although the summary was taken before it existed.
        restoreBackup(program, checked, QStringLiteral("admin"));
        QFAIL("a copy with a trigger was put in place");
    } catch (const BackupError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("触发器“ryxx_after”")), qPrintable(e.text()));
    }
    // Swapped for a good copy of other data: refused as changed since the question.
    backupToFile(db, copy + QStringLiteral(".other"));
    {
        // A good copy of the sample with ryxx emptied, so its content differs from what was
        // checked.
        QSqlDatabase other = openDatabase(copy + QStringLiteral(".other"), QStringLiteral("swap-other"));
        runChange(other, QStringLiteral("delete from ryxx"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("swap-other"));
    // Removed first so that the rename can take its name.
    QFile::remove(copy);
    QVERIFY(QFile::rename(copy + QStringLiteral(".other"), copy));
    try {
        restoreBackup(program, checked, QStringLiteral("admin"));
        QFAIL("a copy changed since its check was put in place");
    } catch (const BackupError &e) {
        // The second refusal says the copy was changed after the check.
        QVERIFY2(e.text().contains(QStringLiteral("在检查之后被改动过")), qPrintable(e.text()));
    }
    // Both refusals leave the program's connection open on the untouched file.
    QVERIFY(program.isOpen());
    QCOMPARE(count(program, QStringLiteral("ryxx")), 4);
    program.close();
    QCOMPARE(fileHash(folder.databasePath()), before);
    // No side file of the restore is left.
    QVERIFY(!QFile::exists(folder.databasePath() + QStringLiteral(".restoring")));
}

// The question says that the accounts and passwords become the copy's, naming the accounts that come
// back, vanish or take their old password; the restore then does exactly that.
void TestBackup::questionNamesAccounts()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    // 老张 has the first right and same has neither. same is never changed, so the question must not
    // name it.
    folder.addAccount(QStringLiteral("老张"), QStringLiteral("old-pw"), 1, 0);
    folder.addAccount(QStringLiteral("same"), QStringLiteral("same-pw"), 0, 0);
    fillSample(db, 3);
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // Since the copy: 老张 deleted, 小李 added, the administrator's password changed.
    runChange(db, QStringLiteral("delete from zhanghao where zhanghao='老张'"));
    folder.addAccount(QStringLiteral("小李"), QStringLiteral("new-pw"), 0, 0);
    // admin takes 小李's password hash, so admin now logs in with new-pw.
    runChange(db, QStringLiteral("update zhanghao set mima=(select mima from zhanghao where zhanghao='小李') "
                                 "where zhanghao='admin'"));

    // Logs in with the changed password.
    Settings settings(folder, QStringLiteral("admin"), QStringLiteral("new-pw"));
    QVERIFY(settings.panel);
    settings.list()->selectRow(settings.rowOf(copy));
    QList<std::shared_ptr<ModalSeen>> seen;
    // The question, then the closing message, both answered 确定.
    answerModals(QStringList{QStringLiteral("确定"), QStringLiteral("确定")}, &seen);
    settings.click("restoreButton");
    QVERIFY(seen.last()->answered);
    const QString question = seen.first()->text;
    // The question names each way the accounts change: 老张 comes back, 小李 goes, and admin's
    // password goes back to the old one.
    for (const QString &part :
         {QStringLiteral("房间 3 间、人员 3 人"), QStringLiteral("帐号和密码也将恢复为备份中的"),
          QStringLiteral("重新出现的帐号：“老张”"), QStringLiteral("将消失的帐号：“小李”"),
          QStringLiteral("密码将变回备份时密码的帐号：“admin”")})
        QVERIFY2(question.contains(part), qPrintable(question));
    // Accounts that stay as they are, like same, are not named.
    QVERIFY2(!question.contains(QStringLiteral("same")), qPrintable(question));
    QSqlDatabase restored = reopened(folder);
    // The restored accounts are the copy's, in id order.
    QCOMPARE(selectTexts(restored, QStringLiteral("select zhanghao from zhanghao order by id")),
             (QStringList{QStringLiteral("admin"), QStringLiteral("老张"), QStringLiteral("same")}));
}

// A wipe logged after the copy was made stays in the log of the restored file, before the restore's row.
void TestBackup::restoreKeepsLaterLog()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 3);
    // An empty string means saveUnitPrices() succeeded; this save comes before the copy is made.
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("3.5"), QString()}, QStringLiteral("admin")), QString());
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // A short pause, so the later save falls after the copy.
    QTest::qWait(5);
    // The clerk's save gives the one log row written after the copy.
    QCOMPARE(saveUnitPrices(db, {QStringLiteral("4"), QString()}, QStringLiteral("clerk")), QString());
    runChange(db, QStringLiteral("delete from ryxx"));
    // Each log row as its time, account and text run together, in id order.
    const QStringList later =
        selectTexts(db, QStringLiteral("select sj || zhanghao || neirong from caozuorizhi "
                                       "order by id"));
    QSqlDatabase program = openDatabase(folder.databasePath(), QStringLiteral("later-log"));
    restoreBackup(program, checkBackup(copy), QStringLiteral("admin"));
    const QStringList log =
        selectTexts(program, QStringLiteral("select sj || zhanghao || neirong from caozuorizhi "
                                            "order by id"));
    // Every log row present before the restore comes back first, in the same order.
    QCOMPARE(log.mid(0, later.size()), later);
    // Exactly one row more: the restore's own.
    QCOMPARE(log.size(), later.size() + 1);
    QVERIFY2(log.last().contains(QStringLiteral("保留了备份之后的日志 1 条")), qPrintable(log.last()));
    // The copy's 3 residents are back.
    QCOMPARE(count(program, QStringLiteral("ryxx")), 3);
    program.close();
}

void TestBackup::fileReplacedUnderWindow_data()
{
    // how picks what brings the replacement to light: a refresh click, a write through the window,
    // or just waiting.
    QTest::addColumn<QString>("how");
    QTest::newRow("found by 刷新") << QStringLiteral("refresh");
    QTest::newRow("found by the next write") << QStringLiteral("write");
    QTest::newRow("found within seconds, replaced by another process") << QStringLiteral("process");
}

// Another copy of the program restores a backup while this one is open: this one says so, reopens, asks
// for the login again (the accounts are the copy's) and shows the restored data; no write of it lands in
// the old file.
void TestBackup::fileReplacedUnderWindow()
{
    QFETCH(QString, how);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 6);
    const QString copy = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // Leaves 2 of the 6 residents, so the window's grid differs from the copy.
    runChange(db, QStringLiteral("delete from ryxx where id > 2"));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    auto *residents = window->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    // Shows the residents page, 2 rows before the replacement.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2")), Qt::LeftButton);
    QCOMPARE(residents->shownRowCount(), 2);

    if (how == QStringLiteral("process")) {
        QProcess other;
        // Stage "none" never matches, so the child runs the whole restore and exits normally.
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--restore-child"), folder.databasePath(), copy, QStringLiteral("none")});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
    } else {
        // The in-process case: another connection restores onto the same path while the window
        // keeps its own.
        QSqlDatabase other = openDatabase(folder.databasePath(), QStringLiteral("other-copy"));
        restoreBackup(other, checkBackup(copy), QStringLiteral("admin"));
        other.close();
    }
    QList<std::shared_ptr<ModalSeen>> seen;
    // First 确定 on the notice, then the login with the default admin account.
    answerModals({ModalStep{QStringLiteral("确定"), {}}, loginStep()}, &seen);
    if (how == QStringLiteral("refresh")) {
        // 刷新 is clicked through refreshButton.
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("refreshButton")), Qt::LeftButton);
    } else if (how == QStringLiteral("write")) {
        runReported([&] {
            saveUnitPrices(window->database(), {QStringLiteral("3.5"), QString()}, QStringLiteral("admin"));
        });
    } else {
        // Nothing is clicked; the program has up to 10 seconds to notice on its own.
        QTRY_VERIFY_WITH_TIMEOUT(seen.last()->answered, 10000);
    }
    QVERIFY(seen.last()->answered);
    // The notice text must match in full.
    QCOMPARE(seen.first()->text, QStringLiteral("数据已被恢复或替换，请重新打开"));
    // The last modal answered is the login dialog, whose object name is TForm2.
    QCOMPARE(seen.last()->objectName, QStringLiteral("TForm2"));
    // Nothing stale: the window reads the restored file, and writes go to it.
    QVERIFY(!fileReplacedSinceOpen(window->database()));
    // 6 residents, the copy's, not the 2 seen before.
    QCOMPARE(count(window->database(), QStringLiteral("ryxx")), 6);
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2")), Qt::LeftButton);
    QCOMPARE(residents->shownRowCount(), 6);
    // No price in the restored file, so the write through the stale connection did not land in it.
    QCOMPARE(readUnitPrices(reopened(folder)).water, QString());
    // A save now succeeds and reaches the file on disk.
    QCOMPARE(saveUnitPrices(window->database(), {QStringLiteral("3.5"), QString()}, QStringLiteral("admin")),
             QString());
    QCOMPARE(readUnitPrices(reopened(folder)).water, QStringLiteral("3.5"));
}

void TestBackup::damagedAccountsAtStart_data()
{
    // backups says whether the older copy stays good; answer is given to the offer, and is empty
    // when there is nothing to offer.
    QTest::addColumn<QString>("backups");
    QTest::addColumn<QString>("answer");
    QTest::newRow("the newest good backup restored") << QStringLiteral("good") << QStringLiteral("确定");
    QTest::newRow("the restore declined") << QStringLiteral("good") << QStringLiteral("取消");
    QTest::newRow("no good backup") << QStringLiteral("damaged only") << QString();
}

// The account table's root page zeroed: no one can log in, yet the restore is reached at start, and no
// login shows the engine's English words.
void TestBackup::damagedAccountsAtStart()
{
    QFETCH(QString, backups);
    QFETCH(QString, answer);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    fillSample(db, 7);
    const QMap<QString, QStringList> original = snapshot(db);
    // Two copies, two days old and one day old; the older one is offered when the newer one is
    // damaged.
    const QString older = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-2));
    const QString newer = backupIntoFolder(db, QDateTime::currentDateTime().addDays(-1));
    // The newest copy is damaged too, so the one offered is the older; or both are.
    zeroRootPage(newer, QStringLiteral("zhanghao"));
    if (backups == QStringLiteral("damaged only"))
        zeroRootPage(older, QStringLiteral("zhanghao"));
    // Closed before the live file's zhanghao root page is zeroed.
    db.close();
    zeroRootPage(folder.databasePath(), QStringLiteral("zhanghao"));

    // Built directly rather than through startMainWindow(), so FormCreate()'s result and the
    // start-up dialogs can be checked.
    auto window = std::make_unique<TForm1>(folder.path());
    QList<std::shared_ptr<ModalSeen>> seen;
    if (answer == QStringLiteral("确定")) {
        // Four answers: the offer, the question about accounts, the closing message, then the
        // login against the restored accounts.
        answerModals({ModalStep{answer, {}}, ModalStep{QStringLiteral("确定"), {}},
                      ModalStep{QStringLiteral("确定"), {}}, loginStep()},
                     &seen);
        // FormCreate() returns true once the login succeeded.
        QVERIFY(window->FormCreate());
        QVERIFY(seen.last()->answered);
        const QString offer = seen.at(0)->text;
        // The offer must name the older copy, last in the newest-first list, with its time and its
        // 3 rooms and 7 residents.
        QVERIFY2(offer.contains(QStringLiteral("已损坏")) &&
                     offer.contains(QStringLiteral("最新的完好备份是 %1 的备份（房间 3 间、人员 7 人）")
                                        .arg(listBackups(window->database())
                                                 .last()
                                                 .made.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))),
                 qPrintable(offer));
        QVERIFY2(seen.at(1)->text.contains(QStringLiteral("帐号和密码也将恢复为备份中的")),
                 qPrintable(seen.at(1)->text));
        QVERIFY2(seen.at(2)->text.startsWith(QStringLiteral("数据已恢复为 ")), qPrintable(seen.at(2)->text));
        // The login after the restore used the restored admin account.
        QCOMPARE(window->loginState().account, QStringLiteral("admin"));
        QVERIFY(!isReadOnly(window->database()));
        QCOMPARE(snapshot(window->database()), original);
        // The latest log row is the restore, with an empty account because it ran before anyone
        // logged in.
        QCOMPARE(
            selectTexts(window->database(),
                        QStringLiteral("select dongzuo || ':' || coalesce(zhanghao, '') from caozuorizhi "
                                       "order by id desc limit 1")),
            QStringList{QStringLiteral("恢复数据:")});
        return;
    }
    // Declined, or nothing to offer: the login says in Chinese why no one gets in, and is given up.
    QList<ModalStep> steps;
    // When declined, the offer is answered 取消; with no good backup, the notice saying so is
    // answered 确定.
    if (!answer.isEmpty())
        steps << ModalStep{answer, {}};
    else
        steps << ModalStep{QStringLiteral("确定"), {}};
    // Then come the login, the refusal message, and 取 消 on the login to give up.
    steps << loginStep() << ModalStep{QStringLiteral("确定"), {}} << ModalStep{QStringLiteral("取 消"), {}};
    answerModals(steps, &seen);
    // FormCreate() returns false when the login is given up.
    QVERIFY(!window->FormCreate());
    QVERIFY(seen.last()->answered);
    if (answer.isEmpty())
        QVERIFY2(seen.first()->text.contains(QStringLiteral("没有通过检查的备份")),
                 qPrintable(seen.first()->text));
    // The third modal is the refusal shown after the login attempt.
    const QString refusal = seen.at(2)->text;
    // It says the accounts cannot be read and shows no "malformed" text from SQLite.
    QVERIFY2(refusal.contains(QStringLiteral("读不出帐号")) && !refusal.contains(QStringLiteral("malformed")),
             qPrintable(refusal));
}

void TestBackup::backupTargetsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fault");
    // The side-file suffixes SQLite uses, one of them in capitals. The expected message gives the
    // suffix in lower case, and the compare ignores case.
    for (const char *side : {"-journal", "-wal", "-shm", "-JOURNAL"})
        QTest::newRow(side) << QStringLiteral("copy.s3db") + QString::fromLatin1(side)
                            << QStringLiteral("不能以“%1”结尾").arg(QString::fromLatin1(side).toLower());
    // A folder that does not exist in the target directory.
    QTest::newRow("missing folder") << QStringLiteral("no such folder/copy.s3db")
                                    << QStringLiteral("无法打开文件");
    // A 305-character name, longer than the 255 characters common file systems allow.
    QTest::newRow("over-long name") << QStringLiteral("x").repeated(300) + QStringLiteral(".s3db")
                                    << QStringLiteral("无法打开文件");
}

// A target the engine cannot open or would delete as its own side file is refused in Chinese, nothing is
// left behind, and the engine's handle is closed (LeakSanitizer watches the failed open).
void TestBackup::backupTargetsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, fault);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    fillSample(db, 2);
    // A fresh empty folder, so anything the failed copy leaves behind shows up.
    QTemporaryDir target;
    try {
        backupToFile(db, QDir(target.path()).filePath(name));
        QFAIL("the copy was written");
    } catch (const BackupError &e) {
        QVERIFY2(e.text().contains(fault, Qt::CaseInsensitive), qPrintable(e.text()));
        // No English SQLite text such as "unable" reaches the message.
        QVERIFY2(!e.text().contains(QStringLiteral("unable")), qPrintable(e.text()));
    }
    // Hidden entries are included: no journal or part file was left.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

int main(int argc, char *argv[])
{
    // Five arguments: the program, --restore-child, the database path, the backup path and the
    // stage.
    if (argc == 5 && qstrcmp(argv[1], "--restore-child") == 0) {
        // A plain QCoreApplication: the child needs no windows.
        QCoreApplication app(argc, argv);
        return restoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]));
    }
    // The tests open the main window, so they run under ReportingApplication.
    ReportingApplication app(argc, argv);
    TestBackup test;
    // Runs every private slot of TestBackup.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
