/*
 * Tests the room settings in two places: the room dialog TForm3, opened directly over a seeded
 * database, and the room list in the main window's settings tab. Helpers create rooms in batches
 * of floors crossed with room ranges, lodge residents and rebuild occupancy. A dump of every table
 * a room touches is taken before an action, so a refusal can be shown to have written nothing.
 * Edits go through EditDialog, which fills the dialog from the stored room, and the results are
 * read back with SQL.
 */
#include "app/mainwindow.h"
#include "core/equipment.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/occupancy.h"
#include "rooms/roomdialog.h"
#include "rooms/roomstore.h"
#include "rooms/roomtexts.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The rules that keep the rooms an office can trust: refused edits write nothing, edits keep what they do
// not touch, rooms with residents are neither shrunk below them nor deleted.
namespace {

// The login given to every dialog here. Edits that change a reading record its name, admin, unlike
// the clerk name that createBlock stores.
const LoginState adminLogin{QStringLiteral("admin"), 1, 1};

// Creates one room for each pair of floor and room taken from the two range texts. For example,
// floors '2' and rooms '1-2' give 201 and 202. Each room gets an initial reading with sf 10 and df
// 20 and the counts {1, 2}, recorded under operatorName.
void createBlock(const QSqlDatabase &db, const QString &floors, const QString &rooms, int beds = 2,
                 const QString &operatorName = QStringLiteral("clerk"))
{
    RoomDetails details;
    details.louhao = QStringLiteral("1");
    details.biaopei = beds;
    details.readingDate = QDateTime(QDate(2016, 2, 1), QTime(0, 0));
    details.sf = QStringLiteral("10");
    details.df = QStringLiteral("20");
    details.counts = {1, 2};
    details.operatorName = operatorName;
    createRooms(db, details, batchRooms(parseRange(floors), parseRange(rooms)));
}

int roomId(const QSqlDatabase &db, const QString &number)
{
    return scalar(db, QStringLiteral("select id from fjset where fangjianhao='%1'").arg(number)).toInt();
}

// Inserts one ryxx row per name with the room's location copied in, then rebuilds occupancy after
// the batch so sgxx agrees. A date in tfsj marks the whole batch as checked out.
void lodge(const QSqlDatabase &db, const QString &number, const QStringList &names, bool checkedOut = false)
{
    for (const QString &name : names)
        runChange(
            db,
            QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,tfsj) "
                           "select id,:name,louhao,louceng,fangjianhao,:tfsj from fjset where "
                           "fangjianhao=:number"),
            {{QStringLiteral("name"), name},
             {QStringLiteral("number"), number},
             {QStringLiteral("tfsj"), checkedOut ? QStringLiteral("2016-03-01 00:00:00.000") : QString()}});
    rebuildOccupancy(db);
}

