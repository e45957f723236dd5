/*
 * Presents a MemTable through a list of GridColumns. mapFields resolves each column's field to the
 * table's field index once, and every cell read goes through that index. Source resets, inserts
 * and removals are passed on as the same signals, so a proxy above sees row changes rather than
 * resets. A cell's text is built in two steps, plainText and then the page's hook, and the
 * check-state and raw-value roles are answered beside it.
 */
#include "grid/gridmodel.h"

#include "grid/cellvalue.h"
#include "grid/memtable.h"
#include "ui/displayformat.h"

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setTable(MemTable *table)
{
    // The old connections are dropped inside the reset, so no signal from the previous table
    // reaches the model once it reads the new one.
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    if (table) {
        m_connections << connect(table, &QAbstractItemModel::modelAboutToBeReset, this,
                                 [this] { beginResetModel(); });
        m_connections << connect(table, &QAbstractItemModel::modelReset, this, [this] {
            mapFields();
            endResetModel();
        });
        // Rows changed one by one pass through as they are, so the grid keeps its sort, filter and place.
        m_connections << connect(table, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     beginInsertRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(table, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        m_connections << connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     beginRemoveRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(table, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        m_connections << connect(table, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                     // A changed range is widened to every grid column, because
                                     // the table's columns are not the grid's; with no columns
                                     // there is no valid last index, so nothing is emitted.
                                     if (!m_shown.isEmpty())
                                         emit dataChanged(index(topLeft.row(), 0),
                                                          index(bottomRight.row(), int(m_shown.size()) - 1));
                                 });
        // The columns stay, but every field index becomes -1, so every cell reads as null.
        m_connections << connect(table, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_table = nullptr;
            mapFields();
            endResetModel();
        });
    }
    mapFields();
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Sort marks are keyed by column position, so a new list of columns drops them.
    m_sortMarks.clear();
    mapFields();
    endResetModel();
}

QList<GridColumn> GridModel::effectiveColumns() const
{
    return m_shown;
}

void GridModel::mapFields()
{
    m_shown = m_columns;
    // Only when the page gave no columns are the table's fields shown, each titled by its own name
    // with the default GridColumn settings.
    if (m_shown.isEmpty() && m_table) {
        for (const QString &field : m_table->fieldNames()) {
            GridColumn column;
            column.field = field;
            column.title = field;
            m_shown << column;
        }
    }
    m_fieldIndex.clear();
    // Without a table every index is -1, and rawValue reads any negative index as a null cell.
    for (const GridColumn &column : std::as_const(m_shown))
        m_fieldIndex << (m_table ? m_table->fieldIndex(column.field) : -1);
}

int GridModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex.at(column) : -1;
}

void GridModel::setCellTextHook(CellTextHook hook)
{
    m_hook = std::move(hook);
}

void GridModel::setSortMark(int column, const QString &mark)
{
    if (mark.isEmpty())
        m_sortMarks.remove(column);
    else
        m_sortMarks.insert(column, mark);
}

void GridModel::clearSortMarks()
{
    m_sortMarks.clear();
}

void GridModel::refreshTitles()
{
    if (!m_shown.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
}

const QVariant &GridModel::rawValue(int sourceRow, int column) const
{
    // A reference to a static null lets each out-of-range read return a reference without a
    // temporary.
    static const QVariant null;
    const int field = fieldIndex(column);
    if (field < 0 || !m_table || sourceRow < 0 || sourceRow >= m_table->rowCount())
        return null;
    return m_table->cell(sourceRow, field);
}

bool GridModel::isChecked(int sourceRow, int column) const
{
    const QVariant &value = rawValue(sourceRow, column);
    double number = 0;
    // A number ticks when it is not 0; any other value ticks when its display text is not empty.
    if (CellValue::toDouble(value, &number))
        return number != 0;
    return !CellValue::displayText(value).isEmpty();
}

QString GridModel::cellText(int sourceRow, int column) const
{
    if (column < 0 || column >= m_shown.size())
        return QString();
    return hookedText(sourceRow, column, plainText(sourceRow, column));
}

QString GridModel::plainText(int sourceRow, int column) const
{
    if (column < 0 || column >= m_shown.size())
        return QString();
    const GridColumn &c = m_shown.at(column);
    if (c.checkBox)
        return QString();
    const QVariant &value = rawValue(sourceRow, column);
    double number = 0;
    // With a display format, a number is formatted, and a NULL is formatted as 0 unless the column
    // is blankWhenNull, in which case it falls through like any value that is not a number.
    if (!c.displayFormat.isEmpty() &&
        (value.isNull() ? !c.nullShownBlank : CellValue::toDouble(value, &number)))
        return formatNumber(c.displayFormat, number);
    // Formatted numbers have returned above, so masking reaches only values shown as text.
    if (isMaskedKind(c.personal) && masksPersonalData())
        return maskPersonal(c.personal, CellValue::displayText(value));
    return CellValue::displayText(value);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= m_shown.size() || parent.isValid())
        return QModelIndex();
    const MemTable *table = m_table.data();
    if (!table || row >= table->rows())
        return QModelIndex();
    return createIndex(row, column);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // With no columns the model reports no rows either, so a view never gets rows without cells.
    return parent.isValid() || !m_table || m_shown.isEmpty() ? 0 : m_table->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::CheckStateRole:
        // Only check-box columns answer this role, and GridDelegate draws a box exactly where the
        // answer is valid.
        if (m_shown.at(index.column()).checkBox)
            return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        if (role == int(MemTable::RawRole))
            return rawValue(index.row(), index.column());
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_shown.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const QString mark = m_sortMarks.value(section);
        const QString &title = m_shown.at(section).title;
        // A title "A" with mark "2" shows as "A 2".
        return mark.isEmpty() ? title : title + QLatin1Char(' ') + mark;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ToolTipRole:
        // Sorting on a second key is found by nobody who is not told.
        return m_shown.at(section).sortable
                   ? QStringLiteral(
                         "单击标题按此列排序，再次单击反向；按住 Ctrl 单击可再按此列排序（多列排序）")
                   : QVariant();
    default:
        return QVariant();
    }
}
