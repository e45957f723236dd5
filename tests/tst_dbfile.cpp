/*
 * Checks how the program treats each kind of database file it may find at startup: sound, empty,
 * read-only, in a read-only folder, locked, cut short, not a database, stamped by a newer schema,
 * or with a zeroed page. FaultyFile builds one such file in its own temporary folder, and
 * addFileRows pairs each kind with the expected DatabaseFileState kind and a fragment of the
 * expected message. The tests open the file either directly through openForProgram or through the
 * main window's FormCreate, with modal dialogs answered ahead of time. Most tests hash the file
 * before and after, so no path may change the file's bytes. Further tests cover a system-enforced
 * read-only file under root, the version stamp on new files, refused writes from the window, and
 * the message for a busy write.
 */
#include "app/mainwindow.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/schema.h"
#include "db/sql.h"
#include "residents/residentspage.h"
#include "samplewrites.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <grp.h>
#include <unistd.h>

namespace {

// Shared counter behind nextConnection. Each helper takes a fresh connection name, because Qt
// keeps connections by name until removeDatabase is called.
int connectionNumber = 0;

QString nextConnection()
{
    // Pre-increment, so the first name is "dbfile-1".
    return QStringLiteral("dbfile-%1").arg(++connectionNumber);
}

constexpr QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Only the owner gains write; group and other stay without it, which the "file" row of
// fileThisUserMayNotWrite relies on.
constexpr QFile::Permissions readWrite = readOnly | QFile::WriteOwner;
// Owner rwx and everyone else r-x, i.e. 0755.
constexpr QFile::Permissions openFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
// 0555: without owner write, the owner cannot create, rename or remove entries in the folder
// unless running as root.
constexpr QFile::Permissions closedFolder = openFolder & ~QFile::Permissions(QFile::WriteOwner);

// Does nothing when the file cannot be opened. With empty bytes it leaves a zero-length file,
// since WriteOnly truncates.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A sound file of the program: the sample data with the "admin"/"secret" account.
void writeSample(const QString &path)
{
    // The inner block ends db's lifetime before removeDatabase, because Qt warns when a connection
    // is removed while a handle to it still exists.
    const QString connection = nextConnection();
    {
        QSqlDatabase db = openDatabase(path, connection);
        prepareSchema(db);
        fillSample(db, 2, 3, 4);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void runOnFile(const QString &path, const QString &statement)
{
    const QString connection = nextConnection();
    {
        QSqlDatabase db = openDatabase(path, connection);
        runChange(db, statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

constexpr int pageSize = 4096;

// Returns the table's root page number from sqlite_master. It returns 0 when the table is absent
// (a null value converts to 0) or when the page size isn't 4096, because the caller's byte offset
// assumes that size.
int rootPage(const QString &path, const QString &table)
{
    const QString connection = nextConnection();
    int page = 0;
    {
        QSqlDatabase db = openDatabase(path, connection);
        page = scalar(db, QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table))
                   .toInt();
        if (scalar(db, QStringLiteral("PRAGMA page_size")).toInt() != pageSize)
            page = 0;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return page;
}

// Fills the login dialog, and nothing else, with the sample's administrator.
void logIn(QWidget *dialog)
{
    // Object names are looked up as they stand. If either widget is missing, the dialog is left
    // untouched.
    auto *accounts = dialog->findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("RzEdit28"));
    if (!accounts || !password)
        return;
    // findText gives -1 when "admin" is absent, and index -1 clears the selection.
    accounts->setCurrentIndex(accounts->findText(QStringLiteral("admin")));
    password->setText(QStringLiteral("secret"));
}

// One kind of database file in a folder of its own; the folder is opened up again and any lock let go
// when it ends.
class FaultyFile
{
public:
    // m_path is built from m_dir, which works only because m_dir is declared before m_path and so
    // is constructed first. A kind not listed here writes nothing, leaving m_path naming a file
    // that doesn't exist.
    explicit FaultyFile(const QString &kind) : m_path(m_dir.filePath(databaseFileName()))
    {
        if (kind == QLatin1String("sound file")) {
            writeSample(m_path);
        } else if (kind == QLatin1String("empty file")) {
            writeBytes(m_path, {});
        } else if (kind == QLatin1String("read-only file")) {
            writeSample(m_path);
            QFile::setPermissions(m_path, readOnly);
        } else if (kind == QLatin1String("read-only folder")) {
            writeSample(m_path);
            // The file is written before the folder is closed; in the other order the write would
            // fail.
            closeFolder();
        } else if (kind == QLatin1String("zero-byte read-only file")) {
            writeBytes(m_path, {});
            QFile::setPermissions(m_path, readOnly);
        } else if (kind == QLatin1String("missing file in a read-only folder")) {
            // No file is written and the folder is closed, so the program cannot create one.
            closeFolder();
        } else if (kind == QLatin1String("locked file")) {
            writeSample(m_path);
            // The connection stays open for the object's lifetime. The exclusive transaction keeps
            // other connections from reading or writing until the destructor rolls it back.
            m_lock = openDatabase(m_path, nextConnection());
            runChange(m_lock, QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (kind == QLatin1String("truncated file")) {
            writeSample(m_path);
            QFile file(m_path);
            // Integer halving: a 40960-byte file becomes 20480 bytes.
            file.resize(file.size() / 2);
        } else if (kind == QLatin1String("random bytes")) {
            // Every byte is set by the loop, so the content is the same on every run.
            QByteArray bytes(8192, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            writeBytes(m_path, bytes);
        } else if (kind == QLatin1String("newer version")) {
            writeSample(m_path);
            // The file's user_version is set one past the program's schemaVersion.
            runOnFile(m_path, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion + 1));
        } else if (kind == QLatin1String("damaged page")) {
            writeSample(m_path);
            // The occupancy table's first page overwritten with zeros; the header and the accounts stay
            // sound.
            const int page = rootPage(m_path, QStringLiteral("sgxx"));
            QFile file(m_path);
            file.open(QIODevice::ReadWrite);
            // SQLite numbers pages from 1, so page n starts at (n-1)*4096; page 3, for example,
            // starts at byte 8192.
            file.seek(qint64(page - 1) * pageSize);
            file.write(QByteArray(pageSize, '\0'));
        }
    }
    // Rolling back first releases the exclusive lock before the connection closes. Reopening the
    // folder lets QTemporaryDir, destroyed after this body, delete its contents. A read-only file
    // needs no change, since on POSIX removal depends on the folder's write bit.
    ~FaultyFile()
    {
        if (m_lock.isOpen()) {
            runChange(m_lock, QStringLiteral("ROLLBACK"));
            m_lock.close();
        }
        QFile::setPermissions(m_dir.path(), openFolder);
    }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    void closeFolder() { QFile::setPermissions(m_dir.path(), closedFolder); }

    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_lock;
};

// version keeps -1 when the file was not open or was refused, so callers can tell it was never
// read.
struct Opened
{
    DatabaseFileState state;
    int version = -1;
};

// Goes through createConnection and openDatabaseFile, the program's own path, rather than
// openDatabase as the helpers above do. The schema version is read only from a file that is open
// and not refused.
Opened openForProgram(const QString &path)
{
    const QString connection = nextConnection();
    Opened opened;
    {
        QSqlDatabase db = createConnection(path, connection);
        opened.state = openDatabaseFile(db);
        if (db.isOpen() && opened.state.kind != DatabaseFileState::Refused)
            opened.version = storedSchemaVersion(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return opened;
}

// The files and what the program makes of each; the sound file only where its silence is checked.
void addFileRows(bool withSoundFile)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("said");
    // Enum values go into plain ints because the state column is declared as int.
    const int writable = DatabaseFileState::Writable;
    const int readOnlyState = DatabaseFileState::ReadOnly;
    const int refused = DatabaseFileState::Refused;
    const struct
    {
        const char *kind;
        int state;
        const char *said;
    } rows[] = {
        {"sound file", writable, ""},
        {"read-only file", readOnlyState, "只读：文件不能写入，可以查看，但修改不能保存。"},
        {"read-only folder", readOnlyState, "只读：所在文件夹“"},
        {"zero-byte read-only file", refused, "是空的，但文件不能写入，无法建立数据表。\n程序将退出。"},
        {"missing file in a read-only folder", refused, "”不能写入。\n程序将退出。"},
        {"locked file", refused, "正被其他程序使用，请稍后再试。\n程序将退出。"},
        {"truncated file", refused,
         "无法读取（不是数据库文件，或者文件已损坏）：database disk image is malformed"},
        {"random bytes", refused, "无法读取（不是数据库文件，或者文件已损坏）：file is not a database"},
        // The versions are filled in below: one past ours, and ours.
        {"newer version", readOnlyState,
         "由较新版本的程序写入（文件版本%1，本程序版本%2），已按只读方式打开"},
        {"damaged page", readOnlyState, "已损坏"},
    };
    // The %1/%2 replacement runs on every row and leaves rows without placeholders unchanged. If
    // schemaVersion were 3, the newer-version text would read 文件版本4，本程序版本3.
    for (const auto &row : rows)
        if (withSoundFile || row.state != writable)
            QTest::newRow(row.kind) << QString::fromLatin1(row.kind) << row.state
                                    << QString::fromUtf8(row.said)
                                           .replace(QStringLiteral("%1"), QString::number(schemaVersion + 1))
                                           .replace(QStringLiteral("%2"), QString::number(schemaVersion));
}

} // namespace

class TestDbFile : public QObject
{
    Q_OBJECT
private slots:
    void eachFileIsSaidAndLeftAsItWas_data();
    void eachFileIsSaidAndLeftAsItWas();
    void startupSaysItOnceAndGoesOnOrEnds_data();
    void startupSaysItOnceAndGoesOnOrEnds();
    void fileThisUserMayNotWrite_data();
    void fileThisUserMayNotWrite();
    void newFileIsStampedWithOurVersion_data();
    void newFileIsStampedWithOurVersion();
    void refusedWritesOfTheWindowAreSaid();
    void busyWriteIsSaidInChinese();
};

void TestDbFile::eachFileIsSaidAndLeftAsItWas_data()
{
    addFileRows(true);
}

void TestDbFile::eachFileIsSaidAndLeftAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QString, said);
    FaultyFile file(kind);
    // The hash is taken before any open. The comparison at the end requires every path, including
    // a writable open, to leave the bytes unchanged.
    const QByteArray bytes = fileSha256(file.path());
    const Opened opened = openForProgram(file.path());
    QCOMPARE(int(opened.state.kind), state);
    // An empty fragment means the program must produce no message at all, not merely one without
    // text.
    if (said.isEmpty()) {
        QCOMPARE(opened.state.message, QString());
    } else {
        QVERIFY2(opened.state.message.contains(said), qPrintable(opened.state.message));
        // Every non-empty message must also name the file, with the platform's native separators.
        QVERIFY2(opened.state.message.contains(QDir::toNativeSeparators(file.path())),
                 qPrintable(opened.state.message));
    }
    QCOMPARE(fileSha256(file.path()), bytes);
}

void TestDbFile::startupSaysItOnceAndGoesOnOrEnds_data()
{
    addFileRows(false);
}

void TestDbFile::startupSaysItOnceAndGoesOnOrEnds()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QString, said);
    FaultyFile file(kind);
    const QByteArray bytes = fileSha256(file.path());
    {
        // The window lives in this block so it is destroyed, and its connection closed, before the
        // file is hashed again.
        TForm1 window(file.folder());
        QList<std::shared_ptr<ModalSeen>> seen;
        // The first modal is answered with 确定. Read-only rows expect a second one, the login
        // dialog, which logIn fills before 登 录 is pressed. Refused rows get only the one answer.
        QList<ModalStep> steps = {{QStringLiteral("确定"), {}}};
        if (state == DatabaseFileState::ReadOnly)
            steps.append({QStringLiteral("登 录"), logIn});
        answerModals(steps, &seen);
        const bool started = window.FormCreate();
        // seen.at(0) is the first modal shown; it must be the "info" box carrying the fragment.
        QCOMPARE(seen.at(0)->objectName, QStringLiteral("info"));
        QVERIFY2(seen.at(0)->text.contains(said), qPrintable(seen.at(0)->text));
        if (state == DatabaseFileState::ReadOnly) {
            // Said once: the next thing is the login, and the window goes on marked read-only.
            QCOMPARE(seen.at(1)->objectName, QStringLiteral("TForm2"));
            QVERIFY(started);
            QCOMPARE(window.loginState().account, QStringLiteral("admin"));
            QVERIFY(window.windowTitle().endsWith(QStringLiteral("（只读）")));
        } else {
            // For refused files, FormCreate must report that the program does not start.
            QVERIFY(!started);
        }
    }
    QCOMPARE(fileSha256(file.path()), bytes);
}

void TestDbFile::fileThisUserMayNotWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("file of another user") << QStringLiteral("file") << QStringLiteral("只读：文件不能写入，");
    QTest::newRow("folder of another user")
        << QStringLiteral("folder") << QStringLiteral("只读：所在文件夹“");
}

// Permissions the operating system enforces, not read-only marks: a user other than the owner, whom the
// system itself refuses. Run as root, the check runs in a child process that gives up root first.
void TestDbFile::fileThisUserMayNotWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    // Only an effective uid of 0 can drop to another user in the child.
    if (::geteuid() != 0)
        QSKIP("needs root to hand the file to another user; as a plain user the read-only rows above are "
              "refused by the system itself");
    QTemporaryDir dir;
    const QString path = dir.filePath(databaseFileName());
    writeSample(path);
    // The child's user may enter the folder and read the file, and may write only where the row says.
    const QFile::Permissions everyone = openFolder | QFile::WriteGroup | QFile::WriteOther;
    // In each row exactly one obstacle is left. The "folder" row gives the folder no group/other
    // write but makes the file writable by all. The "file" row does the reverse.
    QFile::setPermissions(dir.path(), kind == QLatin1String("folder") ? openFolder : everyone);
    QFile::setPermissions(
        path, kind == QLatin1String("file") ? readWrite : readWrite | QFile::WriteGroup | QFile::WriteOther);
    const QByteArray bytes = fileSha256(path);
    // The build folder may sit where that user cannot reach (a clone in a private temporary folder): the
    // child runs from a copy in a folder anyone may enter.
    QTemporaryDir runFolder;
    QFile::setPermissions(runFolder.path(), openFolder);
    const QString program = runFolder.filePath(QStringLiteral("quorvel_faultchild"));
    // QUORVEL_FAULTCHILD is a string macro naming the built helper program, which is copied into
    // runFolder.
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_FAULTCHILD), program));
    QFile::setPermissions(program, openFolder);
    QProcess child;
    // The modifier runs in the child after fork and before exec. setgroups and setgid must come
    // before setuid, because after the uid is dropped the process may no longer change its groups.
    // Exit code 3 marks a failed drop, and the test requires 0.
    child.setChildProcessModifier([] {
        // nobody/nogroup: gives up root before the program starts.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    child.start(program, {QStringLiteral("startup"), path});
    // Allows up to 30 seconds before treating the child as hung.
    QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The child writes the state kind as a number on its first line and the message on its second.
    QCOMPARE(lines.value(0).toInt(), int(DatabaseFileState::ReadOnly));
    QVERIFY2(lines.value(1).contains(said), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(fileSha256(path), bytes);
}

void TestDbFile::newFileIsStampedWithOurVersion_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("missing file") << false;
    QTest::newRow("empty file") << true;
}

void TestDbFile::newFileIsStampedWithOurVersion()
{
    QFETCH(bool, emptyFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(databaseFileName());
    if (emptyFile)
        writeBytes(path, {});
    // Both a missing file and a zero-length one must open writable and come out stamped with
    // schemaVersion.
    const Opened opened = openForProgram(path);
    QCOMPARE(opened.state.kind, DatabaseFileState::Writable);
    QCOMPARE(opened.version, schemaVersion);
    // A file from before the stamp (version 0) is ours and opens for writing.
    runOnFile(path, QStringLiteral("PRAGMA user_version = 0"));
    QCOMPARE(openForProgram(path).state.kind, DatabaseFileState::Writable);
}

void TestDbFile::refusedWritesOfTheWindowAreSaid()
{
    FaultyFile file(QStringLiteral("read-only file"));
    const QByteArray bytes = fileSha256(file.path());
    const QString refusal = QStringLiteral("数据库文件“%1”是只读的，这次修改没有保存。")
                                .arg(QDir::toNativeSeparators(file.path()));
    {
        TForm1 window(file.folder());
        // The read-only notice is acknowledged first, then the login dialog is filled and
        // confirmed.
        answerModals({{QStringLiteral("确定"), {}}, {QStringLiteral("登 录"), logIn}});
        QVERIFY(window.FormCreate());
        window.show();

        // A check-in.
        window.findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
        auto *page = window.findChild<ResidentsPage *>(QStringLiteral("TabSheet3"));
        page->findChild<QLineEdit *>(QStringLiteral("RzEdit3"))->setText(QStringLiteral("新住户"));
        page->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->setEditText(QStringLiteral("1"));
        page->findChild<QComboBox *>(QStringLiteral("RzComboBox3"))->setEditText(QStringLiteral("1楼"));
        page->findChild<QComboBox *>(QStringLiteral("RzComboBox4"))->setEditText(QStringLiteral("101"));
        // The answer is registered before the click, because the modal opens and blocks inside
        // click().
        auto seen = answerModal(QStringLiteral("确定"));
        page->findChild<QPushButton *>(QStringLiteral("RzBitBtn3"))->click();
        // answered shows a dialog actually appeared; without it, the comparisons below would read
        // an empty record.
        QVERIFY(seen->answered);
        QCOMPARE(seen->objectName, QStringLiteral("info"));
        QCOMPARE(seen->text, refusal);

        // 删除全部数据, past its two questions.
        window.findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
        QList<std::shared_ptr<ModalSeen>> answers;
        // Three answers: two confirmations, then the refusal notice, which is therefore at index
        // 2.
        answerModals(QStringList{QStringLiteral("确定"), QStringLiteral("确定"), QStringLiteral("确定")},
                     &answers);
        window.findChild<QPushButton *>(QStringLiteral("RzBitBtn11"))->click();
        QVERIFY(answers.at(2)->answered);
        QCOMPARE(answers.at(2)->objectName, QStringLiteral("info"));
        QCOMPARE(answers.at(2)->text, refusal);
        // A refused write leaves the main window open rather than ending the program.
        QVERIFY(window.isVisible());
    }
    QCOMPARE(fileSha256(file.path()), bytes);
}

void TestDbFile::busyWriteIsSaidInChinese()
{
    TestFolder folder;
    QSqlDatabase other = openDatabase(folder.databasePath(), nextConnection());
    // This connection holds the write lock, so the second BEGIN IMMEDIATE below must fail on
    // "database is locked".
    runChange(other, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        runChange(folder.db(), QStringLiteral("BEGIN IMMEDIATE"));
        QFAIL("the held file was written");
    } catch (const FileRefusal &e) {
        QCOMPARE(e.reason(), FileRefusal::InUse);
        // The expected text names the file in native form and appends SQLite's own message in
        // parentheses.
        QCOMPARE(e.text(),
                 QStringLiteral("数据库文件“%1”正被其他程序使用，请稍后再试。\n（database is locked）")
                     .arg(QDir::toNativeSeparators(folder.databasePath())));
    }
    // Releases the lock taken at the start of this test.
    runChange(other, QStringLiteral("ROLLBACK"));
}

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDbFile)
#include "tst_dbfile.moc"
