/*
 * Turns an exception into the text the operator is shown. Database errors with an engine code, or
 * whose text has no CJK character, are translated by engineErrorText: a detail pattern naming what
 * is missing or violated wins, then the row for the exact code, then the row for its primary code,
 * then a row whose engine words appear in the message, then a generic text. Other standard
 * exceptions are mapped by type. Each translated text is logged with the original under the
 * "quorvel.errors" category; the program's own Chinese texts are returned unchanged and not
 * logged.
 */
#include "core/errortext.h"

#include "core/errors.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <array>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

Q_LOGGING_CATEGORY(errorLog, "quorvel.errors")

namespace {

// One result code: its number, the engine's own words for it (what sqlite3_errstr gives) and ours. A row
// for an extended code wins over the row of its primary code; rows may be added for any code.
struct EngineText
{
    // May be an extended code; the low byte is its primary code.
    int code;
    // Null for a row reached only through its code.
    const char *engineWords;
    const char16_t *text;
};

// rowByWords takes the first row whose words appear, so order matters when one row's words are
// contained in another's message.
constexpr std::array engineTexts = {
    EngineText{1, "SQL logic error", u"数据库语句出错，操作没有完成。"},
    EngineText{2, "internal logic error", u"数据库引擎内部出错，操作没有完成。"},
    EngineText{3, "access permission denied", u"没有访问数据库文件的权限。"},
    EngineText{4, "query aborted", u"数据库操作被中止，没有写入任何数据。"},
    EngineText{5, "database is locked", u"数据库文件正被其他程序使用，请稍后再试。"},
    EngineText{6, "database table is locked", u"数据表正被使用，请稍后再试。"},
    EngineText{7, "out of memory", u"内存不足，数据库操作没有完成。"},
    EngineText{8, "attempt to write a readonly database", u"数据库文件是只读的，无法写入。"},
    EngineText{9, "interrupted", u"数据库操作被中断，没有写入任何数据。"},
    EngineText{10, "disk I/O error", u"读写数据库文件时磁盘出错，操作没有完成。"},
    EngineText{11, "database disk image is malformed", u"数据库文件已损坏，请从备份恢复。"},
    EngineText{12, "unknown operation", u"数据库引擎不认识这项操作。"},
    EngineText{13, "database or disk is full", u"磁盘已满，无法写入数据库文件。"},
    EngineText{14, "unable to open database file", u"无法打开数据库文件。"},
    EngineText{15, "locking protocol", u"数据库文件的锁定出错，请稍后再试。"},
    EngineText{17, "database schema has changed", u"数据库的结构已被改变，请重试。"},
    EngineText{18, "string or blob too big", u"数据太大，超出了数据库的限制。"},
    EngineText{19, "constraint failed", u"数据不符合数据库的约束，没有写入。"},
    EngineText{20, "datatype mismatch", u"数据类型不符，没有写入。"},
    EngineText{21, "bad parameter or other API misuse", u"数据库接口使用有误，操作没有完成。"},
    EngineText{22, "large file support is disabled", u"本机不支持这么大的数据库文件。"},
    EngineText{23, "authorization denied", u"数据库拒绝了这项操作。"},
    EngineText{25, "column index out of range", u"数据库语句的参数有误，操作没有完成。"},
    EngineText{26, "file is not a database", u"该文件不是数据库文件，或者已经加密。"},
    // SQLITE_CONSTRAINT_TRIGGER: a trigger in the file refused the write (RAISE).
    EngineText{19 | (7 << 8), nullptr, u"数据库文件中的触发器拒绝了这次写入，没有写入任何数据。"},
};

// The engine's detailed messages of the generic error that name what is missing; the names are kept.
struct DetailText
{
    const char *pattern;
    const char16_t *text; // %1, %2: the captured names
};

// The original text is trimmed first, and every pattern is anchored at the start; the first that
// matches wins.
constexpr std::array detailTexts = {
    DetailText{"^no such table: (\\S+)", u"数据库中没有数据表“%1”。"},
    DetailText{"^no such column: (\\S+)", u"数据表中没有列“%1”。"},
    DetailText{"^table (\\S+) has no column named (\\S+)", u"数据表“%1”中没有列“%2”。"},
    DetailText{"^no such index: (\\S+)", u"数据库中没有索引“%1”。"},
    // The server's words for the same (its messages in English, as a server set up with --locale=C gives).
    DetailText{"^ERROR:\\s+relation \"([^\"]+)\" does not exist", u"数据库中没有数据表“%1”。"},
    DetailText{"^relation \"([^\"]+)\" does not exist", u"数据库中没有数据表“%1”。"},
    DetailText{"^(?:UNIQUE|PRIMARY KEY) constraint failed: (\\S+)",
               u"数据与已有的记录重复（%1），没有写入。"},
    DetailText{"^NOT NULL constraint failed: (\\S+)", u"缺少必须填写的数据（%1），没有写入。"},
};

// Exact match only; engineErrorText itself falls back to the primary code.
const EngineText *rowOf(int code)
{
    for (const EngineText &row : engineTexts)
        if (row.code == code)
            return &row;
    return nullptr;
}

// A case-insensitive substring search, for messages that arrive without a code.
const EngineText *rowByWords(const QString &original)
{
    for (const EngineText &row : engineTexts)
        if (row.engineWords && original.contains(QLatin1StringView(row.engineWords), Qt::CaseInsensitive))
            return &row;
    return nullptr;
}

QString detailText(const QString &original)
{
    for (const DetailText &detail : detailTexts) {
        // Each pattern is compiled anew on every call; the captures are put into %1, %2 in order,
        // so "table ryxx has no column named xm" gives "数据表“ryxx”中没有列“xm”。".
        const QRegularExpression pattern(QString::fromLatin1(detail.pattern));
        const QRegularExpressionMatch match = pattern.match(original);
        if (!match.hasMatch())
            continue;
        QString text = QString::fromUtf16(detail.text);
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            text = text.arg(match.captured(i));
        return text;
    }
    return QString();
}

// The program's own texts are Chinese; a text without a single character beyond Latin-1 is a library's.
bool isForeign(const QString &text)
{
    // 0x2E80 begins the CJK Radicals Supplement block; a text with no character at or above it,
    // the empty text included, counts as foreign.
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80)
            return false;
    return true;
}

