/*
 * Tests the bulk import of residents from a list. CSV text, or a real xlsx or CSV file, is read
 * into a table; its titles are matched to the import fields, and residentImportRows turns each
 * line into a row judged against a fixed date. previewResidents and importResidents then give one
 * verdict text per row. The preview must leave the database unchanged, and the import must write
 * exactly the rows called ready. Every test starts from a fresh TestFolder database seeded by
 * seedRooms, so the verdicts rest on that occupancy. Results are checked as verdict texts, the
 * ready count, and '|'-joined dumps of ryxx and sgxx taken before and after.
 */
#include "core/errors.h"
#include "db/sql.h"
#include "grid/exporttable.h"
#include "grid/xlsxexport.h"
#include "importing/csvreader.h"
#include "importing/importcolumns.h"
#include "importing/residentimportstore.h"
#include "importing/xlsxreader.h"
#include "residents/residentstore.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Passed to residentImportRows as today, so date checks never depend on the clock: in
// verdicts_data 2099-09-02 is flagged as later than today, while 2026/9/1, the same day, is ready.
const QDate today(2026, 9, 1);

// Rows of a list given as CSV lines under the titles 姓名,楼号,楼层,房间,身份证,入住时间.
QList<ResidentImportRow> rowsOf(const QStringList &lines)
{
    const QString text = u"姓名,楼号,楼层,房间,身份证,入住时间\n"_s + lines.join(u'\n');
    const SheetResult sheet = readCsvBytes(text.toUtf8());
    // The title line added above lets matchColumns find each field by its title, so every line
    // must give its six cells in that order, with empty cells left blank.
    return residentImportRows(sheet.table, matchColumns(residentImportFields(), sheet.table.titles), today);
}

// Two rooms of 1号楼 1楼: 101 with two beds, 102 with one taken by 老王; 老李 lodged once and checked out.
void seedRooms(const QSqlDatabase &db)
{
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 2);
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"102"_s, 1);
    // Rows that must not be refused for a full room go to this four-bed room on 2号楼 3楼.
    addRoom(db, u"2号楼"_s, u"3楼"_s, u"301"_s, 4);
    // A null check-out keeps 老王 lodged, so his name and his identity number count as already
    // registered; 老李's check-out date frees both of his again.
    addResident(db, u"老王"_s, u"1号楼"_s, u"1楼"_s, u"102"_s, QString(), u"110101199001011234"_s);
    addResident(db, u"老李"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, u"2020-01-01 00:00:00.000"_s,
                u"110101199001015678"_s);
    // Emptying sgxx lets verdicts() require a count of zero after a preview and a non-zero count
    // after an import that wrote any row.
    runChange(db, u"delete from sgxx"_s);
}

QStringList texts(const QList<ImportVerdict> &verdicts)
{
    QStringList out;
    for (const ImportVerdict &v : verdicts)
        out << v.text;
    return out;
}

// Ordered by id so that two databases filled by different paths compare row by row, in the order
// the rows were inserted.
const QString residentColumns = u"select xingming,sex,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                                "ruzhushijian,fj_id,tfsj,dengjiren from ryxx order by id"_s;
const QString occupancyColumns = u"select louhao,louceng,fangjianhao,fj_id,biaopeiren,dangqianren,peop "
                                 "from sgxx order by louhao,louceng,fangjianhao"_s;

// Every column of every row of a select, one text a row.
QStringList rowsText(const QSqlDatabase &db, const QString &statement)
{
    // A NULL cell becomes an empty text through QVariant::toString, so NULL and empty text look
    // alike in the dump; fromFiles expects a single row such as 欧阳修|男|13800138000|….
    QSqlQuery query = runSelect(db, statement);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c)
            cells << query.value(c).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class TestResidentImport : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void mixedSexRoomRefused();
    void sameAsRowByRowCheckIns();
    void allOrNothing_data();
    void allOrNothing();
    void fromFiles_data();
    void fromFiles();
};

