/*
 * Streams an ExportTable to a temporary file as CSV, then commits it to the target path through
 * PendingFile. Each field goes through appendField, which quotes, doubles embedded quotes and
 * neutralises formula-like text. Text cells that a spreadsheet would turn into a mangled number
 * are prefixed with a tab. The first write error is kept and stops further writing. Cancellation
 * through the progress callback returns before commit.
 */
#include "grid/csvexport.h"

#include "grid/pendingfile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

// The progress callback is asked once per this many rows, at rows 0, 2000, 4000 and so on.
constexpr int rowsPerStep = 2000;

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The field is quoted when it holds a comma, a quote or a line break, or when it is formula-like
// and neutralising is on. Inside quotes each quote is doubled: a"b is written as "a""b", and =1+1
// with neutralising as "'=1+1".
void appendField(QString &line, const QString &text, bool neutraliseFormula)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    const bool formula = neutraliseFormula && CsvExport::looksLikeFormula(text);
    if (!quote && !formula) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    if (formula)
        line += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

// A text of digits that a spreadsheet would read as a number and change: 12 digits or more (an identity
// number shown as 1.10101E+17, its last digits lost) or a leading 0 (a phone number losing it).
bool readAsNumberAndChanged(const QString &text)
{
    // A single character is never changed by a spreadsheet, so only texts of two or more digits
    // qualify. "0123" qualifies, and so does any 12-digit text.
    if (text.size() < 2)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return text.size() >= 12 || text.front() == QLatin1Char('0');
}

} // namespace

bool CsvExport::looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@');
}

QString CsvExport::field(const QString &text, bool neutraliseFormula)
{
    QString out;
    appendField(out, text, neutraliseFormula);
    return out;
}

ExportResult CsvExport::write(const ExportTable &table, const QString &path,
                              const ExportProgress &progress) const
{
    // The file is written at the pending temporary path, and the target only changes on commit.
    PendingFile pending(path);
    if (const QString cause = pending.create(); !cause.isEmpty())
        return ExportResult::failed(cause);
    // errno is cleared so that the failure cause comes from this fopen and not an earlier call.
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(pending.temporaryPath()).constData(), "wb"));
    if (!file)
        return ExportResult::failed(fileErrorCause(errno));

    const qsizetype columns = table.columns.size();
    int failure = 0; // the first write error
    QString line;
    // After the first failure, later writes are skipped. A short write with errno unset is
    // reported as EIO.
    auto put = [&](const QByteArray &bytes) {
        if (failure == 0 &&
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.get()) != size_t(bytes.size()))
            failure = errno != 0 ? errno : EIO;
    };
    auto endLine = [&] {
        line += QLatin1String("\r\n");
        put(line.toUtf8());
        line.clear();
    };
    auto texts = [&](const auto &textOf) {
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0)
                line += QLatin1Char(',');
            appendField(line, textOf(c), true);
        }
        endLine();
    };
    // The byte-order mark goes first, ahead of the title line.
    put(QByteArrayLiteral("\xEF\xBB\xBF"));
    texts([&](qsizetype c) { return table.columns.at(c).title; });
    const qint64 total = table.rows.size();
    for (qint64 r = 0; failure == 0 && r < total; ++r) {
        // A false answer from progress returns at once, and the file is closed by its unique_ptr.
        if (progress && r % rowsPerStep == 0 && !progress(r, total))
            return ExportResult::cancelled();
        const QList<ExportCell> &row = table.rows.at(r);
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0)
                line += QLatin1Char(',');
            // A row shorter than the table still gets a separator for every column. The missing
            // cells are left empty.
            if (c < row.size()) {
                const ExportCell &cell = row.at(c);
                const bool text = cell.kind == ExportCell::Kind::Text;
                // A leading tab keeps such a text a text in Excel; a reader that trims blanks (ours does)
                // gets the digits back.
                if (text && readAsNumberAndChanged(cell.text))
                    line += QLatin1Char('\t');
                // Only text cells are checked for formulas, so a number such as -5 is written
                // bare.
                appendField(line, cell.text, text);
            }
        }
        endLine();
    }
    // The footer's sums are not a row of data: a sheet made from the file would count them as one.
    if (failure == 0 && std::fflush(file.get()) != 0)
        failure = errno != 0 ? errno : EIO;
    // release() hands the file to fclose so the unique_ptr does not close it a second time. A
    // close error is kept only if no earlier error was recorded.
    if (std::fclose(file.release()) != 0 && failure == 0)
        failure = errno != 0 ? errno : EIO;
    if (failure != 0)
        return ExportResult::failed(fileErrorCause(failure));
    // The final callback can still cancel after all rows are written, before the file is
    // committed.
    if (progress && !progress(total, total))
        return ExportResult::cancelled();
    if (const QString cause = pending.commit(); !cause.isEmpty())
        return ExportResult::failed(cause);
    return {};
}
