#include "importing/xlsxreader.h"

#include "importing/importlimits.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unzip.h>

namespace {

// Excel's last row; a row numbered beyond it ends the sheet.
constexpr int excelLastRow = 1048576;

const QString notWorkbook = QStringLiteral("该文件不是有效的Excel工作簿（.xlsx），无法读取。");
const QString dtdRefused =
    QStringLiteral("文件中含有DTD或实体声明，正常的Excel工作簿没有这些内容，为安全起见不予读取。");

QString partTooLarge(const QString &name, quint64 bytes)
{
    return QStringLiteral("文件中的“%1”解压后有%2 MB，超出了名单文件的正常大小（可能是恶意构造的压缩文件），"
                          "不予读取。")
        .arg(name)
        .arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// One part of the package as a stream: the XML reader pulls it a buffer at a time, so a part is never held
// whole. It gives no more than the part's declared size, which the package checked before opening it.
class PartDevice : public QIODevice
{
public:
    PartDevice(unzFile zip, qint64 partSize) : m_zip(zip), m_partSize(partSize) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 partSize() const { return m_partSize; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int got = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_partSize;
    bool m_failed = false;
};

// The package, open for reading; closed when it goes.
class Package
{
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    enum class PartStatus
    {
        Read,
        Missing,
        Broken,
        TooLarge, // inflates beyond its bound, or far beyond its compressed size
    };

    // Reads one part through `parse`, which is handed the part as a device; Broken when the part cannot be
    // opened, fails its checksum or `parse` answers false. *why says what was wrong when it was the size.
    PartStatus read(const QString &name, qint64 limit, const std::function<bool(QIODevice *)> &parse,
                    QString *why = nullptr)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
            return PartStatus::Missing;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return PartStatus::Broken;
        const bool bomb = info.uncompressed_size > quint64(ImportLimit::smallPartBytes) &&
                          info.uncompressed_size / std::max<quint64>(info.compressed_size, 1) >
                              quint64(ImportLimit::inflateRatio);
        if (info.uncompressed_size > quint64(limit) || bomb) {
            if (why)
                *why = partTooLarge(name, info.uncompressed_size);
            return PartStatus::TooLarge;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return PartStatus::Broken;
        PartDevice device(m_zip, qint64(info.uncompressed_size));
        bool parsed = parse(&device);
        // The rest is read so that closing can check the part's CRC.
        char rest[16384];
        while (parsed && device.read(rest, sizeof rest) > 0) {
        }
        parsed = parsed && !device.failed();
        const bool checked = unzCloseCurrentFile(m_zip) == UNZ_OK;
        return parsed && checked ? PartStatus::Read : PartStatus::Broken;
    }

private:
    unzFile m_zip;
};

// The next token; a DTD (where entities are declared) or an entity the reader did not resolve ends the
// read with an error: an office's workbook has neither, and a forged one uses them to swell.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        xml.raiseError(dtdRefused);
        return QXmlStreamReader::Invalid;
    }
    return token;
}

bool refusedDtd(const QXmlStreamReader &xml)
{
    return xml.error() == QXmlStreamReader::CustomError && xml.errorString() == dtdRefused;
}

// The text of the current element, child elements' text included, kept to one character more than a
// reader keeps of a cell (the collector cuts and flags it); the rest is read and dropped.
void appendCapped(QXmlStreamReader &xml, QString *text)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (nextToken(xml)) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters: {
            const qsizetype room = qsizetype(ImportLimit::cellChars) + 1 - text->size();
            if (room > 0)
                text->append(xml.text().left(room));
            break;
        }
        default:
            break;
        }
    }
}

// The text of a rich or plain string item (<si> or <is>): every run's <t>, phonetic hints left out; kept to
// a cell's bound.
QString readItemText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            appendCapped(xml, &text);
        else if (xml.name() == u"r")
            text += readItemText(xml);
        else
            xml.skipCurrentElement();
        if (text.size() > ImportLimit::cellChars)
            text.truncate(ImportLimit::cellChars + 1);
    }
    return text;
}

// What a part's reading came to: read, or the reason the workbook is refused.
struct PartRead
{
    bool ok = true;
    QString why;

    static PartRead failed(QString cause) { return {false, std::move(cause)}; }
};

// Reads a part that may be missing (a workbook of numbers alone has no shared strings) through `parse`.
PartRead readPart(Package &zip, const QString &name, qint64 limit, bool mayBeMissing,
                  const std::function<bool(QXmlStreamReader &)> &parse)
{
    QString why;
    bool dtd = false;
    const Package::PartStatus status = zip.read(
        name, limit,
        [&](QIODevice *device) {
            QXmlStreamReader xml(device);
            const bool parsed = parse(xml) && !xml.hasError();
            dtd = refusedDtd(xml);
            if (!parsed && !dtd && xml.error() == QXmlStreamReader::CustomError)
                why = xml.errorString();
            return parsed;
        },
        &why);
    if (status == Package::PartStatus::Read || (status == Package::PartStatus::Missing && mayBeMissing))
        return {};
    if (dtd)
        return PartRead::failed(dtdRefused);
    return PartRead::failed(why.isEmpty() ? notWorkbook : why);
}

