/*
 * Tests the printing of lists: parsing report templates, rendering rows to PDF, and printing from
 * the application's list pages. Helpers seed a temporary folder's database and open pages through
 * their menu buttons. Printed output is read back with pdftotext, so checks rest on where and how
 * often words appear in the text. A click that opens a modal dialog blocks in that dialog's own
 * event loop, so each such test schedules a timer before the click, and the timer polls
 * QApplication::activeModalWidget to drive the dialog. Each private slot is one test, and a slot
 * with a _data companion runs once per row.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "printpreview.h"
#include "report/gridreport.h"
#include "report/reportpreview.h"
#include "report/reportrenderer.h"
#include "report/reporttemplate.h"
#include "residents/residentspage.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Field names passed to parseReportTemplate and loadReportTemplate as the residents' known fields;
// a column naming any other field, as "xingmin" or "chuang" below, must fail as an unknown field.
const QStringList residentFields = {
    u"id"_s,        u"fj_id"_s,  u"xingming"_s, u"sex"_s,         u"old"_s,       u"moblie"_s,
    u"bumen"_s,     u"louhao"_s, u"louceng"_s,  u"fangjianhao"_s, u"chuanghao"_s, u"ruzhushijian"_s,
    u"dengjiren"_s, u"tfsj"_s,   u"pict"_s,     u"sfz"_s,         u"rzsj"_s,      u"zt"_s};

// Read from the source tree through QUORVEL_SOURCE_DIR, so the tests check the template as shipped
// rather than a copy.
QString shippedTemplatePath()
{
    return QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(u"resources/ryb.apt"_s);
}

// The PDF's text as pdftotext lays it out.
QString pdfText(const QString &pdf)
{
    // -layout keeps the page's columns side by side, so a table row stays on one line; "-" sends
    // the text to standard output.
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // waitForFinished also returns false when the program cannot start. In that case, and on
    // timeout or a non-zero exit, a marker is returned that contains none of the words the tests
    // look for, so the checks fail with the marker in their message.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return u"<pdftotext failed>"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Positions of the names in the text; -1 for a name that is missing.
QList<qsizetype> positions(const QString &text, const QStringList &names)
{
    // indexOf gives the first occurrence only, so order checks on these positions assume each name
    // appears once; rendersPagesToPdf also counts each name to make sure of that.
    QList<qsizetype> at;
    for (const QString &name : names)
        at << text.indexOf(name);
    return at;
}

// Residents of floor 1楼 with an identity number; no room has their texts.
void addListed(const QSqlDatabase &db, const QString &name, const QString &louhao, const QString &fangjianhao,
               const QString &tfsj = QString())
{
    addResident(db, name, louhao, u"1楼"_s, fangjianhao, tfsj, u"110101199001011234"_s);
}

// The residents page opened from the menu, printing through the folder's templates.
ResidentsPage *residentsPage(TForm1 &window, const TestFolder &folder)
{
    // The template folder is set before the page is opened, so its print button looks for ryb.apt
    // in the test folder.
    auto *page = window.findChild<ResidentsPage *>(u"TabSheet3"_s);
    page->setTemplateFolder(folder.path());
    window.findChild<QToolButton *>(u"RzMenuButton2"_s)->click();
    return page;
}

// Rooms in two buildings with their occupancy, readings and equipment.
void addRoomLists(QSqlDatabase db)
{
    // Three rooms: two in building 1 with occupants and one in building 2 that is empty. Filtering
    // on building 1 therefore drops 0201, and the unfiltered equipment list has three rooms.
    const struct
    {
        const char16_t *louhao;
        const char16_t *fangjianhao;
        int people;
        const char16_t *names;
        int water;
    } rooms[] = {
        {u"1", u"0101", 2, u"甲一,乙二", 12}, {u"1", u"0102", 1, u"丙三", 7}, {u"2", u"0201", 0, u"", 30}};
    // id runs 1, 2, 3. The same value is the fjset id and the fj_id of the other three tables,
    // which ties each room's rows together.
    int id = 0;
    for (const auto &room : rooms) {
        ++id;
        const SqlParams p = {{u"id"_s, id},
                             {u"louhao"_s, QString::fromUtf16(room.louhao)},
                             {u"fangjianhao"_s, QString::fromUtf16(room.fangjianhao)},
                             {u"people"_s, room.people},
                             {u"names"_s, QString::fromUtf16(room.names)},
                             {u"water"_s, room.water}};
        // Every room is on floor 1楼 with biaopei 4, which matches biaopeiren in sgxx.
        runChange(db,
                  u"insert into fjset(id,louhao,louceng,fangjianhao,biaopei) "
                  "values(:id,:louhao,'1楼',:fangjianhao,4)"_s,
                  p);
        runChange(db,
                  u"insert into sgxx(fj_id,louhao,louceng,fangjianhao,dangqianren,biaopeiren,peop) "
                  "values(:id,:louhao,'1楼',:fangjianhao,:people,4,:names)"_s,
                  p);
        // The amount is computed in SQL: room 0101 has water 12, so its shuifeijine is 24. The
        // readings date is the one the readings list is expected to print.
        runChange(db,
                  u"insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,csbz,czy) "
                  "values(:id,'2016-02-13 00:00:00.000',:water,25,:water*2,50,'1','管理员')"_s,
                  p);
        // drc takes the room's people count, so the equipment row for 0102 gets 1 and the one for
        // 0201 gets 0.
        runChange(db,
                  u"insert into fangjianshebei(fj_id,ds,xyj,kt,drc,src,zz,yz,td,yg,dh,scc,drh) "
                  "values(:id,1,0,1,:people,0,1,2,1,1,0,0,1)"_s,
                  p);
    }
}

// Same lookup as shippedTemplatePath, for any file in resources.
QString shippedTemplate(const QString &fileName)
{
    return QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(u"resources/"_s + fileName);
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void parseTemplate_data();
    void parseTemplate();
    void shippedTemplateIsValid();
    void footerPlaceholders();
    void rendersPagesToPdf();
    void printsFilteredSortedList();
    void longListAsksFirst();
    void printSaysWhyNot_data();
    void printSaysWhyNot();
    void brokenTemplateNamesLine();
    void shippedListTemplatesAreValid_data();
    void shippedListTemplatesAreValid();
    void printsEachList_data();
    void printsEachList();
    void savesPdfFromPreview();
};

// Columns: the raw file bytes; whether parsing succeeds; the line the error is reported on (0 on
// success or when no single line is at fault); and a text the error must contain.
void TestPrinting::parseTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("errorPart");
    // Key, then field | title | width in millimetres; the success check reads this width back as
    // 20.0.
    const QByteArray column = "column: xingming | 姓名 | 20\n";
    QTest::newRow("one column") << column << true << 0 << QString();
    QTest::newRow("comments and blanks")
        << QByteArray("# note\n\n   # indented\n" + column) << true << 0 << QString();
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" + column) << true << 0 << QString();
    // Full-width colon and bar, a CRLF line end and a fourth part giving the alignment all parse
    // to the same column.
    QTest::newRow("full-width colon and bar")
        << QByteArray("column：xingming｜姓名｜20｜left\r\n") << true << 0 << QString();
    // A file with no column fails as a whole, so the line is 0.
    QTest::newRow("no column") << QByteArray("title: 名单\n") << false << 0 << u"column"_s;
    QTest::newRow("unknown key") << QByteArray(column + "colour: red\n") << false << 2 << u"colour"_s;
    QTest::newRow("no colon") << QByteArray(column + "\n\ntitle 名单\n") << false << 4 << u"名称: 值"_s;
    QTest::newRow("unknown field") << QByteArray("column: xingmin | 姓名 | 20\n") << false << 1
                                   << u"xingmin"_s;
    QTest::newRow("width not a number")
        << QByteArray("column: xingming | 姓名 | 2O\n") << false << 1 << u"2O"_s;
    // Two parts only: the error names the missing width part.
    QTest::newRow("width missing") << QByteArray("column: xingming | 姓名\n") << false << 1 << u"宽度"_s;
    QTest::newRow("bad alignment") << QByteArray("column: xingming | 姓名 | 20 | middle\n") << false << 1
                                   << u"middle"_s;
    QTest::newRow("bad orientation") << QByteArray("orientation: sideways\n" + column) << false << 1
                                     << u"sideways"_s;
    QTest::newRow("bad paper") << QByteArray(column + "paper: A7\n") << false << 2 << u"A7"_s;
    QTest::newRow("margin too big") << QByteArray(column + "margin: 80\n") << false << 2 << u"80"_s;
    // Not a number compares false with both bounds, so it slipped through (found checking the fuzz target).
    QTest::newRow("margin nan") << QByteArray("margin: nan\n" + column) << false << 1 << u"nan"_s;
    QTest::newRow("width nan") << QByteArray("column: xingming | 姓名 | nan\n") << false << 1 << u"nan"_s;
    QTest::newRow("title twice") << QByteArray("title: a\n" + column + "title: b\n") << false << 3
                                 << u"title"_s;
    // Only known placeholders are accepted in the footer; {count} and {date} appear in
    // footerPlaceholders.
    QTest::newRow("unknown placeholder")
        << QByteArray(column + "footer: 共 {total} 人\n") << false << 2 << u"{total}"_s;
    // Parsed here with the residents' fields only, so a template that names a data set is refused.
    QTest::newRow("other data set") << QByteArray("dataset: MemTableEh1\n" + column) << false << 1
                                    << u"MemTableEh1"_s;
    // Saved in a legacy Chinese code page instead of UTF-8.
    QTest::newRow("not UTF-8") << QByteArray(column + "title: \xD6\xD0\xCE\xC4\n") << false << 2
                               << u"UTF-8"_s;
}

void TestPrinting::parseTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(int, line);
    QFETCH(QString, errorPart);
    // Parses bytes directly, so a byte order mark and encoding are handled by the parser and not
    // by a file read.
    const ReportTemplateResult result = parseReportTemplate(content, residentFields);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.line, line);
    // An empty errorPart is contained in any string, so success rows pass this check whatever the
    // error text is.
    QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
    // Every success row describes the same single column, so one set of checks covers them all.
    if (ok) {
        QCOMPARE(result.report.columns.size(), 1);
        QCOMPARE(result.report.columns[0].field, u"xingming"_s);
        QCOMPARE(result.report.columns[0].title, u"姓名"_s);
        QCOMPARE(result.report.columns[0].widthMm, 20.0);
    } else {
        // A line number above 0 is put into the message. For example, the "unknown key" row gives
        // "报表模板“ryb.apt”第 2 行有误：…", and "no column" gives the form without a line.
        const QString message = reportTemplateMessage(u"ryb.apt"_s, result);
        QVERIFY2(message.startsWith(line > 0 ? u"报表模板“ryb.apt”第 %1 行有误："_s.arg(line)
                                             : u"报表模板“ryb.apt”有误："_s),
                 qPrintable(message));
    }
}

void TestPrinting::shippedTemplateIsValid()
{
    const ReportTemplateResult result = loadReportTemplate(shippedTemplatePath(), residentFields);
    QVERIFY2(result.ok, qPrintable(reportTemplateMessage(u"ryb.apt"_s, result)));
    const ReportTemplate &report = result.report;
    QCOMPARE(report.paper, QPageSize::A4);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    // The eleven fields must be in this exact order, and their widths are summed for the fit check
    // below.
    QStringList fields;
    double width = 0;
    for (const ReportColumn &column : report.columns) {
        fields << column.field;
        width += column.widthMm;
    }
    QCOMPARE(fields,
             (QStringList{u"xingming"_s, u"sex"_s, u"moblie"_s, u"bumen"_s, u"louhao"_s, u"louceng"_s,
                          u"fangjianhao"_s, u"chuanghao"_s, u"ruzhushijian"_s, u"tfsj"_s, u"dengjiren"_s}));
    // The columns fit the landscape page between the margins without shrinking.
    QVERIFY2(width <= 297 - 2 * report.marginMm, qPrintable(QString::number(width)));
}

void TestPrinting::footerPlaceholders()
{
    // Every {count} is replaced, not only the first, and the date is inserted exactly as given.
    QCOMPARE(expandReportFooter(u"共 {count} 人，{date} 打印，共 {count} 人"_s, 7, u"2016-02-13"_s),
             u"共 7 人，2016-02-13 打印，共 7 人"_s);
}

void TestPrinting::rendersPagesToPdf()
{
    const ReportTemplateResult loaded = loadReportTemplate(shippedTemplatePath(), residentFields);
    QVERIFY(loaded.ok);
    QList<QStringList> rows;
    // Sixty rows, enough to need at least two A4 landscape pages. Each row follows the template's
    // eleven fields in order.
    for (int i = 1; i <= 60; ++i)
        rows << QStringList{u"住客%1号"_s.arg(i, 2, 10, QLatin1Char('0')),
                            u"男"_s,
                            u"13800000000"_s,
                            u"后勤部"_s,
                            u"1"_s,
                            u"1楼"_s,
                            u"101"_s,
                            u"110101199001011234"_s,
                            u"2016-02-13"_s,
                            QString(),
                            u"管理员"_s};
    // The directory and the PDFs in it are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"report.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The template's paper, orientation and margins are applied to the printer before rendering,
    // or the page would keep the printer's defaults.
    applyReportPageLayout(loaded.report, printer);
    // Returns the number of pages painted, which the checks below compare against the text.
    const int pages = renderReport(loaded.report, rows, QDate(2016, 2, 13), printer);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

    const QString text = pdfText(pdf);
    // Every page has its title, column titles and page number of the total.
    QCOMPARE(text.count(u"住宿人员名单"_s), pages);
    // The 身份证 column title appears once per page, because the rows hold the number and not the
    // word.
    QCOMPARE(text.count(u"身份证"_s), pages);
    for (int p = 1; p <= pages; ++p)
        QVERIFY2(
            text.contains(QRegularExpression(u"第\\s*%1\\s*页\\s*/\\s*共\\s*%2\\s*页"_s.arg(p).arg(pages))),
            qPrintable(text.right(400)));
    // All rows, in order, each once; the footer line after the last.
    QStringList names;
    for (const QStringList &row : rows)
        names << row[0];
    const QList<qsizetype> at = positions(text, names);
    for (int i = 0; i < at.size(); ++i) {
        QVERIFY2(at[i] >= 0, qPrintable(names[i]));
        QCOMPARE(text.count(names[i]), 1);
        if (i > 0)
            QVERIFY(at[i] > at[i - 1]);
    }
    // The footer count must come after the last row's name, at the end of the list.
    QVERIFY(text.indexOf(QRegularExpression(u"共\\s*60\\s*人"_s)) > at.last());
    QVERIFY(text.contains(u"打印日期：2016-02-13"_s));
    // A4 landscape.
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished(30000));
    // pdfinfo gives the page size in points; A4 is 595 x 842 points, so 842 wide by 595 high means
    // landscape.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(u"842 x 595"_s));

    // Progress runs from 0 to twice the rows; 取消 while measuring paints nothing, on the second page keeps
    // the first.
    struct Stop
    {
        const char *when;
        qsizetype at;
        int pagesPainted;
    };
    // The callback is given rows done and the total, and returning false stops rendering. With 60
    // rows the total is 120. "never" lets every call through and must see done reach 120. At 0,
    // the first call is refused before anything is painted. At 61, calls are refused once done
    // reaches 61, and one page must have been painted.
    for (const Stop &stop : {Stop{"never", -1, pages}, Stop{"measuring", 0, 0}, Stop{"second page", 61, 1}}) {
        QPrinter stopped(QPrinter::HighResolution);
        stopped.setOutputFormat(QPrinter::PdfFormat);
        stopped.setOutputFileName(dir.filePath(u"stopped.pdf"_s));
        applyReportPageLayout(loaded.report, stopped);
        qsizetype last = -1;
        const int painted = renderReport(loaded.report, rows, QDate(2016, 2, 13), stopped,
                                         [&](qsizetype done, qsizetype total) {
                                             last = done;
                                             // A total other than 120 is also refused, so a wrong
                                             // total shows up as a painted-page mismatch.
                                             return total == 120 && (stop.at < 0 || done < stop.at);
                                         });
        QVERIFY2(painted == stop.pagesPainted, stop.when);
        if (stop.at < 0)
            QCOMPARE(last, 120);
    }
}

