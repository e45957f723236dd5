#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The visitor log, in the table fangke, added to a file at its first visit.

bool hasVisitorsTable(const QSqlDatabase &db);

// The visits that began on a day (:from up to :to, excluded) and every visitor still inside, those still
// inside first, then the latest arrival first; a file without the table lists none.
QString visitorsListStatement(bool tableExists);

// A visit as the form holds it; texts as typed.
struct VisitorInput
{
    QString xingming;
    QString sfz;
    QString dianhua;
    int residentId = 0; // the lodged resident visited
    QDateTime lfsj;     // time in
    QString account;
};

// Longest texts of a visit.
namespace VisitorLimit {
inline constexpr int name = 20;
inline constexpr int identity = 20;
inline constexpr int phone = 20;
} // namespace VisitorLimit

// Records a visit. Returns the refusal naming the input (nothing written), or an empty text.
QString addVisitor(const QSqlDatabase &db, const VisitorInput &input);

// "离开": stamps the time out of a visitor still inside. Returns the refusal, or an empty text.
QString stampLeaving(const QSqlDatabase &db, int id, const QDateTime &lksj, const QString &account);

// Returns the refusal (the record is gone), or an empty text.
QString deleteVisitor(const QSqlDatabase &db, int id, const QString &account);
