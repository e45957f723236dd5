#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Hygiene inspections: one score (0 to 100) and remarks per room and day, in the table weisheng, added to
// a file at its first inspection.

// Whether the file holds the inspections yet.
bool hasInspections(const QSqlDatabase &db);

// One room of a floor's sheet: the stored score and remarks of that day, when there are any.
struct InspectionSheetRow
{
    QString fangjianhao;
    QString fenshu; // empty when the room has no score that day
    QString beizhu;
};

// Every room of the floor in natural order, with what was stored for the day.
QList<InspectionSheetRow> floorSheet(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                                     const QDate &day);

// A floor's sheet as typed.
struct FloorInspection
{
    QString louhao;
    QString louceng;
    QDate day;
    QList<InspectionSheetRow> rows; // texts as typed; a room without a score is not inspected
    QString account;
};

// The highest score.
constexpr int maxScore = 100;

// A score as typed: a whole number 0 to 100, blanks around ignored; nullopt for anything else.
std::optional<int> readScore(const QString &text);

// Checks the whole sheet, then stores it in one transaction: a room's score of that day is added or
// replaced. Returns the message that refuses it (nothing written), or an empty text. An unchanged room
// is not written again.
QString saveFloorInspection(const QSqlDatabase &db, const FloorInspection &sheet);

// Deletes the inspections, in one transaction; the log names the account.
void deleteInspections(const QSqlDatabase &db, const QList<int> &ids, const QString &account);

// The inspections of the days from :from up to :to (excluded); a file without the table lists none.
QString inspectionsListStatement(bool tableExists);

// The average scores of the days from :from up to :to (excluded): one row per building (louceng
// "全楼") and one per floor; a file without the table lists none.
QString inspectionAveragesStatement(bool tableExists);
