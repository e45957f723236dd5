#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The repair requests of the rooms, in the table baoxiu, added to a file at its first request.

namespace RepairStatus {
inline const QString waiting = QStringLiteral("待修");
inline const QString underway = QStringLiteral("维修中");
inline const QString done = QStringLiteral("已修好");
} // namespace RepairStatus

// Whether the file holds the table yet.
bool hasRepairsTable(const QSqlDatabase &db);

// Every request, newest first, with its room's current texts; a file without the table lists none.
QString repairsListStatement(bool tableExists);

// A request as the form holds it; texts as typed.
struct RepairInput
{
    QString louhao;
    QString louceng;
    QString fangjianhao;
    QString shebei; // the caption of one equipment kind, or empty for the room itself
    QString baoxiuren;
    QDate bxrq;
    QString neirong;
    QString account;
};

// Longest texts of a request.
namespace RepairLimit {
inline constexpr int reporter = 20;
inline constexpr int description = 200;
} // namespace RepairLimit

// Opens a request (status 待修). Returns the refusal naming the input (nothing written), or an empty text.
QString openRepair(const QSqlDatabase &db, const RepairInput &input);

// The captions of the equipment kinds the room has (a count above 0), in the table's order; nullopt when
// the room is not found or keeps no equipment row, so nothing is known of what it has.
std::optional<QStringList> equipmentOfRoom(const QSqlDatabase &db, const QString &louhao,
                                           const QString &louceng, const QString &fangjianhao);

// 待修 → 维修中. Returns the refusal, or an empty text.
QString startRepair(const QSqlDatabase &db, int id, const QString &account);

// Closes a request that is not yet repaired: 已修好 with the repair date and the cost (an amount as typed;
// blank for none). Returns the refusal naming the input, or an empty text.
QString closeRepair(const QSqlDatabase &db, int id, const QDate &wxrq, const QString &feiyong,
                    const QString &account);

// Returns the refusal (the request is gone), or an empty text.
QString deleteRepair(const QSqlDatabase &db, int id, const QString &account);

// Requests not yet repaired, per building in natural order.
struct OpenRepairCount
{
    QString louhao;
    int count = 0;
};
QList<OpenRepairCount> openRepairsByBuilding(const QSqlDatabase &db);
