/*
 * Checks copyFileToServer, which moves a file database's tables into an empty server database, and
 * the backup panel dialogs that start it. init makes a fresh file with its schema in a temporary
 * folder and a new server database named from the process id and a counter. cleanup closes both
 * connections, removes them by name and drops that database, so each test function starts empty.
 * copiesEveryRow compares every copied table row by row, refusals checks that a refused copy
 * leaves the server without the file's rows, and copyFromTheBackupPanel drives the copy through
 * the dialogs and then reads the settings file.
 */
#include "accounts/accountstore.h"
#include "app/mainwindow.h"
#include "backup/backuppanel.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/officesettings.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/servercopy.h"
#include "db/sql.h"
#include "oplog/oplogstore.h"
#include "payments/paymentstore.h"
#include "readings/settingstore.h"
#include "repairs/repairstore.h"
#include "residents/residentstore.h"
#include "testsupport.h"
#include "visitors/visitorstore.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

// The copy of an office's file into an empty database on a server: every table with its ids and values,
// the identities going on after the copied ids, counts of both sides, and nothing written when refused.
// Runs only against a server (QUORVEL_TEST_PG with QUORVEL_TEST_ON_SERVER).
class TestServerCopy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiesEveryRow();
    void refusals_data();
    void refusals();
    void copyFromTheBackupPanel_data();
    void copyFromTheBackupPanel();

private:
    // Holds the file database's folder, and is reset in cleanup only after the connection to it is
    // closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_file;
    QSqlDatabase m_server;
    // Name of the server database made by init; cleanup does nothing while it is empty, as it is
    // after a skipped init.
    QString m_database;
};

