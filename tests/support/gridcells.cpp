/*
 * Looks up a column by field name through columnOf and reads the footer or a cell there, giving
 * noColumn's marker when columnOf returns a negative column.
 */
#include "gridcells.h"

#include "grid/datagrid.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace {

QString noColumn(const QString &field)
{
    return QStringLiteral("<no column %1>").arg(field);
}

} // namespace

QString footerOf(const DataGrid *grid, const QString &field)
{
    const int column = grid->columnOf(field);
    return column < 0 ? noColumn(field) : grid->footerText(column);
}

QString cellOf(const DataGrid *grid, int shownRow, const QString &field)
{
    const int column = grid->columnOf(field);
    if (column < 0)
        return noColumn(field);
    // Rows are counted in the view's model, as they are shown.
    const QAbstractItemModel *shown = grid->view()->model();
    return shown->index(shownRow, column).data().toString();
}