void TestPrinting::printsFilteredSortedList()
{
    TestFolder folder;
    // Three residents are in building 1 (甲一 in 101, 丙三 in 103, 丁四 in 102). Only 丙三 has a check-out
    // time.
    addListed(folder.db(), u"甲一"_s, u"1"_s, u"101"_s);
    addListed(folder.db(), u"乙二"_s, u"2"_s, u"102"_s);
    addListed(folder.db(), u"丙三"_s, u"1"_s, u"103"_s, u"2016-03-01 00:00:00.000"_s);
    addListed(folder.db(), u"丁四"_s, u"1"_s, u"102"_s);
    addListed(folder.db(), u"戊五"_s, u"2"_s, u"101"_s);
    // The page prints through the test folder, so the shipped template is copied there.
    QVERIFY(QFile::copy(shippedTemplatePath(), QDir(folder.path()).filePath(u"ryb.apt"_s)));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    ResidentsPage *page = residentsPage(*window, folder);
    auto *grid = page->findChild<DataGrid *>(u"DBGridEh1"_s);
    grid->setFilterText(grid->columnOf(u"louhao"_s), u"1"_s);
    // Room numbers, highest first.
    grid->setSortColumns({{grid->columnOf(u"fangjianhao"_s), Qt::DescendingOrder}});
    // The filter on building "1" leaves 甲一, 丙三 and 丁四. Sorted descending by room (103, 102, 101),
    // they print as 丙三, 丁四, 甲一.
    QCOMPARE(grid->shownRowCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"preview.pdf"_s);
    // From the preview, the operator exports the report as PDF and closes the preview.
    bool previewed = false;
    // Runs from a timer because the click below does not return while the preview is open. It
    // retries every 10 ms, up to the attempts given (about 10 s for 1000). If the preview never
    // shows up, previewed stays false.
    std::function<void(int)> poll = [&](int attemptsLeft) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview) {
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
            return;
        }
        previewed = true;
        // The preview's own printer is switched to PDF, so printing from the preview writes the
        // file instead of going to a device.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget *>()->print();
        // Rejecting ends the preview's event loop, so the click returns.
        preview->reject();
    };
    QTimer::singleShot(10, [&] { poll(1000); });
    page->findChild<QPushButton *>(u"RzBitBtn5"_s)->click();
    QVERIFY(previewed);

    const QString text = pdfText(pdf);
    const QList<qsizetype> at = positions(text, {u"丙三"_s, u"丁四"_s, u"甲一"_s});
    QVERIFY2(at[0] >= 0 && at[0] < at[1] && at[1] < at[2], qPrintable(text));
    QVERIFY(!text.contains(u"乙二"_s));
    QVERIFY(!text.contains(u"戊五"_s));
    QVERIFY2(text.contains(QRegularExpression(u"共\\s*3\\s*人"_s)), qPrintable(text));
    // Dates as yyyy-MM-dd; the lodged residents' check-out cells are empty.
    QVERIFY(text.contains(u"2016-03-01"_s));
    QCOMPARE(text.count(u"2016-02-13"_s), 3);
    QVERIFY(!text.contains(u"1899"_s));
    // Three rows fit on a single page.
    QVERIFY(text.contains(QRegularExpression(u"第\\s*1\\s*页\\s*/\\s*共\\s*1\\s*页"_s)));
}

