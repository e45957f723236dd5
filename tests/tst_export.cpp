/*
 * Tests the grid's export to xlsx and CSV from end to end. A Fixture fills a database table with
 * awkward texts, long counts, amounts and dates, then loads it into a filtered and sorted
 * DataGrid. The tests export that grid and compare each written cell with what the grid shows,
 * reading xlsx back through an openpyxl script run by python3 and CSV through parseCsv. Other
 * tests call the writers directly to check that cancelling or failing leaves no file, and they
 * drive the main window's buttons and context menus, with timers answering the file dialog and
 * message boxes while the export call blocks.
 */
#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/csvexport.h"
#include "grid/datagrid.h"
#include "grid/exporttable.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "grid/xlsxexport.h"
#include "rooms/roomstore.h"
#include "testsupport.h"
#include "ui/displayformat.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Reads a workbook back with openpyxl, as a spreadsheet reads it: the sheet's name, frozen cell, the first
// row's boldness, the column widths and every cell as {"s": text}, {"n": number, "f": format}, {"d": date,
// "f": format} or null.
const char *const readWorkbook = R"(
import datetime, json, re, sys, openpyxl
from openpyxl.utils import get_column_letter
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
out = {"sheets": len(book.worksheets), "title": sheet.title, "freeze": sheet.freeze_panes, "rows": []}
for row in sheet.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if v is None:
            cells.append(None)
        elif isinstance(v, datetime.datetime):
            cells.append({"d": v.strftime("%Y-%m-%d %H:%M:%S"), "f": c.number_format})
        elif isinstance(v, (int, float)):
            cells.append({"n": v, "f": c.number_format})
        else:
            # Control characters are stored as _xHHHH_, which spreadsheets decode and openpyxl leaves.
            cells.append({"s": re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), v)})
    out["rows"].append(cells)
out["bold"] = [bool(c.font.b) for c in sheet[1]]
out["widths"] = [sheet.column_dimensions[get_column_letter(i + 1)].width for i in range(sheet.max_column)]
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";