// Every row of the tables a room touches, to prove that nothing was written.
QString dump(const QSqlDatabase &db)
{
    QStringList rows;
    // Every listed table is ordered by rowid, and each line starts with its table's name, so rows
    // from different tables stay apart.
    for (const char *table : {"fjset", "fangjianshebei", "shuidianfei", "ryxx", "sgxx"}) {
        QSqlQuery q =
            runSelect(db, QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows.join(QLatin1Char('\n'));
}

QLineEdit *lineEdit(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QLineEdit *>(name);
}

// The room dialog in edit mode over one stored room, filled as the room list fills it.
struct EditDialog
{
    std::unique_ptr<TForm3> dialog;
    // Sets edit mode and the room id, then the fields, then the stored reading and counts from
    // storedRoomExtras, so the dialog starts from the saved values. show() makes it visible, which
    // save() later reads as success.
    EditDialog(const QSqlDatabase &db, int id, const QString &floor, const QString &room, const QString &beds)
        : dialog(std::make_unique<TForm3>(db, adminLogin))
    {
        dialog->setMode(TForm3::Mode::Edit);
        dialog->setRoomId(id);
        dialog->setRoom(QStringLiteral("1"), floor, room, beds);
        const StoredRoomExtras extras = storedRoomExtras(db, QString::number(id));
        dialog->setReading(extras.readingDate, extras.sf, extras.df);
        dialog->setCounts(extras.counts);
        dialog->show();
    }
    void set(const QString &name, const QString &text) { lineEdit(dialog.get(), name)->setText(text); }
    // Presses 保 存 expecting a refusal: answers its message and returns its text.
    QString saveRefused()
    {
        // The answer is armed before the click since the refusal box opens inside it. A save that
        // raised no box returns <no message> and fails the comparison.
        auto seen = answerModal(QStringLiteral("确定"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
        return seen->answered ? seen->text : QStringLiteral("<no message>");
    }
    // Presses 保 存 expecting the save: the dialog closes without a message.
    bool save()
    {
        // The dialog hides only after a successful save, so its visibility is the result.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
        return !dialog->isVisible();
    }
};

// Starts the main window with the default login and opens the settings tab through RzMenuButton3.
// A failed start returns the null pointer unchanged, so callers must check it.
std::unique_ptr<TForm1> openSettings(TestFolder &folder)
{
    auto window = startMainWindow(folder);
    if (window)
        window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
    return window;
}

DataGrid *roomGrid(QWidget *window)
{
    return window->findChild<DataGrid *>(QStringLiteral("DBGridEh3"));
}

} // namespace

class TestDataRulesRooms : public QObject
{
    Q_OBJECT
private slots:
    void editRefusals_data();
    void editRefusals();
    void countBounds_data();
    void countBounds();
    void editKeepsUnknownColumns();
    void initialReadingOperator_data();
    void initialReadingOperator();
    void deleteRoom_data();
    void deleteRoom();
    void decimalAmountsInDialog_data();
    void decimalAmountsInDialog();
    void roomListShowsDecimals();
};

// Every row edits room 201 of a block holding 201 and 202, with two residents lodged and one
// checked out. Room 2 on floor 2 would be 202, which is taken. Beds 1 is below the 2 still lodged;
// the checked-out resident is not counted. 10000 and the overflowing 99999999999 both get the
// count message for 0 to 9999. Amounts allow at most 4 decimals and must stay below 10^12.
void TestDataRulesRooms::editRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString count = QStringLiteral("不是有效的数量（0 到 9999 的整数）！");
    QTest::newRow("room of another") << u"fangjianhao"_qs << u"2"_qs << u"房间已存在！1 2楼 202"_qs;
    QTest::newRow("floor range") << u"louceng"_qs << u"1-3"_qs
                                 << u"楼层“1-3”不是有效的楼层（修改时只能是一个楼层，例如 3）"_qs;
    QTest::newRow("room range") << u"fangjianhao"_qs << u"1-3"_qs
                                << u"房间“1-3”不是有效的房间号（修改时只能是一个房间号，例如 5）"_qs;
    QTest::newRow("room of letters") << u"fangjianhao"_qs << u"A1"_qs
                                     << u"房间“A1”不是有效的房间号（修改时只能是一个房间号，例如 5）"_qs;
    QTest::newRow("floor of letters")
        << u"louceng"_qs << u"二"_qs << u"楼层“二”不是有效的楼层（修改时只能是一个楼层，例如 3）"_qs;
    QTest::newRow("beds below lodged")
        << u"biaopei"_qs << u"1"_qs << u"标配人数1少于该房间已入住的2人，请先办理退房！"_qs;
    QTest::newRow("beds negative") << u"biaopei"_qs << u"-3"_qs << u"标配人数“-3”"_qs + count;
    QTest::newRow("no beds") << u"biaopei"_qs << u"0"_qs << u"标配人数不能为 0，请输入房间的床位数！"_qs;
    QTest::newRow("beds too many") << u"biaopei"_qs << u"10000"_qs << u"标配人数“10000”"_qs + count;
    QTest::newRow("count negative") << u"ds"_qs << u"-3"_qs << u"电视“-3”"_qs + count;
    QTest::newRow("count overflowing") << u"drh"_qs << u"99999999999"_qs << u"电热壶“99999999999”"_qs + count;
    const QString amount =
        QStringLiteral("不是有效的数字（不小于 0、小于 10^12、最多 4 位小数，例如 12.75）！");
    QTest::newRow("water negative") << u"sf"_qs << u"-1"_qs << u"水量“-1”"_qs + amount;
    QTest::newRow("water of five decimals") << u"sf"_qs << u"1.23456"_qs << u"水量“1.23456”"_qs + amount;
    QTest::newRow("electricity too large")
        << u"df"_qs << u"1000000000000"_qs << u"电量“1000000000000”"_qs + amount;
}

void TestDataRulesRooms::editRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    createBlock(db, QStringLiteral("2"), QStringLiteral("1-2"));
    lodge(db, QStringLiteral("201"), {QStringLiteral("张三"), QStringLiteral("李四")});
    lodge(db, QStringLiteral("201"), {QStringLiteral("王五")}, true);
    const QString before = dump(db);

    EditDialog edit(db, roomId(db, QStringLiteral("201")), QStringLiteral("2"), QStringLiteral("1"),
                    QStringLiteral("2"));
    edit.set(field, text);
    QCOMPARE(edit.saveRefused(), message);
    // A refusal keeps the dialog open and leaves every table as dumped.
    QVERIFY(edit.dialog->isVisible());
    QCOMPARE(dump(db), before);
}

void TestDataRulesRooms::countBounds_data()
{
    QTest::addColumn<QString>("beds");
    QTest::addColumn<QString>("ds");
    QTest::addColumn<QString>("stored");
    // 9999 is the largest count accepted and a blank count is stored as NULL. A plus sign and
    // leading zeros still read as whole numbers: '+0002' is stored as 2 and '007' as 7.
    QTest::newRow("upper bound") << u"9999"_qs << u"9999"_qs << u"9999|9999"_qs;
    QTest::newRow("one bed, blank count") << u"1"_qs << QString() << u"1|NULL"_qs;
    QTest::newRow("plus sign and zeros") << u"+0002"_qs << u"007"_qs << u"2|7"_qs;
}

void TestDataRulesRooms::countBounds()
{
    QFETCH(QString, beds);
    QFETCH(QString, ds);
    QFETCH(QString, stored);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    // Without setMode the dialog saves a new room, as the single fjset row joined to its
    // fangjianshebei row shows.
    TForm3 dialog(db, adminLogin);
    dialog.show();
    dialog.setRoom(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), beds);
    lineEdit(&dialog, QStringLiteral("ds"))->setText(ds);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(scalar(db, QStringLiteral("select f.biaopei||'|'||coalesce(e.ds,'NULL') from fjset f join "
                                       "fangjianshebei e on e.fj_id=f.id"))
                 .toString(),
             stored);
}

