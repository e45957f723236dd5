#pragma once

#include "db/lookup.h"

#include <QSqlDatabase>

class QComboBox;

// Refills a drop-down with the distinct values of one column. A failing statement leaves the old items.
// An editable drop-down keeps its text; a list-only one shows nothing picked. Raises no change signal.
void xlk_info(const QSqlDatabase &db, const QString &table, const QString &column,
              const QList<LookupFilter> &filters, QComboBox *comboBox);
// The same refill from items already looked up (buildings(db), floors(db, ...), ...).
void xlk_info(const QStringList &items, QComboBox *comboBox);