namespace {

// Counter that gives each test function's database a distinct name within one run.
int databaseNumber = 0;

// Every row of the table as one text per row, in id (or first column) order, the file's columns only.
QStringList tableRows(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    QStringList rows;
    // Rows are sorted by the first column so that both sides list them in the same order.
    QSqlQuery query = runSelect(db, QStringLiteral("select %1 from %2 order by %3")
                                        .arg(columns.join(QLatin1Char(',')), table, columns.first()));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = query.value(c);
            // NULL is written as <null> so that it differs from an empty text.
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        // Joining with | makes one comparable text per row; for example, id 1, name a and NULL
        // read as 1|a|<null>.
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void TestServerCopy::init()
{
    const std::optional<ServerAddress> server = testServer();
    if (!server)
        QSKIP("no server named (QUORVEL_TEST_PG, QUORVEL_TEST_ON_SERVER)");
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = openDatabase(QDir(m_dir->path()).filePath(databaseFileName()), QStringLiteral("copy-source"));
    prepareSchema(m_file);
    // The process id keeps parallel runs apart, and the counter keeps apart the test functions of
    // one run.
    m_database = QStringLiteral("copy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databaseNumber);
    // The database is created through the admin connection, because the target connection names it
    // and cannot open before it exists.
    runChange(testServerAdmin(), QStringLiteral("create database %1").arg(m_database));
    ServerAddress target = *server;
    target.database = m_database;
    m_server = createServerConnection(target, QStringLiteral("copy-target"));
    // No schema is prepared on the server here, and tests that need rows there prepare it
    // themselves.
    QVERIFY2(m_server.open(), qPrintable(m_server.lastError().text()));
}

void TestServerCopy::cleanup()
{
    if (m_database.isEmpty())
        return;
    // Both handles are closed and cleared before removeDatabase, because Qt keeps a connection,
    // with a warning, while a QSqlDatabase still refers to it.
    m_file.close();
    m_server.close();
    m_file = QSqlDatabase();
    m_server = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("copy-source"));
    QSqlDatabase::removeDatabase(QStringLiteral("copy-target"));
    // with (force) lets the drop go ahead even if sessions on that database remain.
    runChange(testServerAdmin(), QStringLiteral("drop database %1 with (force)").arg(m_database));
    m_database.clear();
    m_dir.reset();
}

void TestServerCopy::copiesEveryRow()
{
    // Two floors by three rooms give six rooms, ids 1 to 6 before the delete.
    addRoomBlock(m_file, QStringLiteral("1号楼"), QStringLiteral("1-2"), QStringLiteral("1-3"));
    // A deleted room leaves a gap in the ids that the copy keeps.
    runChange(m_file, QStringLiteral("delete from fjset where id=2"));
    addResident(m_file, QStringLiteral("张三"), QStringLiteral("1号楼"), QStringLiteral("1"),
                QStringLiteral("1"));
    addResident(m_file, QStringLiteral("李四"), QStringLiteral("1号楼"), QStringLiteral("2"),
                QStringLiteral("3"), QStringLiteral("2016-03-01 00:00:00.000"));
    runChange(m_file, QStringLiteral("update ryxx set pict=:p where xingming='张三'"),
              {{QStringLiteral("p"), QByteArray("\x00\x01\xff picture", 12)}});
    addStoredReading(m_file, 1, QStringLiteral("12.5"), QStringLiteral("3"));
    writeSettings(m_file, {{QStringLiteral("shuijia"), QStringLiteral("3.5")}},
                  {QStringLiteral("admin"), QStringLiteral("设置单价")});
    addAccount(m_file, QStringLiteral("admin"), QStringLiteral("secret"), true, true);
    // Ledgers the office used; the late returns and inspections it never used are not made on the server.
    ensureTable(m_file, QStringLiteral("baoxiu"));
    runChange(m_file,
              QStringLiteral("insert into baoxiu(id,fj_id,louhao,bxrq,neirong,zt,feiyong) "
                             "values(7,1,'1号楼','2026-03-02 00:00:00.000','灯不亮','已修好',1200.5)"));
    ensureTable(m_file, QStringLiteral("fangke"));
    runChange(m_file, QStringLiteral("insert into fangke(xingming,ry_id,lfsj) "
                                     "values('王五',1,'2026-03-02 10:00:00.000')"));
    ensureTable(m_file, QStringLiteral("jiaofei"));
    runChange(m_file,
              QStringLiteral("insert into jiaofei(sdf_id,zt,jfrq) values(1,1,'2026-03-03 00:00:00.000')"));
    ensureTable(m_file, QStringLiteral("zhusufei"));
    runChange(m_file,
              QStringLiteral("insert into zhusufei(ry_id,xueqi,jine,zt) values(1,'2026年春季',800.25,0)"));

    // Each CopiedTable pairs a table name with its row counts in the file and on the server.
    const QList<CopiedTable> counts = copyFileToServer(m_file, m_server);
    QStringList copied;
    for (const CopiedTable &table : counts) {
        copied << table.table;
        QCOMPARE(table.serverRows, table.fileRows);
        // Columns are taken from the file, so columns only the server has are left out of the
        // comparison.
        const QStringList columns = tableColumns(m_file, table.table);
        QCOMPARE(tableRows(m_server, table.table, columns), tableRows(m_file, table.table, columns));
    }
    // Tables are copied in this order, and only the ledgers the file created are included.
    QCOMPARE(copied,
             (QStringList{QStringLiteral("fjset"), QStringLiteral("fangjianshebei"), QStringLiteral("ryxx"),
                          QStringLiteral("sgxx"), QStringLiteral("shuidianfei"), QStringLiteral("zhanghao"),
                          QStringLiteral("shezhi"), QStringLiteral("caozuorizhi"), QStringLiteral("baoxiu"),
                          QStringLiteral("fangke"), QStringLiteral("jiaofei"), QStringLiteral("zhusufei")}));
    QVERIFY(!tableNames(m_server).contains(QStringLiteral("wangui")));
    QVERIFY(!tableNames(m_server).contains(QStringLiteral("weisheng")));
    QCOMPARE(scalarInt(m_server, QStringLiteral("select count(*) from ryxx where pict is not null")), 1);
    // The amount keeps both decimals, 800.25.
    QCOMPARE(scalar(m_server, QStringLiteral("select jine from zhusufei")).toString(),
             QStringLiteral("800.25"));
    // A ledger row written on the server takes the id after the highest copied one too.
    runChange(m_server, QStringLiteral("insert into baoxiu(zt) values('待修')"));
    // The copied baoxiu row has id 7, so the next insert gets 8.
    QCOMPARE(scalarInt(m_server, QStringLiteral("select max(id) from baoxiu")), 8);
    // A room made on the server takes the id after the highest copied one.
    const int last = scalarInt(m_file, QStringLiteral("select max(id) from fjset"));
    // addRoom returns the id of the new room.
    QCOMPARE(addRoom(m_server, QStringLiteral("2号楼"), QStringLiteral("1"), QStringLiteral("1")), last + 1);
}

void TestServerCopy::refusals_data()
{
    QTest::addColumn<QString>("serverSetup");
    QTest::addColumn<QString>("fileSetup");
    QTest::addColumn<QString>("message");
    // Rows already on the server refuse the copy with a message containing 不是空的.
    QTest::newRow("server holds rows") << QStringLiteral("insert into zhanghao(zhanghao) values('x')")
                                       << QString() << QStringLiteral("不是空的");
    // A column that only the file has is named in the error.
    QTest::newRow("column the server lacks")
        << QString() << QStringLiteral("alter table fjset add column beizhu text")
        << QStringLiteral("beizhu");
    // The server rejects the text in that column, and the error names the table.
    QTest::newRow("value the server's column refuses")
        << QString() << QStringLiteral("update fjset set biaopei='四' where id=3") << QStringLiteral("fjset");
}

void TestServerCopy::refusals()
{
    QFETCH(QString, serverSetup);
    QFETCH(QString, fileSetup);
    QFETCH(QString, message);
    addRoomBlock(m_file, QStringLiteral("1号楼"), QStringLiteral("1"), QStringLiteral("1-5"));
    if (!serverSetup.isEmpty()) {
        prepareSchema(m_server);
        runChange(m_server, serverSetup);
    }
    if (!fileSetup.isEmpty())
        runChange(m_file, fileSetup);
    // The one zhanghao row inserted by serverSetup is the only row allowed to remain.
    const int before = serverSetup.isEmpty() ? 0 : 1;
    try {
        copyFileToServer(m_file, m_server);
        // Reached only if the copy returned without throwing.
        QFAIL("the copy was not refused");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    // Nothing of the file arrived, whatever the server held before.
    for (const QString &table : tableNames(m_server))
        if (table != QLatin1String("schema_version"))
            QCOMPARE(scalarInt(m_server, QStringLiteral("select count(*) from %1").arg(table)),
                     table == QLatin1String("zhanghao") ? before : 0);
}

void TestServerCopy::copyFromTheBackupPanel_data()
{
    QTest::addColumn<bool>("serverHoldsRows");
    QTest::addColumn<QString>("database"); // typed; "*" for the test's empty database
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("message"); // in the second dialog
    QTest::addColumn<bool>("settingsWritten");
    // Two answers start the copy and accept the server for the next start, so the settings file is
    // written.
    QTest::newRow("copied, server used from the next start")
        << false << QStringLiteral("*") << QStringList{QStringLiteral("开始复制"), QStringLiteral("确定")}
        << QStringLiteral("fjset：文件 3 行，服务器 3 行") << true;
    QTest::newRow("copied, file kept in use")
        << false << QStringLiteral("*") << QStringList{QStringLiteral("开始复制"), QStringLiteral("取消")}
        << QStringLiteral("ryxx：文件 1 行，服务器 1 行") << false;
    // A blank database name gives an error in the second dialog, so a third answer is needed, and
    // nothing is copied.
    QTest::newRow("no database name")
        << false << QStringLiteral(" ")
        << QStringList{QStringLiteral("开始复制"), QStringLiteral("确定"), QStringLiteral("取消")}
        << QStringLiteral("数据库名没有输入") << false;
    QTest::newRow("server not empty")
        << true << QStringLiteral("*")
        << QStringList{QStringLiteral("开始复制"), QStringLiteral("确定"), QStringLiteral("取消")}
        << QStringLiteral("复制没有完成，服务器上没有写入任何数据：服务器上的数据库不是空的") << false;
}

void TestServerCopy::copyFromTheBackupPanel()
{
    QFETCH(bool, serverHoldsRows);
    QFETCH(QString, database);
    QFETCH(QStringList, answers);
    QFETCH(QString, message);
    QFETCH(bool, settingsWritten);
    if (serverHoldsRows) {
        prepareSchema(m_server);
        runChange(m_server, QStringLiteral("insert into zhanghao(zhanghao) values('x')"));
    }
    // An office on a file, moving to the server.
    TestFolder folder(TestFolder::Engine::File);
    addRoomBlock(folder.db(), QStringLiteral("1号楼"), QStringLiteral("1"), QStringLiteral("1-3"));
    addResident(folder.db(), QStringLiteral("张三"), QStringLiteral("1号楼"), QStringLiteral("1楼"),
                QStringLiteral("1"));
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    auto *panel = window->findChild<BackupPanel *>(QStringLiteral("backupPanel"));
    QVERIFY(panel);

    const ServerAddress server = *testServer();
    QList<ModalStep> steps;
    steps << ModalStep{answers.first(), [&](QWidget *dialog) {
                           dialog->findChild<QLineEdit *>(QStringLiteral("serverHost"))->setText(server.host);
                           dialog->findChild<QSpinBox *>(QStringLiteral("serverPort"))->setValue(server.port);
                           dialog->findChild<QLineEdit *>(QStringLiteral("serverDatabase"))
                               ->setText(database == QLatin1String("*") ? m_database : database);
                           dialog->findChild<QLineEdit *>(QStringLiteral("serverUser"))->setText(server.user);
                       }};
    for (const QString &answer : answers.mid(1))
        steps << ModalStep{answer, {}};
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(steps, &seen);
    panel->findChild<QPushButton *>(QStringLiteral("copyToServerButton"))->click();
    // Each answer must have met exactly one dialog.
    QCOMPARE(seen.size(), answers.size());
    QCOMPARE(seen.at(0)->objectName, QStringLiteral("serverCopyDialog"));
    QVERIFY2(seen.at(1)->text.contains(message), qPrintable(seen.at(1)->text));

    // Only the two-answer rows reach the copy; rows that need a third answer stop before writing.
    const bool copied = answers.size() == 2;
    // fjset must exist on the server with 3 rows exactly when the copy ran.
    QCOMPARE(scalarInt(m_server, QStringLiteral("select count(*) from information_schema.tables "
                                                "where table_name='fjset'")) == 1 &&
                 scalarInt(m_server, QStringLiteral("select count(*) from fjset")) == 3,
             copied);
    // The settings file names the server only when the operator said so, and never a password.
    const DatabaseSettings settings = readDatabaseSettings(folder.path());
    // The settings switch to the server only after 确定 follows a copy.
    QCOMPARE(settings.kind, settingsWritten ? DatabaseSettings::Server : DatabaseSettings::File);
    if (settingsWritten) {
        QCOMPARE(settings.server.database, m_database);
        QFile file(QDir(folder.path()).filePath(settingsFileName()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw settings file is searched for the word password.
        QVERIFY(!file.readAll().contains("password"));
    }
}

QTEST_MAIN(TestServerCopy)
#include "tst_servercopy.moc"