void TestResidentImport::verdicts_data()
{
    // Each row gives data lines under the fixed titles and the verdict expected for each line, in
    // the same order.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("verdicts");

    // The plain ready text; a ready row may also carry a note in full-width brackets, which
    // verdicts() counts as ready too.
    const QString ready = u"可导入"_s;
    QTest::newRow("ready") << QStringList{u"张三,1号楼,1楼,101,,"_s} << QStringList{ready};
    QTest::newRow("missing name") << QStringList{u",1号楼,1楼,101,,"_s} << QStringList{u"缺少姓名"_s};
    // A missing building and a missing room give the same verdict.
    QTest::newRow("missing room") << QStringList{u"张三,1号楼,1楼,,,"_s, u"李四,,1楼,101,,"_s}
                                  << QStringList{u"缺少楼号、楼层或房间"_s, u"缺少楼号、楼层或房间"_s};
    QTest::newRow("room not found") << QStringList{u"张三,1号楼,1楼,999,,"_s, u"李四,9号楼,1楼,101,,"_s}
                                    << QStringList{u"没有该房间号"_s, u"没有该房间号"_s};
    QTest::newRow("room full") << QStringList{u"张三,1号楼,1楼,102,,"_s} << QStringList{u"房间已住满"_s};
    // Room 101 has two beds and no lodged resident, since 老李 has checked out, so the first two
    // rows fill it and the third finds it full; the fourth row, in room 301, is not affected.
    QTest::newRow("room full counting the rows above")
        << QStringList{u"张三,1号楼,1楼,101,,"_s, u"李四,1号楼,1楼,101,,"_s, u"王五,1号楼,1楼,101,,"_s,
                       u"赵六,2号楼,3楼,301,,"_s}
        << QStringList{ready, ready, u"房间已住满"_s, ready};
    // An identity number of a lodged resident is refused, whatever name the row carries.
    QTest::newRow("identity of a lodged resident")
        << QStringList{u"张三,1号楼,1楼,101,110101199001011234,"_s} << QStringList{u"该身份证号已经登记"_s};
    // A match by name alone gives 该人员已经登记; when the identity number also matches, the identity
    // verdict is the one reported.
    QTest::newRow("name of a lodged resident")
        << QStringList{u"老王,1号楼,1楼,101,,"_s, u"老王,1号楼,1楼,101,110101199001011234,"_s}
        << QStringList{u"该人员已经登记"_s, u"该身份证号已经登记"_s};
    // A namesake with a different identity number is still ready, with the note.
    QTest::newRow("namesake with another identity")
        << QStringList{u"老王,1号楼,1楼,101,220101199001010000,"_s}
        << QStringList{u"可导入（已有同名人员，身份证号不同）"_s};
    QTest::newRow("checked out resident comes back")
        << QStringList{u"老李,1号楼,1楼,101,110101199001015678,"_s} << QStringList{ready};
    // Row numbers in verdicts count the title line as row 1, so the first data line is 第2行.
    QTest::newRow("identity twice in the file") << QStringList{u"张三,2号楼,3楼,301,330101200001010011,"_s,
                                                               u"张叁,2号楼,3楼,301,330101200001010011,"_s}
                                                << QStringList{ready, u"身份证号与第2行重复"_s};
    // Without identity numbers, the same name means the same person even in another room, so the
    // second 张三 points back to the first.
    QTest::newRow("name twice in the file")
        << QStringList{u"张三,2号楼,3楼,301,,"_s, u"李四,2号楼,3楼,301,,"_s, u"张三,1号楼,1楼,101,,"_s}
        << QStringList{ready, ready, u"与第2行是同一人"_s};
    // Two namesakes with different numbers are both ready; the third, with no number, is tied to
    // the first 张三 in the file.
    QTest::newRow("namesakes in the file")
        << QStringList{u"张三,2号楼,3楼,301,330101200001010011,"_s,
                       u"张三,2号楼,3楼,301,330101200001010022,"_s, u"张三,2号楼,3楼,301,,"_s}
        << QStringList{ready, u"可导入（已有同名人员，身份证号不同）"_s, u"与第2行是同一人"_s};
    // Only ready rows count above: the first 张三 names no room, so the second is not its duplicate.
    QTest::newRow("a refused row does not count above")
        << QStringList{u"张三,1号楼,1楼,999,,"_s, u"张三,1号楼,1楼,101,,"_s}
        << QStringList{u"没有该房间号"_s, ready};
    // A day that does not exist, free text and a bare year are each refused, with the cell quoted
    // in the verdict.
    QTest::newRow("bad dates") << QStringList{u"张三,1号楼,1楼,101,,2026-02-30"_s,
                                              u"李四,1号楼,1楼,101,,下周一"_s, u"王五,2号楼,3楼,301,,2026"_s}
                               << QStringList{u"入住时间“2026-02-30”不是日期"_s,
                                              u"入住时间“下周一”不是日期"_s, u"入住时间“2026”不是日期"_s};
    // A day not yet come is a typing slip, named so the list can be corrected.
    QTest::newRow("date after today")
        << QStringList{u"张三,2号楼,3楼,301,,2099-09-02"_s, u"李四,2号楼,3楼,301,,2026/9/1"_s}
        << QStringList{u"入住时间 2099-09-02 晚于今天"_s, ready};
    // Slash dates, dates written with 年月日, compact digits with a time, and a plain number are all
    // accepted.
    QTest::newRow("dates as lists write them")
        << QStringList{u"张三,2号楼,3楼,301,,2026/9/1"_s, u"李四,2号楼,3楼,301,,2026年9月2日"_s,
                       u"王五,2号楼,3楼,301,,20260903 8:30"_s, u"赵六,2号楼,3楼,301,,46266"_s}
        << QStringList{ready, ready, ready, ready};
}