void TestPrinting::longListAsksFirst()
{
    // One more resident than a list prints without a question.
    TestFolder folder;
    // The recursive query counts 1 to :rows and inserts one resident per number (住户1, 住户2, …), all
    // in the same room.
    runChange(folder.db(),
              u"with recursive n(i) as (select 1 union all select i+1 from n where i<:rows) "
              u"insert into ryxx(xingming,louhao,louceng,fangjianhao,ruzhushijian) "
              u"select '住户'||i,'1','1楼','101','2016-02-13 00:00:00.000' from n"_s,
              {{u"rows"_s, longPrintRows + 1}});
    QVERIFY(QFile::copy(shippedTemplatePath(), QDir(folder.path()).filePath(u"ryb.apt"_s)));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    ResidentsPage *page = residentsPage(*window, folder);
    // All rows are shown, one more than longPrintRows, so the question must be asked.
    QCOMPARE(page->findChild<DataGrid *>(u"DBGridEh1"_s)->shownRowCount(), longPrintRows + 1);

    // The question names the length and Enter answers 取消: no preview.
    QString enterPresses;
    // Besides answering 取消, the callback records the default button's text, which is what Enter
    // would press.
    auto seen = answerModal(u"取消"_s, [&](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->defaultButton())
            enterPresses = box->defaultButton()->text();
    });
    page->findChild<QPushButton *>(u"RzBitBtn5"_s)->click();
    QVERIFY(seen->answered);
    QVERIFY2(seen->text.contains(u"列表中有%1条记录"_s.arg(longPrintRows + 1)), qPrintable(seen->text));
    QCOMPARE(enterPresses, u"取消"_s);
    // After 取消, no preview dialog may be left open.
    QVERIFY(!qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()));
}