// Returns an empty object if python fails or runs longer than a minute, and prints its error
// output first; the checks that follow then fail on missing values.
QJsonObject workbook(const QString &path)
{
    // Debian's own interpreter, which has the python3-openpyxl package.
    const QString interpreter = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    QProcess python;
    // With -c, the script is passed as a string and the workbook path becomes its sys.argv[1].
    python.start(interpreter, {u"-c"_s, QString::fromUtf8(readWorkbook), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    // The script writes its JSON with ensure_ascii off, so Chinese text arrives as UTF-8, which is
    // what fromJson reads.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// An RFC 4180 reader: fields split on commas, quoted fields with doubled quotes and line breaks inside,
// records ending in CR LF.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Marks that a field was begun even if it is still empty, such as a lone quoted "". Text with
    // no final CR LF therefore still yields its last record, while text that ends in CR LF adds no
    // empty record.
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and i moves past the
            // second quote.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
            ++i;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // For example, "a,b" with no line end gives one record [a, b], and "a,b\r\n" gives the same
    // record and nothing more.
    if (fieldStarted || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

// Texts that are hard on a CSV or a spreadsheet; each row's name is unique.
const QStringList awkwardNames = {
    u"0101"_s,           u"a,b"_s,   u"说\"你好\""_s,        u"第一行\n第二行"_s, u"=1+2"_s,
    u"+8613800000000"_s, u"-减号"_s, u"@SUM(A1)"_s,          u"住宿人员"_s,       u"回车\r\n换行"_s,
    u"普通"_s,           u"Zeta"_s,  u"110101199003071234"_s};

// A list of awkward texts, whole numbers, amounts shown with "#" and dates, in a grid shown on screen.
struct Fixture
{
    // db is built from folder, and members are built in the order they are declared, so folder
    // must stay above db.
    TestFolder folder;
    QSqlDatabase db = folder.db();
    MemTable table;
    // grid is declared after table, so it is destroyed first, and table outlives the grid that is
    // given its address.
    DataGrid grid;

    Fixture()
    {
        runChange(db, u"create table t(mc text, sl integer, je real, rq text, bh text)"_s);
        for (int i = 0; i < awkwardNames.size(); ++i) {
            // Rows 0 to 12 get 2016-02-01 to 2016-02-13 at midnight, except for the two overrides
            // below.
            QVariant date = u"2016-02-%1 00:00:00.000"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
            // Row 3 is the only row with a time of day, so it is the one date that exports with a
            // full date-and-time format.
            if (i == 3)
                date = u"2016-03-01 08:30:05.000"_s;
            if (i == 5)
                date = sqlNullText(); // the zero date, shown as 1899-12-30
            // Row 2 gets 17 digits, more than a spreadsheet's 15. Rows 1, 5 and 9 get -5, and
            // every other row gets i * 10; for example, row 4 gets 40.
            const qlonglong count = i == 2 ? 12345678901234567LL : (i % 4 == 1 ? -5 : i * 10);
            // je is i * 12.5, so row 0's amount is 0, which is the row the >0 filter drops, and
            // row 1's is 12.5, which "#" shows as 13. bh is i + 1 padded to four digits, from 0001
            // to 0013, so every bh starts with 0.
            runChange(db, u"insert into t values(:mc, :sl, :je, :rq, :bh)"_s,
                      {{u"mc"_s, awkwardNames.at(i)},
                       {u"sl"_s, count},
                       {u"je"_s, i * 12.5},
                       {u"rq"_s, date},
                       {u"bh"_s, u"%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'))}});
        }
        table.setObjectName(u"MemTableT"_s);
        // Marks rq as a date-time field, so the raw value in that column is read as a date and
        // time, which is how the xlsx test checks it.
        table.setDateTimeFields({u"rq"_s});
        // The names get a count footer, the counts get a sum footer, and the amounts show with "#"
        // and have no footer. The export's last row must repeat these footers and leave the amount
        // cell empty.
        grid.setColumns({GridColumn::of(u"mc", u"名称", 120).count(u"共0条"),
                         GridColumn::of(u"sl", u"数量", 80).sum(u"合计:0"),
                         GridColumn::of(u"je", u"金额", 70).format(u"#"), GridColumn::of(u"rq", u"日期", 90),
                         GridColumn::of(u"bh", u"编号", 60)});
        grid.setTable(&table);
        grid.exporter()->setTitle(u"测试列表"_s);
        grid.resize(700, 400);
        grid.show();
        table.load(db, u"select * from t"_s);
        // Filtered and sorted: the zero amount row goes, amounts highest first.
        grid.setFilterText(grid.columnOf(u"je"_s), u">0"_s);
        // After the filter, 12 of the 13 rows remain. Sorting by amount, highest first, puts row
        // 12 (150) at the top.
        grid.setSortColumns({{grid.columnOf(u"je"_s), Qt::DescendingOrder}});
    }

    int column(const QString &field) const { return grid.columnOf(field); }
    // shown gives the view's display text, and raw gives the unformatted value under RawRole. Both
    // read through the view's model, so the filter and sort apply to them.
    QString shown(int row, int column) const
    {
        return grid.view()->model()->index(row, column).data().toString();
    }
    QVariant raw(int row, int column) const
    {
        return grid.view()->model()->index(row, column).data(MemTable::RawRole);
    }
};

// Hidden files are listed too, so a temporary or partial file left behind would show up in the
// comparisons.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Waits for the file dialog, notes what it proposed, and saves to the path; then answers the word that
// the export is done, which the result tells.
std::shared_ptr<ModalSeen> answerFileDialog(const QString &path, QString *proposed)
{
    auto notice = std::make_shared<ModalSeen>();
    std::shared_ptr<std::function<void(int)>> poll = std::make_shared<std::function<void(int)>>();
    // Held weakly by itself and strongly by each scheduled call, so it goes once it is done.
    *poll = [=, weak = std::weak_ptr(poll)](int attemptsLeft) {
        // Polls every 10 ms, up to 3000 times, because the dialog opens only after the click the
        // caller sends once this function returns.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [=, poll = weak.lock()] { (*poll)(attemptsLeft - 1); });
            return;
        }
        *proposed = dialog->selectedFiles().value(0);
        // Selecting the target path and then accepting the dialog acts as the operator choosing
        // the file.
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        // answerModal is armed only after the file dialog is accepted, so it answers the message
        // box that comes once the export ends, and records that box's object name and text into
        // notice.
        answerModal(u"确定"_s, [notice](QWidget *box) {
            notice->objectName = box->objectName();
            if (auto *message = qobject_cast<QMessageBox *>(box))
                notice->text = message->text();
            notice->answered = true;
        });
    };
    QTimer::singleShot(10, [=] { (*poll)(3000); });
    // answered stays false until such a message appears, so callers wait on it with QTRY.
    return notice;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void csvField_data();
    void csvField();
    void spreadsheetFormats_data();
    void spreadsheetFormats();
    void sheetNames_data();
    void sheetNames();
    void xlsxHoldsWhatTheGridShows();
    void csvHoldsWhatTheGridShows();
    void readingMoneyIsNumbersOrBlanks_data();
    void readingMoneyIsNumbersOrBlanks();
    void writerCancelLeavesNoFile_data();
    void writerCancelLeavesNoFile();
    void cancelInProgressLeavesNoFile_data();
    void cancelInProgressLeavesNoFile();
    void failureNamesFileAndCause_data();
    void failureNamesFileAndCause();
    void replacesAnOlderFile();
    void pageButtonsExport_data();
    void pageButtonsExport();
    void contextMenuOffersExportAndPrint_data();
    void contextMenuOffersExportAndPrint();
};

// isText false means the value is a number; "-5" is written as it is, with no quotes and no
// apostrophe.
void TestExport::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"普通"_s << true << u"普通"_s;
    QTest::newRow("leading zero") << u"0101"_s << true << u"0101"_s;
    // A field is quoted only when it holds a comma, a quote, a line break or a formula-like start;
    // plain text and leading zeros are left bare.
    QTest::newRow("comma") << u"a,b"_s << true << u"\"a,b\""_s;
    QTest::newRow("quote") << u"说\"你好\""_s << true << u"\"说\"\"你好\"\"\""_s;
    QTest::newRow("newline") << u"a\nb"_s << true << u"\"a\nb\""_s;
    QTest::newRow("carriage return") << u"a\rb"_s << true << u"\"a\rb\""_s;
    // A text starting with =, +, - or @ gets an apostrophe in front and is always quoted, even
    // with no comma in it.
    QTest::newRow("formula") << u"=1+2"_s << true << u"\"'=1+2\""_s;
    QTest::newRow("plus") << u"+86"_s << true << u"\"'+86\""_s;
    QTest::newRow("minus text") << u"-abc"_s << true << u"\"'-abc\""_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << true << u"\"'@SUM(A1)\""_s;
    // The apostrophe comes before the quote escaping, so the inner quotes are doubled after it.
    QTest::newRow("formula with quote") << u"=\"x\""_s << true << u"\"'=\"\"x\"\"\""_s;
    QTest::newRow("negative number") << u"-5"_s << false << u"-5"_s;
    // An empty text gives an empty field and not "".
    QTest::newRow("empty") << QString() << true << QString();
}

void TestExport::csvField()
{
    QFETCH(QString, text);
    QFETCH(bool, isText);
    QFETCH(QString, written);
    QCOMPARE(CsvExport::field(text, isText), written);
}

// Turns a grid display format into a spreadsheet number format: literal text is put in double
// quotes, and ",#" grouping becomes "#,###".
void TestExport::spreadsheetFormats_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("general") << QString() << QString();
    // "#" passes through unchanged, and a spreadsheet also leaves zero blank under it.
    QTest::newRow("whole, zero blank") << u"#"_s << u"#"_s;
    // In the sheet's negative section, the parentheses become quoted literal text.
    QTest::newRow("grouped, negatives in parentheses") << u",#;(,#)"_s << u"#,###;\"(\"#,###\")\""_s;
    QTest::newRow("currency") << u"￥0"_s << u"\"￥\"0"_s;
    QTest::newRow("two decimals") << u"0.00"_s << u"0.00"_s;
    QTest::newRow("text around") << u"合计:0间房"_s << u"\"合计:\"0\"间房\""_s;
}

void TestExport::spreadsheetFormats()
{
    QFETCH(QString, display);
    QFETCH(QString, sheet);
    QCOMPARE(spreadsheetNumberFormat(display), sheet);
}

void TestExport::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("chinese") << u"人员信息"_s << u"人员信息"_s;
    QTest::newRow("forbidden characters") << u"水电[费]:2016/02*?\\"_s << u"水电费201602"_s;
    // Names are cut to 31 characters, so 40 characters become 31.
    QTest::newRow("too long") << QString(40, u'房') << QString(31, u'房');
    // Apostrophes at either end are removed.
    QTest::newRow("apostrophes") << u"'名单'"_s << u"名单"_s;
    // An empty name falls back to Sheet1.
    QTest::newRow("empty") << QString() << u"Sheet1"_s;
}

void TestExport::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QCOMPARE(XlsxExport::sheetName(name), sheet);
}

void TestExport::xlsxHoldsWhatTheGridShows()
{
    Fixture f;
    // The sheet's columns are the grid's, in the grid's order.
    const int mc = f.column(u"mc"_s), sl = f.column(u"sl"_s), je = f.column(u"je"_s), rq = f.column(u"rq"_s),
              bh = f.column(u"bh"_s);
    // 12 shown rows: the 13 names minus the zero-amount row that the filter drops.
    const int rows = f.grid.shownRowCount();
    QCOMPARE(rows, awkwardNames.size() - 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"列表.xlsx"_s);
    // Only the named file remains afterwards, which shows that the writer leaves nothing else in
    // the folder.
    QVERIFY(f.grid.exporter()->exportTo(path, ExportFormat::Xlsx));
    QCOMPARE(filesIn(dir.path()), QStringList{u"列表.xlsx"_s});

    const QJsonObject book = workbook(path);
    QCOMPARE(book.value(u"sheets"_s).toInt(), 1);
    QCOMPARE(book.value(u"title"_s).toString(), u"测试列表"_s);
    // The title row is frozen, with the pane split at A2.
    QCOMPARE(book.value(u"freeze"_s).toString(), u"A2"_s);
    const QJsonArray sheetRows = book.value(u"rows"_s).toArray();
    // The title row, then the shown rows, then one footer row.
    QCOMPARE(sheetRows.size(), 1 + rows + 1);

    const QJsonArray titles = sheetRows.at(0).toArray();
    QCOMPARE(titles.size(), 5);
    const QHeaderView *header = f.grid.view()->horizontalHeader();
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(titles.at(c).toObject().value(u"s"_s).toString(), f.grid.columns().at(c).title);
        QVERIFY(book.value(u"bold"_s).toArray().at(c).toBool());
        // The grid's width in pixels; a sheet keeps widths in characters of 7 pixels.
        const double width = book.value(u"widths"_s).toArray().at(c).toDouble();
        // A match within one character: for example, a width of 17 characters reads as 119 px,
        // within 7 of a 120 px column.
        QVERIFY2(std::abs(width * 7 - header->sectionSize(c)) < 7,
                 qPrintable(u"%1 / %2"_s.arg(width).arg(header->sectionSize(c))));
    }

    for (int r = 0; r < rows; ++r) {
        const QJsonArray cells = sheetRows.at(r + 1).toArray();
        const QString name = f.shown(r, mc);
        // Texts stay texts, byte for byte: leading zeros, quotes, line breaks, formula-like, Chinese.
        QCOMPARE(cells.at(mc).toObject().value(u"s"_s).toString(), name);
        QCOMPARE(cells.at(bh).toObject().value(u"s"_s).toString(), f.shown(r, bh));
        // bh is always zero-padded, so this also checks that a leading zero survives as text.
        QVERIFY(f.shown(r, bh).startsWith(u'0'));
        // Whole numbers as numbers; one too long for a spreadsheet's 15 digits stays exact as text.
        const qlonglong count = f.raw(r, sl).toLongLong();
        // Only row 2's 17-digit count exceeds this bound; -5 and the multiples of 10 are written
        // as numbers.
        if (count > 999999999999999LL) {
            QCOMPARE(cells.at(sl).toObject().value(u"s"_s).toString(), QString::number(count));
        } else {
            QCOMPARE(cells.at(sl).toObject().value(u"n"_s).toDouble(), double(count));
            QCOMPARE(cells.at(sl).toObject().value(u"f"_s).toString(), u"General"_s);
        }
        // Amounts keep their value and show as the grid does ("#": rounded, no decimals).
        QCOMPARE(cells.at(je).toObject().value(u"n"_s).toDouble(), f.raw(r, je).toDouble());
        QCOMPARE(cells.at(je).toObject().value(u"f"_s).toString(), u"#"_s);
        // Dates as dates; the zero date, which no spreadsheet can hold, as the text shown.
        const QJsonObject date = cells.at(rq).toObject();
        const QDateTime when = f.raw(r, rq).toDateTime();
        // The zero date reads as 1899-12-30, before the 1900 start of spreadsheet dates, so it is
        // written as the text the grid shows.
        if (when.date().year() < 1900) {
            QCOMPARE(date.value(u"s"_s).toString(), f.shown(r, rq));
        } else {
            QCOMPARE(date.value(u"d"_s).toString(), when.toString(u"yyyy-MM-dd hh:mm:ss"_s));
            QCOMPARE(date.value(u"f"_s).toString(),
                     when.time() == QTime(0, 0) ? u"yyyy-mm-dd"_s : u"yyyy-mm-dd hh:mm:ss"_s);
            QCOMPARE(when.toString(when.time() == QTime(0, 0) ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd hh:mm:ss"_s),
                     f.shown(r, rq));
        }
    }
    // The footer row, as the grid's footer shows it.
    const QJsonArray footer = sheetRows.last().toArray();
    // The count footer reads 共12 条 and is written as text, and so is the sum footer.
    QCOMPARE(footer.at(mc).toObject().value(u"s"_s).toString(), u"共%1条"_s.arg(rows));
    QCOMPARE(footer.at(mc).toObject().value(u"s"_s).toString(), footerOf(&f.grid, u"mc"_s));
    QCOMPARE(footer.at(sl).toObject().value(u"s"_s).toString(), footerOf(&f.grid, u"sl"_s));
    // The amounts have no footer, so that cell is null.
    QVERIFY(footer.at(je).isNull());
}

void TestExport::csvHoldsWhatTheGridShows()
{
    Fixture f;
    const int rows = f.grid.shownRowCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"列表.csv"_s);
    QVERIFY(f.grid.exporter()->exportTo(path, ExportFormat::Csv));
    QCOMPARE(filesIn(dir.path()), QStringList{u"列表.csv"_s});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // UTF-8 with a byte order mark so that spreadsheets read the Chinese correctly; mid(3) removes
    // the mark before parsing.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    // The footer's sums are no row of data: titles and rows only.
    QCOMPARE(records.size(), 1 + rows);
    QStringList titles;
    for (const GridColumn &c : f.grid.columns())
        titles << c.title;
    // The first record is the grid's column titles, in the grid's order.
    QCOMPARE(records.first(), titles);
    for (int r = 0; r < rows; ++r) {
        QStringList expected;
        for (int c = 0; c < 5; ++c) {
            QString text = f.shown(r, c);
            // A text a spreadsheet would run as a formula carries an apostrophe; numbers never do.
            if (f.raw(r, c).typeId() == QMetaType::QString &&
                QStringView(u"=+-@").contains(text.isEmpty() ? QChar() : text.front()))
                text.prepend(u'\'');
            // Digits a spreadsheet would turn into a number and change (an identity number, a leading 0)
            // carry a leading tab, which keeps them text.
            static const QRegularExpression changedAsNumber(u"^(0\\d+|\\d{12,})$"_s);
            // For example, bh "0001" matches 0\d+ and the 18-digit identity number matches
            // \d{12,}, while the 17-digit count is not a string and gets no tab. Such digits never
            // start with =+-@, so no text gets both prefixes.
            if (f.raw(r, c).typeId() == QMetaType::QString && changedAsNumber.match(text).hasMatch())
                text.prepend(u'\t');
            expected << text;
        }
        // The parsed records carry the prefixes the writer added, so the expected texts carry them
        // too.
        QCOMPARE(records.at(r + 1), expected);
    }
    // The awkward rows are all there, in the grid's order.
    QStringList names;
    // Starts at 1 to skip the title record.
    for (int r = 1; r <= rows; ++r)
        names << records.at(r).at(0);
    QVERIFY(names.contains(u"'=1+2"_s));
    QVERIFY(names.contains(u"第一行\n第二行"_s));
    QVERIFY(names.contains(u"回车\r\n换行"_s));
    QVERIFY(names.contains(u"说\"你好\""_s));
    QVERIFY(names.contains(u"'@SUM(A1)"_s));
    QVERIFY(names.contains(u"住宿人员"_s));
    QVERIFY(names.contains(u"\t110101199003071234"_s));
}

void TestExport::writerCancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<int>("stopAt");
    // stopAt 0 stops at the first report, 4000 stops part way, and 10000 stops only at the final
    // report.
    QTest::newRow("xlsx at the start") << true << 0;
    QTest::newRow("xlsx half way") << true << 4000;
    QTest::newRow("xlsx when done") << true << 10000;
    QTest::newRow("csv at the start") << false << 0;
    QTest::newRow("csv half way") << false << 4000;
    QTest::newRow("csv when done") << false << 10000;
}