// A room whose lodged residents are all of the other sex is a question at the desk; in a list it is refused.
void TestResidentImport::mixedSexRoomRefused()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    // 老张 becomes the only lodged resident of room 301.
    addResident(db, u"老张"_s, u"2号楼"_s, u"3楼"_s, u"301"_s, QString(), u"110101199001019999"_s);
    // Sets every ryxx row to 男, so the lodged resident of 301 is male and the female row is the
    // one refused.
    runChange(db, u"update ryxx set sex='男'"_s);
    // There is no identity or date column here; the 性别 column supplies the sex compared with the
    // room.
    const QString text = u"姓名,性别,楼号,楼层,房间\n小红,女,2号楼,3楼,301\n小明,男,2号楼,3楼,301"_s;
    const SheetResult sheet = readCsvBytes(text.toUtf8());
    const QList<ResidentImportRow> rows =
        residentImportRows(sheet.table, matchColumns(residentImportFields(), sheet.table.titles), today);
    const ImportOutcome preview = previewResidents(db, rows);
    QCOMPARE(texts(preview.verdicts), (QStringList{u"房间里住的都是异性"_s, u"可导入"_s}));
}

// The preview writes nothing; the import lodges exactly the rows the preview called ready.
void TestResidentImport::verdicts()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, verdicts);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    const QStringList before = rowsText(db, residentColumns);
    const QList<ResidentImportRow> rows = rowsOf(lines);

    const ImportOutcome preview = previewResidents(db, rows);
    QCOMPARE(texts(preview.verdicts), verdicts);
    QCOMPARE(rowsText(db, residentColumns), before);
    QCOMPARE(scalarInt(db, u"select count(*) from sgxx"_s), 0);

    const ImportOutcome imported = importResidents(db, rows, u"管理员"_s);
    // The import gives the same verdicts as the preview for the same rows.
    QCOMPARE(texts(imported.verdicts), verdicts);
    // Ready rows are those reading exactly 可导入 plus those starting 可导入（ with a note; for
    // "namesakes in the file" that is 1 + 1 = 2.
    QCOMPARE(imported.ready, int(verdicts.count(u"可导入"_s) + verdicts.filter(u"可导入（"_s).size()));
    QCOMPARE(scalarInt(db, u"select count(*) from ryxx"_s), int(before.size()) + imported.ready);
    // Ids above 2 skip the two residents seedRooms wrote, and each new row must carry 管理员 as
    // dengjiren.
    QCOMPARE(scalarInt(db, u"select count(*) from ryxx where dengjiren='管理员' and id>2"_s), imported.ready);
    // Any written row must leave sgxx filled again, since seedRooms emptied it.
    QVERIFY(scalarInt(db, u"select count(*) from sgxx"_s) > 0 || imported.ready == 0);
    // No table whose name starts with ryxx_import may remain in sqlite_master after the import.
    QCOMPARE(selectTexts(db, u"select name from sqlite_master where name like 'ryxx_import%'"_s),
             QStringList());
}

