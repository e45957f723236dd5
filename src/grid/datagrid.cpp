/*
 * A table widget over a MemTable, built as GridModel, then GridProxy for filter and sort, then
 * QTableView with a FilterHeader and a GridFooter row. The filter texts and sort keys live in
 * Private. applyFilter and applySort first read the whole list, then rebuild the proxy and restore
 * the current source row. recalcFooters then sums or counts over the shown rows. Footers stay
 * blank while the table is only partly read, and are recomputed when it emits wholeRead. Column
 * widths are refitted whenever the viewport is resized.
 */
#include "grid/datagrid.h"

#include "core/errors.h"
#include "grid/cellvalue.h"
#include "grid/filterexpression.h"
#include "grid/filterheader.h"
#include "grid/finddialog.h"
#include "grid/gridcontextmenu.h"
#include "grid/griddelegate.h"
#include "grid/gridexporter.h"
#include "grid/gridfooter.h"
#include "grid/gridmodel.h"
#include "grid/gridproxy.h"
#include "grid/memtable.h"
#include "ui/displayformat.h"
#include "ui/errorreport.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QItemSelection>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

struct DataGrid::Private
{
    // Held as a QPointer, so the grid sees null once the table is deleted.
    QPointer<MemTable> table;
    // Kept so that setTable can drop the previous table's signal before connecting the new one.
    QMetaObject::Connection wholeRead;
    GridModel *model = nullptr;
    GridProxy *proxy = nullptr;
    QTableView *view = nullptr;
    FilterHeader *header = nullptr;
    GridFooter *footer = nullptr;
    // One entry per column, reset by setColumns. An empty text means that column is not filtered.
    QStringList filterTexts; // by grid column
    // Sort keys in priority order, as pairs of grid column and direction.
    QList<QPair<int, Qt::SortOrder>> sortKeys;
    QStringList pageFooterTexts; // Text footers, as the page set them
    QStringList footerTexts;     // what the footer row shows
    QPointer<FindDialog> findDialog;
    QPointer<QProgressDialog> rankingProgress;
    PersonalDataRule personalRule;
    GridExporter *exporter = nullptr;
    // Set while fitColumns resizes sections. A resize event caused by that resizing then returns
    // at once instead of fitting again.
    bool fitting = false;

    // Pairs each effective column with its filter text, up to the shorter of the two lists. The
    // filter is resolved against the table only when one is set, and takes the model's
    // personal-data masking into account.
    FilterExpression filter() const
    {
        FilterExpression f;
        const QList<GridColumn> columns = model->effectiveColumns();
        for (int i = 0; i < columns.size() && i < filterTexts.size(); ++i)
            f.add(columns.at(i).field, filterTexts.at(i), columns.at(i).personal);
        if (table)
            f.resolve(*table, model->masksPersonalData());
        return f;
    }

