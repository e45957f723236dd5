#include <QProcess>
#include <QTest>

// The modal answers of the test support: a wrong answer fails its test at once, with a message that says
// what was awaited, instead of leaving the test blocked in exec() until the whole program is stopped.
class TestTestSupport : public QObject
{
    Q_OBJECT
private slots:
    void modalAnswers_data();
    void modalAnswers();
};

void TestTestSupport::modalAnswers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("output");
    QTest::newRow("answered") << QStringLiteral("answered") << 0
                              << QStringList{QStringLiteral("PASS   : ModalProbe::answered()")};
    QTest::newRow("no such button")
        << QStringLiteral("noSuchButton") << 1
        << QStringList{QStringLiteral("FAIL!  : ModalProbe::noSuchButton() modal dialog probeBox “第一问” "
                                      "(buttons: '确定', '取消') has no button '是'"),
                       QStringLiteral("modalprobe.cpp("), QStringLiteral("exec returned")};
    QTest::newRow("no such button in a chain")
        << QStringLiteral("noSuchButtonInChain") << 1
        << QStringList{
               QStringLiteral("FAIL!  : ModalProbe::noSuchButtonInChain() modal dialog probeBox “第二问” "
                              "(buttons: '确定', '取消') has no button '是'"),
               QStringLiteral("modalprobe.cpp("), QStringLiteral("exec returned")};
    QTest::newRow("no dialog")
        << QStringLiteral("noDialog") << 1
        << QStringList{
               QStringLiteral("FAIL!  : ModalProbe::noDialog() no modal dialog appeared within 5000 ms "
                              "to be answered with '确定'"),
               QStringLiteral("modalprobe.cpp("), QStringLiteral("waited")};
}

void TestTestSupport::modalAnswers()
{
    QFETCH(QString, function);
    QFETCH(int, failures);
    QFETCH(QStringList, output);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(QUORVEL_MODAL_PROBE), {function});
    // Far beyond the probe's own bound: a probe still running then is blocked in a dialog.
    QVERIFY2(probe.waitForFinished(60000), "the probe is blocked in a modal dialog");
    const QString text = QString::fromUtf8(probe.readAll());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe.exitCode() == failures, qPrintable(text));
    for (const QString &line : output)
        QVERIFY2(text.contains(line), qPrintable(QStringLiteral("no “%1” in:\n%2").arg(line, text)));
}

QTEST_GUILESS_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
