// Files from outside made to hurt: each is opened through the real import dialog, and the outcome is a
// Chinese message or a row's verdict, the memory under its bound and the database file unchanged.
#include "core/errortext.h"
#include "core/numbers.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "importing/importdialog.h"
#include "importing/importkind.h"
#include "importing/importlimits.h"
#include "importing/residentimportstore.h"
#include "readings/readingstore.h"
#include "seed.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <new>
#include <zip.h>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool builtWithAddressSanitizer = true;
#else
constexpr bool builtWithAddressSanitizer = false;
#endif
#else
constexpr bool builtWithAddressSanitizer = false;
#endif

using namespace Qt::StringLiterals;

class TestHostileImport : public QObject
{
    Q_OBJECT

private slots:
    void hostileFiles_data();
    void hostileFiles();
    void textsTheInputsRefuse();
    void amountsKeptExactly();
    void libraryErrorsInChinese();
};

namespace {

using Parts = QList<QPair<QString, QByteArray>>;
using Maker = std::function<void(const QString &path)>;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An .xlsx package part by part; the level 1 keeps the making of the large ones short.
void writePackage(const QString &path, const Parts &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    for (const auto &[name, bytes] : parts) {
        QCOMPARE(zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                       nullptr, Z_DEFLATED, 1, 1),
                 ZIP_OK);
        for (qsizetype at = 0; at < bytes.size(); at += 1 << 24)
            QCOMPARE(zipWriteInFileInZip(zip, bytes.constData() + at,
                                         unsigned(std::min<qsizetype>(bytes.size() - at, 1 << 24))),
                     ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

const QByteArray titleRow = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c>)"
                            R"(<c r="B1" t="inlineStr"><is><t>楼号</t></is></c>)"
                            R"(<c r="C1" t="inlineStr"><is><t>楼层</t></is></c>)"
                            R"(<c r="D1" t="inlineStr"><is><t>房间</t></is></c></row>)";

QByteArray sheet(const QByteArray &rows, const QByteArray &prolog = {})
{
    return prolog +
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           titleRow + rows + "</sheetData></worksheet>";
}

QByteArray placeCells(int row)
{
    const QByteArray r = QByteArray::number(row);
    return R"(<c r="B)" + r + R"(" t="inlineStr"><is><t>1号楼</t></is></c><c r="C)" + r +
           R"(" t="inlineStr"><is><t>1楼</t></is></c><c r="D)" + r +
           R"(" t="inlineStr"><is><t>101</t></is></c>)";
}

// The issue's file: one valid row whose name is a shared string far larger than any list holds.
void giantSharedString(const QString &path)
{
    const QByteArray name(100 * 1024 * 1024, 'x');
    writePackage(path, {{u"xl/sharedStrings.xml"_s, "<sst><si><t>" + name + "</t></si></sst>"},
                        {u"xl/worksheets/sheet1.xml"_s,
                         sheet(R"(<row r="2"><c r="A2" t="s"><v>0</v></c>)" + placeCells(2) + "</row>")}});
}

// 20,000 rows, each with one more cell in the last column (XFD).
void wideSparseRows(const QString &path)
{
    QByteArray rows;
    for (int r = 2; r <= 20001; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += R"(<row r=")" + n + R"("><c r="A)" + n + R"(" t="inlineStr"><is><t>人)" + n +
                "</t></is></c>" + placeCells(r) + R"(<c r="XFD)" + n + R"("><v>1</v></c></row>)";
    }
    writePackage(path, {{u"xl/worksheets/sheet1.xml"_s, sheet(rows)}});
}

// Cells longer than their inputs take: a 100,000-character name, a 50,000-character department, and a
// name of ten million characters in a sheet cell.
void hugeCsvCells(const QString &path)
{
    writeFile(path, "姓名,部门,楼号,楼层,房间\n" + QByteArray(100000, 'n') + ",理学院,1号楼,1楼,101\n" +
                        "张三," + QByteArray(50000, 'd') + ",1号楼,1楼,101\n" + QByteArray(10000000, 'z') +
                        ",,1号楼,1楼,101\n李四,,1号楼,1楼,101\n");
}

