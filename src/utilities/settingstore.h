#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Settings kept in the file, in the table shezhi (xiang, zhi). The table is created at the first write, so
// a file that never stores a setting keeps its layout.

// The stored value, or the empty text when the setting or the table is missing.
QString readSetting(const QSqlDatabase &db, const QString &key);

// Stores the values (an empty value removes the setting) in one transaction.
void writeSettings(const QSqlDatabase &db, const QList<QPair<QString, QString>> &values);

// Unit prices of water and electricity, per unit of quantity; empty when not set.
struct UnitPrices
{
    QString water;
    QString electricity;
};

UnitPrices readUnitPrices(const QSqlDatabase &db);

// Checks and stores both prices: each must be empty or a number not below zero. Returns the message that
// refuses them (nothing written), or an empty text.
QString saveUnitPrices(const QSqlDatabase &db, const UnitPrices &prices);