// A list imported at once leaves the same residents and the same occupancy as the same list checked in
// one by one through the check-in, each refused or full row skipped.
void TestResidentImport::sameAsRowByRowCheckIns()
{
    // Sixty rows spread over the rooms. When i is divisible by 3 the row goes to 301; otherwise it
    // goes to 1号楼 1楼, room 101 for odd i and 102 for even i. Every seventh row gets ID(i % 14), so
    // i = 0 and i = 14 share ID0, and i = 7 and i = 21 share ID7. The day of the date is 1 + i %
    // 9.
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << u"人%1,%2,%3,%4,%5,2026-09-0%6"_s.arg(i)
                     .arg(i % 3 == 0 ? u"2号楼"_s : u"1号楼"_s, u"%1楼"_s.arg(i % 3 == 0 ? 3 : 1),
                          i % 3 == 0 ? u"301"_s : (i % 2 ? u"101"_s : u"102"_s),
                          i % 7 == 0 ? u"ID%1"_s.arg(i % 14) : QString())
                     .arg(1 + i % 9);
    // Adds a row with lodged 老王's name and a second 人5 in another room, so the name checks take
    // part in the comparison.
    lines << u"老王,1号楼,1楼,101,,"_s << u"人5,2号楼,3楼,301,,"_s;
    const QList<ResidentImportRow> rows = rowsOf(lines);

    TestFolder imported;
    QSqlDatabase a = imported.db();
    seedRooms(a);
    const ImportOutcome outcome = importResidents(a, rows, u"管理员"_s);

    TestFolder oneByOne;
    QSqlDatabase b = oneByOne.db();
    seedRooms(b);
    int lodged = 0;
    for (const ResidentImportRow &row : rows) {
        // Each row goes through the single check-in. A Namesake question is answered by saving the
        // row again with ResidentConsent{true, false}, and a row still not written counts as
        // skipped.
        ResidentResult result = saveResident(b, row.input, u"管理员"_s);
        if (result.question == ResidentResult::Question::Namesake)
            result = saveResident(b, row.input, u"管理员"_s, ResidentConsent{true, false});
        lodged += result.written() ? 1 : 0;
    }
    QCOMPARE(outcome.ready, lodged);
    // More than four rows are written, so the comparison covers real writes and not only refusals.
    QVERIFY(lodged > 4);
    QCOMPARE(rowsText(a, residentColumns), rowsText(b, residentColumns));
    QCOMPARE(rowsText(a, occupancyColumns), rowsText(b, occupancyColumns));
}

void TestResidentImport::allOrNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("failure in the middle") << false;
    QTest::newRow("cancel in the middle") << true;
}

// An engine error at the 120th row, or a cancel after the first steps, leaves the file as it was.
void TestResidentImport::allOrNothing()
{
    QFETCH(bool, cancel);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    // A 500-bed room holds all 200 rows, so no row is refused for a full room and the run reaches
    // the 120th row.
    addRoom(db, u"3号楼"_s, u"1楼"_s, u"大厅"_s, 500);
    // A stray sgxx row that must still be in place after the rollback.
    runChange(db, u"insert into sgxx(louhao,louceng,fangjianhao,biaopeiren,dangqianren) "
                  "values('旧','旧','旧',1,1)"_s);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"人%1,3号楼,1楼,大厅,,"_s.arg(i);
    // The trigger aborts the insert of 人119, which is the 120th row since names count from 人0.
    if (!cancel)
        runChange(db, u"create trigger fail_midway before insert on ryxx when new.xingming='人119' "
                      "begin select raise(abort, 'injected failure'); end"_s);
    const QStringList residents = rowsText(db, residentColumns);
    const QStringList occupancy = rowsText(db, occupancyColumns);

    const QList<ResidentImportRow> rows = rowsOf(lines);
    int steps = 0;
    // Returns true on its first two calls and false on the third (steps reaches 3), which cancels
    // the import.
    const ImportProgress stopAtThird = [&steps](qint64, qint64) { return ++steps < 3; };
    if (cancel) {
        const ImportOutcome outcome = importResidents(db, rows, u"管理员"_s, stopAtThird);
        QVERIFY(outcome.cancelled);
        // A cancelled import returns fewer verdicts than rows.
        QVERIFY(outcome.verdicts.size() < rows.size());
    } else {
        // The aborted insert surfaces as a DatabaseError thrown out of importResidents.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, importResidents(db, rows, u"管理员"_s));
    }
    // Both dumps, the stray sgxx row included, must equal those taken before the import.
    QCOMPARE(rowsText(db, residentColumns), residents);
    QCOMPARE(rowsText(db, occupancyColumns), occupancy);
    // The file takes a write at once afterwards: the transaction was closed.
    runChange(db, u"insert into fjset(louhao,louceng,fangjianhao,biaopei) values('4号楼','1楼','1',1)"_s);
}

