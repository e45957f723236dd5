#pragma once

#include "importing/importcolumns.h"
#include "importing/sheettable.h"
#include "intake/allocation.h"
#include "residents/residentstore.h"

#include <QDate>
#include <QSqlDatabase>

// One newcomer of an intake: a row of a sheet, or a resident entered without a room.
struct IntakeRow
{
    int line = 0;        // the sheet's line; 0 for a resident already entered
    int residentId = 0;  // the ryxx row of a resident already entered; 0 for a sheet row
    ResidentInput input; // without building, floor and room
    QString className;
    QString wishes;  // the 同住 cell
    QString badDate; // the 入住时间 text when it is no date
};

// The fields of an intake sheet, in template order: a residents list without rooms, with 班级 and 同住.
const QList<ImportField> &intakeFields();

// The rows of a sheet under a mapping of intakeFields(). A blank 入住时间 is today, as in the panel.
QList<IntakeRow> intakeRowsOfSheet(const SheetTable &table, const ColumnMapping &mapping, const QDate &today);

// Whether a residents sheet under a mapping of residentImportFields() names no room in any row: then its
// rows are an intake rather than an import.
bool sheetNamesNoRoom(const SheetTable &table, const ColumnMapping &mapping);

// The lodged residents whose building, floor or room is blank, by key.
QList<IntakeRow> residentsWithoutRoom(const QSqlDatabase &db);

// The rooms a resident can be checked in to (texts stored without blanks around them), each with its key,
// its beds, its lodged residents and their sex.
struct IntakeRooms
{
    QList<IntakeRoom> rooms;
    QList<int> keys; // fjset.id of each room
};
IntakeRooms intakeRooms(const QSqlDatabase &db);

// The newcomers as the allocation takes them.
QList<IntakeResident> intakeResidents(const QList<IntakeRow> &rows);

// A verdict per row before any placement: a resident already lodged (by identity number or name), a
// duplicate above in the sheet, an unknown sex, a bad date or text. Nothing is written.
QList<ImportVerdict> judgeIntake(const QSqlDatabase &db, const QList<IntakeRow> &rows);

// Where one row goes.
struct IntakePlace
{
    int row = 0; // index into the rows
    QString louhao;
    QString louceng;
    QString fangjianhao;
    int bed = 0;
};

struct IntakeCommit
{
    int lodged = 0;  // residents written
    QString refusal; // why nothing was written, naming the row; empty when written
    bool written() const { return refusal.isEmpty(); }
};

// Lodges every placed row (a sheet row as a check-in, a resident entered without a room moved into the
// room) in one transaction, each judged again by the check-in's checks under the write lock: a bed taken
// meanwhile, a room of the other sex or a resident lodged meanwhile refuses the whole, nothing written.
// One log row per resident (登记人 and account = registrar); the occupancy of the touched rooms rebuilt.
IntakeCommit commitIntake(const QSqlDatabase &db, const QList<IntakeRow> &rows,
                          const QList<IntakePlace> &places, const QString &registrar);

// The rules last used, kept in the file's settings; and stored after an intake.
AllocationRules storedAllocationRules(const QSqlDatabase &db);
void storeAllocationRules(const QSqlDatabase &db, const AllocationRules &rules, const QString &account);
