#pragma once

#include "oplog/oplogstore.h"
#include "residents/residentstore.h"

// The stored resident with that id as the input panel would hold it; empty texts when there is none.
ResidentInput storedResident(const QSqlDatabase &db, int id);

// The log row of a write on one resident: its key texts and, for a correction, what changed.
OperationEntry residentEntry(const QString &account, const QString &action, const ResidentInput &resident);
QString residentChangeSummary(const ResidentInput &before, const ResidentInput &after);