void TestPrinting::printSaysWhyNot_data()
{
    QTest::addColumn<bool>("residents");
    QTest::addColumn<bool>("templateFile");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message"); // %1: the folder the template belongs in
    // The message's %1 is filled at the end of printSaysWhyNot with the folder's absolute path in
    // native separators.
    QTest::newRow("no template") << true << false << QString()
                                 << u"找不到打印模板“ryb.apt”（应放在 %1），无法打印。"_s;
    QTest::newRow("no residents") << false << true << QString() << u"列表中没有可打印的记录。"_s;
    // A building filter of "9" matches none of the residents, so the grid has rows but shows none.
    QTest::newRow("nothing shown") << true << true << u"9"_s << u"列表中没有可打印的记录。"_s;
}

void TestPrinting::printSaysWhyNot()
{
    QFETCH(bool, residents);
    QFETCH(bool, templateFile);
    QFETCH(QString, filter);
    QFETCH(QString, message);
    TestFolder folder;
    if (residents)
        addListed(folder.db(), u"甲一"_s, u"1"_s, u"101"_s);
    if (templateFile)
        QVERIFY(QFile::copy(shippedTemplatePath(), QDir(folder.path()).filePath(u"ryb.apt"_s)));
    auto window = startMainWindow(folder);
    QVERIFY(window);
    ResidentsPage *page = residentsPage(*window, folder);
    auto *grid = page->findChild<DataGrid *>(u"DBGridEh1"_s);
    if (!filter.isEmpty())
        grid->setFilterText(grid->columnOf(u"louhao"_s), filter);
    // Nothing is printed, and the operator is told why.
    auto seen = answerModal(u"确定"_s);
    page->findChild<QPushButton *>(u"RzBitBtn5"_s)->click();
    QVERIFY(seen->answered);
    QCOMPARE(seen->text, message.arg(QDir::toNativeSeparators(QDir(folder.path()).absolutePath())));
}

