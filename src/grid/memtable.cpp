/*
 * Holds a statement's rows as typed columns and serves them to views as a flat table model. load
 * and loadInSlices read cells through an engine sink, then swap the new columns in between the
 * model's reset signals. ColumnsSink builds fresh columns; SliceSink appends later slices to the
 * table's own columns. refreshRows patches single rows by key. A sliced read keeps its connection,
 * slice statement and last key until a short slice arrives, the single-shot timer reading each
 * later slice from the event loop. Every load and clear calls stopSlices first, and countRows must
 * follow each change of the cells.
 */
#include "grid/memtable.h"

#include "db/connection.h"
#include "db/enginerows.h"
#include "grid/cellvalue.h"
#include "ui/errorreport.h"

#include <QSqlRecord>
#include <QTimer>
#include <limits>

namespace {

// Reads a statement's cells straight into columns.
class ColumnsSink : public EngineCellSink
{
public:
    // The date-time set is held by reference, so it must outlive the sink; load and loadInSlices
    // pass the table's own set. The expected rows only reserve room in each column.
    ColumnsSink(const QSet<QString> &dateTimeFields, qsizetype expectedRows)
        : m_dateTimeFields(dateTimeFields), m_expectedRows(expectedRows)
    {
    }

    void begin(const QStringList &names) override
    {
        fields = names;
        columns.clear();
        for (const QString &field : names) {
            // The set holds lowercased names, so a field is matched as a date-time column whatever
            // its case.
            columns.append(CellColumn(m_dateTimeFields.contains(field.toLower())));
            columns.last().reserve(m_expectedRows);
        }
        // Taken only after every column is appended, since appending may move the vector's storage
        // and leave an earlier pointer dangling.
        m_cells = columns.data();
    }
    void null(int column) override { m_cells[column].appendNull(); }
    void integer(int column, qint64 value) override { m_cells[column].appendInteger(value); }
    void real(int column, double value) override { m_cells[column].appendReal(value); }
    void text(int column, const char *utf8, qsizetype size) override
    {
        m_cells[column].appendText(utf8, size);
    }
    void value(int column, const QVariant &value) override { m_cells[column].appendValue(value); }

    QStringList fields;
    QVector<CellColumn> columns;

private:
    const QSet<QString> &m_dateTimeFields;
    qsizetype m_expectedRows;
    CellColumn *m_cells = nullptr;
};

// Appends a slice's cells to the columns of a list read in slices.
class SliceSink : public EngineCellSink
{
public:
    // `rows` is the row count before this slice, and `columns` are the table's own columns,
    // appended to in place.
    SliceSink(const QStringList &fields, QVector<CellColumn> &columns, qsizetype rows)
        : m_fields(fields), m_columns(columns), m_rows(rows)
    {
    }

    void begin(const QStringList &names) override
    {
        // Field names are compared position by position and case-insensitively with the names of
        // the first slice.
        sameFields = names.size() == m_fields.size();
        for (qsizetype c = 0; sameFields && c < names.size(); ++c)
            sameFields = names.at(c).compare(m_fields.at(c), Qt::CaseInsensitive) == 0;
        // Every column is cut back to the rows already counted, so cells beyond the model's count
        // are dropped before this slice's cells are appended.
        for (CellColumn &column : m_columns)
            column.truncate(m_rows);
        // With different fields the pointer is null and each callback below drops its cell;
        // readSlice sees sameFields false and reloads the whole list.
        m_cells = sameFields ? m_columns.data() : nullptr;
    }
    void null(int column) override
    {
        if (m_cells)
            m_cells[column].appendNull();
    }
    void integer(int column, qint64 value) override
    {
        if (m_cells)
            m_cells[column].appendInteger(value);
    }
    void real(int column, double value) override
    {
        if (m_cells)
            m_cells[column].appendReal(value);
    }
    void text(int column, const char *utf8, qsizetype size) override
    {
        if (m_cells)
            m_cells[column].appendText(utf8, size);
    }
    void value(int column, const QVariant &value) override
    {
        if (m_cells)
            m_cells[column].appendValue(value);
    }

    bool sameFields = false;

private:
    const QStringList &m_fields;
    QVector<CellColumn> &m_columns;
    qsizetype m_rows;
    CellColumn *m_cells = nullptr;
};

} // namespace

MemTable::MemTable(QObject *parent) : QAbstractTableModel(parent), m_sliceTimer(new QTimer(this))
{
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    // Each timeout reads one later slice of m_laterSlice rows; afterSlice starts the timer again
    // while slices remain.
    connect(m_sliceTimer, &QTimer::timeout, this,
            [this] { runReported([this] { readSlice(m_laterSlice); }); });
}