PartRead readSharedStrings(Package &zip, QStringList *strings)
{
    return readPart(
        zip, QStringLiteral("xl/sharedStrings.xml"), ImportLimit::sharedStringsBytes, true,
        [strings](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"si")
                    continue;
                if (strings->size() >= ImportLimit::sharedStrings) {
                    xml.raiseError(
                        QStringLiteral("文件的共享字符串超过%1个，超出了名单文件的正常大小，不予读取。")
                            .arg(ImportLimit::sharedStrings));
                    return false;
                }
                strings->append(readItemText(xml));
            }
            return true;
        });
}

// Whether a number format shows a date or a time: the built-in ones (with those of Chinese Excel), or a
// format code with year, day, hour or second letters outside quotes, escapes and brackets.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'y' || c == u'd' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

// For each cell style (the s attribute of a cell), whether it shows a date.
PartRead readDateStyles(Package &zip, QList<bool> *dateStyles)
{
    return readPart(zip, QStringLiteral("xl/styles.xml"), ImportLimit::otherPartBytes, true,
                    [dateStyles](QXmlStreamReader &xml) {
                        QHash<int, QString> codes;
                        bool inCellXfs = false;
                        while (!xml.atEnd()) {
                            const auto token = nextToken(xml);
                            if (token == QXmlStreamReader::StartElement) {
                                const auto attributes = xml.attributes();
                                if (xml.name() == u"numFmt")
                                    codes.insert(
                                        attributes.value(QLatin1StringView("numFmtId")).toInt(),
                                        attributes.value(QLatin1StringView("formatCode")).toString());
                                else if (xml.name() == u"cellXfs")
                                    inCellXfs = true;
                                else if (inCellXfs && xml.name() == u"xf") {
                                    const int id = attributes.value(QLatin1StringView("numFmtId")).toInt();
                                    dateStyles->append(isDateFormat(id, codes.value(id)));
                                }
                            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                                inCellXfs = false;
                            }
                        }
                        return true;
                    });
}

struct WorkbookInfo
{
    QString firstSheetRel;
    bool date1904 = false;
};

PartRead readWorkbook(Package &zip, WorkbookInfo *info)
{
    // A workbook without its workbook part is read at the usual sheet's name, as it always was.
    return readPart(zip, QStringLiteral("xl/workbook.xml"), ImportLimit::otherPartBytes, true,
                    [info](QXmlStreamReader &xml) {
                        while (!xml.atEnd()) {
                            if (nextToken(xml) != QXmlStreamReader::StartElement)
                                continue;
                            const auto attributes = xml.attributes();
                            if (xml.name() == u"workbookPr") {
                                const auto value = attributes.value(QLatin1StringView("date1904"));
                                info->date1904 = value == u"1" || value == u"true";
                            } else if (xml.name() == u"sheet" && info->firstSheetRel.isEmpty()) {
                                for (const auto &attribute : attributes)
                                    if (attribute.name() == u"id")
                                        info->firstSheetRel = attribute.value().toString();
                            }
                        }
                        return true;
                    });
}

// The package path of the first sheet, from the workbook's relationships; the usual name otherwise.
PartRead firstSheetPath(Package &zip, const QString &relId, QString *path)
{
    *path = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relId.isEmpty())
        return {};
    return readPart(
        zip, QStringLiteral("xl/_rels/workbook.xml.rels"), ImportLimit::otherPartBytes, true,
        [&relId, path](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                    continue;
                if (xml.attributes().value(QLatin1StringView("Id")) != relId)
                    continue;
                const QString target = xml.attributes().value(QLatin1StringView("Target")).toString();
                *path = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                return true;
            }
            return true;
        });
}

// "BC12" -> column 54 (0-based); -1 when the reference has no letters or too many.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return -1;
        column = column * 26 + (c - u'A' + 1);
        if (column > ImportLimit::columns)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

QString numberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return raw;
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

struct SheetContext
{
    const QStringList &shared;
    const QList<bool> &dateStyles;
    bool date1904;
};

QString cellText(const SheetContext &context, QStringView type, int style, const QString &value)
{
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < context.shared.size() ? context.shared.at(index) : QString();
    }
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"d") {
        const QDateTime stamp = QDateTime::fromString(value, Qt::ISODate);
        return stamp.isValid() ? sheetDateText(stamp) : value;
    }
    if (type.isEmpty() || type == u"n") {
        if (style >= 0 && style < context.dateStyles.size() && context.dateStyles.at(style)) {
            bool ok = false;
            const QDateTime stamp = excelSerialDateTime(value.toDouble(&ok), context.date1904);
            if (ok && stamp.isValid())
                return sheetDateText(stamp);
        }
        return numberText(value);
    }
    return value; // str (a formula's text), e (an error such as #N/A)
}