void TestResidentImport::fromFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("xlsx by libxlsxwriter") << u"xlsx"_s;
    QTest::newRow("csv in GB18030") << u"gb18030"_s;
}

// A list in another order with extra columns, read from a real file: every field lands in its column.
void TestResidentImport::fromFiles()
{
    QFETCH(QString, kind);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    // Titles in another order, with 序号 and 备注 taken by no field, and other wordings for the room,
    // identity, phone, department and date.
    const QStringList titles = {u"序号"_s,     u"房号"_s, u"身份证号"_s, u"姓名"_s,     u"性别"_s, u"楼层"_s,
                                u"联系电话"_s, u"部门"_s, u"楼号"_s,     u"入住日期"_s, u"备注"_s};
    const QString path = folder.path() + u"/名单."_s + (kind == u"xlsx" ? u"xlsx"_s : u"csv"_s);
    if (kind == u"xlsx") {
        ExportTable table;
        for (const QString &title : titles)
            table.columns.append(ExportColumn{title, 80, {}});
        // Room and phone are numeric cells with their display text, and the date is a real date
        // cell; each must come back as the text stored in ryxx.
        table.rows.append({ExportCell::ofNumber(1, u"1"_s), ExportCell::ofNumber(301, u"301"_s),
                           ExportCell::ofText(u"33010120000101001X"_s), ExportCell::ofText(u"欧阳修"_s),
                           ExportCell::ofText(u"男"_s), ExportCell::ofText(u"3楼"_s),
                           ExportCell::ofNumber(13800138000.0, u"13800138000"_s),
                           ExportCell::ofText(u"财务部"_s), ExportCell::ofText(u"2号楼"_s),
                           ExportCell::ofDateTime(QDateTime(QDate(2026, 9, 2), QTime(0, 0)), u"2026-09-02"_s),
                           ExportCell::ofText(u"新生"_s)});
        QVERIFY(XlsxExport().write(table, path).written());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is written in GB18030 with CRLF line ends.
        QStringEncoder gb("GB18030");
        const QByteArray bytes = gb.encode(titles.join(u',') + u"\r\n"_s +
                                           u"1,301,33010120000101001X,欧阳修,男,3楼,13800138000,财务部,2号楼,"
                                           "2026-09-02,新生\r\n"_s);
        file.write(bytes);
    }
    // readCsv is given no encoding, so the GB18030 bytes must be recognised from the file itself.
    const SheetResult sheet = kind == u"xlsx" ? readXlsx(path) : readCsv(path);
    QVERIFY2(sheet.read(), qPrintable(sheet.cause));
    const QList<ResidentImportRow> rows =
        residentImportRows(sheet.table, matchColumns(residentImportFields(), sheet.table.titles), today);
    const ImportOutcome outcome = importResidents(db, rows, u"管理员"_s);
    QCOMPARE(texts(outcome.verdicts), QStringList{u"可导入"_s});
    // The identity number lands in chuanghao, and the date gains a time of 00:00:00.000.
    QCOMPARE(rowsText(db,
                      u"select xingming,sex,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,ruzhushijian "
                      "from ryxx where xingming='欧阳修'"_s),
             QStringList{
                 u"欧阳修|男|13800138000|财务部|2号楼|3楼|301|33010120000101001X|2026-09-02 00:00:00.000"_s});
    // Room 301 had nobody lodged, so the one imported row makes its count 1.
    QCOMPARE(rowsText(db, u"select dangqianren from sgxx where fangjianhao='301'"_s), QStringList{u"1"_s});
}

QTEST_MAIN(TestResidentImport)
#include "tst_residentimport.moc"