void MemTable::setDateTimeFields(const QStringList &fields)
{
    // Stored lowercased for the case-insensitive lookups. Only the next load uses the set; loaded
    // columns keep their flag.
    m_dateTimeFields.clear();
    for (const QString &field : fields)
        m_dateTimeFields.insert(field.toLower());
}

void MemTable::load(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    // Stops any sliced read, so a pending timeout cannot append a slice of the old statement to
    // the new columns.
    stopSlices();
    // The last load's size is the best guess of this one's, with room for the rows a front desk adds
    // afterwards, so that one added row does not copy a column.
    ColumnsSink sink(m_dateTimeFields, m_rows + m_rows / 16);
    // The cells go into the sink's own columns before the reset begins, so views keep the old rows
    // while the statement runs.
    readEngineCells(db, statement, params, sink);
    for (CellColumn &column : sink.columns)
        column.finishLoad();
    beginResetModel();
    m_fields = std::move(sink.fields);
    m_columns = std::move(sink.columns);
    // Statement and parameters are kept for the full reload that refreshRows falls back to.
    m_statement = statement;
    m_params = params;
    // Counted before endResetModel, so views asking for the row count see the new rows.
    countRows();
    endResetModel();
    emit reloaded();
}

int MemTable::rowOfKey(int keyColumn, qint64 key) const
{
    return int(m_columns.at(keyColumn).rowOfInteger(key));
}

int MemTable::rowWithKey(const QString &keyField, qint64 key) const
{
    const int keyColumn = fieldIndex(keyField);
    // An unknown field gives -1 without touching any column.
    return keyColumn < 0 ? -1 : rowOfKey(keyColumn, key);
}

void MemTable::refreshRows(const QSqlDatabase &db, const QString &keyField, const QList<qint64> &keys,
                           const QString &rowStatement)
{
    // Each removed row moves the rows after it; past a few dozen one reload is cheaper.
    constexpr qsizetype mostKeys = 32;
    const int keyColumn = fieldIndex(keyField);
    // A missing key field or more than 32 keys means one full reload; 40 keys, for example, reload
    // the list once instead of querying 40 rows.
    if (keyColumn < 0 || keys.size() > mostKeys) {
        load(db, m_statement, m_params);
        return;
    }
    const int columns = int(m_fields.size());
    for (qint64 key : keys) {
        QSqlQuery query = runSelect(db, rowStatement, {{QStringLiteral("key"), key}});
        // Cells are copied by position, so a row statement with a different field count falls back
        // to a full reload.
        if (query.record().count() != columns) {
            load(db, m_statement, m_params);
            return;
        }
        // A key past the last slice read comes in with its slice.
        if (!isWhole() && key > m_lastKey)
            continue;
        const int row = rowOfKey(keyColumn, key);
        // No row for the key: its row, if listed, is removed between the model's remove signals.
        if (!query.next()) {
            if (row >= 0) {
                beginRemoveRows(QModelIndex(), row, row);
                for (CellColumn &column : m_columns)
                    column.remove(row);
                countRows();
                endRemoveRows();
            }
            continue;
        }
        if (row >= 0) {
            for (int c = 0; c < columns; ++c)
                m_columns[c].setValue(row, query.value(c));
            // One dataChanged covers every column of the updated row.
            emit dataChanged(index(row, 0), index(row, columns - 1));
        } else {
            // A key not yet listed is appended as the last row, between the model's insert
            // signals.
            const int end = rowCount();
            beginInsertRows(QModelIndex(), end, end);
            for (int c = 0; c < columns; ++c)
                m_columns[c].appendValue(query.value(c));
            countRows();
            endInsertRows();
        }
    }
}

void MemTable::loadInSlices(const QSqlDatabase &db, const QString &statement, const QString &sliceStatement,
                            const QString &keyField)
{
    stopSlices();
    // The first slice names the fields; the columns take the last load's size at once.
    ColumnsSink sink(m_dateTimeFields, m_rows + m_rows / 16);
    // The smallest qint64 as :after lets every key through for the first slice.
    readEngineCells(db, sliceStatement,
                    {{QStringLiteral("after"), std::numeric_limits<qint64>::min()},
                     {QStringLiteral("rows"), m_firstSlice}},
                    sink);
    // A slice shorter than asked is the last; with 20000 asked and 12345 read, the list is whole
    // at once.
    const bool last = sink.columns.isEmpty() || sink.columns.constFirst().size() < m_firstSlice;
    beginResetModel();
    m_fields = std::move(sink.fields);
    m_columns = std::move(sink.columns);
    m_statement = statement;
    // The whole-list statement runs without parameters, so refreshRows' fallback reloads it with
    // none.
    m_params.clear();
    // The slice state is kept only when more slices follow; otherwise isWhole stays true.
    if (!last) {
        m_sliceDb = db;
        m_sliceStatement = sliceStatement;
        m_sliceKeyField = keyField;
    }
    countRows();
    endResetModel();
    emit reloaded();
    // Called after the reset, so wholeRead never comes before reloaded.
    afterSlice(last);
}