void TestPrinting::brokenTemplateNamesLine()
{
    TestFolder folder;
    addListed(folder.db(), u"甲一"_s, u"1"_s, u"101"_s);
    QFile file(QDir(folder.path()).filePath(u"ryb.apt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# 模板\ntitle: 名单\ncolumn: xingming | 姓名 | 20\ncolumn: chuang | 床号 | 20\n");
    file.close();
    auto window = startMainWindow(folder);
    QVERIFY(window);
    ResidentsPage *page = residentsPage(*window, folder);
    auto seen = answerModal(u"确定"_s);
    page->findChild<QPushButton *>(u"RzBitBtn5"_s)->click();
    QVERIFY(seen->answered);
    QVERIFY2(seen->text.startsWith(u"报表模板“ryb.apt”第 4 行有误：未知字段“chuang”"_s),
             qPrintable(seen->text));
}

void TestPrinting::shippedListTemplatesAreValid_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("templateFile");
    // Each row names the menu button that opens a page, the page's object name and the template
    // that page prints with.
    QTest::newRow("occupancy") << u"RzMenuButton1"_s << u"TabSheet2"_s << u"fjxx.apt"_s;
    QTest::newRow("readings") << u"RzMenuButton6"_s << u"TabSheet6"_s << u"sdf.apt"_s;
    QTest::newRow("equipment") << u"RzMenuButton5"_s << u"TabSheet7"_s << u"fjsb.apt"_s;
}

