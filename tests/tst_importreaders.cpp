/*
 * Checks the spreadsheet readers end to end. readXlsx runs on workbooks from three sources:
 * written by libxlsxwriter through XlsxExport, written by an openpyxl script in a child process,
 * and put together by hand with minizip. readCsv and readCsvBytes are checked for encodings and
 * field splitting, excelSerialDateTime with sheetDateText for serial numbers, and matchColumns
 * with missingRequired for resident titles. Each reading case compares the SheetResult's titles,
 * each row's texts and its line, which is the 1-based source row or line. Files go in the one
 * temporary folder held by the test object, named after the data tag so data rows never share a
 * file.
 */
#include "grid/exporttable.h"
#include "grid/xlsxexport.h"
#include "importing/csvreader.h"
#include "importing/importcolumns.h"
#include "importing/xlsxreader.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace Qt::StringLiterals;

using Parts = QList<QPair<QString, QByteArray>>;

class TestImportReaders : public QObject
{
    Q_OBJECT

private slots:
    void xlsxWrittenByLibxlsxwriter();
    void xlsxWrittenByOpenpyxl();
    void xlsxMadeByHand_data();
    void xlsxMadeByHand();
    void xlsxRefused_data();
    void xlsxRefused();
    void serialDates_data();
    void serialDates();
    void csvEncodings_data();
    void csvEncodings();
    void csvFields_data();
    void csvFields();
    void titles_data();
    void titles();

private:
    // Temporary folder shared by every slot for the life of the test object; every file path is
    // built from it with filePath.
    QTemporaryDir m_dir;
};

namespace {

// An .xlsx package written part by part, as another program may write one.
void writePackage(const QString &path, const Parts &parts)
{
    // APPEND_STATUS_CREATE starts a new archive at the path; QFile::encodeName turns the path into
    // the local 8-bit form the C call takes.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    for (const auto &[name, bytes] : parts) {
        // The entry name goes in as UTF-8 and the data is deflated at the default level, with no
        // extra fields, no comment and a final 0 so no zip64 headers are written.
        QCOMPARE(zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                       nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                 ZIP_OK);
        QCOMPARE(zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    // zipClose writes the central directory; until it runs a reader cannot open the archive.
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

// A content-types part that lists nothing; only the inline-strings case includes it, and the
// shared-strings case reads without any such part.
const QByteArray contentTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

// Builds the workbook part with pr inserted before the sheet list, which the 1904 case uses for a
// workbookPr element. The one sheet is reached through relationship rId7, so a reader must follow
// workbookRels when the sheet is not named sheet1.xml.
QByteArray workbookXml(const QByteArray &pr = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           pr + R"(<sheets><sheet name="名单" sheetId="1" r:id="rId7"/></sheets></workbook>)";
}

// rId7 resolves relative to xl/, giving xl/worksheets/list.xml, the path the inline-strings case
// stores its sheet under.
const QByteArray workbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/list.xml"/>
</Relationships>)";

// Turns a braced list into a QStringList so expected rows can be written inline in QCOMPARE and in
// data rows.
QStringList cells(std::initializer_list<QString> texts)
{
    return QStringList(texts);
}

} // namespace

// libxlsxwriter (through the grid's export) writes shared strings, numbers and dates with a date format.
void TestImportReaders::xlsxWrittenByLibxlsxwriter()
{
    // Text, numbers carrying their shown text, and date-times, so the written file holds shared
    // strings, numeric cells and date-formatted cells.
    ExportTable table;
    table.name = u"人员"_s;
    for (const QString &title : {u"姓名"_s, u"手机"_s, u"房间"_s, u"入住时间"_s, u"比例"_s})
        table.columns.append(ExportColumn{title, 80, {}});
    table.rows.append({ExportCell::ofText(u"张三"_s), ExportCell::ofNumber(13800138000.0, u"13800138000"_s),
                       ExportCell::ofText(u"0101"_s),
                       ExportCell::ofDateTime(QDateTime(QDate(2026, 9, 1), QTime(0, 0)), u"2026-09-01"_s),
                       ExportCell::ofNumber(0.25, u"0.25"_s)});
    table.rows.append(QList<ExportCell>{});
    // The empty middle cell reads back as an empty text; the empty last cell is dropped, leaving
    // four texts.
    table.rows.append({ExportCell::ofText(u"李四"_s),
                       {},
                       ExportCell::ofNumber(305, u"305"_s),
                       ExportCell::ofDateTime(QDateTime(QDate(2026, 9, 2), QTime(8, 30, 15)), u""_s),
                       {}});
    const QString path = m_dir.filePath(u"libxlsxwriter.xlsx"_s);
    QVERIFY(XlsxExport().write(table, path).written());

    const SheetResult result = readXlsx(path);
    QVERIFY2(result.read(), qPrintable(result.cause));
    QCOMPARE(result.table.titles, cells({u"姓名"_s, u"手机"_s, u"房间"_s, u"入住时间"_s, u"比例"_s}));
    QCOMPARE(result.table.rows.size(), 2);
    QCOMPARE(result.table.rows.at(0).line, 2);
    // 13800138000 comes back in full rather than in exponent form, 0101 keeps its leading zero,
    // and a midnight date-time shows as the date alone.
    QCOMPARE(result.table.rows.at(0).texts(),
             cells({u"张三"_s, u"13800138000"_s, u"0101"_s, u"2026-09-01"_s, u"0.25"_s}));
    QCOMPARE(result.table.rows.at(1).line, 4);
    // A date-time with a time of day reads back as yyyy-MM-dd HH:mm:ss.
    QCOMPARE(result.table.rows.at(1).texts(), cells({u"李四"_s, u""_s, u"305"_s, u"2026-09-02 08:30:15"_s}));
}

// openpyxl writes its own way: dates with its own format, integers and floats, its own string table.
void TestImportReaders::xlsxWrittenByOpenpyxl()
{
    const QString path = m_dir.filePath(u"openpyxl.xlsx"_s);
    // Rows land on sheet rows 1, 2, 3 (empty) and 4. C6 then gets only spaces, and the last append
    // goes to row 7, where B7 replaces the formula and D7's format makes serial 45000 a date.
    const char *script = R"(
import datetime, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "名单"
ws.append(["房号", "姓名", "备注", "入住日期", "楼号"])
ws.append(["0203", "王五", None, datetime.date(2026, 2, 28), 3])
ws.append([])
ws.append([101, "赵六", "走廊,尽头", datetime.datetime(2026, 3, 1, 14, 5), "A栋"])
ws["C6"] = "   "
ws.append([102.5, "=1+1", True, 45000, None])
ws["B7"].value = "孙七"
ws["D7"].number_format = "yyyy/m/d"
wb.save(sys.argv[1])
)";
    // Debian's own interpreter, which has the python3-openpyxl package.
    const QString interpreter = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    QProcess python;
    // The script saves the workbook to the path passed as its first argument.
    python.start(interpreter, {u"-c"_s, QString::fromUtf8(script), path});
    // The child has 30 seconds; if it exits nonzero, its error output becomes the failure message.
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

