#include "accounts/accountstore.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/officesettings.h"
#include "db/schema.h"
#include "db/servercopy.h"
#include "db/sql.h"
#include "oplog/oplogstore.h"
#include "residents/residentstore.h"
#include "testsupport.h"
#include "utilities/settingstore.h"

#include <QDir>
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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_file;
    QSqlDatabase m_server;
    QString m_database;
};

namespace {

int databaseNumber = 0;

// Every row of the table as one text per row, in id (or first column) order, the file's columns only.
QStringList tableRows(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    QStringList rows;
    QSqlQuery query = runSelect(db, QStringLiteral("select %1 from %2 order by %3")
                                        .arg(columns.join(QLatin1Char(',')), table, columns.first()));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = query.value(c);
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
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
    m_database = QStringLiteral("copy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databaseNumber);
    runChange(testServerAdmin(), QStringLiteral("create database %1").arg(m_database));
    ServerAddress target = *server;
    target.database = m_database;
    m_server = createServerConnection(target, QStringLiteral("copy-target"));
    QVERIFY2(m_server.open(), qPrintable(m_server.lastError().text()));
}

void TestServerCopy::cleanup()
{
    if (m_database.isEmpty())
        return;
    m_file.close();
    m_server.close();
    m_file = QSqlDatabase();
    m_server = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("copy-source"));
    QSqlDatabase::removeDatabase(QStringLiteral("copy-target"));
    runChange(testServerAdmin(), QStringLiteral("drop database %1 with (force)").arg(m_database));
    m_database.clear();
    m_dir.reset();
}

void TestServerCopy::copiesEveryRow()
{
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

    const QList<CopiedTable> counts = copyFileToServer(m_file, m_server);
    QStringList copied;
    for (const CopiedTable &table : counts) {
        copied << table.table;
        QCOMPARE(table.serverRows, table.fileRows);
        const QStringList columns = tableColumns(m_file, table.table);
        QCOMPARE(tableRows(m_server, table.table, columns), tableRows(m_file, table.table, columns));
    }
    QCOMPARE(copied,
             (QStringList{QStringLiteral("fjset"), QStringLiteral("fangjianshebei"), QStringLiteral("ryxx"),
                          QStringLiteral("sgxx"), QStringLiteral("shuidianfei"), QStringLiteral("zhanghao"),
                          QStringLiteral("shezhi"), QStringLiteral("caozuorizhi")}));
    QCOMPARE(scalarInt(m_server, QStringLiteral("select count(*) from ryxx where pict is not null")), 1);
    // A room made on the server takes the id after the highest copied one.
    const int last = scalarInt(m_file, QStringLiteral("select max(id) from fjset"));
    QCOMPARE(addRoom(m_server, QStringLiteral("2号楼"), QStringLiteral("1"), QStringLiteral("1")), last + 1);
}

void TestServerCopy::refusals_data()
{
    QTest::addColumn<QString>("serverSetup");
    QTest::addColumn<QString>("fileSetup");
    QTest::addColumn<QString>("message");
    QTest::newRow("server holds rows") << QStringLiteral("insert into zhanghao(zhanghao) values('x')")
                                       << QString() << QStringLiteral("不是空的");
    QTest::newRow("column the server lacks")
        << QString() << QStringLiteral("alter table fjset add column beizhu text")
        << QStringLiteral("beizhu");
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
    const int before = serverSetup.isEmpty() ? 0 : 1;
    try {
        copyFileToServer(m_file, m_server);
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

QTEST_MAIN(TestServerCopy)
#include "tst_servercopy.moc"
