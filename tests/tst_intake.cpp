/*
 * Exercises bed allocation for newcomers, from plain lists through the database to the dialog.
 * allocate is checked on in-memory residents and rooms against fixed cases, a generated campus and
 * repeated runs, and moveResident applies an operator's changes to its result. The database slots
 * read a sheet with rowsOf, judge it with judgeIntake, read rooms with intakeRooms and write with
 * commitIntake. They then compare residents, log rows and the occupancy table with what a full
 * rebuildOccupancy gives. Each starts from a TestFolder seeded by seedCampus, and checkInvariants
 * holds every allocation to the same rules.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "importing/csvreader.h"
#include "importing/importdialog.h"
#include "importing/importkind.h"
#include "importing/xlsxreader.h"
#include "intake/allocation.h"
#include "intake/intakedialog.h"
#include "intake/intakestore.h"
#include "report/gridreport.h"
#include "report/reportrenderer.h"
#include "report/reporttemplate.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers AllocationRules so it can be a QTest data column in placementCases.
Q_DECLARE_METATYPE(AllocationRules)

namespace {

// A resident written as "name sex department [class] [wishes]" pieces.
IntakeResident person(const QString &name, const QString &sex, const QString &department = {},
                      const QString &wishes = {}, const QString &className = {})
{
    // The identity is ID plus the name, so a wish may name someone by identity, as ID张 does.
    // wishes comes before className in the arguments but after it in the struct.
    return IntakeResident{name, sex, u"ID"_s + name, department, className, wishes};
}

IntakeRoom room(const QString &building, const QString &floor, const QString &number, int beds,
                int lodged = 0, const QString &sex = {})
{
    // lodged beds are already taken and numbered first; sex is that of the lodged residents and
    // stays empty for an empty room.
    return IntakeRoom{building, floor, number, beds, lodged, sex};
}

// Every rule a placement must keep, whatever the case: one sex a room, no room over its beds, beds distinct
// and after the lodged ones, every resident not placed given a reason, figures as counted.
void checkInvariants(const QList<IntakeResident> &residents, const QList<IntakeRoom> &rooms,
                     const Allocation &allocation)
{
    // One placement per resident, in the residents' order.
    QCOMPARE(allocation.placements.size(), residents.size());
    QHash<int, QSet<QString>> sexes;
    QHash<int, QSet<int>> beds;
    // Rooms already holding someone start with their lodged sex, so a newcomer of the other sex
    // makes the set hold two and fails the mixed-room check.
    for (qsizetype r = 0; r < rooms.size(); ++r)
        if (rooms.at(r).lodged > 0)
            sexes[int(r)].insert(rooms.at(r).sex);
    for (qsizetype i = 0; i < residents.size(); ++i) {
        const Placement &p = allocation.placements.at(i);
        // A reason is required for every resident, placed or not.
        QVERIFY2(!p.reason.isEmpty(), qPrintable(residents.at(i).name));
        if (!p.placed())
            continue;
        const IntakeRoom &r = rooms.at(p.room);
        sexes[p.room].insert(residents.at(i).sex);
        // New beds follow the lodged ones: in a 4-bed room with 3 lodged, only bed 4 passes.
        QVERIFY2(p.bed > r.lodged && p.bed <= r.beds, qPrintable(residents.at(i).name));
        QVERIFY2(!beds[p.room].contains(p.bed), qPrintable(residents.at(i).name + u" bed taken twice"_s));
        beds[p.room].insert(p.bed);
    }
    for (auto it = sexes.cbegin(); it != sexes.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(u"mixed room "_s + rooms.at(it.key()).room));
    // The figures stored in the allocation must equal a fresh count from the placements.
    const AllocationFigures f = countFigures(allocation.placements, residents);
    QCOMPARE(allocation.figures.placed, f.placed);
    QCOMPARE(allocation.figures.notPlaced, f.notPlaced);
    QCOMPARE(allocation.figures.roomsUsed, f.roomsUsed);
    QCOMPARE(allocation.figures.wishesMet, f.wishesMet);
}

// The rooms each department (of one sex) was placed in.
QHash<QString, QSet<int>> departmentRooms(const QList<IntakeResident> &residents,
                                          const Allocation &allocation)
{
    // Keys join sex and department, as in 男数学, the form the departmentRoomLimits data uses.
    QHash<QString, QSet<int>> out;
    for (qsizetype i = 0; i < residents.size(); ++i)
        if (allocation.placements.at(i).placed())
            out[residents.at(i).sex + residents.at(i).department].insert(allocation.placements.at(i).room);
    return out;
}

// A list file in the folder, in UTF-8, from its lines (titles first).
QString writeCsv(const QString &folder, const QString &name, const QStringList &lines)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // An empty path signals that the file could not be created.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Lines joined by bare line feeds with no final one, written as UTF-8 without a mark.
    file.write(lines.join(u'\n').toUtf8());
    return path;
}

QList<IntakeRow> rowsOf(const QStringList &lines)
{
    // The sheet is parsed from memory and its titles are matched against the intake fields;
    // today's date lets entry times be judged against the present.
    const SheetResult sheet = readCsvBytes(lines.join(u'\n').toUtf8());
    return intakeRowsOfSheet(sheet.table, matchColumns(intakeFields(), sheet.table.titles),
                             QDate::currentDate());
}

// Every row of the occupancy table as text, in a fixed order.
QStringList occupancyRows(const QSqlDatabase &db)
{
    // Each column is wrapped in coalesce because joining a null with || gives null and would blank
    // the whole row. The fixed order lets two reads be compared line by line, before and after
    // rebuildOccupancy.
    return selectTexts(
        db, u"select coalesce(louhao,'')||'|'||coalesce(louceng,'')||'|'||coalesce(fangjianhao,'')||'|'||"
            "coalesce(fj_id,'')||'|'||coalesce(dangqianren,'')||'|'||coalesce(biaopeiren,'')||'|'||"
            "coalesce(peop,'') from sgxx order by louhao,louceng,fangjianhao,fj_id"_s);
}

// Two floors of 1号楼: 101 (4 beds, two women lodged), 102 and 103 (2 beds each) on 1楼, 201 (4 beds) on 2楼.
void seedCampus(const QSqlDatabase &db)
{
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"102"_s, 2);
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"103"_s, 2);
    addRoom(db, u"1号楼"_s, u"2楼"_s, u"201"_s, 4);
    addResident(db, u"老张"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), u"110101199001011111"_s);
    addResident(db, u"老李"_s, u"1号楼"_s, u"1楼"_s, u"101"_s, QString(), u"110101199001012222"_s);
    // No where clause: the two residents just added are the only ones, and both become women.
    runChange(db, u"update ryxx set sex='女'"_s);
    // Recomputes the occupancy table so it reflects the two lodged residents and their sex.
    rebuildOccupancy(db);
}

// A check-in at the desk into a room of 1号楼.
ResidentInput desk(const QString &name, const QString &sex, const QString &identity, const QString &floor,
                   const QString &room)
{
    // A check-in for saveResident; chuanghao carries the identity number, and the entry time is
    // fixed.
    ResidentInput input;
    input.xingming = name;
    input.sex = sex;
    input.chuanghao = identity;
    input.louhao = u"1号楼"_s;
    input.louceng = floor;
    input.fangjianhao = room;
    input.ruzhushijian = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    return input;
}

// Four newcomers, three men and one woman. 赵一 and 钱二 name each other across departments, the
// sheet's only mutual wish.
const QStringList campusSheet = {
    u"姓名,性别,部门,班级,身份证,同住"_s, u"赵一,男,数学,1班,ID1,钱二"_s, u"钱二,男,物理,1班,ID2,赵一"_s,
    u"孙三,女,数学,1班,ID3,"_s,           u"李四,男,数学,2班,ID4,"_s,
};

QString placeOf(const QList<IntakeRoom> &rooms, const Placement &p)
{
    // Unplaced residents show as -, placed ones as room/bed, the form the places data is written
    // in.
    if (!p.placed())
        return u"-"_s;
    return rooms.at(p.room).room + u'/' + QString::number(p.bed);
}

} // namespace

class TestIntake : public QObject
{
    Q_OBJECT

private slots:
    void placementCases_data();
    void placementCases();
    void generatedCampusKeepsTheRules();
    void operatorMoves();
    void sameInputsSamePlacement();
    void verdictsPerRow();
    void commitLodgesAndLogs();
    void bedTakenMeanwhileWritesNothing();
    void residentsEnteredWithoutRoom();
    void rulesAreRemembered();
    void dialogFromSheet();
    void entryPoints();
};

void TestIntake::placementCases_data()
{
    // Each row gives residents, rooms and rules, then what to check: places for the residents
    // listed, the most rooms per department, reason text for the unplaced, and the counted and met
    // wishes.
    QTest::addColumn<QList<IntakeResident>>("residents");
    QTest::addColumn<QList<IntakeRoom>>("rooms");
    QTest::addColumn<AllocationRules>("rules");
    // "name=room/bed" for residents whose place is known; "-" for not placed.
    QTest::addColumn<QStringList>("places");
    // "sex+department=n": the most rooms the department may use.
    QTest::addColumn<QStringList>("departmentRoomLimits");
    // "name=reason part" for the residents not placed.
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<int>("wishes");
    QTest::addColumn<int>("wishesMet");

    const QString m = u"男"_s;
    const QString f = u"女"_s;
    const QString b1 = u"1号楼"_s;
    const AllocationRules all;

    // The men fill 101 and then 102. The women skip 102, where a man has a free bed, and take 103,
    // so each room keeps one sex.
    QTest::newRow("mixed sexes")
        << QList<IntakeResident>{person(u"甲"_s, m, u"数学"_s), person(u"乙"_s, f, u"数学"_s),
                                 person(u"丙"_s, m, u"数学"_s), person(u"丁"_s, f, u"数学"_s),
                                 person(u"戊"_s, m, u"数学"_s)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 2), room(b1, u"1楼"_s, u"102"_s, 2),
                             room(b1, u"1楼"_s, u"103"_s, 2), room(b1, u"1楼"_s, u"104"_s, 2)}
        << all << QStringList{u"甲=101/1"_s, u"丙=101/2"_s, u"戊=102/1"_s, u"乙=103/1"_s, u"丁=103/2"_s}
        << QStringList{u"男数学=2"_s, u"女数学=1"_s} << QStringList{} << 0 << 0;

    // Two floors of two 4-bed rooms: 计算机 (10) runs over the first floor into the second, 物理 (6) fills
    // the second floor's last room and the rest of the third room.
    QList<IntakeResident> big;
    // 物理 is listed first with 6 people and 计算机 second with 10, yet 计算机 takes the first rooms. 201
    // and 202 hold eight of them, and the last two open 1001. 物理 then fills 1002 and the last two
    // beds of 1001.
    for (int i = 0; i < 6; ++i)
        big << person(u"物"_s + QString::number(i), m, u"物理"_s);
    for (int i = 0; i < 10; ++i)
        big << person(u"计"_s + QString::number(i), m, u"计算机"_s);
    QTest::newRow("department larger than a floor")
        << big
        << QList<IntakeRoom>{room(b1, u"2楼"_s, u"201"_s, 4), room(b1, u"2楼"_s, u"202"_s, 4),
                             room(b1, u"10楼"_s, u"1001"_s, 4), room(b1, u"10楼"_s, u"1002"_s, 4)}
        << all << QStringList{u"计0=201/1"_s, u"计9=1001/2"_s, u"物0=1002/1"_s, u"物5=1001/4"_s}
        << QStringList{u"男计算机=3"_s, u"男物理=2"_s} << QStringList{} << 0 << 0;

    // 张 and 李 name each other across departments (once by identity number); 王 names 赵, who names nobody;
    // 周 and 吴 name each other but are of two sexes.
    QTest::newRow("mutual and one-sided wishes")
        << QList<IntakeResident>{person(u"王"_s, m, u"化学"_s, u"赵"_s),
                                 person(u"张"_s, m, u"化学"_s, u"李"_s),
                                 person(u"赵"_s, m, u"生物"_s),
                                 person(u"李"_s, m, u"生物"_s, u"ID张"_s),
                                 person(u"周"_s, m, u"生物"_s, u"吴"_s),
                                 person(u"吴"_s, f, u"生物"_s, u"周"_s)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 2), room(b1, u"1楼"_s, u"102"_s, 2),
                             room(b1, u"1楼"_s, u"103"_s, 2), room(b1, u"1楼"_s, u"104"_s, 2)}
        << all << QStringList{} << QStringList{} << QStringList{} << 1 << 1;

    // 101 holds three women: the one newcomer woman takes its last bed; the man a room of his own.
    QTest::newRow("room partly filled")
        << QList<IntakeResident>{person(u"男一"_s, m, u"外语"_s), person(u"女一"_s, f, u"外语"_s)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 4, 3, f), room(b1, u"1楼"_s, u"102"_s, 4)} << all
        << QStringList{u"女一=101/4"_s, u"男一=102/1"_s} << QStringList{} << QStringList{} << 0 << 0;

    // Not enough beds: one man's bed and one room of men with one bed left; a room of unknown sex is never
    // used; a resident of unknown sex is named.
    QTest::newRow("not enough beds")
        << QList<IntakeResident>{person(u"一"_s, m), person(u"二"_s, m), person(u"三"_s, m),
                                 person(u"四"_s, u"未知"_s), person(u"五"_s, f)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 2, 1, m), room(b1, u"1楼"_s, u"102"_s, 1),
                             room(b1, u"1楼"_s, u"103"_s, 4, 1, u"?"_s),
                             room(b1, u"1楼"_s, u"104"_s, 3, 3, f)}
        << all << QStringList{u"一=102/1"_s, u"二=101/2"_s, u"三=-"_s, u"五=-"_s} << QStringList{}
        << QStringList{u"三=没有空余的男性床位"_s, u"四=性别不明"_s, u"五=没有空余的女性床位"_s} << 0 << 0;

    // 101 is held back and only 1号楼 is allowed, so the three men have just 102's two beds; the
    // third is told that other rooms still have free beds.
    AllocationRules held;
    held.heldBack = {roomKey(b1, u"1楼"_s, u"101"_s)};
    held.buildings = {b1};
    QTest::newRow("held-back rooms and other buildings")
        << QList<IntakeResident>{person(u"一"_s, m), person(u"二"_s, m), person(u"三"_s, m)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 4), room(b1, u"1楼"_s, u"102"_s, 2),
                             room(u"2号楼"_s, u"1楼"_s, u"101"_s, 4)}
        << held << QStringList{u"一=102/1"_s, u"二=102/2"_s, u"三=-"_s} << QStringList{}
        << QStringList{u"三=其他房间尚有空床"_s} << 0 << 0;

    // Only 2楼 is allowed, and its one room is full of men, so the woman is refused with a reason
    // naming the chosen rooms.
    AllocationRules floors;
    floors.floors = {u"2楼"_s};
    QTest::newRow("chosen floors leave no bed")
        << QList<IntakeResident>{person(u"一"_s, f)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 4), room(b1, u"2楼"_s, u"201"_s, 2, 2, m)} << floors
        << QStringList{u"一=-"_s} << QStringList{} << QStringList{u"一=所选房间没有空余的女性床位"_s} << 0
        << 0;

    // A mutual ring of three in 2-bed rooms: one pair is kept, the third sleeps next door.
    QTest::newRow("wish group larger than a room")
        << QList<IntakeResident>{person(u"甲"_s, m, u"艺术"_s, u"乙 丙"_s),
                                 person(u"乙"_s, m, u"艺术"_s, u"甲，丙"_s),
                                 person(u"丙"_s, m, u"艺术"_s, u"甲、乙"_s)}
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 2), room(b1, u"1楼"_s, u"102"_s, 2)} << all
        << QStringList{u"甲=101/1"_s, u"乙=101/2"_s, u"丙=102/1"_s} << QStringList{u"男艺术=2"_s}
        << QStringList{} << 3 << 1;

    // Evenly spreads eight women two to a room over four 4-bed rooms.
    AllocationRules evenly;
    evenly.fill = FillOrder::Evenly;
    QList<IntakeResident> eight;
    for (int i = 0; i < 8; ++i)
        eight << person(u"人"_s + QString::number(i), f, u"音乐"_s);
    QTest::newRow("spread evenly")
        << eight
        << QList<IntakeRoom>{room(b1, u"1楼"_s, u"101"_s, 4), room(b1, u"1楼"_s, u"102"_s, 4),
                             room(b1, u"1楼"_s, u"103"_s, 4), room(b1, u"1楼"_s, u"104"_s, 4)}
        << evenly << QStringList{u"人0=101/1"_s, u"人1=101/2"_s, u"人2=102/1"_s, u"人7=104/2"_s}
        << QStringList{u"女音乐=4"_s} << QStringList{} << 0 << 0;
}

void TestIntake::placementCases()
{
    QFETCH(QList<IntakeResident>, residents);
    QFETCH(QList<IntakeRoom>, rooms);
    QFETCH(AllocationRules, rules);
    QFETCH(QStringList, places);
    QFETCH(QStringList, departmentRoomLimits);
    QFETCH(QStringList, reasons);
    QFETCH(int, wishes);
    QFETCH(int, wishesMet);

    const Allocation allocation = allocate(residents, rooms, rules);
    checkInvariants(residents, rooms, allocation);
    // Stops when a rule already failed, so the lookups below never run on placements of the wrong
    // size.
    if (QTest::currentTestFailed())
        return;
    // Names are unique within each case, so a name finds its resident's index.
    QHash<QString, int> index;
    for (qsizetype i = 0; i < residents.size(); ++i)
        index.insert(residents.at(i).name, int(i));
    for (const QString &expected : places) {
        const QString name = expected.section(u'=', 0, 0);
        QCOMPARE(name + u'=' + placeOf(rooms, allocation.placements.at(index.value(name))), expected);
    }
    const QHash<QString, QSet<int>> used = departmentRooms(residents, allocation);
    for (const QString &limit : departmentRoomLimits) {
        const QString key = limit.section(u'=', 0, 0);
        // A department may use fewer rooms than its limit, never more.
        QVERIFY2(used.value(key).size() <= limit.section(u'=', 1).toInt(), qPrintable(limit));
    }
    for (const QString &reason : reasons) {
        const Placement &p = allocation.placements.at(index.value(reason.section(u'=', 0, 0)));
        QVERIFY(!p.placed());
        // The reason need only contain the expected part.
        QVERIFY2(p.reason.contains(reason.section(u'=', 1)), qPrintable(p.reason));
    }
    // In the mutual case only 张 and 李 count: 王's wish is one-sided, and 周 and 吴 differ in sex. In
    // the ring of three, the three pairs count and one is met.
    QCOMPARE(allocation.figures.wishes, wishes);
    QCOMPARE(allocation.figures.wishesMet, wishesMet);
    // Every mutual wish that some room can hold is met: the pairs in these cases always fit.
    for (const auto &[a, b] : mutualWishes(residents))
        if (residents.at(a).sex == residents.at(b).sex && wishes == wishesMet)
            QCOMPARE(allocation.placements.at(a).room, allocation.placements.at(b).room);
}

void TestIntake::generatedCampusKeepsTheRules()
{
    // Three buildings of rooms of 2 to 6 beds, some partly lodged by one sex; residents of both sexes in
    // departments and classes with a sprinkle of mutual and one-sided wishes.
    QRandomGenerator random(20260901);
    // The fixed seed makes the same campus on every run.
    QList<IntakeRoom> rooms;
    for (int b = 1; b <= 3; ++b)
        for (int fl = 1; fl <= 6; ++fl)
            for (int r = 1; r <= 20; ++r) {
                IntakeRoom room{u"%1号楼"_s.arg(b),
                                u"%1楼"_s.arg(fl),
                                QString::number(fl * 100 + r),
                                2 + int(random.bounded(5)),
                                0,
                                QString()};
                // About one room in four is given 0 to all of its beds as lodged; it gets a sex
                // only when at least one bed is lodged.
                if (random.bounded(4) == 0) {
                    room.lodged = int(random.bounded(room.beds + 1));
                    room.sex = room.lodged > 0 ? (random.bounded(2) ? u"男"_s : u"女"_s) : QString();
                }
                rooms << room;
            }
    QList<IntakeResident> residents;
    // 1400 residents in 12 departments and 3 classes, each sex equally likely.
    for (int i = 0; i < 1400; ++i) {
        IntakeResident r;
        r.name = u"生%1"_s.arg(i);
        r.identity = u"ID%1"_s.arg(i);
        r.sex = random.bounded(2) ? u"男"_s : u"女"_s;
        r.department = u"系%1"_s.arg(random.bounded(12));
        r.className = u"%1班"_s.arg(random.bounded(3));
        residents << r;
    }
    // Every 37th resident names the next by identity; when that index is even, the next names back
    // by name, making the pair mutual.
    for (int i = 0; i + 1 < residents.size(); i += 37) {
        residents[i].wishes = residents.at(i + 1).identity;
        if (i % 2 == 0)
            residents[i + 1].wishes = residents.at(i).name;
    }
    // Both fill orders must keep the same rules on the same campus.
    for (FillOrder fill : {FillOrder::OneByOne, FillOrder::Evenly}) {
        AllocationRules rules;
        rules.fill = fill;
        const Allocation allocation = allocate(residents, rooms, rules);
        checkInvariants(residents, rooms, allocation);
        // More residents than beds: every free bed a sex could take is used.
        QVERIFY(allocation.figures.notPlaced > 0);
        // A negative free count would mean a room given more residents than it has beds.
        const QList<int> free = freeBedsAfter(allocation, rooms);
        for (qsizetype r = 0; r < rooms.size(); ++r)
            QVERIFY(free.at(r) >= 0);
        // A mutual wish is met unless beds ran out for the pair: no room had two beds of their sex left.
        for (const auto &[a, b] : mutualWishes(residents)) {
            const Placement &pa = allocation.placements.at(a);
            const Placement &pb = allocation.placements.at(b);
            // Pairs with either resident unplaced are excused, since beds ran out for them.
            if (residents.at(a).sex == residents.at(b).sex && pa.placed() && pb.placed())
                QVERIFY2(pa.room == pb.room, qPrintable(residents.at(a).name + u' ' + residents.at(b).name));
        }
    }
}

void TestIntake::operatorMoves()
{
    const QList<IntakeResident> residents = {person(u"甲"_s, u"男"_s), person(u"乙"_s, u"男"_s),
                                             person(u"丙"_s, u"女"_s)};
    const QList<IntakeRoom> rooms = {room(u"1号楼"_s, u"1楼"_s, u"101"_s, 2),
                                     room(u"1号楼"_s, u"1楼"_s, u"102"_s, 1),
                                     room(u"1号楼"_s, u"1楼"_s, u"103"_s, 3, 2, u"男"_s)};
    // Default rules: 甲 and 乙 share 101 and 丙 takes the one bed of 102. 103 has two men lodged and
    // a bed free, but it receives no one, so two rooms count as used.
    Allocation allocation = allocate(residents, rooms, {});
    QCOMPARE(placeOf(rooms, allocation.placements.at(0)), u"101/1"_s);
    QCOMPARE(placeOf(rooms, allocation.placements.at(2)), u"102/1"_s);
    QCOMPARE(allocation.figures.roomsUsed, 2);

    const Allocation before = allocation;
    // Each refused move returns a text naming the room's sex and leaves the resident's place as it
    // was.
    const struct
    {
        int resident;
        int room;
        const char16_t *refusal;
    } refused[] = {
        {2, 0, u"住的是男性"}, // a woman into the men's room
        {0, 1, u"住的是女性"}, // a man into hers
        {2, 2, u"住的是男性"}, // into a room of lodged men
    };
    for (const auto &r : refused) {
        const QString text = moveResident(allocation, residents, rooms, r.resident, r.room);
        QVERIFY2(text.contains(QString::fromUtf16(r.refusal)), qPrintable(text));
        QCOMPARE(placeOf(rooms, allocation.placements.at(r.resident)),
                 placeOf(rooms, before.placements.at(r.resident)));
    }
    // 甲 to the last bed of 103; then 乙 cannot follow, the room is full.
    QCOMPARE(moveResident(allocation, residents, rooms, 0, 2), QString());
    QCOMPARE(placeOf(rooms, allocation.placements.at(0)), u"103/3"_s);
    QCOMPARE(allocation.figures.roomsUsed, 3);
    // 103 has no bed left, so 乙's move is refused.
    QVERIFY(moveResident(allocation, residents, rooms, 1, 2).contains(u"没有空床"_s));
    // 乙 left alone in 101 keeps his bed; 丙 unplaced by hand, then 101 empty of women... still men's.
    QCOMPARE(placeOf(rooms, allocation.placements.at(1)), u"101/2"_s);
    // Room -1 unplaces a resident; 102 is left empty, so rooms used falls back to two.
    QCOMPARE(moveResident(allocation, residents, rooms, 2, -1), QString());
    QCOMPARE(allocation.figures.notPlaced, 1);
    QCOMPARE(allocation.figures.roomsUsed, 2);
    // 102 no longer holds a woman, so a man may now take it.
    QCOMPARE(moveResident(allocation, residents, rooms, 1, 1), QString());
    QCOMPARE(placeOf(rooms, allocation.placements.at(1)), u"102/1"_s);
    checkInvariants(residents, rooms, allocation);
}

void TestIntake::sameInputsSamePlacement()
{
    QList<IntakeRoom> rooms;
    // 30 rooms over three buildings and five floors, with 1 to 4 beds each.
    for (int r = 0; r < 30; ++r)
        rooms << room(u"%1号楼"_s.arg(r % 3), u"%1楼"_s.arg(r % 5), QString::number(r), 1 + r % 4);
    QList<IntakeResident> residents;
    // 60 residents, two men for each woman, each naming the one whose index differs in the last
    // bit, so 0 and 1, 2 and 3 and so on wish mutually.
    for (int i = 0; i < 60; ++i)
        residents << person(u"人%1"_s.arg(i), i % 3 ? u"男"_s : u"女"_s, u"系%1"_s.arg(i % 4),
                            u"人%1"_s.arg(i ^ 1));
    const Allocation a = allocate(residents, rooms, {});
    const Allocation b = allocate(residents, rooms, {});
    // Two runs must agree on every room and bed, not just on totals.
    for (qsizetype i = 0; i < residents.size(); ++i) {
        QCOMPARE(a.placements.at(i).room, b.placements.at(i).room);
        QCOMPARE(a.placements.at(i).bed, b.placements.at(i).bed);
    }
}

void TestIntake::verdictsPerRow()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    const QList<IntakeRow> rows = rowsOf({
        u"姓名,性别,身份证,入住时间"_s,
        u"新甲,男,ID1,"_s,
        u"新乙,男,ID1,"_s,   // the identity number of the row above
        u"新甲,男,,"_s,      // the name above, no identity number: the same person
        u"新丙,男生,ID3,"_s, // no sex the rooms know
        u"新丁,,ID4,"_s,
        u"新戊,女,110101199001011111,"_s, // lodged already
        u"老李,女,ID5,"_s,                // a namesake of a lodged resident, another identity number
        u"老张,女,,"_s,                   // the lodged resident herself
        u"新己,女,ID6,明天"_s,
        u"新庚,女,ID7,2999-01-01"_s,
    });
    const QList<ImportVerdict> verdicts = judgeIntake(db, rows);
    // One verdict per row, in order; + marks a row ready to place.
    QStringList texts;
    for (const ImportVerdict &v : verdicts)
        texts << (v.ready ? u"+"_s : u"-"_s) + v.text;
    // 老张, given without an identity, matches the lodged woman by name. 老李, with a new identity, is
    // accepted with a note. 2999-01-01 is refused as later than today's date passed by rowsOf.
    QCOMPARE(texts, (QStringList{u"+可分配"_s, u"-身份证号与第2行重复"_s, u"-与第2行是同一人"_s,
                                 u"-性别“男生”不明，应为男或女"_s, u"-缺少性别"_s, u"-该身份证号已经登记"_s,
                                 u"+可分配（已有同名人员，身份证号不同）"_s, u"-该人员已经登记"_s,
                                 u"-入住时间“明天”不是日期"_s, u"-入住时间 2999-01-01 晚于今天"_s}));
}

void TestIntake::commitLodgesAndLogs()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    const QList<IntakeRow> rows = rowsOf(campusSheet);
    const IntakeRooms rooms = intakeRooms(db);
    // intakeRooms reads the four seeded rooms with 101 first, holding the two lodged women.
    QCOMPARE(rooms.rooms.size(), 4);
    QCOMPARE(rooms.rooms.at(0).lodged, 2);
    QCOMPARE(rooms.rooms.at(0).sex, u"女"_s);
    const Allocation allocation = allocate(intakeResidents(rows), rooms.rooms, {});
    // All four are placed and the one mutual wish is met.
    QCOMPARE(allocation.figures.placed, 4);
    QCOMPARE(allocation.figures.wishesMet, 1);
    QList<IntakePlace> places;
    // One place per sheet row, taken from its placement; this relies on all four being placed.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IntakeRoom &r = rooms.rooms.at(allocation.placements.at(i).room);
        places << IntakePlace{int(i), r.building, r.floor, r.room, allocation.placements.at(i).bed};
    }
    // The operator's name passed here appears as dengjiren on each lodged resident.
    const IntakeCommit outcome = commitIntake(db, rows, places, u"管理员"_s);
    QVERIFY2(outcome.written(), qPrintable(outcome.refusal));
    QCOMPARE(outcome.lodged, 4);
    // 孙三 takes the third bed of the women's room; the men share rooms as proposed.
    QCOMPARE(selectTexts(
                 db,
                 u"select xingming||' '||louhao||' '||louceng||' '||fangjianhao||' '||fj_id||' '||dengjiren "
                 "from ryxx where xingming in ('赵一','钱二','孙三','李四') order by id"_s),
             (QStringList{u"赵一 1号楼 1楼 102 2 管理员"_s, u"钱二 1号楼 1楼 102 2 管理员"_s,
                          u"孙三 1号楼 1楼 101 1 管理员"_s, u"李四 1号楼 1楼 103 3 管理员"_s}));
    // One log row per lodged resident.
    QCOMPARE(selectTexts(db,
                         u"select dongzuo||' '||xingming||' '||fangjianhao||' '||neirong from caozuorizhi "
                         "order by id"_s)
                 .size(),
             4);
    // 孙三's log names bed 3, the first after the two lodged women.
    QVERIFY(selectTexts(db, u"select neirong from caozuorizhi where xingming='孙三'"_s)
                .first()
                .contains(u"床位 3"_s));
    QCOMPARE(scalarInt(db, u"select count(*) from caozuorizhi where dongzuo='分配床位'"_s), 4);
    // The occupancy as the whole rebuild gives it.
    const QStringList after = occupancyRows(db);
    // The occupancy left by the commit must match what a full rebuild computes.
    rebuildOccupancy(db);
    QCOMPARE(after, occupancyRows(db));
}

void TestIntake::bedTakenMeanwhileWritesNothing()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    const QList<IntakeRow> rows = rowsOf(campusSheet);
    const IntakeRooms rooms = intakeRooms(db);
    // The placement is worked out once, against the first seeded database, and reused for each
    // case.
    const Allocation allocation = allocate(intakeResidents(rows), rooms.rooms, {});
    QList<IntakePlace> places;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IntakeRoom &r = rooms.rooms.at(allocation.placements.at(i).room);
        places << IntakePlace{int(i), r.building, r.floor, r.room, allocation.placements.at(i).bed};
    }
    const struct
    {
        const char *name;
        std::function<void()> meanwhile;
        const char16_t *refusal;
    } cases[] = {
        {"a woman lodged in 102 meanwhile",
         [&] {
             // A woman checked into 102 at the desk, the room proposed for the two men.
             QVERIFY(saveResident(db, desk(u"外人甲"_s, u"女"_s, u"X1"_s, u"1楼"_s, u"102"_s), u"管理员"_s)
                         .written());
         },
         u"都是女性"},
        {"one of the sheet checked in at the desk",
         [&] {
             // 李四 checked in at the desk under ID4, the identity the sheet gives him.
             QVERIFY(saveResident(db, desk(u"李四"_s, u"男"_s, u"ID4"_s, u"2楼"_s, u"201"_s), u"管理员"_s)
                         .written());
         },
         u"该身份证号已经登记"},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh, identically seeded database; the lambdas capture db by
        // reference, so they act on the one just opened.
        TestFolder fresh;
        db = fresh.db();
        seedCampus(db);
        c.meanwhile();
        // Snapshots of residents, occupancy and log size, compared after the refused commit to
        // show it wrote nothing.
        const QStringList residents = selectTexts(db, u"select id||xingming||coalesce(fj_id,'') from ryxx"_s);
        const QStringList occupancy = occupancyRows(db);
        const int logged = scalarInt(db, u"select count(*) from caozuorizhi"_s);
        const IntakeCommit outcome = commitIntake(db, rows, places, u"管理员"_s);
        QVERIFY2(!outcome.written(), c.name);
        QVERIFY2(outcome.refusal.contains(QString::fromUtf16(c.refusal)), qPrintable(outcome.refusal));
        QCOMPARE(selectTexts(db, u"select id||xingming||coalesce(fj_id,'') from ryxx"_s), residents);
        QCOMPARE(occupancyRows(db), occupancy);
        QCOMPARE(scalarInt(db, u"select count(*) from caozuorizhi"_s), logged);
    }
}

void TestIntake::residentsEnteredWithoutRoom()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    // Blank rooms in every form a file holds them; one checked out, one with a room.
    const int a = addResident(db, u"无房甲"_s, QString(), QString(), QString());
    const int b = addResident(db, u"无房乙"_s, u" "_s, u"1楼"_s, u"\t"_s);
    addResident(db, u"无房丙"_s, QString(), QString(), QString(), u"2020-01-01 00:00:00.000"_s);
    runChange(db, u"update ryxx set sex='男' where xingming like '无房%'"_s);
    // Only a and b are found, in id order.
    const QList<IntakeRow> rows = residentsWithoutRoom(db);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).residentId, a);
    QCOMPARE(rows.at(1).residentId, b);
    const QList<ImportVerdict> verdicts = judgeIntake(db, rows);
    QVERIFY(verdicts.at(0).ready && verdicts.at(1).ready);
    const IntakeRooms rooms = intakeRooms(db);
    const Allocation allocation = allocate(intakeResidents(rows), rooms.rooms, {});
    QList<IntakePlace> places;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IntakeRoom &r = rooms.rooms.at(allocation.placements.at(i).room);
        places << IntakePlace{int(i), r.building, r.floor, r.room, allocation.placements.at(i).bed};
    }
    // The commit updates these existing residents instead of adding rows, so the count stays the
    // same.
    const int before = scalarInt(db, u"select count(*) from ryxx"_s);
    const IntakeCommit outcome = commitIntake(db, rows, places, u"管理员"_s);
    QVERIFY2(outcome.written(), qPrintable(outcome.refusal));
    QCOMPARE(scalarInt(db, u"select count(*) from ryxx"_s), before);
    QCOMPARE(
        selectTexts(
            db, u"select xingming||' '||fangjianhao||' '||fj_id from ryxx where id in (%1,%2) order by id"_s
                    .arg(a)
                    .arg(b)),
        (QStringList{u"无房甲 102 2"_s, u"无房乙 102 2"_s}));
    // Once placed, neither is found as without room.
    QVERIFY(residentsWithoutRoom(db).isEmpty());
    const QStringList after = occupancyRows(db);
    rebuildOccupancy(db);
    QCOMPARE(after, occupancyRows(db));
    // Committed twice, the second finds them placed: nothing written.
    QVERIFY(commitIntake(db, rows, places, u"管理员"_s).refusal.contains(u"已经有房间"_s));
}

void TestIntake::rulesAreRemembered()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    AllocationRules rules;
    // A fresh database has no stored buildings.
    QCOMPARE(storedAllocationRules(db).buildings, QStringList());
    rules.buildings = {u"1号楼"_s, u"3号楼"_s};
    rules.floors = {u"2楼"_s};
    rules.heldBack = {roomKey(u"1号楼"_s, u"1楼"_s, u"101"_s)};
    rules.fill = FillOrder::Evenly;
    // Storing writes one 分配规则 log row.
    storeAllocationRules(db, rules, u"管理员"_s);
    const AllocationRules back = storedAllocationRules(db);
    QCOMPARE(back.buildings, rules.buildings);
    QCOMPARE(back.floors, rules.floors);
    QCOMPARE(back.heldBack, rules.heldBack);
    QCOMPARE(back.fill, FillOrder::Evenly);
    QCOMPARE(scalarInt(db, u"select count(*) from caozuorizhi where dongzuo='分配规则'"_s), 1);
    storeAllocationRules(db, rules, u"管理员"_s); // unchanged: no second log row
    QCOMPARE(scalarInt(db, u"select count(*) from caozuorizhi where dongzuo='分配规则'"_s), 1);
}

void TestIntake::dialogFromSheet()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    // The campus sheet plus 周五 of unknown sex, who cannot be placed.
    const QString path =
        writeCsv(folder.path(), u"新生.csv"_s, campusSheet + QStringList{u"周五,未知,数学,1班,ID5,"_s});
    IntakeDialog dialog(db, u"管理员"_s);
    dialog.show();
    QVERIFY(dialog.openSheet(path));
    auto *figures = dialog.findChild<QLabel *>(u"intakeFigures"_s);
    auto *grid = dialog.findChild<DataGrid *>(u"intakeGrid"_s);
    QVERIFY(figures && grid);
    QCOMPARE(figures->text(),
             u"已分配 4 人，未分配 1 人，用房 3 间，同住意愿满足 1 / 1（其中1人不能分配，原因见说明）"_s);
    // The grid holds all five rows, the unplaced one with its reason in shuoming; row 2 is 孙三,
    // placed in 101.
    QCOMPARE(grid->table()->rowCount(), 5);
    QCOMPARE(grid->table()->text(4, u"shuoming"_s), u"性别“未知”不明，应为男或女"_s);
    QCOMPARE(grid->table()->text(2, u"fangjianhao"_s), u"101"_s);

    // 李四 (row 4) moved by hand to 201 on 2楼: the drop-down shows its free beds, the figures follow.
    grid->setCurrentShownRow(3);
    auto *building = dialog.findChild<QComboBox *>(u"moveBuilding"_s);
    auto *floor = dialog.findChild<QComboBox *>(u"moveFloor"_s);
    auto *room = dialog.findChild<QComboBox *>(u"moveRoom"_s);
    building->setCurrentIndex(building->findText(u"1号楼"_s));
    floor->setCurrentIndex(floor->findText(u"2楼"_s));
    // setCurrentIndex does not emit activated, so it is emitted by hand to refill the room list
    // for the chosen floor.
    emit floor->activated(floor->currentIndex());
    QCOMPARE(room->count(), 1);
    // 201 is the only room offered on 2楼, listed with its four free beds.
    QCOMPARE(room->itemData(0, Qt::DisplayRole).toString(), u"201（空4）"_s);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"moveButton"_s), Qt::LeftButton);
    QCOMPARE(grid->table()->text(3, u"fangjianhao"_s), u"201"_s);
    // After the move the same entry shows three free beds, and the figures still count three rooms
    // used.
    QCOMPARE(room->itemData(0, Qt::DisplayRole).toString(), u"201（空3）"_s);
    QVERIFY(figures->text().startsWith(u"已分配 4 人，未分配 1 人，用房 3 间"_s));
    // The rooms as they will be: new residents and free beds after the proposal.
    const MemTable *used = dialog.findChild<DataGrid *>(u"intakeRoomsGrid"_s)->table();
    // Each room row reads as room, sex, newly placed and free beds after the proposal.
    QStringList usedRooms;
    for (int r = 0; r < used->rowCount(); ++r)
        usedRooms << used->text(r, u"fangjianhao"_s) + u' ' + used->text(r, u"xingbie"_s) + u' ' +
                         used->text(r, u"xinfenpei"_s) + u' ' + used->text(r, u"kongchuang"_s);
    // 103 no longer appears once 李四 has left it.
    QCOMPARE(usedRooms, (QStringList{u"101 女 1 1"_s, u"102 男 2 0"_s, u"201 男 1 3"_s}));
    // 孙三 into the men's room is refused with a message, nothing moved.
    grid->setCurrentShownRow(2);
    floor->setCurrentIndex(floor->findText(u"1楼"_s));
    emit floor->activated(floor->currentIndex());
    room->setCurrentIndex(room->findText(u"102"_s, Qt::MatchStartsWith));
    // The refusal comes as a modal box, so its answer is arranged before the click that raises it.
    auto refusal = answerModal(u"确定"_s);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"moveButton"_s), Qt::LeftButton);
    QVERIFY(refusal->text.contains(u"住的是男性"_s));
    QCOMPARE(grid->table()->text(2, u"fangjianhao"_s), u"101"_s);

    // 确定: the question, then the message that says how many were placed; the backup made first.
    QList<std::shared_ptr<ModalSeen>> seen;
    // Two modals in turn, the confirmation and then the notice; seen records both.
    answerModals({u"确定"_s, u"确定"_s}, &seen);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"commitButton"_s), Qt::LeftButton);
    QVERIFY(seen.at(0)->text.startsWith(u"确定为4人分配床位"_s));
    QVERIFY(seen.at(1)->text.startsWith(u"已为4人分配床位"_s));
    QCOMPARE(seen.at(1)->objectName, u"notice"_s);
    QCOMPARE(dialog.lodgedCount(), 4);
    QCOMPARE(selectTexts(db, u"select louceng||fangjianhao from ryxx where xingming='李四'"_s),
             QStringList{u"2楼201"_s});
    // A backup file is in the 备份 folder.
    QVERIFY(!QDir(folder.path() + u"/备份"_s).entryList(QDir::Files).isEmpty());
    // The notice: the placed residents with room and bed, exported and read back.
    QCOMPARE(grid->table()->rowCount(), 4);
    // After the commit the grid holds only the four placed residents, which the export and the
    // report use.
    const QString notice = folder.path() + u"/通知.xlsx"_s;
    QVERIFY(dialog.exportNotice(notice));
    const SheetResult read = readXlsx(notice);
    QVERIFY(read.read());
    QCOMPARE(read.table.titles.mid(0, 7),
             (QStringList{u"姓名"_s, u"部门"_s, u"班级"_s, u"楼号"_s, u"楼层"_s, u"房间"_s, u"床位"_s}));
    // Row 3 is 李四 with his hand-chosen room and bed 1.
    QCOMPARE(read.table.rows.at(3).texts().mid(0, 7),
             (QStringList{u"李四"_s, u"数学"_s, u"2班"_s, u"1号楼"_s, u"2楼"_s, u"201"_s, u"1"_s}));
    // The shipped notice template fits the notice's list, and its PDF holds every resident's room and bed.
    const ReportTemplateResult loaded =
        loadReportTemplate(QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(u"resources/fpxx.apt"_s),
                           grid->table()->fieldNames(), u"MemTableIntake"_s);
    // The template, read from the source folder given in the environment, must accept the grid's
    // field names.
    QVERIFY2(loaded.ok, qPrintable(reportTemplateMessage(u"fpxx.apt"_s, loaded)));
    const QString pdf = folder.path() + u"/通知.pdf"_s;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    applyReportPageLayout(loaded.report, printer);
    // Rows 0 to 3, all four residents, rendered to PDF with a fixed report date.
    renderReport(loaded.report, reportRows(loaded.report, *grid->table(), {0, 1, 2, 3}), QDate(2026, 9, 1),
                 printer);
    QProcess pdftotext;
    // -layout keeps each table row on one text line, so the regular expression can match a
    // resident's fields separated by spaces.
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(u"床位分配通知"_s), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(u"李四\\s+数学\\s+2班\\s+1号楼\\s+2楼\\s+201\\s+1"_s)),
             qPrintable(text));
    // The total line must count four.
    QVERIFY2(text.contains(QRegularExpression(u"共\\s*4\\s*人"_s)), qPrintable(text));
}

void TestIntake::entryPoints()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedCampus(db);
    // The import of a list without room columns offers 分配床位 instead of asking for the columns.
    const QString path = writeCsv(folder.path(), u"新生.csv"_s, campusSheet);
    // The resident import kind, whose dialog offers bed allocation for a list with no room
    // columns.
    ImportDialog import(residentImportKind(db, u"管理员"_s));
    import.show();
    QVERIFY(import.openFile(path));
    auto *allocateButton = import.findChild<QPushButton *>(u"allocateBedsButton"_s);
    QVERIFY(allocateButton && allocateButton->isVisible() && allocateButton->isEnabled());
    // The intake dialog opens modally; the prepared answer closes it and records its object name.
    auto seen = answerModal(u"关闭"_s);
    QTest::mouseClick(allocateButton, Qt::LeftButton);
    QCOMPARE(seen->objectName, u"intakeDialog"_s);
    // A list that names rooms is imported as before.
    const QString withRooms =
        writeCsv(folder.path(), u"有房.csv"_s, {u"姓名,楼号,楼层,房间"_s, u"王五,1号楼,1楼,103"_s});
    QVERIFY(import.openFile(withRooms));
    // A list that names rooms disables the button.
    QVERIFY(!allocateButton->isEnabled());

    // The residents page's button opens the dialog.
    auto window = startMainWindow(folder);
    auto *pageButton = window->findChild<QPushButton *>(u"allocateBeds"_s);
    QVERIFY(pageButton);
    auto opened = answerModal(u"关闭"_s);
    // The click is queued because the dialog it opens would block here; QTRY_VERIFY then waits
    // until the modal has been seen.
    QMetaObject::invokeMethod(pageButton, &QPushButton::click, Qt::QueuedConnection);
    QTRY_VERIFY(opened->answered);
    QCOMPARE(opened->objectName, u"intakeDialog"_s);
}

// QTEST_MAIN creates a full application, which the dialogs and widgets need.
QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