    const SheetResult result = readXlsx(path);
    QVERIFY2(result.read(), qPrintable(result.cause));
    QCOMPARE(result.table.titles, cells({u"房号"_s, u"姓名"_s, u"备注"_s, u"入住日期"_s, u"楼号"_s}));
    // Three rows: the empty row 3 and row 6, which holds only spaces, are both left out.
    QCOMPARE(result.table.rows.size(), 3);
    // The None cell reads as an empty text and the integer 3 as 3, with no decimals.
    QCOMPARE(result.table.rows.at(0).texts(), cells({u"0203"_s, u"王五"_s, u""_s, u"2026-02-28"_s, u"3"_s}));
    QCOMPARE(result.table.rows.at(1).line, 4);
    QCOMPARE(result.table.rows.at(1).texts(),
             cells({u"101"_s, u"赵六"_s, u"走廊,尽头"_s, u"2026-03-01 14:05:00"_s, u"A栋"_s}));
    QCOMPARE(result.table.rows.at(2).line, 7);
    // Row 7: 102.5 as written, the boolean as TRUE, 45000 under yyyy/m/d as 2023-03-15, and the
    // trailing None dropped.
    QCOMPARE(result.table.rows.at(2).texts(), cells({u"102.5"_s, u"孙七"_s, u"TRUE"_s, u"2023-03-15"_s}));
}