// One row for each standard exception the libraries throw; the most derived first.
QString exceptionTextOf(const std::exception &error)
{
    // bad_alloc is tested first; length_error, out_of_range and invalid_argument derive from
    // logic_error, and system_error, overflow_error, underflow_error and range_error derive from
    // runtime_error, so each derived type is tested before logic_error would catch it.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("内存不足，操作没有完成。请关闭其他程序，或把文件拆小后再试。");
    if (dynamic_cast<const std::length_error *>(&error))
        return QStringLiteral("数据太长，超出了程序能处理的范围，操作没有完成。");
    if (dynamic_cast<const std::out_of_range *>(&error))
        return QStringLiteral("数据超出了范围，操作没有完成。");
    if (dynamic_cast<const std::invalid_argument *>(&error))
        return QStringLiteral("数据无效，操作没有完成。");
    if (dynamic_cast<const std::overflow_error *>(&error) ||
        dynamic_cast<const std::underflow_error *>(&error) || dynamic_cast<const std::range_error *>(&error))
        return QStringLiteral("数值超出了范围，操作没有完成。");
    if (dynamic_cast<const std::system_error *>(&error))
        return QStringLiteral("操作系统报告了错误，操作没有完成。");
    if (dynamic_cast<const std::bad_cast *>(&error) || dynamic_cast<const std::bad_typeid *>(&error) ||
        dynamic_cast<const std::logic_error *>(&error))
        return QStringLiteral("程序内部出错，操作没有完成。");
    return QStringLiteral("程序出错，操作没有完成。");
}

} // namespace

QString engineErrorText(int code, const QString &original)
{
    const QString detail = detailText(original.trimmed());
    if (!detail.isEmpty())
        return detail;
    // Code 0 means none was given, so the code lookups are skipped.
    const EngineText *row = code != 0 ? rowOf(code) : nullptr;
    // An extended code without its own row falls back to its primary code: 2067 & 0xff is 19, the
    // constraint text.
    if (!row && code != 0)
        row = rowOf(code & 0xff);
    if (!row)
        row = rowByWords(original);
    if (row)
        return QString::fromUtf16(row->text);
    return QStringLiteral("数据库出错，操作没有完成。");
}

QString errorText(const std::exception &error)
{
    QString shown;
    QString original;
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error)) {
        original = database->text();
        // A DatabaseError without a code whose text contains CJK characters, as FileRefusal builds
        // it, is already the program's own text.
        if (database->engineCode() == 0 && !isForeign(original))
            return original;
        shown = engineErrorText(database->engineCode(), original);
    } else if (const auto *own = dynamic_cast<const AppError *>(&error)) {
        // Any other AppError carries the program's own text and is shown as is, without logging.
        return own->text();
    } else {
        // The library's what() is read as UTF-8 only for the log; the operator sees the text
        // chosen by type.
        original = QString::fromUtf8(error.what());
        shown = exceptionTextOf(error);
    }
    qCWarning(errorLog).noquote() << shown << "|" << original;
    return shown;
}
