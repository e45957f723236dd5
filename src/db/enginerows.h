#pragma once

#include "db/sql.h"

#include <QStringList>
#include <QVector>

// Every row of a select at once, for long lists. Over SQLite the rows are read straight from the engine
// through the driver's own handle: each cell as stored (integer, real, text, bytes or NULL), and short texts
// that repeat within a column share one copy. Other engines, and any error, go through QSqlQuery.
struct EngineRows
{
    QStringList fields;
    QVector<QVariant> cells; // row-major
};

// `expectedCells` reserves room for about that many cells at once; without it the rows are counted first.
EngineRows readEngineRows(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {},
                          qsizetype expectedCells = 0);
