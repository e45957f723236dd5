/*
 * Tests the database layer, each case on a fresh test folder or temporary file. The cases cover
 * binding values and reading them back, and converting stored text to numbers and dates. They also
 * cover parsing whole-number text, how prepareSchema treats new, half-built and unreadable files,
 * and how Transaction ends on an error or a held lock. Lookup lists and their bound filters are
 * checked, and readEngineRows is compared value by value with what Qt's SQLite driver reads.
 */
#include "core/dateformat.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "db/connection.h"
#include "db/enginerows.h"
#include "db/lookup.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

class TestDb : public QObject
{
    Q_OBJECT
private slots:
    void parameterRule();
    void readingRules_data();
    void readingRules();
    void bothStoredDateFormsReadAsSameDate();
    void quoteAndQuestionMarkRoundTrip();
    void engineMessageIsReported();
    void reusedStatementsAnswerAsNewOnes();
    void wholeNumbers_data();
    void wholeNumbers();
    void schemaOfNewFile();
    void schemaRefusesHalfFile();
    void schemaReportsUnreadableFile();
    void transactionRollsBackOnError();
    void busyFileIsReportedAfterWaiting();
    void lookupItems();
    void lookupFiltersAreBound();
    void engineRowsReadAsTheDriver_data();
    void engineRowsReadAsTheDriver();
    void engineRowsPastTheSharedTexts();
    void engineRowsOfStatements_data();
    void engineRowsOfStatements();
};

void TestDb::parameterRule()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // A null string and the empty string are both bound as NULL. A QDateTime is stored as text
    // with milliseconds, and an int as an integer.
    runChange(db,
              QStringLiteral("insert into ryxx(xingming, moblie, bumen, ruzhushijian, fj_id) "
                             "values(:xingming, :moblie, :bumen, :ruzhushijian, :fj_id)"),
              {{QStringLiteral("xingming"), QStringLiteral("张三")},
               {QStringLiteral("moblie"), QString()},
               {QStringLiteral("bumen"), QStringLiteral("")},
               {QStringLiteral("ruzhushijian"), QDateTime(QDate(2016, 2, 13), QTime(0, 0))},
               {QStringLiteral("fj_id"), 7}});
    QSqlQuery q = runSelect(db, QStringLiteral("select moblie is null, bumen is null, ruzhushijian, "
                                               "typeof(fj_id) from ryxx"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QStringLiteral("2016-02-13 00:00:00.000"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("integer"));
}

void TestDb::readingRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<QString>("asText");
    QTest::addColumn<QString>("asDate");
    // A NULL or a non-date text reads as the same fixed default date. sqlInt trims blanks, so '  7
    // ' gives 7, and it throws ConversionError on a date text, which asInt -1 marks here.
    QTest::newRow("null") << QString() << 0 << QString() << QStringLiteral("1899-12-30");
    QTest::newRow("number") << QStringLiteral("12") << 12 << QStringLiteral("12")
                            << QStringLiteral("1899-12-30");
    QTest::newRow("blanks around") << QStringLiteral("  7 ") << 7 << QStringLiteral("7")
                                   << QStringLiteral("1899-12-30");
    QTest::newRow("date") << QStringLiteral("2016-02-13") << -1 << QStringLiteral("2016-02-13")
                          << QStringLiteral("2016-02-13");
}

void TestDb::readingRules()
{
    QFETCH(QString, stored);
    QFETCH(int, asInt);
    QFETCH(QString, asText);
    QFETCH(QString, asDate);
    const QVariant value = stored.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(stored);
    if (asInt >= 0)
        QCOMPARE(sqlInt(value), asInt);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, sqlInt(value));
    QCOMPARE(sqlText(value), asText);
    QCOMPARE(formatDate(sqlDateTime(value)), asDate);
}

void TestDb::bothStoredDateFormsReadAsSameDate()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // The same day, bound once as a short date text and once as a QDateTime, must read back
    // through readDateTime as equal values.
    runChange(db, QStringLiteral("insert into shuidianfei(fj_id, sfpcrq) values(1, :d)"),
              {{QStringLiteral("d"), QStringLiteral("2016-02-13")}});
    runChange(db, QStringLiteral("insert into shuidianfei(fj_id, sfpcrq) values(1, :d)"),
              {{QStringLiteral("d"), QDateTime(QDate(2016, 2, 13), QTime(0, 0))}});
    QSqlQuery q = runSelect(db, QStringLiteral("select sfpcrq from shuidianfei order by id"));
    QList<QDateTime> dates;
    while (q.next())
        dates << readDateTime(q, QStringLiteral("sfpcrq"));
    QCOMPARE(dates.size(), 2);
    QCOMPARE(dates[0], dates[1]);
    QCOMPARE(dates[0].date(), QDate(2016, 2, 13));
}