// Reads one <c> element into its row: the cell in its column, none for a column beyond the widest.
void readCell(QXmlStreamReader &xml, const SheetContext &context, QList<SheetCell> *cells)
{
    const auto attributes = xml.attributes();
    int column = columnOf(attributes.value(QLatin1StringView("r")));
    if (column < 0)
        column = cells->isEmpty() ? 0 : cells->back().column + 1;
    const QString type = attributes.value(QLatin1StringView("t")).toString();
    const int style = attributes.hasAttribute(QLatin1StringView("s"))
                          ? attributes.value(QLatin1StringView("s")).toInt()
                          : -1;
    QString value;
    bool inlineText = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value.clear();
            appendCapped(xml, &value);
        } else if (xml.name() == u"is") {
            value = readItemText(xml);
            inlineText = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (column >= ImportLimit::columns)
        return;
    QString text = inlineText ? value : cellText(context, type, style, value);
    if (!text.isEmpty())
        cells->append(SheetCell{column, std::move(text)});
}

// Cells in column order, the last of a column kept (a forged row may repeat or reorder them).
void orderCells(QList<SheetCell> *cells)
{
    const auto byColumn = [](const SheetCell &a, const SheetCell &b) { return a.column < b.column; };
    if (std::is_sorted(cells->cbegin(), cells->cend(), byColumn) &&
        std::adjacent_find(cells->cbegin(), cells->cend(), [](const SheetCell &a, const SheetCell &b) {
            return a.column == b.column;
        }) == cells->cend())
        return;
    std::stable_sort(cells->begin(), cells->end(), byColumn);
    QList<SheetCell> unique;
    for (SheetCell &cell : *cells) {
        if (!unique.isEmpty() && unique.back().column == cell.column)
            unique.back() = std::move(cell);
        else
            unique.append(std::move(cell));
    }
    *cells = std::move(unique);
}

} // namespace

QDateTime excelSerialDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && days < 61)
        base = QDate(1899, 12, 31); // before Excel's false leap day the count starts one day later
    if (!date1904 && days == 60)
        days = 59;
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(int(seconds)));
}

QString sheetDateText(const QDateTime &value)
{
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

SheetResult readXlsx(const QString &path, const ImportProgress &progress)
{
    Package zip(path);
    if (!zip.isOpen())
        return SheetResult::failed(notWorkbook);
    QStringList shared;
    QList<bool> dateStyles;
    WorkbookInfo workbook;
    QString sheetPath;
    for (const PartRead &part : {readSharedStrings(zip, &shared), readDateStyles(zip, &dateStyles)})
        if (!part.ok)
            return SheetResult::failed(part.why);
    if (const PartRead part = readWorkbook(zip, &workbook); !part.ok)
        return SheetResult::failed(part.why);
    if (const PartRead part = firstSheetPath(zip, workbook.firstSheetRel, &sheetPath); !part.ok)
        return SheetResult::failed(part.why);

    const SheetContext context{shared, dateStyles, workbook.date1904};
    SheetCollector collector;
    bool cancelled = false;
    bool tooMany = false;
    const PartRead sheet =
        readPart(zip, sheetPath, ImportLimit::sheetPartBytes, false, [&](QXmlStreamReader &xml) {
            const qint64 total = std::max<qint64>(static_cast<PartDevice *>(xml.device())->partSize(), 1);
            int line = 0;
            while (!xml.atEnd()) {
                if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"row")
                    continue;
                const int numbered = xml.attributes().value(QLatin1StringView("r")).toInt();
                line = numbered > line ? numbered : line + 1;
                if (line > excelLastRow)
                    break;
                QList<SheetCell> cells;
                while (xml.readNextStartElement()) {
                    if (xml.name() != u"c") {
                        xml.skipCurrentElement();
                        continue;
                    }
                    if (cells.size() >= ImportLimit::cellsPerRow) {
                        xml.raiseError(QStringLiteral("第%1行的单元格超过%2个，不像一份名单，不予读取。")
                                           .arg(line)
                                           .arg(ImportLimit::cellsPerRow));
                        return false;
                    }
                    readCell(xml, context, &cells);
                }
                orderCells(&cells);
                if (!collector.addRow(line, std::move(cells))) {
                    tooMany = true;
                    return false;
                }
                if (progress && line % 200 == 0 &&
                    !progress(std::min<qint64>(xml.characterOffset(), total), total)) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
    if (cancelled)
        return SheetResult::cancelled();
    if (tooMany)
        return SheetResult::failed(ImportLimit::splitText());
    if (!sheet.ok)
        return SheetResult::failed(sheet.why);
    SheetResult result;
    result.table = collector.take();
    return result;
}
