/*
 * Turns the bytes of a CSV file into sheet rows. The encoding comes from a byte-order mark or a
 * strict UTF-8 decode, and an automatic choice of GB18030 is overruled by a byte census when the
 * text looks like damaged UTF-8. Text read as UTF-8 that holds bad bytes is refused, naming the
 * line of the first one. The decoded text is split by a quote-aware parser that feeds numbered
 * rows to a SheetCollector and stops once the collector wants no more.
 */
#include "importing/csvreader.h"

#include "importing/importlimits.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// What a pass over the bytes finds of UTF-8: the sequences of a character beyond ASCII in three or four
// bytes (how Chinese is written), the bytes that start no valid sequence, and the line of the first such.
struct Utf8Census
{
    qint64 wide = 0;
    qint64 bad = 0;
    int firstBadLine = 0;
};

// One pass that counts lines as the parser does, with CRLF as one break, so the reported line
// matches the row numbers.
Utf8Census utf8Census(const QByteArray &bytes)
{
    Utf8Census census;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    int line = 1;
    const auto continuation = [&](qsizetype at) { return at < size && (data[at] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < size;) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            if (b == '\n' || (b == '\r' && (i + 1 >= size || data[i + 1] != '\n')))
                ++line;
            ++i;
            continue;
        }
        int length = 0;
        // UTF-8 lead bytes by range; anything else above 0x7F, a stray continuation byte included,
        // gets length 0 and counts as bad.
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        bool valid = length > 0;
        // A lead byte with too few continuation bytes after it, as at the end of the buffer, is
        // bad; only one byte is skipped, so the bytes after it are examined on their own.
        for (int k = 1; valid && k < length; ++k)
            valid = continuation(i + k);
        if (valid) {
            census.wide += length >= 3 ? 1 : 0;
            i += length;
        } else {
            // The count is tested before it is raised, so the line is recorded only for the first
            // bad byte.
            if (census.bad++ == 0)
                census.firstBadLine = line;
            ++i;
        }
    }
    return census;
}

// A text of UTF-8 with a few bytes gone wrong, told from a GB18030 file: GB18030 text forms a valid
// three-byte UTF-8 sequence only by chance, for a few characters in a hundred.
bool looksLikeDamagedUtf8(const Utf8Census &census)
{
    // Example: 40 three- or four-byte characters and 10 bad bytes give 40 >= 40 and count as
    // damaged UTF-8; with 39 such characters the bytes stay GB18030.
    return census.bad > 0 && census.wide >= 4 * census.bad;
}

QString notUtf8Text(int line, bool detected)
{
    if (detected)
        return QStringLiteral("文件看起来是UTF-8编码，但第%1行有不是UTF-8的字节（文件可能已损坏）。"
                              "为免读错，没有改按GB18030读取。请改正该行后重新导入；如果文件确实是"
                              "GB18030（GBK）编码，请在“CSV编码”中选择GB18030（GBK）。")
            .arg(line);
    return QStringLiteral("文件不是有效的UTF-8编码：第%1行有不是UTF-8的字节。请改正该行，"
                          "或在“CSV编码”中选择文件实际的编码。")
        .arg(line);
}

bool validUtf8(const QByteArray &bytes)
{
    // Decodes the whole buffer without carried state; any invalid sequence sets the error flag.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

CsvEncoding detectCsvEncoding(const QByteArray &bytes)
{
    // The mark decides even when the bytes after it are not valid UTF-8; readCsvBytes then refuses
    // such a file.
    if (bytes.startsWith(utf8Bom))
        return CsvEncoding::Utf8;
    return validUtf8(bytes) ? CsvEncoding::Utf8 : CsvEncoding::Gb18030;
}

QString csvEncodingName(CsvEncoding encoding)
{
    return encoding == CsvEncoding::Gb18030 ? QStringLiteral("GB18030") : QStringLiteral("UTF-8");
}

bool parseCsvText(const QString &text, SheetCollector *collector)
{
    QStringList cells;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int rowLine = 1;
    bool full = false;
    const qsizetype size = text.size();
    // One character beyond the limit is kept, so a cell longer than the limit stays recognisably
    // longer than it.
    constexpr qsizetype kept = ImportLimit::cellChars + 1;
    auto endField = [&] {
        cells.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // addRow returning false means no more rows are wanted; cells is reset after the move so
        // the next row starts empty.
        full = !collector->addRow(rowLine, std::move(cells));
        cells = QStringList();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single one ends the
            // quoting; text after the closing quote goes into the same field.
            if (c == u'"') {
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Breaks inside a quoted field still advance the line count, so the next row's
                // rowLine is its real line in the file.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= size || text.at(i + 1) != u'\n')))
                    ++line;
                if (field.size() < kept)
                    field += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; elsewhere it falls to the plain
        // branch and is kept as a character.
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CRLF is taken as one break; the parse stops at the first row the collector refuses.
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            endRow();
            if (full)
                return false;
            rowLine = ++line;
        } else {
            // A run of plain characters is taken at once.
            qsizetype end = i + 1;
            while (end < size) {
                const QChar d = text.at(end);
                if (d == u',' || d == u'\r' || d == u'\n' || d == u'"')
                    break;
                ++end;
            }
            // Appends at most what brings the field up to kept characters, then resumes at the
            // character that ended the run.
            if (field.size() < kept)
                field += QStringView(text).sliced(i, std::min(end - i, kept - field.size()));
            fieldStarted = true;
            i = end - 1;
        }
    }
    // Emits a last row not ended by a line break; a trailing break leaves nothing pending, so no
    // empty row is added.
    if (fieldStarted || !field.isEmpty() || !cells.isEmpty())
        endRow();
    return !full;
}

SheetResult readCsvBytes(const QByteArray &bytes, CsvEncoding encoding, CsvEncoding *used)
{
    const bool detected = encoding == CsvEncoding::Detect;
    if (detected) {
        encoding = detectCsvEncoding(bytes);
        // Only an automatic choice of GB18030 is reconsidered; an explicit choice is read as
        // given.
        if (encoding == CsvEncoding::Gb18030 && looksLikeDamagedUtf8(utf8Census(bytes)))
            encoding = CsvEncoding::Utf8;
    }
    // Reported before any failure, so the caller learns which encoding was tried.
    if (used)
        *used = encoding;
    // Bad bytes are refused with their line instead of being decoded into replacement characters.
    if (encoding == CsvEncoding::Utf8 && !validUtf8(bytes))
        return SheetResult::failed(notUtf8Text(utf8Census(bytes).firstBadLine, detected));
    QString text;
    if (encoding == CsvEncoding::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes.startsWith(utf8Bom) ? bytes.mid(utf8Bom.size()) : bytes);
    } else {
        // The GB18030 codec may be missing from the Qt build, which isValid reports.
        QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return SheetResult::failed(
                QStringLiteral("本机不支持GB18030编码，请把文件另存为UTF-8后再导入。"));
        text = decoder.decode(bytes);
    }
    SheetCollector collector;
    if (!parseCsvText(text, &collector))
        return SheetResult::failed(ImportLimit::splitText());
    SheetResult result;
    result.table = collector.take();
    return result;
}

SheetResult readCsv(const QString &path, CsvEncoding encoding, CsvEncoding *used)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SheetResult::failed(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > ImportLimit::csvBytes)
        return SheetResult::failed(QStringLiteral("文件“%1”太大，不像一份人员或房间名单。").arg(path));
    return readCsvBytes(file.readAll(), encoding, used);
}