void TestExport::writerCancelLeavesNoFile()
{
    QFETCH(bool, xlsx);
    QFETCH(int, stopAt);
    ExportTable table{u"名单"_s, {{u"名称"_s, 80, {}}, {u"数量"_s, 60, {}}}, {}, {}};
    for (int i = 0; i < 10000; ++i)
        table.rows << QList<ExportCell>{ExportCell::ofText(u"住客%1"_s.arg(i)),
                                        ExportCell::ofNumber(i, QString::number(i))};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"名单"_s);
    // Returning false stops the writer. With stopAt 10000 that happens only once all 10000 rows
    // are done, and the test still expects Cancelled with no file.
    const ExportProgress stop = [stopAt](qint64 done, qint64) { return done < stopAt; };
    const ExportResult result =
        xlsx ? XlsxExport().write(table, path, stop) : CsvExport().write(table, path, stop);
    QCOMPARE(result.status, ExportResult::Status::Cancelled);
    // Neither the target nor any partial file remains.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestExport::cancelInProgressLeavesNoFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx);
    QTest::newRow("csv") << int(ExportFormat::Csv);
}

void TestExport::cancelInProgressLeavesNoFile()
{
    QFETCH(int, format);
    TestFolder folder;
    QSqlDatabase db = folder.db();
    runChange(db, u"create table t(mc text, sl integer)"_s);
    // A recursive query inserts 8000 rows, 住客1 to 住客8000, so the export is still writing when the
    // poll finds it.
    runChange(db, u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 8000) "
                  "insert into t select '住客' || i, i from n"_s);
    MemTable table;
    DataGrid grid;
    grid.setTable(&table);
    grid.exporter()->setTitle(u"名单"_s);
    table.load(db, u"select * from t"_s);
    QCOMPARE(grid.shownRowCount(), 8000);
    // Progress shows at once here, so that the operator can be seen cancelling while the file is written.
    grid.exporter()->setMinimumDuration(0);

    QTemporaryDir dir;
    bool sawPartFile = false;
    bool cancelled = false;
    std::shared_ptr<std::function<void(int)>> poll = std::make_shared<std::function<void(int)>>();
    *poll = [&, weak = std::weak_ptr(poll)](int attemptsLeft) {
        // This local strong copy keeps the function alive while the next retry is scheduled.
        const auto poll = weak.lock();
        auto *progress = grid.findChild<QProgressDialog *>(u"exportProgress"_s);
        // Requiring a file in the folder proves that a partial file existed before the cancel.
        if (progress && progress->isVisible() && !filesIn(dir.path()).isEmpty()) {
            sawPartFile = true;
            progress->findChild<QPushButton *>()->click();
            cancelled = true;
            return;
        }
        // Retries up to 100000 times, each with zero delay.
        if (attemptsLeft > 0)
            QTimer::singleShot(0, [=] { (*poll)(attemptsLeft - 1); });
    };
    QTimer::singleShot(0, [=] { (*poll)(100000); });
    const QString path = dir.filePath(u"名单.out"_s);
    // A cancelled export returns false.
    QVERIFY(!grid.exporter()->exportTo(path, ExportFormat(format)));
    QVERIFY(sawPartFile);
    QVERIFY(cancelled);
    // The partial file seen earlier is gone.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestExport::failureNamesFileAndCause_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx);
    QTest::newRow("csv") << int(ExportFormat::Csv);
}

