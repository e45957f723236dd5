#pragma once

#include "residents/residentstore.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// The front desk's actions on chosen residents (by id), each one transaction with one occupancy rebuild and
// a log row for each resident changed, under the operator's account.

// What a check-out did: the residents checked out, those skipped as already checked out (or gone), and
// those whose check-in is later than the date, which refuse the whole check-out (nothing written then).
struct CheckOutResult
{
    QList<int> checkedOut;
    QStringList alreadyOut;
    QStringList checkInLater;

    bool refused() const { return !checkInLater.isEmpty(); }
};

// Checks out the lodged residents among ids on that date.
CheckOutResult checkOutResidents(const QSqlDatabase &db, const QList<int> &ids, const QDateTime &when,
                                 const QString &account);

// Deletes the residents.
void deleteResidents(const QSqlDatabase &db, const QList<int> &ids, const QString &account);

// Moves the lodged resident to the room with those texts: the row keeps its check-in date and everything
// else. Refused for a resident not lodged, a room that does not exist, or the room the resident is in; a
// full room or a room of the other sex asks first, as a check-in does.
ResidentResult transferResident(const QSqlDatabase &db, int id, const LodgingPlace &target,
                                const QString &account, ResidentConsent consent = {});