    QStringList titles() const
    {
        QStringList list;
        for (const GridColumn &c : model->effectiveColumns())
            list << c.title;
        return list;
    }
};

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), d(new Private)
{
    d->model = new GridModel(this);
    d->proxy = new GridProxy(this);
    d->proxy->setGridModel(d->model);
    // Ranking the texts of a long column (a million names) for its first sort takes about a second.
    d->proxy->setRankingProgress([this](qsizetype done, qsizetype total) {
        if (!d->rankingProgress) {
            d->rankingProgress = new QProgressDialog(QStringLiteral("正在排序…"), QString(), 0, 1, this);
            d->rankingProgress->setObjectName(QStringLiteral("rankingProgress"));
            d->rankingProgress->setWindowModality(Qt::WindowModal);
            d->rankingProgress->setMinimumDuration(500);
        }
        d->rankingProgress->setMaximum(int(total));
        d->rankingProgress->setValue(int(done));
    });

    d->view = new QTableView(this);
    d->view->setObjectName(QStringLiteral("view"));
    d->header = new FilterHeader(d->view);
    d->header->setObjectName(QStringLiteral("titles"));
    d->view->setHorizontalHeader(d->header);
    d->view->setModel(d->proxy);
    d->view->setItemDelegate(new GridDelegate(d->view));
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setSortingEnabled(false);
    d->view->setWordWrap(false);
    d->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->header->setDefaultAlignment(Qt::AlignCenter);
    d->header->setMinimumSectionSize(20);
    QHeaderView *rows = d->view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setMinimumWidth(36);
    // Lets eventFilter see viewport resizes, which refit the columns.
    d->view->viewport()->installEventFilter(this);

    d->footer = new GridFooter(d->view, this);
    d->footer->setObjectName(QStringLiteral("footer"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->view, 1);
    layout->addWidget(d->footer);

    connect(d->proxy, &QAbstractItemModel::modelReset, this,
            [this] { runReported([this] { rowsReset(); }); });
    // Rows changed one by one keep the current row; only the footers follow.
    connect(d->proxy, &GridProxy::rowsUpdated, this, [this] { runReported([this] { recalcFooters(); }); });
    connect(d->header, &FilterHeader::filterCommitted, this, [this](int column, const QString &text) {
        runReported([&] {
            // An out-of-range column or an unchanged text does nothing, so the filter and footers
            // are not recomputed for no change.
            if (column < 0 || column >= d->filterTexts.size() || d->filterTexts.at(column) == text)
                return;
            d->filterTexts[column] = text;
            applyFilter();
        });
    });
    connect(d->header, &QHeaderView::sectionClicked, this,
            [this](int column) { runReported([&] { titleClicked(column); }); });
    connect(d->view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked();
    });
    d->exporter = new GridExporter(this);
    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = gridContextMenu(this, this);
        // The menu deletes itself once closed, so a menu made for each request does not pile up.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(d->view->viewport()->mapToGlobal(at));
    });
    // Active while focus is anywhere inside this widget or its children.
    auto *find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);
}

DataGrid::~DataGrid()
{
    // The models and the view outlive this object's own members; nothing of theirs may call back in.
    disconnect(d->proxy, nullptr, this, nullptr);
    // The proxy, header and view are children, and they are destroyed only after this body has
    // deleted d. Their signals would otherwise reach lambdas that dereference the freed d.
    disconnect(d->header, nullptr, this, nullptr);
    disconnect(d->view, nullptr, this, nullptr);
    delete d;
}

void DataGrid::setTable(MemTable *table)
{
    disconnect(d->wholeRead);
    d->table = table;
    if (table)
        d->wholeRead =
            connect(table, &MemTable::wholeRead, this, [this] { runReported([this] { recalcFooters(); }); });
    d->model->setTable(table);
    if (d->findDialog)
        d->findDialog->setTitles(d->titles());
}

MemTable *DataGrid::table() const
{
    return d->table;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // New columns start with no filters, no sort keys and no page footer texts.
    d->filterTexts = QStringList(columns.size(), QString());
    d->pageFooterTexts = QStringList(columns.size(), QString());
    d->sortKeys.clear();
    d->proxy->setFilter(FilterExpression());
    d->proxy->setSortKeys({});
    QList<bool> filterable;
    for (const GridColumn &c : columns)
        filterable << c.filterable;
    d->header->setFilterColumns(filterable);
    d->model->setColumns(columns); // resets the rows and the footers
    fitColumns();
    if (d->findDialog)
        d->findDialog->setTitles(d->titles());
}

const QList<GridColumn> &DataGrid::columns() const
{
    return d->model->columns();
}

int DataGrid::columnOf(const QString &field) const
{
    const QList<GridColumn> &all = columns();
    // Field names match case-insensitively, and the first match wins.
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QTableView *DataGrid::view() const
{
    return d->view;
}

void DataGrid::setFilterRowVisible(bool visible)
{
    d->header->setFilterRowVisible(visible);
}

bool DataGrid::isFilterRowVisible() const
{
    return d->header->filterRowVisible();
}

void DataGrid::setFooterVisible(bool visible)
{
    d->footer->setVisible(visible);
}

int DataGrid::shownRowCount() const
{
    return d->proxy->rowCount();
}

int DataGrid::sourceRow(int shownRow) const
{
    // The proxy may report rows while it has no columns. The shown-row list is only read when both
    // exist.
    if (shownRow < 0 || shownRow >= d->proxy->rowCount() || d->proxy->columnCount() == 0)
        return -1;
    return d->proxy->shownSourceRows().at(shownRow);
}

void DataGrid::forEachShownRow(const std::function<void(int sourceRow)> &visit) const
{
    // The existing comment explains the shortcut. With every source row shown, visiting 0..n-1
    // reaches the same rows without the indirection through the list.
    const QList<int> &shown = d->proxy->shownSourceRows();
    // With every row shown the order does not matter to a sum or a count: the list is read in its order.
    if (shown.size() == d->model->rowCount()) {
        for (int r = 0; r < shown.size(); ++r)
            visit(r);
        return;
    }
    for (const int row : shown)
        visit(row);
}

int DataGrid::currentSourceRow() const
{
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid())
        return -1;
    return d->proxy->mapToSource(current).row();
}

