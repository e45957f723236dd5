#pragma once

#include <QString>

class DataGrid;

// What a grid shows in the column of a field, found by the field and never by position. A field the grid
// does not show gives a text that no footer or cell has, so the comparison fails and names the field.
QString footerOf(const DataGrid *grid, const QString &field);
QString cellOf(const DataGrid *grid, int shownRow, const QString &field);
