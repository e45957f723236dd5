#include "importing/sheettable.h"

#include "core/text.h"

void SheetCollector::addRow(int line, QStringList cells)
{
    for (QString &cell : cells)
        cell = trimBlanks(cell);
    while (!cells.isEmpty() && cells.back().isEmpty())
        cells.removeLast();
    if (cells.isEmpty())
        return;
    if (!m_haveTitles) {
        m_haveTitles = true;
        m_table.titles = std::move(cells);
        return;
    }
    m_table.rows.append(SheetRow{line, std::move(cells)});
}
