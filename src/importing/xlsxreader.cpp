#include "importing/xlsxreader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <unzip.h>

namespace {

// No part of a real office list comes near this; it keeps a forged file from filling the memory.
constexpr qint64 maxPartBytes = qint64(512) * 1024 * 1024;
constexpr int maxColumns = 16384;
constexpr int maxLine = 1048576;

const QString notWorkbook = QStringLiteral("该文件不是有效的Excel工作簿（.xlsx），无法读取。");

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

    // One part's bytes; Missing when the package has no such part, Broken when it cannot be read whole.
    enum class PartStatus
    {
        Read,
        Missing,
        Broken,
    };
    PartStatus read(const QString &name, QByteArray *bytes)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
            return PartStatus::Missing;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > quint64(maxPartBytes) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return PartStatus::Broken;
        bytes->resize(qsizetype(info.uncompressed_size));
        qsizetype done = 0;
        int got = 0;
        while (done < bytes->size() &&
               (got = unzReadCurrentFile(m_zip, bytes->data() + done,
                                         unsigned(std::min<qsizetype>(bytes->size() - done, 1 << 20)))) > 0)
            done += got;
        const bool whole = done == bytes->size() && got >= 0;
        // Closing checks the part's CRC once it has been read to the end.
        const bool checked = unzCloseCurrentFile(m_zip) == UNZ_OK;
        return whole && checked ? PartStatus::Read : PartStatus::Broken;
    }

private:
    unzFile m_zip;
};

// The text of a rich or plain string item (<si> or <is>): every run's <t>, phonetic hints left out.
QString readItemText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == u"r")
            text += readItemText(xml);
        else
            xml.skipCurrentElement();
    }
    return text;
}

bool readSharedStrings(Package &zip, QStringList *strings)
{
    QByteArray bytes;
    const Package::PartStatus status = zip.read(QStringLiteral("xl/sharedStrings.xml"), &bytes);
    if (status != Package::PartStatus::Read)
        return status == Package::PartStatus::Missing; // a workbook of numbers alone has none
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings->append(readItemText(xml));
    }
    return !xml.hasError();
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
bool readDateStyles(Package &zip, QList<bool> *dateStyles)
{
    QByteArray bytes;
    const Package::PartStatus status = zip.read(QStringLiteral("xl/styles.xml"), &bytes);
    if (status != Package::PartStatus::Read)
        return status == Package::PartStatus::Missing;
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto attributes = xml.attributes();
            if (xml.name() == u"numFmt")
                codes.insert(attributes.value(QLatin1StringView("numFmtId")).toInt(),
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
    return !xml.hasError();
}

struct WorkbookInfo
{
    QString firstSheetRel;
    bool date1904 = false;
};

WorkbookInfo readWorkbook(Package &zip)
{
    WorkbookInfo info;
    QByteArray bytes;
    if (zip.read(QStringLiteral("xl/workbook.xml"), &bytes) != Package::PartStatus::Read)
        return info;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto value = attributes.value(QLatin1StringView("date1904"));
            info.date1904 = value == u"1" || value == u"true";
        } else if (xml.name() == u"sheet" && info.firstSheetRel.isEmpty()) {
            for (const auto &attribute : attributes)
                if (attribute.name() == u"id")
                    info.firstSheetRel = attribute.value().toString();
        }
    }
    return info;
}

// The package path of the first sheet, from the workbook's relationships; the usual name otherwise.
QString firstSheetPath(Package &zip, const QString &relId)
{
    const QString usual = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray bytes;
    if (relId.isEmpty() ||
        zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &bytes) != Package::PartStatus::Read)
        return usual;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        if (xml.attributes().value(QLatin1StringView("Id")) != relId)
            continue;
        const QString target = xml.attributes().value(QLatin1StringView("Target")).toString();
        if (target.startsWith(u'/'))
            return target.mid(1);
        return QStringLiteral("xl/") + target;
    }
    return usual;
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
        if (column > maxColumns)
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

// Reads one <c> element into its row.
void readCell(QXmlStreamReader &xml, const SheetContext &context, QStringList *cells)
{
    const auto attributes = xml.attributes();
    int column = columnOf(attributes.value(QLatin1StringView("r")));
    if (column < 0)
        column = int(cells->size());
    const QString type = attributes.value(QLatin1StringView("t")).toString();
    const int style = attributes.hasAttribute(QLatin1StringView("s"))
                          ? attributes.value(QLatin1StringView("s")).toInt()
                          : -1;
    QString value;
    bool inlineText = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value = xml.readElementText();
        } else if (xml.name() == u"is") {
            value = readItemText(xml);
            inlineText = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (column >= maxColumns)
        return;
    while (cells->size() <= column)
        cells->append(QString());
    (*cells)[column] = inlineText ? value : cellText(context, type, style, value);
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
    if (!readSharedStrings(zip, &shared) || !readDateStyles(zip, &dateStyles))
        return SheetResult::failed(notWorkbook);
    const WorkbookInfo workbook = readWorkbook(zip);
    QByteArray sheet;
    if (zip.read(firstSheetPath(zip, workbook.firstSheetRel), &sheet) != Package::PartStatus::Read)
        return SheetResult::failed(notWorkbook);

    const SheetContext context{shared, dateStyles, workbook.date1904};
    const qint64 total = std::max<qint64>(sheet.size(), 1);
    SheetCollector collector;
    int line = 0;
    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const int numbered = xml.attributes().value(QLatin1StringView("r")).toInt();
        line = numbered > line ? numbered : line + 1;
        if (line > maxLine)
            break;
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"c")
                readCell(xml, context, &cells);
            else
                xml.skipCurrentElement();
        }
        collector.addRow(line, std::move(cells));
        if (progress && line % 200 == 0 && !progress(std::min(xml.characterOffset(), total), total))
            return SheetResult::cancelled();
    }
    if (xml.hasError())
        return SheetResult::failed(notWorkbook);
    SheetResult result;
    result.table = collector.take();
    return result;
}
