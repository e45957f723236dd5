#include "grid/memtable.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "db/enginerows.h"
#include "grid/cellvalue.h"

#include <QHash>
#include <QSqlRecord>
#include <limits>

namespace {

// One parse per distinct stored text: check-in dates repeat across thousands of rows.
class DateReader
{
public:
    QDateTime read(const QVariant &value)
    {
        // Built once: a date-time in local time costs a look into the time zone.
        static const QDateTime zero = zeroDateTime();
        if (value.isNull())
            return zero;
        if (value.typeId() != QMetaType::QString)
            return sqlDateTime(value);
        const QString text = trimBlanks(value.toString());
        const auto it = m_seen.constFind(text);
        if (it != m_seen.constEnd())
            return it.value();
        const QDateTime parsed = parseStoredDateTime(text);
        m_seen.insert(text, parsed);
        return parsed;
    }

private:
    QHash<QString, QDateTime> m_seen;
};

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

// NULL of any type as the plain null, texts trimmed; untouched when already so. The type is looked at
// first: asking a value whether it is null goes through its type's interface.
void makeTyped(QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        value = value.toLongLong();
        return;
    case QMetaType::ULongLong: {
        // A server's driver hands counts and sums over as unsigned; the grid sums and sorts one kind of
        // whole.
        const qulonglong whole = value.toULongLong();
        if (whole <= qulonglong(std::numeric_limits<qint64>::max()))
            value = qint64(whole);
        else
            value = double(whole);
        return;
    }
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            value = QVariant();
        else if (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back())))
            value = trimBlanks(text);
        return;
    }
    default:
        if (value.isNull())
            value = QVariant();
        return;
    }
}

} // namespace

MemTable::MemTable(QObject *parent) : QAbstractTableModel(parent) {}

void MemTable::setDateTimeFields(const QStringList &fields)
{
    m_dateTimeFields.clear();
    for (const QString &field : fields)
        m_dateTimeFields.insert(field.toLower());
}

void MemTable::load(const QSqlDatabase &db, const QString &statement, const SqlParams &params)
{
    // The last load's size is the best guess of this one's.
    EngineRows rows = readEngineRows(db, statement, params, m_cells.size());
    QVector<bool> isDate;
    for (const QString &field : std::as_const(rows.fields))
        isDate << m_dateTimeFields.contains(field.toLower());
    const qsizetype columns = rows.fields.size();
    DateReader dates;
    for (qsizetype i = 0; i < rows.cells.size(); ++i) {
        QVariant &value = rows.cells[i];
        if (isDate.at(i % columns))
            value = dates.read(value);
        else
            makeTyped(value);
    }
    beginResetModel();
    m_fields = std::move(rows.fields);
    m_isDateTime = isDate;
    m_cells = std::move(rows.cells);
    m_statement = statement;
    m_params = params;
    countRows();
    endResetModel();
    emit reloaded();
}

void MemTable::appendRow(const QSqlQuery &query, QVector<QVariant> &cells) const
{
    DateReader dates;
    for (int c = 0; c < m_fields.size(); ++c) {
        QVariant value = query.value(c);
        if (m_isDateTime.at(c))
            value = dates.read(value);
        else
            makeTyped(value);
        cells.append(std::move(value));
    }
}

int MemTable::rowOfKey(int keyColumn, qint64 key) const
{
    const int columns = int(m_fields.size());
    const int rows = rowCount();
    // Newer rows are at the end, and those are the ones a front desk touches most.
    for (int row = rows - 1; row >= 0; --row) {
        const QVariant &value = m_cells.at(qsizetype(row) * columns + keyColumn);
        if (!value.isNull() && value.toLongLong() == key)
            return row;
    }
    return -1;
}

void MemTable::refreshRows(const QSqlDatabase &db, const QString &keyField, const QList<qint64> &keys,
                           const QString &rowStatement)
{
    // Each removed row moves the rows after it; past a few dozen one reload is cheaper.
    constexpr qsizetype mostKeys = 32;
    const int keyColumn = fieldIndex(keyField);
    if (keyColumn < 0 || keys.size() > mostKeys) {
        load(db, m_statement, m_params);
        return;
    }
    const int columns = int(m_fields.size());
    for (qint64 key : keys) {
        QSqlQuery query = runSelect(db, rowStatement, {{QStringLiteral("key"), key}});
        if (query.record().count() != columns) {
            load(db, m_statement, m_params);
            return;
        }
        const int row = rowOfKey(keyColumn, key);
        if (!query.next()) {
            if (row >= 0) {
                beginRemoveRows(QModelIndex(), row, row);
                m_cells.remove(qsizetype(row) * columns, columns);
                countRows();
                endRemoveRows();
            }
            continue;
        }
        QVector<QVariant> cells;
        cells.reserve(columns);
        appendRow(query, cells);
        if (row >= 0) {
            std::move(cells.begin(), cells.end(), m_cells.begin() + qsizetype(row) * columns);
            emit dataChanged(index(row, 0), index(row, columns - 1));
        } else {
            const int end = rowCount();
            beginInsertRows(QModelIndex(), end, end);
            m_cells.append(std::move(cells));
            countRows();
            endInsertRows();
        }
    }
}

void MemTable::clear()
{
    beginResetModel();
    m_cells.clear();
    countRows();
    endResetModel();
    emit reloaded();
}

void MemTable::setRows(const QStringList &fields, QVector<QVariant> cells)
{
    beginResetModel();
    m_fields = fields;
    m_isDateTime = QVector<bool>(fields.size(), false);
    m_cells = std::move(cells);
    countRows();
    endResetModel();
    emit reloaded();
}

int MemTable::fieldIndex(const QString &field) const
{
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
    return column >= 0 && column < m_isDateTime.size() && m_isDateTime.at(column);
}

QVariant MemTable::value(int row, const QString &field) const
{
    const int column = fieldIndex(field);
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
    return parent.isValid() ? 0 : m_rows;
}

int MemTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemTable::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QVariant &value = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return CellValue::displayText(value);
    case RawRole:
        return value;
    default:
        return QVariant();
    }
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields.at(section)) : QVariant();
    return section + 1;
}
