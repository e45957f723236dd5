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

// Receives a select's cells row by row, left to right. Over SQLite integers, reals and texts come as the
// engine holds them (texts in UTF-8, without a copy), so a long list needs no object per cell while read.
class EngineCellSink
{
public:
    virtual ~EngineCellSink() = default;
    // Called before the first row, and again (every row received so far to be dropped) when the engine's
    // own way failed and the rows are read again through QSqlQuery.
    virtual void begin(const QStringList &fields) = 0;
    virtual void null(int column) = 0;
    virtual void integer(int column, qint64 value) = 0;
    virtual void real(int column, double value) = 0;
    virtual void text(int column, const char *utf8, qsizetype size) = 0;
    // Blobs, and every cell of another engine.
    virtual void value(int column, const QVariant &value) = 0;
};

void readEngineCells(const QSqlDatabase &db, const QString &statement, const SqlParams &params,
                     EngineCellSink &sink);
