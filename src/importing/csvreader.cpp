#include "importing/csvreader.h"

#include <QFile>
#include <QStringDecoder>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// A list of a few thousand people is a few hundred kilobytes; this bounds what a wrong file can cost.
constexpr qint64 maxCsvBytes = qint64(256) * 1024 * 1024;

} // namespace

CsvEncoding detectCsvEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith(utf8Bom))
        return CsvEncoding::Utf8;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? CsvEncoding::Gb18030 : CsvEncoding::Utf8;
}

QString csvEncodingName(CsvEncoding encoding)
{
    return encoding == CsvEncoding::Gb18030 ? QStringLiteral("GB18030") : QStringLiteral("UTF-8");
}

void parseCsvText(const QString &text, SheetCollector *collector)
{
    QStringList cells;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int rowLine = 1;
    const qsizetype size = text.size();
    auto endField = [&] {
        cells.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        collector->addRow(rowLine, std::move(cells));
        cells = QStringList();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && (i + 1 >= size || text.at(i + 1) != u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            endRow();
            rowLine = ++line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !cells.isEmpty())
        endRow();
}

SheetResult readCsvBytes(const QByteArray &bytes, CsvEncoding encoding, CsvEncoding *used)
{
    if (encoding == CsvEncoding::Detect)
        encoding = detectCsvEncoding(bytes);
    if (used)
        *used = encoding;
    QString text;
    if (encoding == CsvEncoding::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes.startsWith(utf8Bom) ? bytes.mid(utf8Bom.size()) : bytes);
    } else {
        QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return SheetResult::failed(
                QStringLiteral("本机不支持GB18030编码，请把文件另存为UTF-8后再导入。"));
        text = decoder.decode(bytes);
    }
    SheetCollector collector;
    parseCsvText(text, &collector);
    SheetResult result;
    result.table = collector.take();
    return result;
}

SheetResult readCsv(const QString &path, CsvEncoding encoding, CsvEncoding *used)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SheetResult::failed(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    if (file.size() > maxCsvBytes)
        return SheetResult::failed(QStringLiteral("文件“%1”太大，不像一份人员或房间名单。").arg(path));
    return readCsvBytes(file.readAll(), encoding, used);
}