void TestExport::failureNamesFileAndCause()
{
    QFETCH(int, format);
    Fixture f;
    QTemporaryDir dir;
    // The folder in this path does not exist, so the write cannot start.
    const QString path = dir.filePath(u"不存在的文件夹/列表.out"_s);
    // Armed before the export, so the error box is answered with 确定 and its text is recorded.
    auto seen = answerModal(u"确定"_s);
    QVERIFY(!f.grid.exporter()->exportTo(path, ExportFormat(format)));
    QVERIFY(seen->answered);
    // The message names the file with native separators and gives the cause.
    QCOMPARE(seen->text, u"无法写入文件“%1”：文件夹不存在"_s.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestExport::replacesAnOlderFile()
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"列表.csv"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An older file already sits at the target path.
    old.write(QByteArray(100000, 'x'));
    old.close();
    QVERIFY(f.grid.exporter()->exportTo(path, ExportFormat::Csv));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content is replaced: the file now starts with the byte order mark and the first
    // title, and no second file appears beside it.
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF名称,"));
    QCOMPARE(filesIn(dir.path()), QStringList{u"列表.csv"_s});
}

void TestExport::pageButtonsExport_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstTitle");
    // Each row names the menu button that opens a page, the page, the export button, the title
    // used for the proposed file name and the sheet, and the first column title.
    QTest::newRow("residents, Excel")
        << u"RzMenuButton2"_s << u"TabSheet3"_s << u"exportExcelButton"_s << u"人员信息"_s << u"姓名"_s;
    QTest::newRow("residents, CSV") << u"RzMenuButton2"_s << u"TabSheet3"_s << u"exportCsvButton"_s
                                    << u"人员信息"_s << u"姓名"_s;
    QTest::newRow("readings, Excel") << u"RzMenuButton6"_s << u"TabSheet6"_s << u"exportExcelButton"_s
                                     << u"水费电费信息"_s << u"楼号"_s;
    QTest::newRow("rooms, CSV") << u"RzMenuButton3"_s << u"TabSheet4"_s << u"exportCsvButton"_s
                                << u"房间设置"_s << u"楼号"_s;
}

