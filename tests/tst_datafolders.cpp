/*
 * Tests where the program keeps the office's own files and where it reads the files it ships with.
 * The checks cover how chooseDataFolders picks a data folder and a shipped folder from the
 * executable's folder, and how isWritableFolder probes a folder. They also check that
 * DataFolders::folderToRead and every page of the main window prefer the data folder's copy of a
 * template. Each test builds its folder tree inside QTemporaryDir objects. Each then checks that
 * folders it must not touch are left empty.
 */
#include "app/datafolders.h"
#include "app/mainwindow.h"
#include "db/connection.h"
#include "intake/intakedialog.h"
#include "payments/paymentspage.h"
#include "payments/receiptprint.h"
#include "report/gridreport.h"
#include "residents/residentspage.h"
#include "testsupport.h"
#include "visitors/visitorspage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates or truncates the file at path and writes content into it. A failed open is recorded as a
// test failure naming the path, and it returns from this helper only.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Lists every entry in the folder, hidden ones included, so a leftover dotfile from a probe still
// shows. An empty list means nothing was written there; a missing folder also gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestDataFolders : public QObject
{
    Q_OBJECT
private slots:
    void chooseFolders_data();
    void chooseFolders();
    void realFolderIsTried();
    void probe_data();
    void probe();
    void officeCopyIsReadBeforeShippedOne_data();
    void officeCopyIsReadBeforeShippedOne();
    void mainWindowKeepsDatabaseInDataFolder();
};

// shareBeside decides whether usr/share/quorvel exists beside usr/bin, and writable is handed to
// chooseDataFolders in place of a real probe. portable is the expected outcome. For example,
// writable true with no share folder gives a portable copy, and read-only with no share folder
// reads the shipped files from bin.
void TestDataFolders::chooseFolders_data()
{
    QTest::addColumn<bool>("shareBeside");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("portable");
    QTest::newRow("writable folder: a portable copy") << false << true << true;
    QTest::newRow("installed: bin beside share/quorvel") << true << false << false;
    QTest::newRow("installed where the user may write (root, ~/.local)") << true << true << false;
    QTest::newRow("read-only folder without share: one-folder installation") << false << false << false;
}

// A portable copy keeps everything beside the executable and leaves the user's data folder alone; an
// installed one keeps the office's files in the user's data folder (created) and reads the shipped ones
// from the share folder, or from the executable's own folder when there is none.
void TestDataFolders::chooseFolders()
{
    QFETCH(bool, shareBeside);
    QFETCH(bool, writable);
    QFETCH(bool, portable);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString share = root.filePath(QStringLiteral("usr/share/quorvel"));
    // The user data path holds non-ASCII characters, so the test also covers creating a folder
    // with such a name.
    const QString userData = root.filePath(QStringLiteral("home/.local/share/Quorvel宿舍管理系统"));
    QVERIFY(QDir().mkpath(bin));
    if (shareBeside)
        QVERIFY(QDir().mkpath(share));

    // The third argument replaces the writability probe, so a temporary folder the test can always
    // write can act as a read-only installation.
    const DataFolders folders = chooseDataFolders(bin, userData, writable);
    if (portable) {
        QCOMPARE(folders.data, bin);
        QCOMPARE(folders.shipped, bin);
        QVERIFY(!QFileInfo::exists(userData));
    } else {
        QCOMPARE(folders.data, userData);
        QVERIFY(QFileInfo(userData).isDir());
        QCOMPARE(folders.shipped, shareBeside ? share : bin);
    }
    // In every row the executable's folder stays empty, so choosing never writes into it, not even
    // for a probe.
    QCOMPARE(entries(bin), QStringList());
}

// The executable's folder is tried for real: a writable one is a portable copy.
void TestDataFolders::realFolderIsTried()
{
    QTemporaryDir bin;
    QTemporaryDir userData;
    // The folder is removed while its path is kept, so the test can check that a portable choice
    // never creates the user data folder.
    QVERIFY(userData.remove());
    // With two arguments the real probe runs, and a fresh temporary folder is writable, so a
    // portable copy is expected.
    const DataFolders folders = chooseDataFolders(bin.path(), userData.path());
    QCOMPARE(folders.data, bin.path());
    QVERIFY(!QFileInfo::exists(userData.path()));
    QCOMPARE(entries(bin.path()), QStringList());
}

void TestDataFolders::probe_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << QStringLiteral("writable") << true;
    QTest::newRow("read-only") << QStringLiteral("read-only") << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
}

// The probe answers without leaving a file behind.
void TestDataFolders::probe()
{
    QFETCH(QString, kind);
    QFETCH(bool, writable);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("folder"));
    if (kind != QStringLiteral("missing"))
        QVERIFY(QDir().mkdir(folder));
    // This permission set has no write bit at all.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    if (kind == QStringLiteral("read-only"))
        QVERIFY(QFile::setPermissions(folder, readOnly));
    const bool answer = isWritableFolder(folder);
    // Owner write is restored before any check can return early, so QTemporaryDir can still delete
    // the folder. For the missing folder the call simply fails.
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
    // A user who writes into read-only folders anyway makes this row meaningless, so it is skipped
    // rather than failed.
    if (kind == QStringLiteral("read-only") && answer)
        QSKIP("This user writes into read-only folders (an administrator).");

    QCOMPARE(answer, writable);
    QCOMPARE(entries(folder), QStringList());
}

