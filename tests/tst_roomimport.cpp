/*
 * Tests the room import, which turns a sheet into RoomImportRow values with readCsvBytes or
 * readXlsx, matchColumns and roomImportRows. previewRooms gives a verdict for each row without
 * writing, and importRooms writes the rows judged 可导入 and returns the same verdicts. The results
 * are compared through roomsDump, which gathers the rooms, equipment, readings and occupancy
 * without keys. Other cases check that an import leaves what createRooms leaves when the rooms are
 * saved one by one, and that a failure or cancel partway leaves the database unchanged.
 */
#include "core/errors.h"
#include "db/sql.h"
#include "grid/exporttable.h"
#include "grid/xlsxexport.h"
#include "importing/csvreader.h"
#include "importing/importcolumns.h"
#include "importing/roomimportstore.h"
#include "importing/xlsxreader.h"
#include "rooms/roomstore.h"
#include "testsupport.h"

#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRoomImport : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void sameAsTheRoomDialog();
    void allOrNothing_data();
    void allOrNothing();
    void fromXlsx();
};

namespace {

// A fixed day passed to roomImportRows, so the reading date written by an import can be compared
// exactly.
const QDate today(2026, 9, 1);

// Rows of a list given as CSV lines under the titles 楼号,楼层,房间,标配人数,电视,空调.
QList<RoomImportRow> rowsOf(const QStringList &lines)
{
    // The title line comes first, so the data lines are sheet rows 2 onward.
    const QString text = u"楼号,楼层,房间,标配人数,电视,空调\n"_s + lines.join(u'\n');
    const SheetResult sheet = readCsvBytes(text.toUtf8());
    return roomImportRows(sheet.table, matchColumns(roomImportFields(), sheet.table.titles), u"admin"_s,
                          today);
}

QStringList texts(const QList<ImportVerdict> &verdicts)
{
    QStringList out;
    for (const ImportVerdict &v : verdicts)
        out << v.text;
    return out;
}

// Each result row becomes its cells joined by '|'; a NULL becomes an empty cell.
QStringList rowsText(const QSqlDatabase &db, const QString &statement)
{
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

// Everything a room brings, keys left out.
QStringList roomsDump(const QSqlDatabase &db)
{
    // The occupancy rows have no room key here, so they are ordered by building, floor and room
    // instead of by id.
    return rowsText(db, u"select louhao,louceng,fangjianhao,biaopei from fjset order by id"_s) +
           rowsText(db, u"select f.louceng,f.fangjianhao,e.ds,e.kt,e.drc from fangjianshebei e join fjset f "
                        "on f.id=e.fj_id order by f.id"_s) +
           rowsText(db,
                    u"select f.fangjianhao,s.sfpcrq,s.sf,s.df,s.csbz,s.czy from shuidianfei s join fjset f "
                    "on f.id=s.fj_id order by f.id"_s) +
           rowsText(db, u"select louhao,louceng,fangjianhao,biaopeiren,dangqianren from sgxx "
                        "order by louhao,louceng,fangjianhao"_s);
}

} // namespace

void TestRoomImport::verdicts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("verdicts");
    const QString ready = u"可导入"_s;
    QTest::newRow("ready") << QStringList{u"5号楼,1楼,101,4,1,1"_s, u"5号楼,1楼,102,2,,"_s}
                           << QStringList{ready, ready};
    QTest::newRow("missing texts") << QStringList{u",1楼,101,4,,"_s, u"5号楼,,101,4,,"_s, u"5号楼,1楼,,4,,"_s}
                                   << QStringList(3, u"缺少楼号、楼层或房间"_s);
    QTest::newRow("counts that cannot be stored")
        << QStringList{u"5号楼,1楼,101,四,,"_s, u"5号楼,1楼,102,4,-1,"_s, u"5号楼,1楼,103,4,,10000"_s,
                       u"5号楼,1楼,104,2.5,,"_s}
        << QStringList{u"标配人数“四”不是0到9999的整数"_s, u"电视“-1”不是0到9999的整数"_s,
                       u"空调“10000”不是0到9999的整数"_s, u"标配人数“2.5”不是0到9999的整数"_s};
    // Room 101 on floor 1楼 of 1号楼 is added by the test before the rows are judged.
    QTest::newRow("room that exists")
        << QStringList{u"1号楼,1楼,101,4,,"_s} << QStringList{u"房间已经存在"_s};
    // A bare floor number is read with 楼 added, so "1" matches the existing "1楼" and "2" is new.
    QTest::newRow("bare floor number")
        << QStringList{u"1号楼,1,101,4,,"_s, u"1号楼,2,201,4,,"_s} << QStringList{u"房间已经存在"_s, ready};
    // Floors "1楼" and "1" name the same room; the later line is refused and points to sheet row 2,
    // the first data line.
    QTest::newRow("room twice in the list")
        << QStringList{u"5号楼,1楼,101,4,,"_s, u"5号楼,1,101,2,,"_s, u"5号楼,1楼,102,4,,"_s}
        << QStringList{ready, u"与第2行是同一房间"_s, ready};
}