void TestExport::pageButtonsExport()
{
    QFETCH(QString, menuButton);
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, firstTitle);
    TestFolder folder;
    runChange(folder.db(),
              u"insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼','0101',4)"_s);
    runChange(folder.db(), u"insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,csbz,czy) "
                           "values(1,'2016-02-13 00:00:00.000',12,30,24.5,60,'1','管理员')"_s);
    runChange(folder.db(), u"insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,ruzhushijian) "
                           "values(1,'=甲一','1','1楼','0101','2016-02-13 00:00:00.000')"_s);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    // The menu button brings up the page, and its export buttons are then found by object name.
    window->findChild<QToolButton *>(menuButton)->click();
    QWidget *sheet = window->findChild<QWidget *>(page);
    QVERIFY(sheet);

    QTemporaryDir dir;
    const bool xlsx = button == u"exportExcelButton"_s;
    const QString path = dir.filePath(xlsx ? u"out.xlsx"_s : u"out.csv"_s);
    QString proposed;
    // Armed before the click, since the click opens the file dialog.
    const auto notice = answerFileDialog(path, &proposed);
    sheet->findChild<QPushButton *>(button)->click();
    // The proposed name is the title, today's date as yyyy-MM-dd, and the extension for the
    // format.
    QCOMPARE(QFileInfo(proposed).fileName(),
             title + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + (xlsx ? u".xlsx"_s : u".csv"_s));
    QVERIFY(QFile::exists(path));
    // Said when done, with an information icon and nothing to decide.
    QTRY_VERIFY(notice->answered);
    QCOMPARE(notice->objectName, u"notice"_s);
    QVERIFY2(notice->text.startsWith(u"已导出 "_s) && notice->text.contains(QDir::toNativeSeparators(path)),
             qPrintable(notice->text));
    if (xlsx) {
        const QJsonObject book = workbook(path);
        QCOMPARE(book.value(u"title"_s).toString(), title);
        const QJsonArray rows = book.value(u"rows"_s).toArray();
        QCOMPARE(rows.at(0).toArray().at(0).toObject().value(u"s"_s).toString(), firstTitle);
        // At least the title row and one row of data.
        QVERIFY(rows.size() >= 2);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)));
        QCOMPARE(records.at(0).at(0), firstTitle);
        QVERIFY(records.size() >= 2);
    }
}