void TestDataRulesRooms::editKeepsUnknownColumns()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    createBlock(db, QStringLiteral("2"), QStringLiteral("1"));
    // Columns a newer version of the program may have added.
    for (const char *table : {"fjset", "fangjianshebei", "shuidianfei"}) {
        runChange(db, QStringLiteral("alter table %1 add column note text").arg(QLatin1String(table)));
        runChange(db, QStringLiteral("update %1 set note='kept'").arg(QLatin1String(table)));
    }
    // The ids of the reading and equipment rows are taken before the edit, so the checks show
    // these rows were updated in place, not replaced.
    const int id = roomId(db, QStringLiteral("201"));
    const int readingId = scalar(db, QStringLiteral("select id from shuidianfei")).toInt();
    const int equipmentRow = scalar(db, QStringLiteral("select rowid from fangjianshebei")).toInt();

    EditDialog edit(db, id, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"));
    edit.set(QStringLiteral("fangjianhao"), QStringLiteral("9"));
    edit.set(QStringLiteral("biaopei"), QStringLiteral("3"));
    edit.set(QStringLiteral("sf"), QStringLiteral("11.5"));
    edit.set(QStringLiteral("ds"), QStringLiteral("4"));
    QVERIFY(edit.save());

    // Room 9 on floor 2 is stored as 209. Every note column still reads 'kept', and df stays 20
    // and xyj stays 2, because only sf and ds were typed.
    QCOMPARE(
        scalar(db,
               QStringLiteral("select fangjianhao||'|'||biaopei||'|'||note from fjset where id=%1").arg(id))
            .toString(),
        u"209|3|kept"_qs);
    QCOMPARE(scalar(db, QStringLiteral("select id||'|'||sf||'|'||df||'|'||note from shuidianfei")).toString(),
             QStringLiteral("%1|11.5|20|kept").arg(readingId));
    QCOMPARE(scalar(db, QStringLiteral("select rowid||'|'||ds||'|'||xyj||'|'||note from fangjianshebei"))
                 .toString(),
             QStringLiteral("%1|4|2|kept").arg(equipmentRow));
    // Exactly one reading row and one equipment row remain, so the edit added none.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from shuidianfei")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from fangjianshebei")).toInt(), 1);
}

