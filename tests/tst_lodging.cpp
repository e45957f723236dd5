#include "db/dialect.h"
#include "db/lodging.h"
#include "db/sql.h"
#include "testsupport.h"

#include <QTest>

// Lodged or checked out: the SQL fragment and its C++ mirror over a table of awkward 退房时间 values, on the
// file and on a server. Each value is stored as it is, read back as the program reads it, and judged by
// both sides; the three answers must be one, and the one the table says.
class TestLodging : public QObject
{
    Q_OBJECT
private slots:
    void sqlAndCppAgree();
};

void TestLodging::sqlAndCppAgree()
{
    struct Case
    {
        const char *name;
        QVariant stored;
        bool checkedOut;
    };
    const QVariant null = sqlNullText();
    const Case cases[] = {
        {"NULL", null, false},
        {"empty", QStringLiteral(""), false},
        {"blanks", QStringLiteral("   "), false},
        {"tab and newline", QStringLiteral("\t\n"), false},
        {"zero date", QStringLiteral("1899-12-30"), false},
        {"zero date-time", QStringLiteral("1899-12-30 00:00:00.000"), false},
        {"zero date with a time", QStringLiteral("1899-12-30 08:15:00"), false},
        {"zero day of year 0000", QStringLiteral("0000-00-00"), false},
        {"year 0000", QStringLiteral("0000-01-01"), false},
        {"junk", QStringLiteral("abc"), false},
        {"junk after blanks", QStringLiteral("  已退房"), false},
        {"no such day", QStringLiteral("2024-02-30"), false},
        {"month 13", QStringLiteral("2024-13-01"), false},
        {"short form", QStringLiteral("2024-3-1"), false},
        {"slashes", QStringLiteral("2024/03/01"), false},
        {"day", QStringLiteral("2024-03-01"), true},
        {"leap day", QStringLiteral("2024-02-29"), true},
        {"stored date-time", QStringLiteral("2024-03-01 00:00:00.000"), true},
        {"with a T", QStringLiteral("2024-03-01T10:30:00"), true},
        {"blanks around", QStringLiteral(" 2024-03-01 "), true},
        {"day and junk", QStringLiteral("2024-03-01 晚"), true},
        {"day before the zero date", QStringLiteral("1899-12-29"), true},
    };
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const SqlEngine engine = engineOf(db);
    for (const Case &c : cases)
        runChange(db, QStringLiteral("insert into ryxx(xingming,tfsj) values(:n,:t)"),
                  {{QStringLiteral("n"), QString::fromLatin1(c.name)}, {QStringLiteral("t"), c.stored}});
    // The statement helper binds an empty text as NULL; a file from elsewhere holds '' and blanks as such.
    runChange(db, QStringLiteral("update ryxx set tfsj='' where xingming='empty'"));
    runChange(db, QStringLiteral("update ryxx set tfsj='   ' where xingming='blanks'"));
    QCOMPARE(scalarInt(db, QStringLiteral("select count(*) from ryxx where tfsj=''")), 1);
    const QStringList lodgedBySql =
        selectTexts(db, QStringLiteral("select xingming from ryxx where ") + lodgedCondition(engine));
    const QStringList outBySql =
        selectTexts(db, QStringLiteral("select xingming from ryxx where ") + checkedOutCondition(engine));
    QSqlQuery rows = runSelect(db, QStringLiteral("select xingming, tfsj from ryxx"));
    int seen = 0;
    while (rows.next()) {
        const QString name = readText(rows, QStringLiteral("xingming"));
        const Case *c = nullptr;
        for (const Case &each : cases)
            if (name == QString::fromLatin1(each.name))
                c = &each;
        QVERIFY(c);
        ++seen;
        const QByteArray what = name.toUtf8() + " (" + rows.value(1).toString().toUtf8() + ")";
        QVERIFY2(isCheckedOutValue(rows.value(1)) == c->checkedOut, what.constData());
        QVERIFY2(isCheckedOut(readDateTime(rows, QStringLiteral("tfsj"))) == c->checkedOut, what.constData());
        QVERIFY2(outBySql.contains(name) == c->checkedOut, what.constData());
        QVERIFY2(lodgedBySql.contains(name) == !c->checkedOut, what.constData());
    }
    QCOMPARE(seen, int(std::size(cases)));
}

QTEST_MAIN(TestLodging)
#include "tst_lodging.moc"
