/*
 * Writes an ExportTable to an .xlsx workbook with libxlsxwriter: a bold title row, one sheet row
 * per table row and, when given, a bold footer row after them. The workbook goes to a
 * PendingFile's temporary path and is renamed over the target only after workbook_close succeeds
 * and progress did not cancel. A failed or cancelled export therefore leaves the target as it was.
 * WorkbookOwner frees the workbook on each early return until workbook_close takes it over. Each
 * cell is written by its ExportCell kind, and a value the sheet cannot hold exactly falls back to
 * its text.
 */
#include "grid/xlsxexport.h"

#include "grid/pendingfile.h"

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <xlsxwriter.h>

namespace {

// Progress is asked every 2000 rows, at rows 0, 2000, 4000 and so on, and may cancel there.
constexpr int rowsPerStep = 2000;
// Excel keeps 15 significant digits; a longer whole number is kept exact as text.
constexpr double largestExactNumber = 999999999999999.0;
// Longer texts are cut to this many UTF-16 units before conversion.
constexpr qsizetype longestText = 32767;
// Day 61 (1900-03-01) is the first serial that every spreadsheet reads as the same date.
const QDate firstSerialDate(1900, 3, 1);
// A serial is the days from this epoch plus the fraction of the day: ten days on at 06:00 gives
// 10.25.
const QDate serialEpoch(1899, 12, 30);

// Frees an unfinished workbook; a finished one is closed by write() itself.
struct WorkbookOwner
{
    lxw_workbook *book = nullptr;
    ~WorkbookOwner()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

QString closeCause(lxw_error error, int errorNumber)
{
    // An error number set during the close wins over the library's own error text.
    if (errorNumber != 0)
        return fileErrorCause(errorNumber);
    return QStringLiteral("Excel 文件写入失败（%1）").arg(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

// Drops the characters listed below and control characters, then strips leading apostrophes and
// trims. It cuts to the library's limit, then strips trailing apostrophes so a cut cannot leave
// one at the end. For example, "'[Q1]'" becomes "Q1", and an empty result becomes "Sheet1".
QString XlsxExport::sheetName(const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString out;
    for (const QChar c : name)
        if (!forbidden.contains(c) && c.unicode() >= 0x20)
            out += c;
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    out = out.trimmed();
    if (out.size() > LXW_SHEETNAME_MAX)
        out.truncate(LXW_SHEETNAME_MAX);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

ExportResult XlsxExport::write(const ExportTable &table, const QString &path,
                               const ExportProgress &progress) const
{
    const qint64 total = table.rows.size();
    const qsizetype columns = table.columns.size();
    // The two extra rows are the title row and a footer row.
    if (total + 2 > LXW_ROW_MAX)
        return ExportResult::failed(QStringLiteral("行数超过 Excel 的上限 %1 行").arg(LXW_ROW_MAX));
    if (columns > LXW_COL_MAX)
        return ExportResult::failed(QStringLiteral("列数超过 Excel 的上限 %1 列").arg(LXW_COL_MAX));

    PendingFile pending(path);
    // A file that cannot be created fails the export before any workbook is made.
    if (const QString cause = pending.create(); !cause.isEmpty())
        return ExportResult::failed(cause);
    const QByteArray target = pending.temporaryPath().toUtf8();
    lxw_workbook_options options = {};
    // Rows go to disk as they are written, so that a long list needs little memory.
    options.constant_memory = LXW_TRUE;
    WorkbookOwner owner{workbook_new_opt(target.constData(), &options)};
    // A null workbook is reported as lack of memory.
    if (!owner.book)
        return ExportResult::failed(QStringLiteral("内存不足"));
    lxw_workbook *book = owner.book;
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName(table.name).toUtf8().constData());
    if (!sheet)
        return ExportResult::failed(QStringLiteral("无法建立工作表"));

    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    // One format per distinct number format text, shared by every column that uses it.
    QHash<QString, lxw_format *> numberFormats;
    QList<lxw_format *> columnFormats;
    for (qsizetype c = 0; c < columns; ++c) {
        const ExportColumn &column = table.columns.at(c);
        lxw_format *format = nullptr;
        if (!column.numberFormat.isEmpty()) {
            format = numberFormats.value(column.numberFormat);
            if (!format) {
                format = workbook_add_format(book);
                format_set_num_format(format, column.numberFormat.toUtf8().constData());
                numberFormats.insert(column.numberFormat, format);
            }
        }
        columnFormats << format;
        // Each column is at least one pixel wide.
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c),
                                    std::max<quint32>(column.widthPixels, 1), nullptr);
    }
    // The title row stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);

    auto writeText = [&](lxw_row_t row, lxw_col_t column, const QString &text, lxw_format *format) {
        // Empty texts write nothing and leave the cell blank.
        if (text.isEmpty())
            return;
        const QByteArray utf8 = text.size() > longestText ? text.left(longestText).toUtf8() : text.toUtf8();
        worksheet_write_string(sheet, row, column, utf8.constData(), format);
    };
    for (qsizetype c = 0; c < columns; ++c)
        writeText(0, lxw_col_t(c), table.columns.at(c).title, bold);

    for (qint64 r = 0; r < total; ++r) {
        if (progress && r % rowsPerStep == 0 && !progress(r, total))
            return ExportResult::cancelled();
        const QList<ExportCell> &cells = table.rows.at(r);
        const auto row = lxw_row_t(r + 1);
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c) {
            const ExportCell &cell = cells.at(c);
            const auto column = lxw_col_t(c);
            switch (cell.kind) {
            case ExportCell::Kind::Empty:
                break;
            case ExportCell::Kind::Number:
                // A number beyond ±999999999999999 is written as its text, without the column's
                // format.
                if (std::abs(cell.number) <= largestExactNumber)
                    worksheet_write_number(sheet, row, column, cell.number, columnFormats.at(c));
                else
                    writeText(row, column, cell.text, nullptr);
                break;
            case ExportCell::Kind::DateTime: {
                const QDate date = cell.dateTime.date();
                // An invalid value, a date before the first common serial or a year past 9999 is
                // written as its text.
                if (!cell.dateTime.isValid() || date < firstSerialDate || date.year() > 9999) {
                    writeText(row, column, cell.text, nullptr);
                    break;
                }
                const int msecs = cell.dateTime.time().msecsSinceStartOfDay();
                const double serial = double(serialEpoch.daysTo(date)) + msecs / 86400000.0;
                // A value at midnight gets the date-only format.
                worksheet_write_number(sheet, row, column, serial, msecs == 0 ? dateFormat : dateTimeFormat);
                break;
            }
            case ExportCell::Kind::Text:
                writeText(row, column, cell.text, nullptr);
                break;
            }
        }
    }
    if (!table.footer.isEmpty())
        for (qsizetype c = 0; c < columns; ++c)
            writeText(lxw_row_t(total + 1), lxw_col_t(c), table.footer.value(c), bold);

    // Reset so closeCause sees only an error number set during the close.
    errno = 0;
    owner.book = nullptr; // closed below, freed by the library whatever the outcome
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        return ExportResult::failed(closeCause(closed, errno));
    // Progress is told of the full count once the file is closed. Cancelling here still drops the
    // file, since commit has not run yet.
    if (progress && !progress(total, total))
        return ExportResult::cancelled();
    if (const QString cause = pending.commit(); !cause.isEmpty())
        return ExportResult::failed(cause);
    return {};
}
