#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One cell of a sheet that is not blank: its column (0-based) and its text.
struct SheetCell
{
    int column = 0;
    QString text;
};

// One row of a sheet as text, with its line number in the file (1 for the first line). Only the cells that
// are not blank are held, so a row with one cell far to the right costs one cell.
struct SheetRow
{
    int line = 0;
    QList<SheetCell> cells; // in column order

    // The text in a column; empty when the row has no cell there.
    QString text(int column) const;
    // Every column up to the last cell, blank ones empty.
    QStringList texts() const;
};

// What a reader found: the first row that is not empty gives the titles, every later row that is not
// empty a row of data. Empty rows are dropped; the line numbers say where each row was.
struct SheetTable
{
    QStringList titles;
    QList<SheetRow> rows;
};

// How a read ended. A cancelled or refused read gives no table.
struct SheetResult
{
    enum class Status
    {
        Read,
        Cancelled,
        Failed,
    };
    Status status = Status::Read;
    QString cause; // why the file could not be read, in Chinese
    SheetTable table;

    bool read() const { return status == Status::Read; }
    static SheetResult failed(QString why)
    {
        SheetResult r;
        r.status = Status::Failed;
        r.cause = std::move(why);
        return r;
    }
    static SheetResult cancelled()
    {
        SheetResult r;
        r.status = Status::Cancelled;
        return r;
    }
};

// Told how much of the work is done; answers false to stop it.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// What became of one row: ready (written, by an import) or the reason it cannot be written.
struct ImportVerdict
{
    bool ready = false;
    QString text; // "可导入", "可导入（…）" or the reason, in Chinese
};

struct ImportOutcome
{
    QList<ImportVerdict> verdicts; // one per row, in row order; fewer when cancelled
    int ready = 0;
    bool cancelled = false;
};

// Collects the lines of a sheet: trims every cell, drops blank cells and rows whose cells are all blank,
// takes the first row left as the titles. Holds at most ImportLimit::rows rows of data.
class SheetCollector
{
public:
    // The cells of a row in column order (CSV), or the cells found in a row (XLSX). False once the sheet
    // has more rows of data than a preview reads: the reader stops and refuses the file.
    bool addRow(int line, QStringList cells);
    bool addRow(int line, QList<SheetCell> cells);
    SheetTable take() { return std::move(m_table); }

private:
    bool m_haveTitles = false;
    SheetTable m_table;
};
