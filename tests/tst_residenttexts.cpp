#include "core/text.h"

#include <QTest>

// The texts of residents: the trim rule of every input.
class TestResidentTexts : public QObject
{
    Q_OBJECT
private slots:
    void trimRule();
};

void TestResidentTexts::trimRule()
{
    QCOMPARE(trimBlanks(QStringLiteral(" \t张三\r\n")), QStringLiteral("张三"));
    // A full-width blank is text, not padding.
    QCOMPARE(trimBlanks(QStringLiteral("\u3000张三 ")), QStringLiteral("\u3000张三"));
    QCOMPARE(trimBlanks(QStringLiteral("   ")), QString());
}

QTEST_MAIN(TestResidentTexts)
#include "tst_residenttexts.moc"