void TestRoomImport::verdicts()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, verdicts);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    const QStringList before = roomsDump(db);
    const QList<RoomImportRow> rows = rowsOf(lines);

    // The preview must give the same verdicts as the import and leave every table unchanged.
    QCOMPARE(texts(previewRooms(db, rows).verdicts), verdicts);
    QCOMPARE(roomsDump(db), before);
    const ImportOutcome imported = importRooms(db, rows);
    QCOMPARE(texts(imported.verdicts), verdicts);
    // Only rows judged 可导入 add a room and an initial reading, on top of the one room made
    // beforehand.
    QCOMPARE(scalarInt(db, u"select count(*) from fjset"_s), 1 + int(verdicts.count(u"可导入"_s)));
    QCOMPARE(scalarInt(db, u"select count(*) from shuidianfei"_s), int(verdicts.count(u"可导入"_s)));
}

// A list imported leaves the same rooms, readings, equipment and occupancy as the room dialog saving each
// room by itself.
void TestRoomImport::sameAsTheRoomDialog()
{
    QStringList lines;
    // Fifteen rooms: room number is the floor and two-digit room (floor 2 room 3 gives "203"),
    // beds equal the room, and the TV count is the floor's parity.
    for (int floor = 1; floor <= 3; ++floor)
        for (int room = 1; room <= 5; ++room)
            lines << u"6号楼,%1楼,%1%2,%3,%4,1"_s.arg(floor)
                         .arg(room, 2, 10, QChar(u'0'))
                         .arg(room)
                         .arg(floor % 2);
    const QList<RoomImportRow> rows = rowsOf(lines);

    TestFolder imported;
    QSqlDatabase a = imported.db();
    QCOMPARE(importRooms(a, rows).ready, 15);

    TestFolder oneByOne;
    QSqlDatabase b = oneByOne.db();
    for (const RoomImportRow &row : rows)
        QCOMPARE(createRooms(b, row.details, {row.place}), 1);
    QCOMPARE(roomsDump(a), roomsDump(b));
    QCOMPARE(scalarInt(a, u"select count(*) from sgxx"_s), 15);
}

void TestRoomImport::allOrNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("failure in the middle") << false;
    QTest::newRow("cancel in the middle") << true;
}

void TestRoomImport::allOrNothing()
{
    QFETCH(bool, cancel);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    addRoomBlock(db, u"1号楼"_s, u"1-2"_s, u"1-3"_s);
    QStringList lines;
    // Two hundred new rooms, with six existing rooms in 1号楼 that must survive unchanged.
    for (int room = 1; room <= 200; ++room)
        lines << u"7号楼,1楼,%1,2,,"_s.arg(room);
    if (!cancel)
        runChange(db, u"create trigger fail_midway before insert on fjset when new.fangjianhao='150' "
                      "begin select raise(abort, 'injected failure'); end"_s);
    const QStringList before = roomsDump(db);
    int steps = 0;
    // The progress callback allows the first two steps and stops on the third, which must mark the
    // outcome as cancelled; without cancel, the trigger aborts at room 150 and the import throws
    // DatabaseError.
    if (cancel)
        QVERIFY(importRooms(db, rowsOf(lines), [&steps](qint64, qint64) { return ++steps < 3; }).cancelled);
    else
        QVERIFY_THROWS_EXCEPTION(DatabaseError, importRooms(db, rowsOf(lines)));
    QCOMPARE(roomsDump(db), before);
}

// Counts as numbers in a real workbook, titles in another order with the equipment's own titles.
void TestRoomImport::fromXlsx()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    ExportTable table;
    // Titles in another order, including equipment titles, plus a column 说明 that matches no field
    // and must be ignored.
    for (const QString &title :
         {u"空调"_s, u"房号"_s, u"楼层"_s, u"楼号"_s, u"床位"_s, u"单人床"_s, u"说明"_s})
        table.columns.append(ExportColumn{title, 80, {}});
    table.rows.append({ExportCell::ofNumber(1, u"1"_s), ExportCell::ofNumber(305, u"305"_s),
                       ExportCell::ofNumber(3, u"3"_s), ExportCell::ofText(u"8号楼"_s),
                       ExportCell::ofNumber(4, u"4"_s), ExportCell::ofNumber(4, u"4"_s),
                       ExportCell::ofText(u"朝南"_s)});
    const QString path = folder.path() + u"/rooms.xlsx"_s;
    QVERIFY(XlsxExport().write(table, path).written());
    const SheetResult sheet = readXlsx(path);
    QVERIFY(sheet.read());
    const ImportOutcome outcome =
        importRooms(db, roomImportRows(sheet.table, matchColumns(roomImportFields(), sheet.table.titles),
                                       u"admin"_s, today));
    QCOMPARE(texts(outcome.verdicts), QStringList{u"可导入"_s});
    // The floor read as number 3 is stored as "3楼", 单人床 fills drc, and the reading's water and
    // electricity start at 0.
    QCOMPARE(roomsDump(db),
             (QStringList{u"8号楼|3楼|305|4"_s, u"3楼|305||1|4"_s,
                          u"305|2026-09-01 00:00:00.000|0|0|初始|admin"_s, u"8号楼|3楼|305|4|0"_s}));
}

QTEST_MAIN(TestRoomImport)
#include "tst_roomimport.moc"
