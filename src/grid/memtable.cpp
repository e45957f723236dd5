#include "grid/memtable.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "grid/cellvalue.h"

#include <QHash>
#include <QSqlRecord>

namespace {

// One parse per distinct stored text: check-in dates repeat across thousands of rows.
class DateReader
{
public:
    QDateTime read(const QVariant &value)
    {
        if (value.isNull())
            return zeroDateTime();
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

QVariant typedValue(QVariant &&value)
{
    if (value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back())))
            return trimBlanks(text);
    }
    return std::move(value);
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
    QSqlQuery query = runSelect(db, statement, params);
    const QSqlRecord record = query.record();
    QStringList fields;
    QVector<bool> isDate;
    for (int i = 0; i < record.count(); ++i) {
        fields << record.fieldName(i);
        isDate << m_dateTimeFields.contains(record.fieldName(i).toLower());
    }
    const int columns = int(fields.size());
    QVector<QVariant> cells;
    // The last load's size is the best guess of this one's.
    cells.reserve(std::max<qsizetype>(m_fields.isEmpty() ? 0 : m_cells.size() / m_fields.size(), 256) *
                  columns);
    DateReader dates;
    while (query.next()) {
        for (int c = 0; c < columns; ++c) {
            QVariant value = query.value(c);
            if (isDate.at(c))
                cells.append(dates.read(value));
            else
                cells.append(typedValue(std::move(value)));
        }
    }
    beginResetModel();
    m_fields = fields;
    m_isDateTime = isDate;
    m_cells = std::move(cells);
    endResetModel();
    emit reloaded();
}

void MemTable::clear()
{
    beginResetModel();
    m_cells.clear();
    endResetModel();
    emit reloaded();
}

void MemTable::setRows(const QStringList &fields, QVector<QVariant> cells)
{
    beginResetModel();
    m_fields = fields;
    m_isDateTime = QVector<bool>(fields.size(), false);
    m_cells = std::move(cells);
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
    if (parent.isValid() || m_fields.isEmpty())
        return 0;
    return int(m_cells.size() / m_fields.size());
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
