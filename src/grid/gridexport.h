#pragma once

#include "grid/exporttable.h"

#include <optional>

class DataGrid;

// What a grid shows, as a table to write: the shown rows in the shown order (after the filter cells and the
// sort), the shown columns with their titles and widths, and the footer texts as a last row. A cell keeps
// its typed value (number or date) while it shows as that value does; a cell the page shows differently
// (the residents' blank check-out date) is written as the text shown. Empty when progress stopped it.
std::optional<ExportTable> shownTable(const DataGrid &grid, const QString &name,
                                      const ExportProgress &progress = {});
