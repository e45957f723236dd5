/*
 * Stores sheet rows sparsely: each SheetRow keeps only its non-blank cells in column order, which
 * text() finds by binary search and texts() expands to a full list. SheetCollector takes every row
 * through addRow, which trims the cells, drops blank rows, takes the first row left as the titles
 * and stops taking data rows at ImportLimit::rows.
 */
#include "importing/sheettable.h"

#include "core/text.h"
#include "importing/importlimits.h"

#include <algorithm>

QString SheetRow::text(int column) const
{
    const auto at = std::lower_bound(cells.cbegin(), cells.cend(), column,
                                     [](const SheetCell &cell, int c) { return cell.column < c; });
    return at != cells.cend() && at->column == column ? at->text : QString();
}

QStringList SheetRow::texts() const
{
    QStringList out;
    for (const SheetCell &cell : cells) {
        // Blank columns are padded: cells at columns 0 and 3 give ["a", "", "", "d"].
        while (out.size() < cell.column)
            out.append(QString());
        out.append(cell.text);
    }
    return out;
}

bool SheetCollector::addRow(int line, QStringList cells)
{
    QList<SheetCell> present;
    for (int c = 0; c < cells.size(); ++c)
        if (!cells.at(c).isEmpty())
            present.append(SheetCell{c, std::move(cells[c])});
    return addRow(line, std::move(present));
}

bool SheetCollector::addRow(int line, QList<SheetCell> cells)
{
    for (SheetCell &cell : cells) {
        // A cell the reader cut stays longer than every input's limit, blanks and all: trimmed, a cut text
        // of leading blanks could pass for a short one.
        if (cell.text.size() > ImportLimit::cellChars)
            cell.text.truncate(ImportLimit::cellChars);
        else
            cell.text = trimBlanks(cell.text);
    }
    cells.removeIf([](const SheetCell &cell) { return cell.text.isEmpty(); });
    if (cells.isEmpty())
        return true;
    if (!m_haveTitles) {
        m_haveTitles = true;
        SheetRow titles{line, std::move(cells)};
        m_table.titles = titles.texts();
        return true;
    }
    // The titles row is not counted; a data row past the limit is refused with false rather than
    // dropped.
    if (m_table.rows.size() >= ImportLimit::rows)
        return false;
    m_table.rows.append(SheetRow{line, std::move(cells)});
    return true;
}
