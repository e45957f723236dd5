#pragma once

#include "grid/gridcolumn.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

class GridExporter;
class MemTable;
class QTableView;

// The data grid of every page: read-only, whole-row selection, record numbers, tinted odd rows, centred
// cells; multi-column sorting on title clicks; a filter cell per column under the titles; one footer row.
// Sorting and filtering work on the loaded list and never query the database.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setTable(MemTable *table);
    MemTable *table() const;
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;
    // The grid column showing a field (case-insensitive); -1 when the grid has none.
    int columnOf(const QString &field) const;
    QTableView *view() const;

    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    // A grid without totals (the accounts list) shows no footer row.
    void setFooterVisible(bool visible);

    // Rows as shown, filtered and sorted.
    int shownRowCount() const;
    int sourceRow(int shownRow) const;
    // Calls `visit` with the source row of every shown row: in shown order, or in the table's own order when
    // every row is shown. What a footer counts is read here, never from the database.
    void forEachShownRow(const std::function<void(int sourceRow)> &visit) const;
    int currentSourceRow() const; // -1 when no row is shown
    void setCurrentShownRow(int shownRow);
    QVariant currentValue(const QString &field) const;

    // Several rows may be selected (Ctrl/Shift-click); one row at a time unless set.
    void setMultiSelect(bool multi);
    // The selected rows as source rows, in shown order; the current row when none is selected.
    QList<int> selectedSourceRows() const;
    // Selects those of the source rows that are shown, makes the first current and scrolls it into view;
    // with none of them shown, the first shown row.
    void selectSourceRows(const QList<int> &sourceRows);

    // Filter cells, by grid column. Setting a text applies it at once, as Enter does.
    void setFilterText(int column, const QString &text);
    QString filterText(int column) const;
    void clearFilters();

    // Sort keys by grid column, most significant first; an empty list restores the loaded order.
    void setSortColumns(const QList<QPair<int, Qt::SortOrder>> &keys);
    QList<QPair<int, Qt::SortOrder>> sortColumns() const;

    QString footerText(int column) const;
    void setFooterText(int column, const QString &text);

    // Lets a page change what a cell shows (the residents grid blanks the zero check-out date).
    using CellTextHook = std::function<QString(int sourceRow, int column, const QString &text)>;
    void setCellTextHook(CellTextHook hook);

    // Personal data: the columns marked personalData are masked unless `shown` (asked at every cell, so a
    // new login takes effect at the next paint and load) says the operator may see them; `record` is told
    // of every export and print of a grid that holds such a column (导出 or 打印, the file or printer, the
    // rows). Without a rule a grid shows every value.
    struct PersonalDataRule
    {
        std::function<bool()> shown;
        std::function<void(const QString &action, const QString &file, int rows)> record;
    };
    void setPersonalDataRule(PersonalDataRule rule);
    bool holdsPersonalData() const;
    bool masksPersonalData() const;
    // A field's text as this grid would show it: masked when the field is personal (marked in the grid or
    // known as such, personalFieldKind) and the operator may not see it.
    QString personalText(const QString &field, const QString &text) const;
    // The kind a field of this grid's list is masked as now; None when shown in clear.
    PersonalKind maskedKind(const QString &field) const;
    // Tells the rule's recorder of an export or print of the shown rows, when the grid holds personal data.
    void recordOutput(const QString &action, const QString &file, int rows) const;

    // Incremental search and the find dialog (Ctrl+F).
    // `wrapped` tells whether the row found lies past the end (or, backwards, before the start).
    bool findNext(const QString &text, int column = -1, bool forward = true, bool *wrapped = nullptr);
    void showFindDialog();

    // "导出Excel" and "导出CSV" of what the grid shows; offered in the grid's menu once given a title.
    GridExporter *exporter() const;

    // Recomputes the footers over the shown rows, then raises sumListAfterRecalcAll.
    void recalcFooters();

signals:
    // Raised after the footers have been recomputed: after a load and after every change of shown rows.
    void sumListAfterRecalcAll();
    void rowDoubleClicked();

private:
    void rowsReset();
    void applyFilter();
    void applySort();
    void titleClicked(int column);
    void fitColumns();
    void restoreCurrent(int sourceRow);
    bool eventFilter(QObject *watched, QEvent *event) override;

    struct Private;
    Private *d;
};
