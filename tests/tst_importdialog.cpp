/*
 * Checks the import dialog for residents and rooms. Each test writes a file into a TestFolder in a
 * chosen encoding and opens it through ImportDialog. It then reads the preview grid's table by
 * field before and after importing and checks the rows written to the database with SQL. Messages
 * and nested dialogs are answered in order by answerModals, whose steps can run a function on the
 * dialog before pressing a button. The recorded seen list is then checked by position.
 */
#include "app/mainwindow.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "importing/csvreader.h"
#include "importing/importdialog.h"
#include "importing/importkind.h"
#include "importing/xlsxreader.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void previewThenImport();
    void mappingWhenTitlesAreUnknown();
    void encodingOverride();
    void templateAndRejectedRows();
    void pageOpensTheDialog();
    void roomsFromTheSettingsPage();
};

namespace {

// A failing QVERIFY returns from this helper only; the calling test goes on and fails at its later
// checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Encodes text as GB18030 so a test can write a file that is not UTF-8.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// A list in GB18030, titles in another order with an extra column and an empty row: three good rows, one
// for a room that does not exist, one duplicate.
const QString listText = u"备注,房号,楼层,楼号,姓名,手机\r\n"
                         "新生,101,1楼,1号楼,张三,13800000001\r\n"
                         ",,,,,\r\n"
                         ",102,1楼,1号楼,李四,13800000002\r\n"
                         ",999,1楼,1号楼,王五,13800000003\r\n"
                         ",101,1楼,1号楼,张三,13800000004\r\n"
                         ",101,1楼,1号楼,赵六,\r\n"_s;

// Only rooms 101 and 102 exist, so a row for 999 is rejected.
void seedRooms(const QSqlDatabase &db)
{
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"102"_s, 4);
}

// Reads the grid's underlying table row by row by field name, independent of what is shown.
QStringList column(const DataGrid *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->table()->rowCount(); ++r)
        out << grid->table()->text(r, field);
    return out;
}

QLabel *summary(const ImportDialog &dialog)
{
    return dialog.findChild<QLabel *>(u"previewSummary"_s);
}

} // namespace

void TestImportDialog::previewThenImport()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    const QString path = folder.path() + u"/名单.csv"_s;
    writeFile(path, gb18030(listText));
    ImportDialog dialog(residentImportKind(db, u"管理员"_s));
    dialog.show();
    QVERIFY(dialog.openFile(path));

    const DataGrid *grid = dialog.previewGrid();
    // The title row is file row 1 and the empty row 3 is skipped, so the preview lists rows 2, 4,
    // 5, 6 and 7. Row 6 repeats row 2's name and room with another phone and is rejected as the
    // same person.
    QCOMPARE(column(grid, u"hang"_s), (QStringList{u"2"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));
    QCOMPARE(column(grid, u"jieguo"_s),
             (QStringList{u"可导入"_s, u"可导入"_s, u"没有该房间号"_s, u"与第2行是同一人"_s, u"可导入"_s}));
    QCOMPARE(column(grid, u"xingming"_s),
             (QStringList{u"张三"_s, u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s}));
    // The file has no column for this field, so the grid has none either.
    QCOMPARE(grid->columnOf(u"bumen"_s), -1); // no column for it: not shown
    QCOMPARE(summary(dialog)->text(), u"共5行：可导入3行，不能导入2行。"_s);
    // Previewing writes nothing.
    QCOMPARE(scalarInt(db, u"select count(*) from ryxx"_s), 0);

    QList<std::shared_ptr<ModalSeen>> seen;
    // Confirms the import, then declines saving the rejected rows as a file.
    answerModals({u"确定"_s, u"取消"_s}, &seen);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"importButton"_s), Qt::LeftButton);
    QCOMPARE(seen.at(0)->text, u"确定导入3行人员吗？\n另有2行不能导入，将不会写入。"_s);
    QCOMPARE(seen.at(1)->text,
             u"已导入3行人员。\n有2行未导入。是否把未导入的行另存为CSV文件，改正后再导入？"_s);
    QCOMPARE(selectTexts(db, u"select xingming||coalesce(moblie,'')||dengjiren from ryxx order by id"_s),
             (QStringList{u"张三13800000001管理员"_s, u"李四13800000002管理员"_s, u"赵六管理员"_s}));
    // The three imported people are counted in the rooms' occupancy.
    QCOMPARE(scalarInt(db, u"select sum(dangqianren) from sgxx"_s), 3);
    QCOMPARE(column(grid, u"jieguo"_s),
             (QStringList{u"已导入"_s, u"已导入"_s, u"没有该房间号"_s, u"与第2行是同一人"_s, u"已导入"_s}));
    // Import is disabled once done, so the rows cannot be written twice.
    QVERIFY(!dialog.findChild<QPushButton *>(u"importButton"_s)->isEnabled());
}