void TestDataRulesRooms::initialReadingOperator_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("reading");
    // czy of the initial reading keeps clerk when only the beds change. It becomes admin once sf
    // or the reading day changes.
    QTest::newRow("only the beds change")
        << u"biaopei"_qs << u"3"_qs << QDate(2016, 2, 1) << u"clerk|10|20|2016-02-01 00:00:00.000"_qs;
    QTest::newRow("water changes") << u"sf"_qs << u"12"_qs << QDate(2016, 2, 1)
                                   << u"admin|12|20|2016-02-01 00:00:00.000"_qs;
    QTest::newRow("day changes") << u"biaopei"_qs << u"2"_qs << QDate(2016, 2, 3)
                                 << u"admin|10|20|2016-02-03 00:00:00.000"_qs;
}

void TestDataRulesRooms::initialReadingOperator()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, reading);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    createBlock(db, QStringLiteral("2"), QStringLiteral("1"));
    EditDialog edit(db, roomId(db, QStringLiteral("201")), QStringLiteral("2"), QStringLiteral("1"),
                    QStringLiteral("2"));
    edit.set(field, text);
    // setReading gets the dialog's own sf and df texts, so only the reading date changes here
    // while the typed field stays as set.
    edit.dialog->setReading(QDateTime(date, QTime(0, 0)),
                            lineEdit(edit.dialog.get(), QStringLiteral("sf"))->text(),
                            lineEdit(edit.dialog.get(), QStringLiteral("df"))->text());
    QVERIFY(edit.save());
    QCOMPARE(scalar(db, QStringLiteral("select czy||'|'||sf||'|'||df||'|'||sfpcrq from shuidianfei where "
                                       "csbz='初始'"))
                 .toString(),
             reading);
}

void TestDataRulesRooms::deleteRoom_data()
{
    QTest::addColumn<QStringList>("lodged");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty room") << QStringList() << QString();
    // Two residents are all named in the refusal. Of seven, the first five are named, then 等 and
    // the total of 7.
    QTest::newRow("two residents") << QStringList{u"张三"_qs, u"李四"_qs}
                                   << u"该房间还有入住人员：张三、李四，共2人，不能删除！"_qs;
    QTest::newRow("seven residents") << QStringList{u"甲"_qs, u"乙"_qs, u"丙"_qs, u"丁"_qs,
                                                    u"戊"_qs, u"己"_qs, u"庚"_qs}
                                     << u"该房间还有入住人员：甲、乙、丙、丁、戊 等，共7人，不能删除！"_qs;
}