void TestExport::readingMoneyIsNumbersOrBlanks_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("Excel") << true;
    QTest::newRow("CSV") << false;
}

// A setup reading has no money: its cells are blank, not the text "￥0.00" the grid shows; a reading's money
// is a number a sheet can sum.
void TestExport::readingMoneyIsNumbersOrBlanks()
{
    QFETCH(bool, xlsx);
    TestFolder folder;
    RoomDetails details = roomDetails(u"1"_s);
    details.sf = u"12.75"_s;
    // Creating the room gives a setup reading, which the expected rows show as 初始 with blank
    // money; the insert below adds a reading with amounts 27.13 and 48.
    createRooms(folder.db(), details, {{u"1楼"_s, u"101"_s}});
    runChange(folder.db(), u"insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
                           "select id,'2016-03-01 00:00:00.000',7.75,80,27.13,48,'admin' from fjset"_s);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(u"RzMenuButton6"_s)->click();
    QWidget *sheet = window->findChild<QWidget *>(u"TabSheet6"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsx ? u"out.xlsx"_s : u"out.csv"_s);
    QString proposed;
    answerFileDialog(path, &proposed);
    sheet->findChild<QPushButton *>(xlsx ? u"exportExcelButton"_s : u"exportCsvButton"_s)->click();
    QVERIFY(QFile::exists(path));

    // Each row as (标识, 水费金额, 电费金额); a number as "n:value", a blank as "".
    QStringList rows;
    if (xlsx) {
        const QJsonArray sheetRows = workbook(path).value(u"rows"_s).toArray();
        const QJsonArray titles = sheetRows.at(0).toArray();
        QList<int> at;
        // The columns are found by title, since their positions depend on the page's grid.
        for (const QString &title : {u"标识"_s, u"水费金额"_s, u"电费金额"_s})
            for (int c = 0; c < titles.size(); ++c)
                if (titles.at(c).toObject().value(u"s"_s).toString() == title)
                    at << c;
        QCOMPARE(at.size(), 3);
        // Starts at 1 to skip the titles.
        for (int r = 1; r < sheetRows.size() - 1; ++r) { // the last row is the footer
            const QJsonArray cells = sheetRows.at(r).toArray();
            QStringList row{cells.at(at[0]).toObject().value(u"s"_s).toString()};
            for (int i : {at[1], at[2]})
                row << (cells.at(i).isNull() ? QString()
                        : cells.at(i).toObject().contains(u"n"_s)
                            ? u"n:"_s + QString::number(cells.at(i).toObject().value(u"n"_s).toDouble())
                            : u"text:"_s + cells.at(i).toObject().value(u"s"_s).toString());
            rows << row.join(u'|');
        }
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)));
        const QStringList titles = records.at(0);
        for (int r = 1; r < records.size(); ++r) {
            const QStringList &record = records.at(r);
            rows << QStringList{record.at(titles.indexOf(u"标识"_s)),
                                record.at(titles.indexOf(u"水费金额"_s)),
                                record.at(titles.indexOf(u"电费金额"_s))}
                        .join(u'|');
        }
    }
    // Sorted, so the comparison does not depend on the grid's row order.
    rows.sort();
    const QStringList expected =
        xlsx ? QStringList{u"|n:27.13|n:48"_s, u"初始||"_s} : QStringList{u"|￥27.13|￥48.00"_s, u"初始||"_s};
    QCOMPARE(rows, expected);
}