void TestDb::quoteAndQuestionMarkRoundTrip()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    const QString name = QStringLiteral("O'Brien? 王'五");
    // A quote and a question mark in a bound value reach the table unchanged, and match again when
    // used as a bound filter.
    runChange(db, QStringLiteral("insert into ryxx(xingming) values(:n)"), {{QStringLiteral("n"), name}});
    QSqlQuery q = runSelect(db, QStringLiteral("select xingming from ryxx where xingming=:n"),
                            {{QStringLiteral("n"), name}});
    QVERIFY(q.next());
    QCOMPARE(readText(q, QStringLiteral("xingming")), name);
}

void TestDb::engineMessageIsReported()
{
    TestFolder folder;
    try {
        runSelect(folder.db(), QStringLiteral("select * from nosuchtable"));
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        // The DatabaseError text carries the engine's own message, so the missing table's name
        // appears in it.
        QVERIFY2(e.text().contains(QStringLiteral("no such table: nosuchtable")), qPrintable(e.text()));
    }
}

// Inside a StatementReuse the same texts run again with new values: every answer must be the one a new
// statement gives, a NULL bound after a value included, a failed run must not poison the next, and an
// inner scope must not end the outer's.
void TestDb::reusedStatementsAnswerAsNewOnes()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, QStringLiteral("create table t(id integer primary key, name text, n integer unique)"));
    const QString insert = QStringLiteral("insert into t(name, n) values(:name, :n)");
    const QString byName =
        QStringLiteral("select id, n from t where name=:name or (:name is null and name is null)");
    // The rows hold the numbers 1 to 4, one of them with a NULL name; byName matches that row
    // through ':name is null'.
    const QList<QPair<QString, int>> rows = {
        {QStringLiteral("甲"), 1}, {QString(), 2}, {QStringLiteral("乙"), 3}, {QStringLiteral("甲"), 4}};
    const auto answers = [&] {
        QStringList seen;
        for (const QString &name :
             {QStringLiteral("甲"), QString(), QStringLiteral("乙"), QStringLiteral("丙")}) {
            QStringList ns;
            for (const QSqlRecord &row : runLookup(db, byName, {{QStringLiteral("name"), name}}))
                ns << row.value(QStringLiteral("n")).toString();
            seen << name + QLatin1Char('=') + ns.join(QLatin1Char(','));
        }
        return seen;
    };

    QList<qint64> keys;
    {
        const StatementReuse reuse(db);
        for (const auto &[name, n] : rows)
            keys << runInsert(db, insert, {{QStringLiteral("name"), name}, {QStringLiteral("n"), n}});
        // A repeated number breaks the unique rule: refused, and the statement still runs afterwards.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runInsert(db, insert,
                                                          {{QStringLiteral("name"), QStringLiteral("丁")},
                                                           {QStringLiteral("n"), 1}}));
        keys << runInsert(db, insert,
                          {{QStringLiteral("name"), QStringLiteral("丁")}, {QStringLiteral("n"), 5}});
        {
            const StatementReuse inner(db);
            QCOMPARE(runLookup(db, byName, {{QStringLiteral("name"), QStringLiteral("丁")}}).size(), 1);
        }
        // After the refused insert and the added 丁, 甲 matches 1 and 4, NULL matches 2, 乙 matches
        // 3, and 丙 matches nothing.
        const QStringList reused = answers();
        QCOMPARE(reused, (QStringList{QStringLiteral("甲=1,4"), QStringLiteral("=2"), QStringLiteral("乙=3"),
                                      QStringLiteral("丙=")}));
        // Renaming row 4 must show up in the next lookups of both 甲 and 丙, so no reused statement
        // kept old results.
        runChange(db, QStringLiteral("update t set name=:name where n=:n"),
                  {{QStringLiteral("name"), QStringLiteral("丙")}, {QStringLiteral("n"), 4}});
        QCOMPARE(answers().at(0), QStringLiteral("甲=1"));
        QCOMPARE(answers().at(3), QStringLiteral("丙=4"));
    }
    // The refused insert took no key: 丁 got 5, right after the four rows.
    QCOMPARE(keys, (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(answers().at(3), QStringLiteral("丙=4"));
    // The scope's statements are gone with it: the file closes without a statement left open.
    db.close();
    QVERIFY(!db.isOpen());
}

void TestDb::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    // Signs and leading zeros are accepted. An empty text, an inner dash, a fraction, a trailing
    // blank, a full-width digit and a value past the int range are refused. Unlike sqlInt,
    // toWholeNumber does not trim.
    QTest::newRow("plain") << QStringLiteral("24") << true << 24;
    QTest::newRow("signs") << QStringLiteral("-4") << true << -4;
    QTest::newRow("plus") << QStringLiteral("+4") << true << 4;
    QTest::newRow("ten zeros and 4") << QStringLiteral("0000000004") << true << 4;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("inner dash") << QStringLiteral("2-3") << false << 0;
    QTest::newRow("fraction") << QStringLiteral("2.5") << false << 0;
    QTest::newRow("trailing blank") << QStringLiteral("2 ") << false << 0;
    QTest::newRow("too large") << QStringLiteral("99999999999") << false << 0;
    QTest::newRow("full-width digit") << QStringLiteral("２") << false << 0;
}