void DataGrid::setCurrentShownRow(int shownRow)
{
    QItemSelectionModel *selection = d->view->selectionModel();
    if (shownRow < 0 || shownRow >= d->proxy->rowCount() || d->proxy->columnCount() == 0) {
        selection->clear();
        return;
    }
    // The current column is kept and clamped to the proxy's columns, so moving the row does not
    // jump the cursor horizontally.
    const int column = std::max(0, d->view->currentIndex().column());
    const QModelIndex index = d->proxy->index(shownRow, std::min(column, d->proxy->columnCount() - 1));
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(index);
}

QVariant DataGrid::currentValue(const QString &field) const
{
    const int row = currentSourceRow();
    if (row < 0 || !d->table)
        return QVariant();
    return d->table->value(row, field);
}

void DataGrid::setMultiSelect(bool multi)
{
    d->view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
}

QList<int> DataGrid::selectedSourceRows() const
{
    QList<int> shown;
    for (const QModelIndex &index : d->view->selectionModel()->selectedRows())
        shown << index.row();
    // The rows come back in shown order. When nothing is selected, the current row alone is
    // returned.
    std::sort(shown.begin(), shown.end());
    QList<int> rows;
    for (int row : std::as_const(shown))
        rows << sourceRow(row);
    if (rows.isEmpty() && currentSourceRow() >= 0)
        rows << currentSourceRow();
    return rows;
}

