/*
 * Checks formatNumber against a table of cases: formats_data names each row and gives it a format,
 * a value and the expected text, and QTest runs formats once for each row, comparing the result
 * with that text.
 */
#include "ui/displayformat.h"

#include <QTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
};

void TestDisplayFormat::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Values must go in the order of the addColumn calls above, format, value and then text,
    // because QFETCH reads each column by name and type.
    auto row = [](const char *name, const QString &format, double value, const QString &text) {
        QTest::newRow(name) << format << value << text;
    };
    row("# whole", u"#"_qs, 1234567, u"1234567"_qs);
    row("# rounds down", u"#"_qs, 12.4, u"12"_qs);
    row("# rounds half away from zero", u"#"_qs, 12.5, u"13"_qs);
    // 2.5 gives 3 and not 2, so halves round away from zero and not to the even neighbour.
    row("# half of an even number", u"#"_qs, 2.5, u"3"_qs);
    row("# negative half", u"#"_qs, -12.5, u"-13"_qs);
    // Under "#" a zero, or a value that rounds to zero such as -0.4, gives an empty string, while
    // a format with "0" always shows a digit.
    row("# zero is blank", u"#"_qs, 0, QString());
    row("# rounding to zero is blank", u"#"_qs, -0.4, QString());
    row("grouped", u",#;(,#)"_qs, 1234567, u"1,234,567"_qs);
    row("grouped small", u",#;(,#)"_qs, 999, u"999"_qs);
    // -1234.5 rounds to 1235 and is grouped, and the second section then puts it in parentheses
    // with no minus sign.
    row("grouped negative in parentheses", u",#;(,#)"_qs, -1234.5, u"(1,235)"_qs);
    row("grouped zero is blank", u",#;(,#)"_qs, 0, QString());
    row("yuan", u"￥0"_qs, 12, u"￥12"_qs);
    row("yuan rounds", u"￥0"_qs, 4.6, u"￥5"_qs);
    row("yuan zero", u"￥0"_qs, 0, u"￥0"_qs);
    // The minus sign goes in front of the literal ￥ and not between it and the digits.
    row("yuan negative", u"￥0"_qs, -3, u"-￥3"_qs);
    row("rooms", u"合计:0间房"_qs, 96, u"合计:96间房"_qs);
    row("rooms zero", u"合计:0间房"_qs, 0, u"合计:0间房"_qs);
    row("people", u"总人数:0人"_qs, 12, u"总人数:12人"_qs);
    row("full-width colon", u"入住：0人"_qs, 3, u"入住：3人"_qs);
    row("two decimals", u"0.00"_qs, 1.5, u"1.50"_qs);
    row("two decimals round", u"0.00"_qs, 1.125, u"1.13"_qs);
    row("optional decimals", u"#.##"_qs, 1.5, u"1.5"_qs);
    row("thousands with a zero", u"#,##0"_qs, 1234, u"1,234"_qs);
    row("thousands zero", u"#,##0"_qs, 0, u"0"_qs);
    // Third section: zero is replaced entirely by the literal text.
    row("zero section", u"0;-0;零"_qs, 0, u"零"_qs);
    row("negative section", u"0;负0"_qs, -7, u"负7"_qs);
    // With an empty format, the value is shown as it is, decimals included.
    row("no format", QString(), 12.5, u"12.5"_qs);
}

void TestDisplayFormat::formats()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(format, value), text);
}

QTEST_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
