#pragma once

class DataGrid;
class QMenu;
class QWidget;

// The menu a grid opens on a right click: "导出Excel" and "导出CSV" where the page gave the grid an
// export title, then the actions the page added to the grid (打印), then "查找...". The caller owns it.
QMenu *gridContextMenu(DataGrid *grid, QWidget *parent);