void MemTable::afterSlice(bool last)
{
    const int keyColumn = fieldIndex(m_sliceKeyField);
    // With no key column or no rows there is no :after for another slice, so the read ends as if
    // the slice was the last.
    if (last || keyColumn < 0 || m_rows == 0) {
        // Taken before stopSlices clears the statement. A list whose first slice was also its last
        // was never marked sliced, so it emits no wholeRead.
        const bool wasSliced = !isWhole();
        stopSlices();
        for (CellColumn &column : m_columns)
            column.finishLoad();
        if (wasSliced)
            emit wholeRead();
        return;
    }
    // The next slice asks for keys after the last row's key.
    m_lastKey = m_columns.at(keyColumn).at(m_rows - 1).toLongLong();
    m_sliceTimer->start();
}

void MemTable::readSlice(int rows)
{
    // Nothing is read once slices were stopped or the last one came in.
    if (m_sliceStatement.isEmpty())
        return;
    ensureOpen(m_sliceDb);
    const int before = m_rows;
    SliceSink sink(m_fields, m_columns, before);
    readEngineCells(m_sliceDb, m_sliceStatement,
                    {{QStringLiteral("after"), m_lastKey}, {QStringLiteral("rows"), rows}}, sink);
    // Different fields mean the statement changed shape; the whole list is loaded again, which
    // also stops the slices.
    if (!sink.sameFields) {
        load(m_sliceDb, m_statement);
        return;
    }
    // With 20000 rows before and 70000 after, 50000 rows are new and rows 20000 to 69999 are
    // announced.
    const int read = m_columns.isEmpty() ? 0 : int(m_columns.constFirst().size()) - before;
    if (read > 0) {
        beginInsertRows(QModelIndex(), before, before + read - 1);
        countRows();
        endInsertRows();
    }
    // A slice exactly as long as asked is not taken as the last; the next one, possibly empty,
    // decides.
    afterSlice(read < rows);
}

void MemTable::readRest(const std::function<void(int rows)> &progress)
{
    // Each readSlice ends in afterSlice, which clears the slice statement after the last slice and
    // ends this loop.
    while (!m_sliceStatement.isEmpty()) {
        readSlice(m_laterSlice);
        if (progress)
            progress(m_rows);
    }
}

void MemTable::setSliceRows(int first, int later)
{
    // Each slice asks for at least one row; setSliceRows(0, -5) gives 1 and 1.
    m_firstSlice = std::max(first, 1);
    m_laterSlice = std::max(later, 1);
}

void MemTable::stopSlices()
{
    m_sliceTimer->stop();
    m_sliceStatement.clear();
    m_sliceDb = QSqlDatabase();
}

void MemTable::clear()
{
    stopSlices();
    beginResetModel();
    // Fields and each column's date-time flag stay; only the cells go.
    for (CellColumn &column : m_columns)
        column = CellColumn(column.isDateTime());
    countRows();
    endResetModel();
    emit reloaded();
}

void MemTable::setRows(const QStringList &fields, QVector<QVariant> cells)
{
    beginResetModel();
    m_fields = fields;
    m_columns = QVector<CellColumn>(fields.size());
    const qsizetype columns = fields.size();
    // Cells are row by row: with two fields and six cells, cells 0, 2 and 4 go to the first
    // column, giving three rows. With no fields every cell is ignored.
    for (qsizetype i = 0; columns > 0 && i < cells.size(); ++i)
        m_columns[i % columns].appendAsIs(cells.at(i));
    countRows();
    endResetModel();
    emit reloaded();
}

int MemTable::fieldIndex(const QString &field) const
{
    // A linear search; the first case-insensitive match wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList MemTable::fieldNames() const
{
    return m_fields;
}

bool MemTable::isDateTimeField(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).isDateTime();
}

QVariant MemTable::value(int row, const QString &field) const
{
    const int column = fieldIndex(field);
    // An unknown field or a row out of range gives a null QVariant.
    if (column < 0 || row < 0 || row >= rowCount())
        return QVariant();
    return cell(row, column);
}

QString MemTable::text(int row, const QString &field) const
{
    return CellValue::displayText(value(row, field));
}

int MemTable::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int MemTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemTable::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and indexes under a parent get a null value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellValue::displayText(cell(index.row(), index.column()));
    case RawRole:
        return cell(index.row(), index.column());
    default:
        return QVariant();
    }
}

qsizetype MemTable::cellBytes() const
{
    qsizetype bytes = 0;
    for (const CellColumn &column : m_columns)
        bytes += column.bytes();
    return bytes;
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields.at(section)) : QVariant();
    // Vertical headers number rows from 1: row 0 shows 1. An out-of-range horizontal section gives
    // a null value.
    return section + 1;
}
