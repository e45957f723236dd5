#include "grid/gridexport.h"

#include "grid/cellvalue.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "grid/gridproxy.h"
#include "grid/memtable.h"
#include "ui/displayformat.h"

#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int rowsPerStep = 2000;

ExportCell cellOf(const GridModel &model, const GridColumn &column, int sourceRow, int gridColumn)
{
    const QVariant &value = model.rawValue(sourceRow, gridColumn);
    if (column.checkBox) {
        double number = 0;
        return CellValue::toDouble(value, &number) ? ExportCell::ofNumber(number, QString::number(number))
                                                   : ExportCell::ofText(CellValue::displayText(value));
    }
    const QString plain = model.plainText(sourceRow, gridColumn);
    QString shown = model.hookedText(sourceRow, gridColumn, plain);
    // A masked value is its masked text, whatever its stored type: a number would give it away.
    if (isMaskedKind(column.personal) && model.masksPersonalData())
        return ExportCell::ofText(shown);
    // A number column's missing value (the money of a setup reading) is a blank cell, not the text of the
    // 0 the grid shows: a sheet sums and sorts the column as numbers.
    if (value.isNull() && !column.displayFormat.isEmpty() && shown == plain)
        return ExportCell{};
    // A value the page shows as it is keeps its type; one the page shows otherwise is the text shown.
    if (shown != plain || value.isNull())
        return ExportCell::ofText(shown);
    if (CellValue::isNumber(value))
        return ExportCell::ofNumber(value.toDouble(), std::move(shown));
    if (value.typeId() == QMetaType::QDateTime)
        return ExportCell::ofDateTime(value.toDateTime(), std::move(shown));
    return ExportCell::ofText(shown);
}

} // namespace

std::optional<ExportTable> shownTable(const DataGrid &grid, const QString &name,
                                      const ExportProgress &progress)
{
    const auto *proxy = qobject_cast<const GridProxy *>(grid.view()->model());
    if (!proxy || !proxy->gridModel())
        return ExportTable{name, {}, {}, {}};
    const GridModel &model = *proxy->gridModel();
    const QList<GridColumn> columns = model.effectiveColumns();
    const QHeaderView *header = grid.view()->horizontalHeader();

    // Shown columns in the order they appear on screen.
    QList<int> order;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < columns.size() && !header->isSectionHidden(logical))
            order << logical;
    }

    ExportTable table;
    table.name = name;
    bool anyFooter = false;
    QStringList footer;
    for (int c : order) {
        const GridColumn &column = columns.at(c);
        table.columns << ExportColumn{column.title, header->sectionSize(c),
                                      spreadsheetNumberFormat(column.displayFormat)};
        footer << grid.footerText(c);
        anyFooter = anyFooter || !footer.last().isEmpty();
    }
    if (anyFooter)
        table.footer = footer;

    const int rows = grid.shownRowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        if (progress && r % rowsPerStep == 0 && !progress(r, rows))
            return std::nullopt;
        const int source = grid.sourceRow(r);
        QList<ExportCell> cells;
        cells.reserve(order.size());
        for (int c : order)
            cells << cellOf(model, columns.at(c), source, c);
        table.rows << std::move(cells);
    }
    return table;
}
