#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One condition of a drop-down fill: the column equals the value (bound, never spliced).
struct LookupFilter
{
    QString column;
    QString value;
};

// The distinct stored values of one column, trimmed, in the order the engine groups them; NULL and
// blank values give empty items. Table and column are names from the program's own code.
QStringList lookupItems(const QSqlDatabase &db, const QString &table, const QString &column,
                        const QList<LookupFilter> &filters = {});
