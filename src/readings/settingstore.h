#pragma once

#include "oplog/oplogstore.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Settings kept in the file, in the table shezhi (xiang, zhi). The table is created at the first write, so
// a file that never stores a setting keeps its layout.

// The stored value, or the empty text when the setting or the table is missing.
QString readSetting(const QSqlDatabase &db, const QString &key);

// Inside the caller's open Transaction: stores the values, an empty value removing the setting.
void storeSettings(const QSqlDatabase &db, const QList<QPair<QString, QString>> &values);

// Stores the values (an empty value removes the setting) in one transaction, with the log's entry.
void writeSettings(const QSqlDatabase &db, const QList<QPair<QString, QString>> &values,
                   const OperationEntry &entry);

// Unit prices of water and electricity, per unit of quantity; empty when not set.
struct UnitPrices
{
    QString water;
    QString electricity;
};

UnitPrices readUnitPrices(const QSqlDatabase &db);

// Checks and stores both prices: each must be empty or an amount that may be stored (readStoredAmount).
// Returns the message that refuses them (nothing written), or an empty text. The log names the account.
QString saveUnitPrices(const QSqlDatabase &db, const UnitPrices &prices, const QString &account);