void TestPrinting::shippedListTemplatesAreValid()
{
    QFETCH(QString, menuButton);
    QFETCH(QString, page);
    QFETCH(QString, templateFile);
    TestFolder folder;
    addRoomLists(folder.db());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(menuButton)->click();
    // The page's grid table supplies both the known field names and, through its object name, the
    // data set the template must name.
    const MemTable *table = window->findChild<QWidget *>(page)->findChild<DataGrid *>()->table();
    const ReportTemplateResult result =
        loadReportTemplate(shippedTemplate(templateFile), table->fieldNames(), table->objectName());
    QVERIFY2(result.ok, qPrintable(reportTemplateMessage(templateFile, result)));
    // The template names its own list; the residents' list is refused.
    QCOMPARE(result.report.dataset, table->objectName());
    QVERIFY(!loadReportTemplate(shippedTemplate(templateFile), {}, u"MemTableEh2"_s).ok);
    // The columns fit the page between the margins without shrinking.
    double width = 0;
    for (const ReportColumn &column : result.report.columns)
        width += column.widthMm;
    // QPageSize gives the portrait size, so landscape uses the height as the width across the
    // page.
    const QSizeF paper = QPageSize(result.report.paper).size(QPageSize::Millimeter);
    const double across =
        result.report.orientation == QPageLayout::Landscape ? paper.height() : paper.width();
    QVERIFY2(width <= across - 2 * result.report.marginMm, qPrintable(QString::number(width)));
}