void hugeXlsxCell(const QString &path)
{
    // Varied characters, so that the part packs like text and is not taken for a bomb.
    QByteArray name(600000, 'a');
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = char('a' + (i * 7919) % 26);
    writePackage(path,
                 {{u"xl/worksheets/sheet1.xml"_s, sheet(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)" +
                                                        name + "</t></is></c>" + placeCells(2) + "</row>")}});
}

void millionRows(const QString &path)
{
    QByteArray text = "姓名,楼号,楼层,房间\n";
    text.reserve(40 * 1000 * 1000);
    for (int i = 0; i < 1000000; ++i)
        text += "人" + QByteArray::number(i) + ",1号楼,1楼,101\n";
    writeFile(path, text);
}

void badByte(const QString &path)
{
    writeFile(path, "姓名,楼号,楼层,房间\n张三,1号楼,1楼,101\n李\xff四,1号楼,1楼,101\n");
}

// A sheet of 200 MB of blanks packed into a few hundred kilobytes.
void zipBomb(const QString &path)
{
    writePackage(path, {{u"xl/worksheets/sheet1.xml"_s,
                         sheet(QByteArray(200 * 1024 * 1024, ' ') + R"(<row r="2"></row>)")}});
}

// A thousand times ten: entities that each expand into ten of the one before.
void xmlEntities(const QString &path)
{
    QByteArray dtd = "<!DOCTYPE worksheet [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            dtd += "&e" + QByteArray::number(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    writePackage(path, {{u"xl/worksheets/sheet1.xml"_s,
                         sheet(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>&e9;</t></is></c>)" +
                                   placeCells(2) + "</row>",
                               dtd)}});
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The process's peak resident memory in bytes since the last reset.
qint64 peakMemory()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

void resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QStringList column(const DataGrid *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->table()->rowCount(); ++r)
        out << grid->table()->text(r, field);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Maker)

void TestHostileImport::hostileFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Maker>("make");
    // Either the message the dialog shows (a part of it), or the verdicts of the rows, first rows first.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("verdicts");
    QTest::addColumn<int>("rows");

    const QString tooLarge = u"解压后有"_s;
    QTest::newRow("giant shared string") << u"giant.xlsx"_s << Maker(giantSharedString)
                                         << u"“xl/sharedStrings.xml”解压后有100.0 MB"_s << QStringList() << 0;
    QTest::newRow("wide sparse rows")
        << u"wide.xlsx"_s << Maker(wideSparseRows) << QString()
        << QStringList{u"可导入"_s, u"可导入"_s, u"可导入"_s, u"可导入"_s, u"房间已住满"_s} << 20000;
    QTest::newRow("huge cells in CSV")
        << u"huge.csv"_s << Maker(hugeCsvCells) << QString()
        << QStringList{u"姓名太长：最多 20 个字"_s, u"部门太长：最多 30 个字"_s, u"姓名太长：最多 20 个字"_s,
                       u"可导入"_s}
        << 4;
    QTest::newRow("huge cell in XLSX") << u"hugecell.xlsx"_s << Maker(hugeXlsxCell) << QString()
                                       << QStringList{u"姓名太长：最多 20 个字"_s} << 1;
    QTest::newRow("a million rows") << u"million.csv"_s << Maker(millionRows) << ImportLimit::splitText()
                                    << QStringList() << 0;
    QTest::newRow("bad byte in UTF-8")
        << u"badbyte.csv"_s << Maker(badByte) << u"文件看起来是UTF-8编码，但第3行有不是UTF-8的字节"_s
        << QStringList() << 0;
    QTest::newRow("zip bomb") << u"bomb.xlsx"_s << Maker(zipBomb) << tooLarge << QStringList() << 0;
    QTest::newRow("XML entities") << u"entities.xlsx"_s << Maker(xmlEntities) << u"DTD或实体声明"_s
                                  << QStringList() << 0;
}

