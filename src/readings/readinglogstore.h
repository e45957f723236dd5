#pragma once

#include "oplog/oplogstore.h"
#include "readings/readingstore.h"

// The log row of a reading as typed: its room and its figures.
OperationEntry readingEntry(const QString &action, const ReadingInput &input);

// The log row of a stored reading (before it is deleted) with its room and figures; no action when the
// row is gone.
OperationEntry storedReadingEntry(const QSqlDatabase &db, int id, const QString &account,
                                  const QString &action);