// Titles the matching does not know: the operator is told which are missing and picks the columns.
void TestImportDialog::mappingWhenTitlesAreUnknown()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    const QString path = folder.path() + u"/list.csv"_s;
    writeFile(path, u"甲,乙,丙,丁\n1号楼,1楼,101,孙七\n"_s.toUtf8());
    ImportDialog dialog(residentImportKind(db, u"管理员"_s));
    dialog.show();
    // Combo index minus one gives the file column: index 1 maps louhao to column 0 and index 4
    // maps xingming to column 3.
    const auto pick = [](QWidget *mapping) {
        const QList<QPair<const char *, int>> choices = {
            {"map_louhao", 1}, {"map_louceng", 2}, {"map_fangjianhao", 3}, {"map_xingming", 4}};
        for (const auto &[name, index] : choices)
            mapping->findChild<QComboBox *>(QString::fromLatin1(name))->setCurrentIndex(index);
    };
    QList<std::shared_ptr<ModalSeen>> seen;
    // The first step answers the missing-titles message; the second runs pick in the mapping
    // dialog and confirms it.
    answerModals(QList<ModalStep>{{u"确定"_s, {}}, {u"确定"_s, pick}}, &seen);
    QVERIFY(dialog.openFile(path));
    QCOMPARE(seen.at(0)->text,
             u"文件第一行的标题中没有找到“姓名”、“楼号”、“楼层”、“房间”，请指定对应的列。"_s);
    QCOMPARE(seen.at(1)->objectName, u"columnMappingDialog"_s);
    // The mapping lists the file column of each field in the template's title order, with -1 for a
    // field not mapped.
    QCOMPARE(dialog.mapping(), (ColumnMapping{3, -1, -1, -1, 0, 1, 2, -1, -1}));
    QCOMPARE(column(dialog.previewGrid(), u"jieguo"_s), QStringList{u"可导入"_s});

    // Two fields on one column are refused in the mapping dialog, which stays open.
    const auto twice = [](QWidget *mapping) {
        mapping->findChild<QComboBox *>(u"map_bumen"_s)->setCurrentIndex(1);
    };
    // Maps bumen to column 0, already taken by louhao, answers the refusal, then cancels the
    // mapping dialog.
    answerModals(QList<ModalStep>{{u"确定"_s, twice}, {u"确定"_s, {}}, {u"取消"_s, {}}}, &seen);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"mappingButton"_s), Qt::LeftButton);
    QCOMPARE(seen.at(1)->text, u"“部门”和“楼号”选了同一列，请改正。"_s);
    // Cancelling keeps the mapping from before.
    QCOMPARE(dialog.mapping(), (ColumnMapping{3, -1, -1, -1, 0, 1, 2, -1, -1}));
}

// A file that is valid UTF-8 is read as such; the operator's GB18030 reads it again the other way.
void TestImportDialog::encodingOverride()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    const QString path = folder.path() + u"/list.csv"_s;
    writeFile(path, u"姓名,楼号,楼层,房间\n中文,1号楼,1楼,101\n"_s.toUtf8());
    ImportDialog dialog(residentImportKind(db, u"管理员"_s));
    dialog.show();
    QVERIFY(dialog.openFile(path));
    QCOMPARE(column(dialog.previewGrid(), u"xingming"_s), QStringList{u"中文"_s});
    auto *box = dialog.findChild<QComboBox *>(u"encodingBox"_s);
    // The entries carry the encoding as int data, so it is found by value.
    box->setCurrentIndex(box->findData(int(CsvEncoding::Gb18030)));
    // The titles no longer match read as GB18030: the mapping dialog comes up, and is cancelled.
    answerModals({u"确定"_s, u"取消"_s});
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand.
    emit box->activated(box->currentIndex());
    // With the mapping cancelled, the preview is empty and nothing can be imported.
    QCOMPARE(dialog.previewGrid()->table()->rowCount(), 0);
    QVERIFY(!dialog.findChild<QPushButton *>(u"importButton"_s)->isEnabled());
}