namespace {

// The templates the program ships, as they sit in the repository.
QStringList shippedTemplates()
{
    // Lists the *.apt files under resources in the source folder named by QUORVEL_SOURCE_DIR,
    // sorted by name, so the list matches the sorted keys of a QMap.
    return QDir(QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("resources")))
        .entryList({QStringLiteral("*.apt")}, QDir::Files, QDir::Name);
}

} // namespace

void TestDataFolders::officeCopyIsReadBeforeShippedOne_data()
{
    QTest::addColumn<QString>("ownCopy");
    // The first row has no own copy, so every template is expected from the shipped folder. Each
    // later row copies exactly one template into the data folder.
    QTest::newRow("only the shipped ones") << QString();
    for (const QString &name : shippedTemplates())
        QTest::newRow(qPrintable(QStringLiteral("office keeps its own ") + name)) << name;
}

// Every shipped template is read by one of the main window's pages, from the data folder where the office
// keeps its own copy of that file, from the shipped folder otherwise.
void TestDataFolders::officeCopyIsReadBeforeShippedOne()
{
    QFETCH(QString, ownCopy);

    QTemporaryDir data;
    QTemporaryDir shipped;
    const DataFolders folders{data.path(), shipped.path()};
    const QStringList templates = shippedTemplates();
    // ryb.apt must be shipped for the direct folderToRead check below to mean anything.
    QVERIFY(templates.contains(QStringLiteral("ryb.apt")));
    for (const QString &name : templates)
        writeFile(shipped.filePath(name));
    if (!ownCopy.isEmpty())
        writeFile(data.filePath(ownCopy));
    // Only the one template the office copied is expected from the data folder.
    const auto expected = [&](const QString &name) { return name == ownCopy ? data.path() : shipped.path(); };
    QCOMPARE(folders.folderToRead(QStringLiteral("ryb.apt")), expected(QStringLiteral("ryb.apt")));

    // The window is only constructed, with no login, and the folders are asked of its pages
    // straight away.
    TForm1 window(folders);
    QMap<QString, QString> readFrom;
    auto *residents = window.findChild<ResidentsPage *>();
    QVERIFY(residents != nullptr);
    readFrom.insert(QStringLiteral("ryb.apt"), residents->templateFolder());
    readFrom.insert(IntakeDialog::noticeTemplateFileName(), residents->noticeTemplateFolder());
    auto *visitors = window.findChild<VisitorsPage *>();
    QVERIFY(visitors != nullptr);
    readFrom.insert(VisitorsPage::templateFileName(), visitors->templateFolder());
    auto *payments = window.findChild<PaymentsPage *>();
    QVERIFY(payments != nullptr);
    readFrom.insert(receiptTemplateFileName, payments->templateFolder());
    // Each grid print adds its own template; a template read by two objects collapses into one map
    // entry.
    for (const GridPrint *print : window.findChildren<GridPrint *>())
        readFrom.insert(print->templateFileName(), print->templateFolder());
    // QMap keys come back sorted like the shipped list, so equality means the set of templates the
    // window reads is exactly the shipped set.
    QCOMPARE(readFrom.keys(), templates);
    for (const QString &name : templates)
        QVERIFY2(readFrom.value(name) == expected(name),
                 qPrintable(name + QStringLiteral(": ") + readFrom.value(name)));
}

// The database is made in the data folder, nothing is written to the shipped folder, and the status
// bar names the file.
void TestDataFolders::mainWindowKeepsDatabaseInDataFolder()
{
    QTemporaryDir data;
    QTemporaryDir shipped;
    {
        // The block ends the window's life before the database file on disk is checked.
        TForm1 window(DataFolders{data.path(), shipped.path()});
        // Answers the next modal with 取消; the first-account dialog is expected, and cancelling it
        // makes FormCreate return false.
        const auto firstRun = answerModal(QStringLiteral("取消"));
        QVERIFY(!window.FormCreate());
        QCOMPARE(firstRun->objectName, QStringLiteral("firstAccountDialog"));
        auto *label = window.findChild<QLabel *>(QStringLiteral("databaseFileLabel"));
        QVERIFY(label != nullptr);
        // The label shows the native form of the path after some leading text, so only its ending
        // is compared.
        const QString file = QDir::toNativeSeparators(data.filePath(databaseFileName()));
        QVERIFY2(label->text().endsWith(file), qPrintable(label->text()));
    }
    QVERIFY(QFileInfo(data.filePath(databaseFileName())).size() > 0);
    // Creating the database writes nothing into the shipped folder.
    QCOMPARE(entries(shipped.path()), QStringList());
}

QTEST_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