void TestDataRulesRooms::deleteRoom()
{
    QFETCH(QStringList, lodged);
    QFETCH(QString, refusal);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    createBlock(db, QStringLiteral("1"), QStringLiteral("1"), 9);
    // A resident who checked out never keeps a room.
    lodge(db, QStringLiteral("101"), {QStringLiteral("赵六")}, true);
    lodge(db, QStringLiteral("101"), lodged);
    auto window = openSettings(folder);
    QVERIFY(window);
    const QString before = dump(db);

    // Only the confirmation needs its default button read, so the two paths arm different steps.
    // Either way, the first box seen is the question or the refusal, and the last must have been
    // answered.
    QList<std::shared_ptr<ModalSeen>> seen;
    QString defaultButton;
    if (refusal.isEmpty()) {
        answerModals(QList<ModalStep>{{QStringLiteral("确定"),
                                       [&defaultButton](QWidget *box) {
                                           defaultButton =
                                               qobject_cast<QMessageBox *>(box)->defaultButton()->text();
                                       }}},
                     &seen);
    } else {
        answerModals(QStringList{QStringLiteral("确定")}, &seen);
    }
    window->findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
    QVERIFY(seen.last()->answered);
    if (refusal.isEmpty()) {
        QCOMPARE(seen.first()->text, QStringLiteral("请确认要删除房间 1 1楼 101！？"));
        // Enter alone never deletes.
        QCOMPARE(defaultButton, QStringLiteral("取消"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from fjset")).toInt(), 0);
        // The occupancy lost the room in the same step.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from sgxx")).toInt(), 0);
        // The grid drops the row on delete and keeps it on a refusal, so the list matches fjset.
        QCOMPARE(roomGrid(window.get())->shownRowCount(), 0);
    } else {
        QCOMPARE(seen.first()->text, refusal);
        QCOMPARE(dump(db), before);
        QCOMPARE(roomGrid(window.get())->shownRowCount(), 1);
    }
}

void TestDataRulesRooms::decimalAmountsInDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    // Letters are dropped from the typed text, and the value read after focus leaves is grouped by
    // thousands. '1a2.5' shows 12.5, and '1234.5' shows 1,234.5 yet is stored as 1234.5.
    QTest::newRow("fraction") << u"12.75"_qs << u"12.75"_qs << u"12.75"_qs;
    QTest::newRow("grouped fraction") << u"1234.5"_qs << u"1,234.5"_qs << u"1234.5"_qs;
    QTest::newRow("four decimals") << u"0.0001"_qs << u"0.0001"_qs << u"0.0001"_qs;
    QTest::newRow("letters dropped") << u"1a2.5"_qs << u"12.5"_qs << u"12.5"_qs;
}

void TestDataRulesRooms::decimalAmountsInDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    TForm3 dialog(db, adminLogin);
    dialog.show();
    // setFocus moves focus only inside an active window, so the test waits for activation before
    // typing.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.setRoom(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"));
    QLineEdit *water = lineEdit(&dialog, QStringLiteral("sf"));
    water->setFocus();
    QTest::keyClicks(water, typed);
    lineEdit(&dialog, QStringLiteral("df"))->setFocus();
    QCOMPARE(water->text(), shown);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The stored value is compared as a number, so the text form of sf does not matter.
    QCOMPARE(scalar(db, QStringLiteral("select sf from shuidianfei")).toDouble(), stored.toDouble());
}

void TestDataRulesRooms::roomListShowsDecimals()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    createBlock(db, QStringLiteral("1"), QStringLiteral("1"));
    runChange(db, QStringLiteral(
                      "insert into shuidianfei(fj_id,sf,df,csbz) select id,15.5,0.25,'月度' from fjset"));
    auto window = openSettings(folder);
    QVERIFY(window);
    DataGrid *grid = roomGrid(window.get());
    const QAbstractItemModel *model = grid->view()->model();
    // The list shows the initial and monthly readings added together: 10 + 15.5 = 25.5 and 20 +
    // 0.25 = 20.25.
    QCOMPARE(model->index(0, grid->columnOf(QStringLiteral("sf"))).data().toString(), QStringLiteral("25.5"));
    QCOMPARE(model->index(0, grid->columnOf(QStringLiteral("df"))).data().toString(),
             QStringLiteral("20.25"));
}

QTEST_MAIN(TestDataRulesRooms)
#include "tst_datarules_rooms.moc"
