#pragma once

#include "importing/importcolumns.h"
#include "importing/sheettable.h"
#include "residents/residentstore.h"

#include <QDate>
#include <QSqlDatabase>

// One row of a residents list, as the check-in panel would hold it, with the line it came from.
struct ResidentImportRow
{
    int line = 0;
    ResidentInput input;
    QString badDate; // the 入住时间 text when it is no date; empty otherwise
};

// The rows of a sheet under a mapping of residentImportFields(). A blank 入住时间 is today, as in the panel.
QList<ResidentImportRow> residentImportRows(const SheetTable &table, const ColumnMapping &mapping,
                                            const QDate &today);

// Judges every row by the check-in's own checks, the ready rows above it counted as lodged (so a second
// row of the same person, or one more than a room's beds, is refused). Nothing is written.
ImportOutcome previewResidents(const QSqlDatabase &db, const QList<ResidentImportRow> &rows,
                               const ImportProgress &progress = {});

// Judges the rows again under the write lock and lodges the ready ones (登记人 = registrar) with one
// occupancy rebuild, all in one transaction. A cancel or an error writes nothing.
ImportOutcome importResidents(const QSqlDatabase &db, const QList<ResidentImportRow> &rows,
                              const QString &registrar, const ImportProgress &progress = {});
