#include "app/serverpassword.h"
#include "db/officesettings.h"
#include "db/sql.h"
#include "modalanswer.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The password of a server connection at start: asked while the server refuses it, read from the
// PostgreSQL password file when that holds it, never taken from anywhere else. Needs the test server,
// whose role quorvel_password must give a password (scripts/with-postgres.sh).
class TestServerPassword : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void asked_data();
    void asked();
    void readFromThePasswordFile();
    void cleanupTestCase();

private:
    QSqlDatabase connection();
    const QString m_password = QStringLiteral("门卫-2026");
};

namespace {
const QString role = QStringLiteral("quorvel_password");
const QString connectionName = QStringLiteral("password-test");
} // namespace

void TestServerPassword::initTestCase()
{
    if (!testServer())
        QSKIP("needs the test server (QUORVEL_TEST_PG and QUORVEL_TEST_ON_SERVER)");
    QSqlDatabase admin = testServerAdmin();
    runChange(admin, QStringLiteral("drop role if exists %1").arg(role));
    // A role's password cannot be bound; this one is the test's own constant.
    runChange(admin, QStringLiteral("create role %1 login password '%2'").arg(role, m_password));
}

void TestServerPassword::cleanupTestCase()
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    if (testServer())
        runChange(testServerAdmin(), QStringLiteral("drop role if exists %1").arg(role));
}

QSqlDatabase TestServerPassword::connection()
{
    ServerAddress server = *testServer();
    server.user = role;
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    return createServerConnection(server, connectionName);
}

void TestServerPassword::asked_data()
{
    QTest::addColumn<QStringList>("answers"); // a password typed and 确定, or nothing and Cancel
    QTest::addColumn<bool>("connected");
    QTest::newRow("typed at the first question") << QStringList{m_password} << true;
    QTest::newRow("a wrong one, asked again") << QStringList{QStringLiteral("wrong"), m_password} << true;
    QTest::newRow("given up") << QStringList{QString()} << false;
    QTest::newRow("a wrong one, then given up") << QStringList{QStringLiteral("wrong"), QString()} << false;
}

void TestServerPassword::asked()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, connected);
    // No password file: every password must come from the question.
    qputenv("PGPASSFILE", QByteArrayLiteral("/nonexistent/pgpass"));
    QSqlDatabase db = connection();
    QList<ModalStep> steps;
    QStringList questions;
    for (const QString &answer : answers) {
        const auto fill = [answer, &questions](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            QVERIFY(dialog);
            questions << dialog->labelText();
            dialog->setTextValue(answer);
        };
        steps << ModalStep{answer.isNull() ? QStringLiteral("Cancel") : QStringLiteral("OK"), fill};
    }
    QList<std::shared_ptr<ModalSeen>> seen;
    answerModals(steps, &seen);
    QCOMPARE(connectWithPassword(db, nullptr), connected);
    QCOMPARE(db.isOpen(), connected);
    QCOMPARE(questions.size(), answers.size());
    for (const auto &step : seen)
        QVERIFY(step->answered);
    // The question names the server and the user; the password itself is shown nowhere.
    for (const QString &question : std::as_const(questions)) {
        QVERIFY2(question.contains(role), qPrintable(question));
        QVERIFY2(question.contains(QString::number(testServer()->port)), qPrintable(question));
        QVERIFY(!question.contains(m_password));
    }
    if (connected)
        QCOMPARE(scalar(db, QStringLiteral("select current_user")).toString(), role);
    db.close();
}

void TestServerPassword::readFromThePasswordFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("%1:%2:*:%3:%4\n")
                   .arg(testServer()->host, QString::number(testServer()->port), role, m_password)
                   .toUtf8());
    file.close();
    // The client library ignores a password file others may read.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("PGPASSFILE", QFile::encodeName(path));
    QSqlDatabase db = connection();
    // No question may appear; one that does is turned down, and the connection fails.
    bool asked = false;
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&asked] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    guard.start(20);
    QVERIFY(connectWithPassword(db, nullptr));
    QVERIFY(!asked);
    QVERIFY(db.isOpen());
    QCOMPARE(scalar(db, QStringLiteral("select current_user")).toString(), role);
    db.close();
    qunsetenv("PGPASSFILE");
}

QTEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