void TestDb::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(toWholeNumber(text), value);
        return;
    }
    try {
        toWholeNumber(text);
        QFAIL("accepted");
    } catch (const ConversionError &e) {
        // The refusal repeats the rejected text inside quotes.
        QCOMPARE(e.text(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestDb::schemaOfNewFile()
{
    QTemporaryDir dir;
    QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("new.s3db")), QStringLiteral("schema-new"));
    // The first call builds the tables and reports Created, and a second call finds them and
    // reports Ready. biaopei bound as the text '2' is stored as an integer, and the first row gets
    // id 1.
    const SchemaStatus status = prepareSchema(db);
    QCOMPARE(status.kind, SchemaStatus::Created);
    QCOMPARE(prepareSchema(db).kind, SchemaStatus::Ready);
    runChange(db, QStringLiteral("insert into fjset(louhao, biaopei) values('1', :b)"),
              {{QStringLiteral("b"), QStringLiteral("2")}});
    QSqlQuery q = runSelect(db, QStringLiteral("select id, typeof(biaopei) from fjset"));
    QVERIFY(q.next());
    QCOMPARE(readInt(q, QStringLiteral("id")), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("integer"));
}

void TestDb::schemaRefusesHalfFile()
{
    QTemporaryDir dir;
    QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("half.s3db")), QStringLiteral("schema-half"));
    runChange(db, QStringLiteral("create table fjset(id integer primary key, louhao text)"));
    runChange(db, QStringLiteral("create table zhanghao(id integer primary key, zhanghao text)"));
    // With only two tables present, prepareSchema reports Incomplete with the four missing names
    // in alphabetical order. It creates nothing, as the two sqlite_master entries show.
    const SchemaStatus status = prepareSchema(db);
    QCOMPARE(status.kind, SchemaStatus::Incomplete);
    QCOMPARE(status.missingTables, (QStringList{QStringLiteral("fangjianshebei"), QStringLiteral("ryxx"),
                                                QStringLiteral("sgxx"), QStringLiteral("shuidianfei")}));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from sqlite_master")).toInt(), 2);
}

void TestDb::schemaReportsUnreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.s3db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make no database file. The status is Unreadable and carries the engine's
    // message, and the file's bytes are unchanged afterwards.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QSqlDatabase db = openDatabase(path, QStringLiteral("schema-text"));
    const SchemaStatus status = prepareSchema(db);
    QCOMPARE(status.kind, SchemaStatus::Unreadable);
    QVERIFY(!status.engineMessage.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
}

void TestDb::transactionRollsBackOnError()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    try {
        // Leaving the scope through the exception, without commit, rolls back the first insert, so
        // the count is 0. A second transaction then commits normally.
        Transaction transaction(db);
        runChange(db, QStringLiteral("insert into fjset(louhao) values('1')"));
        runChange(db, QStringLiteral("insert into nosuchtable values(1)"));
        transaction.commit();
        QFAIL("no error");
    } catch (const DatabaseError &) {
    }
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from fjset")).toInt(), 0);
    {
        Transaction transaction(db);
        runChange(db, QStringLiteral("insert into fjset(louhao) values('1')"));
        transaction.commit();
    }
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from fjset")).toInt(), 1);
}