void DataGrid::selectSourceRows(const QList<int> &sourceRows)
{
    QItemSelection selection;
    int first = -1;
    for (int row : sourceRows) {
        // Rows that are out of range or hidden by the filter are skipped.
        if (row < 0 || row >= d->model->rowCount())
            continue;
        const QModelIndex shown = d->proxy->mapFromSource(d->model->index(row, 0));
        if (!shown.isValid())
            continue;
        selection.select(shown, shown);
        if (first < 0 || shown.row() < first)
            first = shown.row();
    }
    if (first < 0) {
        setCurrentShownRow(0);
        return;
    }
    // The topmost shown row becomes current, which clears the selection. The remaining rows are
    // then added to the selection.
    setCurrentShownRow(first);
    d->view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::setFilterText(int column, const QString &text)
{
    if (column < 0 || column >= d->filterTexts.size())
        return;
    // The header text is set even when the filter is unchanged, so the visible text matches what
    // was asked.
    d->header->setText(column, text);
    if (d->filterTexts.at(column) == text)
        return;
    d->filterTexts[column] = text;
    applyFilter();
}

QString DataGrid::filterText(int column) const
{
    return d->filterTexts.value(column);
}

void DataGrid::clearFilters()
{
    bool any = false;
    for (int i = 0; i < d->filterTexts.size(); ++i) {
        any = any || !d->filterTexts.at(i).isEmpty();
        d->filterTexts[i].clear();
        d->header->setText(i, QString());
    }
    // The filter is reapplied only when some column actually had a text.
    if (any)
        applyFilter();
}

void DataGrid::setSortColumns(const QList<QPair<int, Qt::SortOrder>> &keys)
{
    QList<QPair<int, Qt::SortOrder>> valid;
    for (const auto &key : keys)
        if (key.first >= 0 && key.first < d->model->columnCount())
            valid << key;
    d->sortKeys = valid;
    applySort();
}

QList<QPair<int, Qt::SortOrder>> DataGrid::sortColumns() const
{
    return d->sortKeys;
}

QString DataGrid::footerText(int column) const
{
    return d->footerTexts.value(column);
}

void DataGrid::setFooterText(int column, const QString &text)
{
    if (column < 0 || column >= d->model->columnCount())
        return;
    // Both lists grow with empty texts as needed, so any valid column can be set.
    while (d->pageFooterTexts.size() <= column)
        d->pageFooterTexts << QString();
    while (d->footerTexts.size() <= column)
        d->footerTexts << QString();
    d->pageFooterTexts[column] = text;
    d->footerTexts[column] = text;
    d->footer->setTexts(d->footerTexts);
}

void DataGrid::setPersonalDataRule(PersonalDataRule rule)
{
    d->personalRule = std::move(rule);
    d->model->setPersonalDataShown(d->personalRule.shown);
    // The filter depends on the masking flag, since resolve takes masksPersonalData, so it is
    // rebuilt.
    applyFilter();
    d->view->viewport()->update();
}

bool DataGrid::holdsPersonalData() const
{
    const QList<GridColumn> columns = d->model->effectiveColumns();
    return std::any_of(columns.begin(), columns.end(),
                       [](const GridColumn &c) { return c.personal != PersonalKind::None; });
}

bool DataGrid::masksPersonalData() const
{
    return d->model->masksPersonalData();
}

PersonalKind DataGrid::maskedKind(const QString &field) const
{
    if (!masksPersonalData())
        return PersonalKind::None;
    const int column = columnOf(field);
    // The kind set on a masked grid column wins. Otherwise the kind is looked up from the field
    // name alone.
    if (column >= 0 && isMaskedKind(d->model->effectiveColumns().at(column).personal))
        return d->model->effectiveColumns().at(column).personal;
    return personalFieldKind(field);
}

QString DataGrid::personalText(const QString &field, const QString &text) const
{
    return maskPersonal(maskedKind(field), text);
}

void DataGrid::recordOutput(const QString &action, const QString &file, int rows) const
{
    // Only grids that show personal data record an output, and only when the rule has a recorder.
    if (d->personalRule.record && holdsPersonalData())
        d->personalRule.record(action, file, rows);
}

void DataGrid::setCellTextHook(CellTextHook hook)
{
    d->model->setCellTextHook(std::move(hook));
    d->view->viewport()->update();
}

bool DataGrid::findNext(const QString &text, int column, bool forward, bool *wrapped)
{
    // The whole list is read first so the search covers every row and not only those read so far.
    readWholeList();
    const int rows = d->proxy->rowCount();
    const int columns = d->proxy->columnCount();
    if (text.isEmpty() || rows == 0 || columns == 0)
        return false;
    const QModelIndex current = d->view->currentIndex();
    // Without a current row, forward starts at -1 so k=1 reaches row 0, and backward starts at
    // rows so k=1 reaches rows-1.
    int start = current.isValid() ? current.row() : (forward ? -1 : rows);
    for (int k = 1; k <= rows; ++k) {
        // The double modulo keeps a negative step in range. With 5 rows, starting at 0 and going
        // backward gives (-1 % 5 + 5) % 5 = 4.
        const int row = ((start + (forward ? k : -k)) % rows + rows) % rows;
        const int source = d->proxy->shownSourceRows().at(row);
        const int first = column >= 0 ? column : 0;
        const int last = column >= 0 ? std::min(column, columns - 1) : columns - 1;
        for (int c = first; c <= last; ++c) {
            if (d->model->cellText(source, c).contains(text, Qt::CaseInsensitive)) {
                const QModelIndex index = d->proxy->index(row, c);
                d->view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
                d->view->scrollTo(index);
                if (wrapped)
                    *wrapped = forward ? start + k >= rows : start - k < 0;
                return true;
            }
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    if (!d->findDialog)
        d->findDialog = new FindDialog(this, d->titles(), this);
    d->findDialog->show();
    d->findDialog->placeBeside(this);
    d->findDialog->raise();
    d->findDialog->activateWindow();
}

GridExporter *DataGrid::exporter() const
{
    return d->exporter;
}

void DataGrid::readWholeList() const
{
    if (!d->table || d->table->isWhole())
        return;
    // A range of 0 to 0 makes the dialog a busy indicator. Window modality blocks the rest of the
    // window while reading.
    QProgressDialog progress(QStringLiteral("正在读取全部记录…"), QString(), 0, 0, window());
    progress.setObjectName(QStringLiteral("wholeListProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    // The number of rows is not known before the last slice: a busy bar, told the rows read so far.
    d->table->readRest([&progress](int rows) {
        progress.setLabelText(QStringLiteral("正在读取全部记录：已读 %1 条…").arg(rows));
        progress.setValue(rows);
    });
}

bool DataGrid::isArranged() const
{
    // A grid counts as arranged when it has any sort key or any non-empty filter text.
    return !d->sortKeys.isEmpty() || std::any_of(d->filterTexts.cbegin(), d->filterTexts.cend(),
                                                 [](const QString &t) { return !t.isEmpty(); });
}

void DataGrid::recalcFooters()
{
    if (d->table && !d->table->isWhole()) {
        // Sums of the rows read so far would be taken for the list's.
        d->footerTexts = QStringList(d->model->columnCount(), QString());
        d->footer->setTexts(d->footerTexts);
        return;
    }
    const QList<GridColumn> columns = d->model->effectiveColumns();
    const int rows = d->proxy->rowCount();
    QList<int> sumColumns;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).footer == GridColumn::Footer::Sum)
            sumColumns << c;
    // Sums are indexed by grid column, and columns without a Sum footer stay 0.
    QVector<double> sums(columns.size(), 0.0);
    if (!sumColumns.isEmpty() && d->table) {
        QList<const CellColumn *> cells;
        for (int c : sumColumns) {
            const int field = d->model->fieldIndex(c);
            // A column that maps to no table field gets a null pointer and adds nothing.
            cells << (field >= 0 ? &d->table->column(field) : nullptr);
        }
        // Whole numbers and shared values read in place; only a text is made a value to be read.
        const auto number = [](const CellColumn &column, int row, double *value) {
            switch (column.kindAt(row)) {
            case CellColumn::Kind::Null:
                return false;
            case CellColumn::Kind::Integer:
                *value = double(column.integerAt(row));
                return true;
            case CellColumn::Kind::Shared:
                return CellValue::toDouble(column.sharedValue(column.sharedAt(row)), value);
            case CellColumn::Kind::Text:
                break;
            }
            // A text cell counts only if it reads as a finite number.
            return CellValue::toDouble(column.at(row), value);
        };
        forEachShownRow([&](int source) {
            for (int i = 0; i < sumColumns.size(); ++i) {
                double value = 0;
                if (cells.at(i) && number(*cells.at(i), source, &value))
                    sums[sumColumns.at(i)] += value;
            }
        });
    }
    QStringList texts;
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn &column = columns.at(c);
        // The footer format falls back to the column's display format.
        const QString format = column.footerFormat.isEmpty() ? column.displayFormat : column.footerFormat;
        switch (column.footer) {
        case GridColumn::Footer::None:
            texts << QString();
            break;
        case GridColumn::Footer::Sum:
            texts << formatNumber(format, sums.at(c));
            break;
        case GridColumn::Footer::Count:
            // Counts use the format "0" when the column has none, so they print as whole numbers.
            texts << formatNumber(format.isEmpty() ? QStringLiteral("0") : format, rows);
            break;
        case GridColumn::Footer::Text:
            // Text footers show what the page set through setFooterText.
            texts << d->pageFooterTexts.value(c);
            break;
        }
    }
    d->footerTexts = texts;
    d->footer->setTexts(texts);
    // Pages add counts of their own over the shown rows; without a list there is nothing to count.
    if (d->table)
        emit sumListAfterRecalcAll();
}

void DataGrid::rowsReset()
{
    // After a reset the first row becomes current.
    setCurrentShownRow(0);
    recalcFooters();
}

void DataGrid::applyFilter()
{
    readWholeList();
    // The current source row is remembered before the proxy changes, so the cursor can follow the
    // same record.
    const int current = currentSourceRow();
    d->proxy->setFilter(d->filter());
    // One layout change: rows removed range by range would have the shown view answer each range over
    // all its rows.
    d->proxy->invalidate();
    // If that record is filtered out, the cursor goes to the first shown row.
    restoreCurrent(current);
    recalcFooters();
}

void DataGrid::applySort()
{
    readWholeList();
    const int current = currentSourceRow();
    d->model->clearSortMarks();
    for (int i = 0; i < d->sortKeys.size(); ++i) {
        const auto &[column, order] = d->sortKeys.at(i);
        const QString arrow = order == Qt::AscendingOrder ? QStringLiteral("▲") : QStringLiteral("▼");
        // Each sorted title is marked with its direction and priority, for example ▲1 on the first
        // key and ▼2 on the second.
        d->model->setSortMark(column, arrow + QString::number(i + 1));
    }
    d->model->refreshTitles();
    d->proxy->setSortKeys(d->sortKeys);
    d->proxy->invalidate();
    restoreCurrent(current);
}

void DataGrid::titleClicked(int column)
{
    const QList<GridColumn> columns = d->model->effectiveColumns();
    if (column < 0 || column >= columns.size() || !columns.at(column).sortable)
        return;
    // Ctrl+click adds the column as a further key, or flips it if it is already one. A plain click
    // makes it the only key.
    const bool adding = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    int at = -1;
    for (int i = 0; i < d->sortKeys.size(); ++i)
        if (d->sortKeys.at(i).first == column)
            at = i;
    auto flipped = [](Qt::SortOrder order) {
        return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    if (adding) {
        if (at >= 0)
            d->sortKeys[at].second = flipped(d->sortKeys.at(at).second);
        else
            d->sortKeys.append({column, Qt::AscendingOrder});
    } else {
        // A plain click on an existing key flips that key and drops all others. With keys
        // (2,asc),(5,desc), clicking column 5 leaves only (5,asc).
        const Qt::SortOrder order = at >= 0 ? flipped(d->sortKeys.at(at).second) : Qt::AscendingOrder;
        d->sortKeys = {{column, order}};
    }
    applySort();
}

void DataGrid::restoreCurrent(int sourceRow)
{
    if (sourceRow >= 0 && sourceRow < d->model->rowCount()) {
        const QModelIndex shown = d->proxy->mapFromSource(d->model->index(sourceRow, 0));
        if (shown.isValid()) {
            setCurrentShownRow(shown.row());
            return;
        }
    }
    setCurrentShownRow(0);
}

void DataGrid::fitColumns()
{
    if (d->fitting)
        return;
    // Each column's designed width counts as at least 1, so a zero width cannot leave total at 0.
    const QList<GridColumn> columns = d->model->effectiveColumns();
    int total = 0;
    for (const GridColumn &c : columns)
        total += std::max(c.width, 1);
    const int available = d->view->viewport()->width();
    if (columns.isEmpty() || total <= 0 || available <= 0)
        return;
    d->fitting = true;
    // Widths in proportion to the designed ones, each at least its title and its widest text; what the
    // least widths leave over is shared out, and when they leave nothing the grid scrolls sideways.
    const QFontMetrics cells(d->view->font());
    const QFontMetrics titles(d->header->font());
    constexpr int padding = 12;
    QList<int> least;
    int leastTotal = 0;
    for (const GridColumn &c : columns) {
        // The least width is the larger of the header's minimum and the title width plus padding,
        // raised further for the column's widest sample text.
        int w = std::max(d->header->minimumSectionSize(), titles.horizontalAdvance(c.title) + padding);
        if (!c.widest.isEmpty())
            w = std::max(w, cells.horizontalAdvance(c.widest) + padding);
        least << w;
        leastTotal += w;
    }
    int used = 0;
    for (int i = 0; i < columns.size(); ++i) {
        // Columns 100 and 300 wide, in an 800-pixel viewport, get 200 and 600.
        int width = int(std::lround(double(std::max(columns.at(i).width, 1)) * available / total));
        // The last column takes the remainder so rounding leaves no gap. When the least widths
        // exceed the viewport, it keeps its proportional width, and the clamp below widens columns
        // past the viewport.
        if (i == columns.size() - 1 && leastTotal <= available)
            width = available - used;
        width = std::max(width, least.at(i));
        d->header->resizeSection(i, width);
        used += width;
    }
    d->fitting = false;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // Events always pass on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