// Each row gives the package parts, the expected titles, the expected row texts and the line of
// each row, in matching order.
void TestImportReaders::xlsxMadeByHand_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("lines");

    const QByteArray sheetStart =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    const QByteArray sheetEnd = "</sheetData></worksheet>";

    // Inline strings (as streaming writers do), cells out of order with gaps, a row without numbers.
    QTest::newRow("inline strings, gaps")
        << Parts{{u"[Content_Types].xml"_s, contentTypes},
                 {u"xl/workbook.xml"_s, workbookXml()},
                 {u"xl/_rels/workbook.xml.rels"_s, workbookRels},
                 {u"xl/worksheets/list.xml"_s,
                  sheetStart +
                      R"(<row r="2"><c r="A2" t="inlineStr"><is><t>姓名</t></is></c><c r="C2" t="inlineStr"><is><t xml:space="preserve"> 房间 </t></is></c></row>)"
                      R"(<row><c r="C3"><v>1005</v></c><c r="A3" t="inlineStr"><is><r><t>欧阳</t></r><r><rPr><b/></rPr><t>修</t></r></is></c></row>)"
                      R"(<row r="9"><c r="B9" t="str"><f>A3&amp;""</f><v>公式值</v></c><c r="A9" t="e"><v>#N/A</v></c></row>)" +
                      sheetEnd}}
        << cells({u"姓名"_s, u""_s, u"房间"_s})
        << QList<QStringList>{cells({u"欧阳修"_s, u""_s, u"1005"_s}), cells({u"#N/A"_s, u"公式值"_s})}
        << QList<int>{3, 9};

    // Shared strings with phonetic hints, a custom date style, the 1904 system, a sheet by its usual name.
    const QByteArray shared =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>入住时间</t></si><si><r><t>张</t></r><r><t>三</t></r><rPh sb="0" eb="1"><t>ZHANG</t></rPh></si><si><t>手机</t></si></sst>)";
    // Style 1 uses custom format 164, a date pattern, so 44000 reads as a date. Style 2 uses 165,
    // whose letters are all inside quotes, so 13800138000 stays a number. Style 3 uses built-in
    // 58, which the reader takes as a date, as 0.5 reading as noon shows. cellStyleXfs carries 14,
    // yet A3 with s=0 reads as plain 1500, so a cell's format comes from cellXfs.
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
        R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="58"/></cellXfs></styleSheet>)";
    // With date1904 set, 44000 gives 2024-06-19 and 0.5 gives noon of 1904-01-01. Titles come from
    // shared indexes 1, 0 and 2, and the phonetic run stays out of 张三. Index 99 is past the three
    // strings, so C3 reads as empty and drops from the end of row 3. 1.5E+3 reads back as 1500.
    QTest::newRow("shared strings, custom date, 1904")
        << Parts{{u"xl/workbook.xml"_s, workbookXml(R"(<workbookPr date1904="1"/>)")},
                 {u"xl/sharedStrings.xml"_s, shared},
                 {u"xl/styles.xml"_s, styles},
                 {u"xl/worksheets/sheet1.xml"_s,
                  sheetStart +
                      R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c></row>)"
                      R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>44000</v></c><c r="C2" s="2"><v>13800138000</v></c></row>)"
                      R"(<row r="3"><c r="A3" s="0"><v>1.5E+3</v></c><c r="B3" s="3"><v>0.5</v></c><c r="C3" t="s"><v>99</v></c></row>)" +
                      sheetEnd}}
        << cells({u"张三"_s, u"入住时间"_s, u"手机"_s})
        << QList<QStringList>{cells({u"张三"_s, u"2024-06-19"_s, u"13800138000"_s}),
                              cells({u"1500"_s, u"1904-01-01 12:00:00"_s})}
        << QList<int>{2, 3};
}

// Writes the case's parts into a package named after the data tag, reads it, and compares titles,
// then each row's texts and line.
void TestImportReaders::xlsxMadeByHand()
{
    QFETCH(Parts, parts);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".xlsx"_s);
    writePackage(path, parts);
    const SheetResult result = readXlsx(path);
    QVERIFY2(result.read(), qPrintable(result.cause));
    QCOMPARE(result.table.titles, titles);
    QCOMPARE(result.table.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(result.table.rows.at(i).texts(), rows.at(i));
        QCOMPARE(result.table.rows.at(i).line, lines.at(i));
    }
}

// bytes becomes the whole file only when parts is empty; otherwise the parts form a zip package
// that must still fail to read.
void TestImportReaders::xlsxRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Parts>("parts");
    // Plain CSV text under an .xlsx name, not an archive at all.
    QTest::newRow("not a zip") << QByteArray("姓名,房间\n张三,101\n") << Parts{};
    // Only the workbook part: no worksheet exists to read.
    QTest::newRow("no sheet") << QByteArray() << Parts{{u"xl/workbook.xml"_s, workbookXml()}};
    // A worksheet whose c element is never closed, so its XML cannot be parsed.
    QTest::newRow("broken sheet xml")
        << QByteArray()
        << Parts{{u"xl/worksheets/sheet1.xml"_s, "<worksheet><sheetData><row><c><v>1</v></row></worksheet>"}};
}