void TestHostileImport::hostileFiles()
{
    QFETCH(QString, fileName);
    QFETCH(Maker, make);
    QFETCH(QString, message);
    QFETCH(QStringList, verdicts);
    QFETCH(int, rows);

    TestFolder folder(TestFolder::Engine::File);
    QSqlDatabase db = folder.db();
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    const QString path = folder.path() + u'/' + fileName;
    make(path);
    const qint64 fileSize = QFileInfo(path).size();
    db.close();
    const QByteArray before = fileHash(folder.databasePath());
    db.open();

    ImportDialog dialog(residentImportKind(db, u"管理员"_s));
    dialog.show();
    resetPeakMemory();
    std::shared_ptr<ModalSeen> seen;
    if (!message.isEmpty())
        seen = answerModal(u"确定"_s);
    dialog.openFile(path);
    const qint64 peak = peakMemory();
    const qint64 bound = 10 * fileSize + qint64(200) * 1024 * 1024;
    // Under AddressSanitizer the shadow memory and the freed blocks it holds back dwarf the program's own.
    if (!builtWithAddressSanitizer)
        QVERIFY2(peak < bound, qPrintable(u"peak %1 MB, bound %2 MB"_s.arg(peak >> 20).arg(bound >> 20)));

    const DataGrid *grid = dialog.previewGrid();
    if (!message.isEmpty()) {
        QVERIFY(seen->answered);
        QVERIFY2(seen->text.contains(message), qPrintable(seen->text));
        QCOMPARE(grid->table()->rowCount(), 0);
    } else {
        QCOMPARE(grid->table()->rowCount(), rows);
        QCOMPARE(column(grid, u"jieguo"_s).mid(0, verdicts.size()), verdicts);
        // What the grid paints is cut to a reader's bound.
        for (const QString &name : column(grid, u"xingming"_s))
            QVERIFY(name.size() <= ImportLimit::cellChars);
    }
    dialog.grab(); // painting every cell shown must not fall over either
    db.close();
    QCOMPARE(fileHash(folder.databasePath()), before);
}

// The limits of the inputs hold in the stores: a list and any other caller meet them alike.
void TestHostileImport::textsTheInputsRefuse()
{
    TestFolder folder(TestFolder::Engine::File);
    QSqlDatabase db = folder.db();
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    const QString lone = u"张"_s + QChar(0xD800) + u"三"_s;
    const struct
    {
        QString xingming;
        QString bumen;
        QString sex;
        QString verdict;
    } cases[] = {
        {QString(20, u'名'), QString(30, u'部'), u"男"_s, u"可导入"_s},
        {QString(21, u'名'), {}, {}, u"姓名太长：最多 20 个字"_s},
        {u"王五"_s, QString(31, u'部'), {}, u"部门太长：最多 30 个字"_s},
        {u"赵六"_s, {}, u"男男男男男"_s, u"性别太长：最多 4 个字"_s},
        // Kept exactly or refused: the engine would store half a character as another one.
        {lone, {}, {}, u"姓名含有无法保存的字符（不成对的代理字符）"_s},
        {u"孙七"_s + QChar(0xDC00), {}, {}, u"姓名含有无法保存的字符（不成对的代理字符）"_s},
        // A whole character beyond the basic plane is two units and is kept.
        {u"𠀀𠀁"_s, {}, {}, u"可导入"_s},
    };
    QList<ResidentImportRow> rows;
    for (const auto &c : cases) {
        ResidentImportRow row;
        row.line = int(rows.size()) + 2;
        row.input = {c.xingming, c.sex,    {},
                     c.bumen,    {},       u"1号楼"_s,
                     u"1楼"_s,   u"101"_s, QDateTime(QDate(2026, 9, 1), QTime(0, 0)),
                     false,      {}};
        rows.append(row);
    }
    const ImportOutcome outcome = importResidents(db, rows, u"管理员"_s);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(outcome.verdicts.at(i).text, cases[i].verdict);
    QCOMPARE(selectTexts(db, u"select xingming from ryxx order by id"_s),
             (QStringList{QString(20, u'名'), u"𠀀𠀁"_s}));

    // A check-in at the desk with a text that did not come through the panel's inputs.
    ResidentInput input = rows.at(1).input;
    const ResidentResult result = saveResident(db, input, u"管理员"_s);
    QCOMPARE(result.refusal, ResidentRefusal::BadText);
    QCOMPARE(result.refusalText, u"姓名太长：最多 20 个字"_s);
    QCOMPARE(scalarInt(db, u"select count(*) from ryxx"_s), 2);
}