void TestPrinting::printsEachList_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QString>("filterField");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("footer");
    // Building 1 only, rooms highest first (sorted by room number, descending).
    QTest::newRow("occupancy") << u"RzMenuButton1"_s << u"TabSheet2"_s << u"fjxx.apt"_s << u"louhao"_s
                               << u"1"_s << QStringList{u"房间入住情况"_s, u"房间人员"_s, u"0102"_s,
                                                        u"丙三"_s,         u"0101"_s,     u"甲一,乙二"_s}
                               << QStringList{u"0201"_s} << u"共\\s*2\\s*间房"_s;
    // The readings list prints the readings date as 2016-02-13. The "absent" list also requires
    // that 1899 does not appear.
    QTest::newRow("readings") << u"RzMenuButton6"_s << u"TabSheet6"_s << u"sdf.apt"_s << u"louhao"_s << u"1"_s
                              << QStringList{u"水费电费明细"_s, u"盘查日期"_s, u"0102"_s, u"2016-02-13"_s,
                                             u"0101"_s}
                              << QStringList{u"0201"_s, u"1899"_s} << u"共\\s*2\\s*条记录"_s;
    // No filter here, so all three rooms print, 0201 first under the descending sort.
    QTest::newRow("equipment") << u"RzMenuButton5"_s << u"TabSheet7"_s << u"fjsb.apt"_s << QString()
                               << QString()
                               << QStringList{u"房间设备清单"_s, u"电热壶"_s, u"0201"_s, u"0102"_s, u"0101"_s}
                               << QStringList{} << u"共\\s*3\\s*间房"_s;
}

