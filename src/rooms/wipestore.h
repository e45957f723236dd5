#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What 删除全部数据 empties: every registered table of rooms, residents and what hangs on them, the ledgers
// included (db/registry.*), as the operator calls them ("房间", "住宿人员", "访客记录", ...).
QStringList wipedTableLabels();
// What it keeps of a file: the accounts, the settings, the operation log.
QStringList keptTableLabels();

// Empties those tables in one transaction and writes one log row naming each with the rows it held; the
// accounts, the settings and the operation log are kept. A table the file never made is skipped.
void deleteAllData(const QSqlDatabase &db, const QString &account);