void TestImportDialog::templateAndRejectedRows()
{
    TestFolder folder;
    QSqlDatabase db = folder.db();
    seedRooms(db);
    ImportDialog dialog(residentImportKind(db, u"管理员"_s));
    const QString templatePath = folder.path() + u"/模板.xlsx"_s;
    // The template holds the titles alone, in the order the mapping uses, with no rows.
    QVERIFY(dialog.exportTemplate(templatePath));
    const SheetResult blank = readXlsx(templatePath);
    QVERIFY(blank.read());
    QCOMPARE(blank.table.titles, (QStringList{u"姓名"_s, u"性别"_s, u"手机"_s, u"部门"_s, u"楼号"_s,
                                              u"楼层"_s, u"房间"_s, u"身份证"_s, u"入住时间"_s}));
    QVERIFY(blank.table.rows.isEmpty());

    const QString path = folder.path() + u"/名单.csv"_s;
    writeFile(path, gb18030(listText));
    QVERIFY(dialog.openFile(path));
    const QString rejected = folder.path() + u"/未导入.csv"_s;
    // Only the two rejected rows are saved, each led by its row number and reason, then the file's
    // own columns in the file's order.
    QVERIFY(dialog.saveRejected(rejected));
    const SheetResult back = readCsv(rejected);
    QVERIFY(back.read());
    QCOMPARE(back.table.titles, (QStringList{u"行号"_s, u"原因"_s, u"备注"_s, u"房号"_s, u"楼层"_s, u"楼号"_s,
                                             u"姓名"_s, u"手机"_s}));
    QCOMPARE(back.table.rows.size(), 2);
    // Row 5 is the room 999 row, its empty remark kept as an empty field.
    QCOMPARE(back.table.rows.at(0).texts(), (QStringList{u"5"_s, u"没有该房间号"_s, u""_s, u"999"_s, u"1楼"_s,
                                                         u"1号楼"_s, u"王五"_s, u"13800000003"_s}));
    QCOMPARE(back.table.rows.at(1).texts().at(1), u"与第2行是同一人"_s);
}

void TestImportDialog::pageOpensTheDialog()
{
    ResidentsSession session;
    session.start();
    // Closing the dialog is enough; the check is that the button opened a dialog named
    // importDialog.
    auto seen = answerModal(u"关闭"_s);
    session.click("importResidentsButton");
    QVERIFY(seen->answered);
    QCOMPARE(seen->objectName, u"importDialog"_s);
}

// The settings page's 导入: a rooms list imported through the dialog, the room list shows the new rooms.
void TestImportDialog::roomsFromTheSettingsPage()
{
    TestFolder folder;
    folder.addAccount(u"admin"_s, u"secret"_s, 1, 1);
    const QString path = folder.path() + u"/rooms.csv"_s;
    // The third data row repeats the second, so two rooms can be imported and one cannot.
    writeFile(
        path,
        u"楼号,楼层,房间,标配人数,空调\n9号楼,1,101,4,1\n9号楼,1,102,2,1\n9号楼,1,102,2,1\n"_s.toUtf8());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(u"RzMenuButton3"_s)->click();
    // Runs inside the import dialog, which is titled for rooms, and opens the file there before
    // its import button is pressed.
    const auto open = [&path](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), u"导入房间"_s);
        QVERIFY(qobject_cast<ImportDialog *>(dialog)->openFile(path));
    };
    QList<std::shared_ptr<ModalSeen>> seen;
    // Steps in order: open and import, confirm, decline saving the rejected row, close the dialog.
    answerModals(
        QList<ModalStep>{{u"导入可导入的行"_s, open}, {u"确定"_s, {}}, {u"取消"_s, {}}, {u"关闭"_s, {}}},
        &seen);
    window->findChild<QPushButton *>(u"importRoomsButton"_s)->click();
    QCOMPARE(seen.at(1)->text, u"确定导入2行房间吗？\n另有1行不能导入，将不会写入。"_s);
    QVERIFY(seen.at(3)->answered);
    QSqlDatabase db = folder.db();
    // The floor typed as 1 is stored as 1楼, next to the room number and the count from the file.
    QCOMPARE(selectTexts(db, u"select louceng||fangjianhao||biaopei from fjset order by id"_s),
             (QStringList{u"1楼1014"_s, u"1楼1022"_s}));
    // The room list shows both new rooms once the dialog is closed.
    const auto *list = window->findChild<QWidget *>(u"roomListPanel"_s)->findChild<DataGrid *>();
    QCOMPARE(list->shownRowCount(), 2);
}

QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
