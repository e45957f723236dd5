#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Meter values of readings, in the columns sbds (水表读数) and dbds (电表读数) of shuidianfei. A file of the
// original layout has neither; they are added at the first reading stored with a meter value.

bool hasMeterColumns(const QSqlDatabase &db);

// Adds the missing meter columns. Part of the caller's transaction.
void ensureMeterColumns(const QSqlDatabase &db);

// A room's latest reading and its latest meter values, each meter on its own (a reading may carry one).
// The room's setup reading (csbz 初始) holds the meters' start values in sf and df: they count as meter
// values, not as use.
struct LastReading
{
    bool found = false;
    bool initial = false; // the latest reading is the setup reading
    QDateTime sfpcrq;
    QString sf;
    QString df;
    QString waterMeter; // empty when no reading of the room has one
    QString electricityMeter;
};

// Readings come in date order, then in the order they were stored. With before, only the readings that
// come before that reading count (the one being corrected and later ones do not).
LastReading lastReading(const QSqlDatabase &db, int fjId, int before = 0);
