#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Late returns of lodged residents, in the table wangui, added to a file at its first record.

bool hasLateReturnsTable(const QSqlDatabase &db);

// The late returns from :from up to :to (excluded), latest first; a file without the table lists none.
QString lateReturnsListStatement(bool tableExists);

// Late returns per resident over :from up to :to (excluded), most first; a file without the table lists none.
QString lateReturnCountsStatement(bool tableExists);

// A late return as the form holds it.
struct LateReturnInput
{
    int residentId = 0; // a lodged resident
    QDateTime wgsj;     // when the resident came back
    QString yuanyin;    // the reason, as typed
    QString account;
};

namespace LateReturnLimit {
inline constexpr int reason = 100;
} // namespace LateReturnLimit

// Records a late return. Returns the refusal naming the input (nothing written), or an empty text.
QString addLateReturn(const QSqlDatabase &db, const LateReturnInput &input);

// Returns the refusal (the record is gone), or an empty text.
QString deleteLateReturn(const QSqlDatabase &db, int id, const QString &account);