void TestDb::busyFileIsReportedAfterWaiting()
{
    TestFolder folder;
    QSqlDatabase other = openDatabase(folder.databasePath(), QStringLiteral("busy-other"));
    // A second connection holds the write lock through BEGIN IMMEDIATE, so this connection's write
    // fails with a message that mentions locked. After that connection's ROLLBACK, its own row is
    // gone as well.
    runChange(other, QStringLiteral("BEGIN IMMEDIATE"));
    runChange(other, QStringLiteral("insert into fjset(louhao) values('other')"));
    try {
        Transaction transaction(folder.db());
        runChange(folder.db(), QStringLiteral("insert into fjset(louhao) values('mine')"));
        transaction.commit();
        QFAIL("the locked file was written");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("locked")), qPrintable(e.text()));
    }
    runChange(other, QStringLiteral("ROLLBACK"));
    QCOMPARE(scalar(folder.db(), QStringLiteral("select count(*) from fjset")).toInt(), 0);
    // Once the other program lets go, the same work goes through.
    Transaction transaction(folder.db());
    runChange(folder.db(), QStringLiteral("insert into fjset(louhao) values('mine')"));
    transaction.commit();
    QCOMPARE(scalar(folder.db(), QStringLiteral("select louhao from fjset")).toString(),
             QStringLiteral("mine"));
}

void TestDb::lookupItems()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Items come back trimmed and ordered as text, so '10' sorts before '2'.
    for (const char *b : {"2", " 1", "1 ", "   ", "", "10"})
        runChange(db, QStringLiteral("insert into fjset(louhao) values(:b)"),
                  {{QStringLiteral("b"), QVariant(QString::fromLatin1(b))}});
    // The literal '' stores an empty text, unlike the bound empty string above, which
    // parameterRule shows becomes NULL.
    runChange(db, QStringLiteral("insert into fjset(louhao) values('')"));
    // NULL, the empty text and blanks are three groups; " 1" and "1 " are two equal items.
    QCOMPARE(::lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louhao")),
             (QStringList{QString(), QString(), QString(), QStringLiteral("1"), QStringLiteral("1"),
                          QStringLiteral("10"), QStringLiteral("2")}));
}

void TestDb::lookupFiltersAreBound()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Filters are bound values. A building name with a quote finds its floor, text shaped like an
    // SQL condition is matched literally and finds nothing, and a null filter value matches no
    // row.
    runChange(
        db, QStringLiteral("insert into fjset(louhao, louceng) values(:b, :f)"),
        {{QStringLiteral("b"), QStringLiteral("O'Hara楼")}, {QStringLiteral("f"), QStringLiteral("3楼")}});
    runChange(db, QStringLiteral("insert into fjset(louhao, louceng) values('1', '10楼')"));
    runChange(db, QStringLiteral("insert into fjset(louhao, louceng) values('1', '2楼')"));
    QCOMPARE(::lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louceng"),
                           {{QStringLiteral("louhao"), QStringLiteral("O'Hara楼")}}),
             QStringList{QStringLiteral("3楼")});
    QCOMPARE(::lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louceng"),
                           {{QStringLiteral("louhao"), QStringLiteral("1")}}),
             (QStringList{QStringLiteral("10楼"), QStringLiteral("2楼")}));
    QCOMPARE(::lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louceng"),
                           {{QStringLiteral("louhao"), QStringLiteral("1' or '1'='1")}}),
             QStringList());
    QVERIFY(::lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louceng"),
                          {{QStringLiteral("louhao"), {}}})
                .isEmpty());
}

namespace {

// Each value of the column as the engine reader gives it, beside what Qt's own driver reads.
void compareWithDriver(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {})
{
    const EngineRows rows = readEngineRows(db, statement, params);
    QSqlQuery query = runSelect(db, statement, params);
    qsizetype i = 0;
    while (query.next()) {
        // The loop checks that our list is not shorter than the driver's rows, and the final count
        // check that it is not longer.
        QVERIFY2(i < rows.cells.size(), "fewer rows than the driver reads");
        const QVariant &ours = rows.cells.at(i++);
        const QVariant theirs = query.value(0);
        QCOMPARE(ours.isNull(), theirs.isNull());
        if (theirs.isNull())
            continue;
        // Past the NULL check, each value must match in type as well as content, so an integer
        // read back as text would fail.
        QCOMPARE(ours.typeId(), theirs.typeId());
        QCOMPARE(ours, theirs);
        // An empty text is not NULL.
        if (theirs.typeId() == QMetaType::QString)
            QCOMPARE(ours.toString().isNull(), theirs.toString().isNull());
    }
    QCOMPARE(i, rows.cells.size());
}

} // namespace