void TestImportReaders::xlsxRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Parts, parts);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".xlsx"_s);
    if (parts.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    } else {
        writePackage(path, parts);
    }
    const SheetResult result = readXlsx(path);
    // All three causes give Failed with one and the same message.
    QCOMPARE(result.status, SheetResult::Status::Failed);
    QCOMPARE(result.cause, u"该文件不是有效的Excel工作簿（.xlsx），无法读取。"_s);
}

// Serial numbers in the 1900 and 1904 systems with their expected text; an empty text means the
// conversion gives an invalid date-time.
void TestImportReaders::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("day 1") << 1.0 << false << u"1900-01-01"_s;
    QTest::newRow("day 59") << 59.0 << false << u"1900-02-28"_s;
    // Serial 60 stands for a 29 February 1900 that did not exist; it reads as 02-28, the same as
    // 59, and 61 is 03-01.
    QTest::newRow("false leap day") << 60.0 << false << u"1900-02-28"_s;
    QTest::newRow("day 61") << 61.0 << false << u"1900-03-01"_s;
    QTest::newRow("a term") << 46266.0 << false << u"2026-09-01"_s;
    // .75 of a day is 18 hours, so the time is shown.
    QTest::newRow("with a time") << 46266.75 << false << u"2026-09-01 18:00:00"_s;
    // A fraction a billionth short of midnight rounds at the second to the next day, which then
    // shows no time.
    QTest::newRow("rounded to the second") << 46266.999999999 << false << u"2026-09-02"_s;
    // In the 1904 system serial 0 is the epoch itself.
    QTest::newRow("1904 system") << 0.0 << true << u"1904-01-01"_s;
    QTest::newRow("1904 term") << 44804.0 << true << u"2026-09-01"_s;
    // Out of range on either side: a negative serial and one past year 9999.
    QTest::newRow("negative") << -1.0 << false << QString();
    QTest::newRow("year 10000") << 2958466.0 << false << QString();
}

void TestImportReaders::serialDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    const QDateTime stamp = excelSerialDateTime(serial, date1904);
    // An invalid stamp is compared as a null string, matching the empty expected text.
    QCOMPARE(stamp.isValid() ? sheetDateText(stamp) : QString(), text);
}

// Encodings travel as int and are cast back: asked is what the caller requests, used what readCsv
// reports it read with.
void TestImportReaders::csvEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("firstName");

    const QString text = u"姓名,房间\r\n欧阳修,101\r\n"_s;
    QStringEncoder gb("GB18030");
    // The same text as GB18030 bytes, which detection must recognise as GB18030.
    const QByteArray gbBytes = gb.encode(text);
    const QByteArray utf8 = text.toUtf8();
    const int detect = int(CsvEncoding::Detect);
    // The UTF-8 mark in front; the test also checks that it does not stay on the first title.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + utf8 << detect << int(CsvEncoding::Utf8)
                                     << u"欧阳修"_s;
    QTest::newRow("UTF-8 without mark") << utf8 << detect << int(CsvEncoding::Utf8) << u"欧阳修"_s;
    QTest::newRow("GB18030") << gbBytes << detect << int(CsvEncoding::Gb18030) << u"欧阳修"_s;
    QTest::newRow("GB18030 asked") << gbBytes << int(CsvEncoding::Gb18030) << int(CsvEncoding::Gb18030)
                                   << u"欧阳修"_s;
    QTest::newRow("ASCII alone reads as UTF-8")
        << QByteArray("name,room\nab,101\n") << detect << int(CsvEncoding::Utf8) << u"ab"_s;
    // UTF-8 bytes of "中文" are also valid GB18030: detection says UTF-8, the operator's choice wins.
    QTest::newRow("override against detection")
        << u"name,room\n中文,1\n"_s.toUtf8() << int(CsvEncoding::Gb18030) << int(CsvEncoding::Gb18030)
        << u"涓\uE15F枃"_s;
}

void TestImportReaders::csvEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, asked);
    QFETCH(int, used);
    QFETCH(QString, firstName);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    CsvEncoding read = CsvEncoding::Detect;
    // readCsv reports through the pointer the encoding it actually read with.
    const SheetResult result = readCsv(path, CsvEncoding(asked), &read);
    QVERIFY2(result.read(), qPrintable(result.cause));
    QCOMPARE(int(read), used);
    QCOMPARE(result.table.titles.size(), 2);
    // A byte-order mark must be stripped, not left as U+FEFF at the start of the first title.
    QVERIFY(!result.table.titles.first().startsWith(QChar(0xFEFF)));
    QCOMPARE(result.table.rows.size(), 1);
    QCOMPARE(result.table.rows.first().texts().first(), firstName);
}