void TestPrinting::printsEachList()
{
    QFETCH(QString, menuButton);
    QFETCH(QString, page);
    QFETCH(QString, templateFile);
    QFETCH(QString, filterField);
    QFETCH(QString, filter);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);
    QFETCH(QString, footer);
    TestFolder folder;
    addRoomLists(folder.db());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(menuButton)->click();
    QWidget *sheet = window->findChild<QWidget *>(page);
    auto *grid = sheet->findChild<DataGrid *>();
    // The page's GridPrint is pointed at the resources folder, so it reads the shipped template
    // directly.
    auto *print = sheet->findChild<GridPrint *>(u"gridPrint"_s);
    QVERIFY(print);
    print->setTemplateFolder(QFileInfo(shippedTemplate(templateFile)).absolutePath());
    if (!filterField.isEmpty())
        grid->setFilterText(grid->columnOf(filterField), filter);
    grid->setSortColumns({{grid->columnOf(u"fangjianhao"_s), Qt::DescendingOrder}});

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"list.pdf"_s);
    // Printed from the grid's menu entry, as the operator does on a page without buttons.
    QAction *action = print->action();
    QCOMPARE(action->objectName(), u"printAction"_s);
    QVERIFY(grid->actions().contains(action));
    // printPreviewToPdf runs the trigger, writes the previewed report to pdf and rejects the
    // preview.
    QVERIFY(printPreviewToPdf([&] { action->trigger(); }, pdf, PreviewClose::Reject));

    const QString text = pdfText(pdf);
    const QList<qsizetype> at = positions(text, inOrder);
    // Each expected text must be present and must come after the one before it.
    for (int i = 0; i < at.size(); ++i) {
        QVERIFY2(at[i] >= 0, qPrintable(inOrder[i] + u"\n"_s + text));
        if (i > 0)
            QVERIFY2(at[i] > at[i - 1], qPrintable(inOrder[i] + u"\n"_s + text));
    }
    for (const QString &missing : absent)
        QVERIFY2(!text.contains(missing), qPrintable(missing));
    QVERIFY2(text.contains(QRegularExpression(footer)), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(u"第\\s*1\\s*页\\s*/\\s*共\\s*1\\s*页"_s)));
}

void TestPrinting::savesPdfFromPreview()
{
    TestFolder folder;
    addRoomLists(folder.db());
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(u"RzMenuButton6"_s)->click();
    QWidget *sheet = window->findChild<QWidget *>(u"TabSheet6"_s);
    sheet->findChild<GridPrint *>(u"gridPrint"_s)
        ->setTemplateFolder(QFileInfo(shippedTemplate(u"sdf.apt"_s)).absolutePath());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"水电费.pdf"_s);
    // In the preview, "保存为PDF" asks for the file and writes it; then the preview is closed.
    bool saved = false;
    // Handles two dialogs in turn. The first preview seen triggers its save action, which opens a
    // file dialog. A later pass finds the file dialog, chooses the path and accepts it. When the
    // preview is seen again with saved set, it is rejected.
    std::function<void(int)> poll = [&](int attemptsLeft) {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            files->selectFile(pdf);
            static_cast<QDialog *>(files)->accept();
        } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            if (saved) {
                preview->reject();
                return;
            }
            saved = true;
            // Scheduled before the trigger, because trigger does not return while the file dialog
            // is open.
            QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
            preview->findChild<QAction *>(u"savePdfAction"_s)->trigger();
            return;
        }
        // Also reached after the file dialog is accepted, so polling goes on until the preview
        // returns.
        if (attemptsLeft > 0)
            QTimer::singleShot(10, [&, attemptsLeft] { poll(attemptsLeft - 1); });
    };
    QTimer::singleShot(10, [&] { poll(2000); });
    sheet->findChild<QPushButton *>(u"printButton"_s)->click();
    QVERIFY(saved);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"水费电费明细"_s), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(u"共\\s*3\\s*条记录"_s)));
    // QDir::Hidden is included so that any leftover temporary file beside the saved PDF would also
    // be listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"水电费.pdf"_s});
}

// Creates the QApplication that the widgets and dialogs need, then runs the test slots.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