void TestExport::contextMenuOffersExportAndPrint_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("actions");
    // The expected action names in menu order, with separators left out.
    const QStringList withPrint = {u"exportExcelAction"_s, u"exportCsvAction"_s, u"printAction"_s,
                                   u"findAction"_s};
    const QStringList withoutPrint = {u"exportExcelAction"_s, u"exportCsvAction"_s, u"findAction"_s};
    QTest::newRow("occupancy") << u"RzMenuButton1"_s << u"TabSheet2"_s << u"DBGridEh15"_s << withPrint;
    QTest::newRow("residents") << u"RzMenuButton2"_s << u"TabSheet3"_s << u"DBGridEh1"_s << withoutPrint;
    QTest::newRow("readings") << u"RzMenuButton6"_s << u"TabSheet6"_s << u"DBGridEh4"_s << withPrint;
    QTest::newRow("equipment") << u"RzMenuButton5"_s << u"TabSheet7"_s << u"DBGridEh5"_s << withPrint;
    QTest::newRow("rooms") << u"RzMenuButton3"_s << u"TabSheet4"_s << u"DBGridEh3"_s << withoutPrint;
}

void TestExport::contextMenuOffersExportAndPrint()
{
    QFETCH(QString, menuButton);
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QStringList, actions);
    TestFolder folder;
    runChange(folder.db(),
              u"insert into fjset(louhao,louceng,fangjianhao,biaopei) values('1','1楼','0101',4)"_s);
    auto window = startMainWindow(folder);
    QVERIFY(window);
    window->findChild<QToolButton *>(menuButton)->click();
    auto *dataGrid = window->findChild<QWidget *>(page)->findChild<DataGrid *>(grid);
    QVERIFY(dataGrid);
    QWidget *viewport = dataGrid->view()->viewport();
    // A mouse context-menu event at (20, 10) in the viewport, standing in for a right-click there.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), viewport->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(viewport, &event);
    auto *menu = dataGrid->findChild<QMenu *>(u"gridMenu"_s);
    QVERIFY(menu);
    // QTRY, because the menu may appear only after the event loop runs.
    QTRY_VERIFY(menu->isVisible());
    QStringList names;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    QCOMPARE(names, actions);

    // The menu's CSV export writes the same file as the buttons.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"menu.csv"_s);
    QString proposed;
    answerFileDialog(path, &proposed);
    // Triggering the action runs the same export as the button, answered by the timer set up just
    // above.
    menu->findChild<QAction *>(u"exportCsvAction"_s)->trigger();
    QVERIFY(QFile::exists(path));
    QVERIFY(!proposed.isEmpty());
    // Closes the menu so that it does not stay open after the test.
    menu->close();
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