void TestDb::engineRowsReadAsTheDriver_data()
{
    QTest::addColumn<QVariant>("stored");
    const QVariant nullText(QMetaType::fromType<QString>());
    // The values cover NULL, empty text, Chinese text of two neighbouring lengths, text outside
    // the basic plane, an embedded zero, a long text, and the integer, real and byte storage
    // types.
    QTest::newRow("null") << nullText;
    QTest::newRow("empty text") << QVariant(QString(u""_qs));
    QTest::newRow("ascii") << QVariant(u"A-3"_qs);
    QTest::newRow("chinese") << QVariant(u"计算机系"_qs);
    QTest::newRow("16 characters of chinese") << QVariant(u"一二三四五六七八九十一二三四五六"_qs);
    QTest::newRow("17 characters of chinese") << QVariant(u"一二三四五六七八九十一二三四五六七"_qs);
    QTest::newRow("outside the basic plane") << QVariant(u"𠀀宿舍😀"_qs);
    QTest::newRow("blanks around") << QVariant(u" 张三 "_qs);
    QTest::newRow("zero inside") << QVariant(u"a\0b"_qs);
    QTest::newRow("long") << QVariant(u"x"_qs.repeated(500));
    QTest::newRow("integer") << QVariant(qlonglong(12));
    QTest::newRow("real") << QVariant(12.5);
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x00\xff", 3));
}

void TestDb::engineRowsReadAsTheDriver()
{
    QFETCH(QVariant, stored);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, u"create table t(v)"_qs);
    // A repeated short text is shared from its second row on.
    for (int copy = 0; copy < 3; ++copy) {
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(u"insert into t(v) values(?)"_qs));
        insert.addBindValue(stored);
        QVERIFY(insert.exec());
    }
    compareWithDriver(db, u"select v from t order by rowid"_qs);
    // The cell count is checked only when the comparison passed, so one fault is not reported
    // twice.
    if (QTest::currentTestFailed())
        return;
    const EngineRows rows = readEngineRows(db, u"select v from t order by rowid"_qs);
    // The field list names the single column, and there are three cells, one per copy.
    QCOMPARE(rows.fields, QStringList{u"v"_qs});
    QCOMPARE(rows.cells.size(), 3);
}

void TestDb::engineRowsPastTheSharedTexts()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, u"create table t(v)"_qs);
    // More distinct short texts than are kept for sharing, then each of them again.
    runChange(db, u"with recursive n(i) as (select 0 union all select i + 1 from n where i < 4999) "
                  "insert into t(v) select '楼' || (i % 5000) from n"_qs);
    // Copying all 5000 rows doubles the table, so row 9999 repeats row 4999, '楼4999'.
    runChange(db, u"insert into t(v) select v from t order by rowid"_qs);
    compareWithDriver(db, u"select v from t order by rowid"_qs);
    if (QTest::currentTestFailed())
        return;
    const EngineRows rows = readEngineRows(db, u"select v from t order by rowid"_qs);
    QCOMPARE(rows.cells.size(), 10000);
    QCOMPARE(rows.cells.at(4999).toString(), u"楼4999"_qs);
    QCOMPARE(rows.cells.at(9999).toString(), u"楼4999"_qs);
}

void TestDb::engineRowsOfStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<SqlParams>("params");
    QTest::addColumn<int>("rowCount");
    // The table holds 0 to 299. v >= 250 leaves 50 rows and v % 7 gives 7 groups. A trailing
    // comment or semicolon must still read all 300 rows.
    QTest::newRow("all") << u"select v from t order by rowid"_qs << SqlParams() << 300;
    QTest::newRow("bound") << u"select v from t where v >= :from order by rowid"_qs
                           << SqlParams{{u"from"_qs, 250}} << 50;
    QTest::newRow("none") << u"select v from t where v < 0"_qs << SqlParams() << 0;
    QTest::newRow("grouped") << u"select v % 7 from t group by v % 7 order by 1"_qs << SqlParams() << 7;
    QTest::newRow("ends in a comment") << u"select v from t order by rowid -- all"_qs << SqlParams() << 300;
    QTest::newRow("ends in a semicolon") << u"select v from t order by rowid;"_qs << SqlParams() << 300;
}

void TestDb::engineRowsOfStatements()
{
    QFETCH(QString, statement);
    QFETCH(SqlParams, params);
    QFETCH(int, rowCount);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, u"create table t(v)"_qs);
    runChange(db, u"with recursive n(i) as (select 0 union all select i + 1 from n where i < 299) "
                  "insert into t(v) select i from n"_qs);
    compareWithDriver(db, statement, params);
    if (QTest::currentTestFailed())
        return;
    // Once readEngineRows agrees with the driver row by row, its cell count must also equal the
    // expected number of rows.
    QCOMPARE(readEngineRows(db, statement, params).cells.size(), rowCount);
}

QTEST_MAIN(TestDb)
#include "tst_db.moc"