// An amount is stored as typed or refused: the engine's numbers hold fifteen digits.
void TestHostileImport::amountsKeptExactly()
{
    TestFolder folder(TestFolder::Engine::File);
    QSqlDatabase db = folder.db();
    addRoom(db, u"1号楼"_s, u"1楼"_s, u"101"_s, 4);
    const auto reading = [&](const QString &amount) {
        return addReading(db, {u"1号楼"_s,
                               u"1楼"_s,
                               u"101"_s,
                               amount,
                               {},
                               {},
                               {},
                               QDateTime(QDate(2026, 9, 1), QTime(0, 0)),
                               u"管理员"_s});
    };
    QVERIFY(!reading(u"999999999999.9999"_s).isEmpty());
    QVERIFY(!reading(u"100000000000.0001"_s).isEmpty());
    QCOMPARE(scalarInt(db, u"select count(*) from shuidianfei"_s), 0);
    for (const QString &amount : {u"99999999999.9999"_s, u"999999999999.999"_s, u"0.0001"_s}) {
        QCOMPARE(reading(amount), QString());
        const double stored = scalar(db, u"select sf from shuidianfei order by id desc limit 1"_s).toDouble();
        QCOMPARE(QString::number(stored, 'f', 4).remove(QRegularExpression(u"\\.?0+$"_s)), amount);
    }
}

// The engine's and the libraries' words reach the operator in Chinese through the general error report.
void TestHostileImport::libraryErrorsInChinese()
{
    const struct
    {
        std::function<void()> fault;
        QString shown;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, u"内存不足，操作没有完成。请关闭其他程序，或把文件拆小后再试。"_s},
        {[] { throw std::length_error("vector::_M_realloc_insert"); },
         u"数据太长，超出了程序能处理的范围，操作没有完成。"_s},
        {[] { throw DatabaseError(u"database disk image is malformed"_s, 11); },
         u"数据库文件已损坏，请从备份恢复。"_s},
        {[] { throw DatabaseError(u"disk I/O error"_s, 10 | (3 << 8)); },
         u"读写数据库文件时磁盘出错，操作没有完成。"_s},
        {[] { throw DatabaseError(u"no such table: fjset_x"_s, 1); }, u"数据库中没有数据表“fjset_x”。"_s},
        {[] { throw DatabaseError(u"unable to open database file"_s); }, u"无法打开数据库文件。"_s},
        // The program's own texts stay as they are.
        {[] { throw AppError(u"没有该房间号！"_s); }, u"没有该房间号！"_s},
    };
    for (const auto &c : cases) {
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, &button, reported(c.fault));
        auto seen = answerModal(u"确定"_s);
        button.click();
        QVERIFY(seen->answered);
        QCOMPARE(seen->objectName, u"errorReport"_s);
        QCOMPARE(seen->text, c.shown);
    }
}

QTEST_MAIN(TestHostileImport)
#include "tst_hostileimport.moc"
