#include "db/enginerows.h"

#include <QByteArrayView>
#include <QHash>
#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// Shares the copies of short texts that repeat in a column (sex, department, building, floor); a column
// whose texts keep being new (names, identity numbers) stops being looked up. Texts are taken as the engine
// stores them, in UTF-8, so a repeated text is found without being converted again.
class TextPool
{
public:
    QString text(const char *data, qsizetype size)
    {
        // An empty text stays a text, apart from NULL.
        static const QString empty = QStringLiteral("");
        if (size == 0)
            return empty;
        // Sixteen characters of Chinese.
        if (size > 48 || m_full)
            return QString::fromUtf8(data, size);
        const auto it = m_seen.constFind(QByteArrayView(data, size));
        if (it != m_seen.constEnd())
            return *it;
        const QByteArray key(data, size);
        const QString copy = QString::fromUtf8(key);
        // The key views the kept bytes, which never move.
        m_seen.insert(QByteArrayView(key), copy);
        m_keys.append(key);
        m_full = m_seen.size() >= 4096;
        return copy;
    }

private:
    QHash<QByteArrayView, QString> m_seen;
    QList<QByteArray> m_keys;
    bool m_full = false;
};

// The cells of a long list fill tens of megabytes of fresh memory; faulting it in one small page at a
// time costs more than reading the rows. The part not yet written is asked to come in huge pages.
void adviseHugePages(const QVector<QVariant> &cells)
{
#ifdef Q_OS_LINUX
    constexpr quintptr huge = 2 * 1024 * 1024;
    const auto unwritten = quintptr(cells.constData() + cells.size());
    const auto end = quintptr(cells.constData() + cells.capacity());
    const quintptr from = (unwritten + huge - 1) & ~(huge - 1);
    const quintptr to = end & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(cells);
#endif
}

sqlite3 *engineHandle(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool bind(sqlite3_stmt *statement, const SqlParams &params)
{
    for (const auto &[name, raw] : params) {
        const QString placeholder = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
        const int index = sqlite3_bind_parameter_index(statement, placeholder.toUtf8().constData());
        if (index == 0)
            return false;
        const QVariant value = sqlParameter(raw);
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            default: {
                const QString text = value.toString();
                rc = sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// A statement prepared with its values bound, finalized when it goes; empty when the engine refused either.
using Prepared = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Prepared prepareBound(sqlite3 *handle, const QString &text, const SqlParams &params)
{
    sqlite3_stmt *statement = nullptr;
    noteStatementRun();
    const bool prepared =
        sqlite3_prepare16_v2(handle, text.utf16(), int(text.size() * 2), &statement, nullptr) == SQLITE_OK;
    Prepared owned(statement, &sqlite3_finalize);
    if (!prepared || !bind(statement, params))
        owned.reset();
    return owned;
}

// The number of rows the statement gives, or -1 when the engine cannot say.
qsizetype countRows(sqlite3 *handle, const QString &text, const SqlParams &params)
{
    const Prepared counting =
        prepareBound(handle, QStringLiteral("select count(*) from (%1\n)").arg(text), params);
    if (!counting || sqlite3_step(counting.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(counting.get(), 0);
}

// False when the engine refused: the caller then goes the usual way, which reports the error.
bool readDirect(sqlite3 *handle, const QString &text, const SqlParams &params, EngineRows &rows)
{
    const Prepared prepared = prepareBound(handle, text, params);
    if (!prepared)
        return false;
    sqlite3_stmt *statement = prepared.get();
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c)
        rows.fields << QString::fromUtf8(sqlite3_column_name(statement, c));
    // Without a guess from an earlier read the rows are counted first: growing the cells row by row would
    // copy them over and over.
    if (rows.cells.capacity() == 0) {
        // Room for the rows a front desk adds afterwards, so that one added row does not copy them all.
        const qsizetype counted = std::max<qsizetype>(countRows(handle, text, params), 0);
        rows.cells.reserve((counted + counted / 16) * columns);
    }
    QVector<TextPool> pools(columns);
    qsizetype advised = -1;
    for (;;) {
        if (rows.cells.capacity() != advised) {
            advised = rows.cells.capacity();
            adviseHugePages(rows.cells);
        }
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                rows.cells.append(QVariant(qlonglong(sqlite3_column_int64(statement, c))));
                break;
            case SQLITE_FLOAT:
                rows.cells.append(QVariant(sqlite3_column_double(statement, c)));
                break;
            case SQLITE_NULL:
                rows.cells.append(QVariant());
                break;
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, c));
                rows.cells.append(QVariant(QByteArray(data, sqlite3_column_bytes(statement, c))));
                break;
            }
            default: {
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                const qsizetype size = sqlite3_column_bytes(statement, c);
                rows.cells.append(QVariant(pools[c].text(data, size)));
                break;
            }
            }
        }
    }
}

// False when the engine refused: the caller then goes the usual way, which reports the error.
bool readCellsDirect(sqlite3 *handle, const QString &text, const SqlParams &params, EngineCellSink &sink)
{
    const Prepared prepared = prepareBound(handle, text, params);
    if (!prepared)
        return false;
    sqlite3_stmt *statement = prepared.get();
    const int columns = sqlite3_column_count(statement);
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(statement, c));
    sink.begin(fields);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                sink.integer(c, sqlite3_column_int64(statement, c));
                break;
            case SQLITE_FLOAT:
                sink.real(c, sqlite3_column_double(statement, c));
                break;
            case SQLITE_NULL:
                sink.null(c);
                break;
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, c));
                sink.value(c, QVariant(QByteArray(data, sqlite3_column_bytes(statement, c))));
                break;
            }
            default: {
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                sink.text(c, data, sqlite3_column_bytes(statement, c));
                break;
            }
            }
        }
    }
}

} // namespace

EngineRows readEngineRows(const QSqlDatabase &db, const QString &statement, const SqlParams &params,
                          qsizetype expectedCells)
{
    EngineRows rows;
    rows.cells.reserve(expectedCells + expectedCells / 16);
    if (sqlite3 *handle = engineHandle(db)) {
        if (readDirect(handle, statement, params, rows))
            return rows;
        rows.fields.clear();
        rows.cells.clear();
    }
    QSqlQuery query = runSelect(db, statement, params);
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        rows.fields << record.fieldName(c);
    const int columns = int(rows.fields.size());
    while (query.next())
        for (int c = 0; c < columns; ++c)
            rows.cells.append(query.value(c));
    return rows;
}

void readEngineCells(const QSqlDatabase &db, const QString &statement, const SqlParams &params,
                     EngineCellSink &sink)
{
    if (sqlite3 *handle = engineHandle(db))
        if (readCellsDirect(handle, statement, params, sink))
            return;
    QSqlQuery query = runSelect(db, statement, params);
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int c = 0; c < record.count(); ++c)
        fields << record.fieldName(c);
    sink.begin(fields);
    const int columns = int(fields.size());
    while (query.next())
        for (int c = 0; c < columns; ++c)
            sink.value(c, query.value(c));
}
