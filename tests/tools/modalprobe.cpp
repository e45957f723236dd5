// Test functions whose modal answers go wrong on purpose; tst_testsupport runs them one by one and reads
// how they fail. Not a test of its own.
#include "modalanswer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// A message box like the program's: 确定 and 取消, no escape button.
int askBox(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示信息"), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("probeBox"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    return box.exec();
}

} // namespace

class ModalProbe : public QObject
{
    Q_OBJECT
private slots:
    void answered();
    void noSuchButton();
    void noSuchButtonInChain();
    void noDialog();
};

void ModalProbe::answered()
{
    auto seen = answerModal(QStringLiteral("取消"));
    askBox(QStringLiteral("第一问"));
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, QStringLiteral("第一问"));
}

void ModalProbe::noSuchButton()
{
    answerModal(QStringLiteral("是"));
    askBox(QStringLiteral("第一问"));
    qInfo("exec returned");
}

void ModalProbe::noSuchButtonInChain()
{
    answerModals({QStringLiteral("确定"), QStringLiteral("是")});
    askBox(QStringLiteral("第一问"));
    askBox(QStringLiteral("第二问"));
    // Nobody answers this one: it is closed as well.
    askBox(QStringLiteral("第三问"));
    qInfo("exec returned");
}

void ModalProbe::noDialog()
{
    answerModal(QStringLiteral("确定"));
    const bool failed = QTest::qWaitFor([] { return QTest::currentTestFailed(); }, 4 * modalWaitMs);
    qInfo(failed ? "waited" : "waited in vain");
}

QTEST_MAIN(ModalProbe)
#include "modalprobe.moc"