// Each row gives CSV text, the expected titles, the row texts and each row's source line.
void TestImportReaders::csvFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("quotes, commas, line breaks")
        << u"姓名,备注,房间\n\"张,三\",\"说\"\"好\"\"\n第二行\",101\n李四,,102"_s
        << cells({u"姓名"_s, u"备注"_s, u"房间"_s})
        << QList<QStringList>{cells({u"张,三"_s, u"说\"好\"\n第二行"_s, u"101"_s}),
                              cells({u"李四"_s, u""_s, u"102"_s})}
        << QList<int>{2, 4};
    QTest::newRow("empty rows and blanks, CR endings")
        << u"\r\r 姓名 , 房间 ,,\r,,\r  王五 ,0101\r\r"_s << cells({u"姓名"_s, u"房间"_s})
        << QList<QStringList>{cells({u"王五"_s, u"0101"_s})} << QList<int>{5};
    // A title line alone gives titles and no rows.
    QTest::newRow("titles only") << u"姓名,房间\r\n"_s << cells({u"姓名"_s, u"房间"_s})
                                 << QList<QStringList>{} << QList<int>{};
    // A quote that is never closed runs to the end of the input, taking the comma and line break
    // into one field.
    QTest::newRow("unclosed quote keeps the rest")
        << u"姓名\n\"a,b\nc"_s << cells({u"姓名"_s}) << QList<QStringList>{cells({u"a,b\nc"_s})}
        << QList<int>{2};
}

void TestImportReaders::csvFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);
    // readCsvBytes reads from memory; the text is handed over as UTF-8.
    const SheetResult result = readCsvBytes(text.toUtf8());
    QVERIFY(result.read());
    QCOMPARE(result.table.titles, titles);
    QCOMPARE(result.table.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(result.table.rows.at(i).texts(), rows.at(i));
        QCOMPARE(result.table.rows.at(i).line, lines.at(i));
    }
}

// mapping holds one entry per resident field, in the order of the comment below: the matched
// column index, or -1. missing lists the required fields that got no column.
void TestImportReaders::titles_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("mapping");
    QTest::addColumn<QStringList>("missing");
    // Fields: 姓名 性别 手机 部门 楼号 楼层 房间 身份证 入住时间.
    QTest::newRow("template order") << cells({u"姓名"_s, u"性别"_s, u"手机"_s, u"部门"_s, u"楼号"_s,
                                              u"楼层"_s, u"房间"_s, u"身份证"_s, u"入住时间"_s})
                                    << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << QStringList{};
    // Other wordings still match: 姓 名 at column 3, 房号 for 房间, 身份证号码, 楼号： and 楼层(层), and 联系电话 for
    // 手机. 序号 and 备注 match no field.
    QTest::newRow("another order, other titles, extra columns")
        << cells({u"序号"_s, u"房号"_s, u"身份证号码"_s, u"姓 名"_s, u"备注"_s, u"楼号："_s, u"楼层(层)"_s,
                  u"联系电话"_s})
        << QList<int>{3, -1, 7, -1, 5, 6, 1, 2, -1} << QStringList{};
    // 楼 at column 0 stays unmatched because the exact title 楼号 is at column 2, while 层 alone still
    // matches 楼层.
    QTest::newRow("own title before another's")
        << cells({u"楼"_s, u"姓名"_s, u"楼号"_s, u"层"_s, u"房间"_s})
        << QList<int>{1, -1, -1, -1, 2, 3, 4, -1, -1} << QStringList{};
    // Only 楼号, 楼层 and 房间 are reported, in field order, though 性别, 部门, 身份证 and 入住时间 are absent too.
    QTest::newRow("missing required")
        << cells({u"姓名"_s, u"手机"_s}) << QList<int>{0, -1, 1, -1, -1, -1, -1, -1, -1}
        << QStringList{u"楼号"_s, u"楼层"_s, u"房间"_s};
}

void TestImportReaders::titles()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, mapping);
    QFETCH(QStringList, missing);
    // Each field is mapped to a column of titles, and missingRequired then reads that mapping
    // against the same field list.
    const ColumnMapping matched = matchColumns(residentImportFields(), titles);
    QCOMPARE(matched, mapping);
    QCOMPARE(missingRequired(residentImportFields(), matched), missing);
}

// Runs without a GUI application object, since these readers need no widgets.
QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_importreaders.moc"
