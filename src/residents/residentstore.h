#pragma once

#include "db/sqlcondition.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the input panel holds for one resident.
struct ResidentInput
{
    QString xingming;
    QString sex;
    QString moblie;
    QString bumen;
    QString chuanghao;
    QString louhao;
    QString louceng;
    QString fangjianhao;
    QDateTime ruzhushijian;
    bool checkedOut = false; // the check-out box is ticked
    QDateTime tfsj;

    // Every text with leading and trailing ASCII blanks and control characters removed.
    ResidentInput trimmed() const;
};

// Why a save or modify was refused, in the order the checks run.
enum class ResidentRefusal
{
    None,
    Incomplete,        // 信息不完整！
    AlreadyRegistered, // 该人员已经登记！
    NoSuchRoom,        // 没有该房间号！
};

QString refusalMessage(ResidentRefusal refusal);

// Check-in: checks the input, inserts one row and rebuilds the occupancy, all in one transaction. A refused
// input writes nothing.
ResidentRefusal saveResident(const QSqlDatabase &db, const ResidentInput &input);

// Correction of the resident with that id, with the same checks (the name may be borne by one row, the
// edited one). An unticked check-out box keeps the stored check-out date.
ResidentRefusal modifyResident(const QSqlDatabase &db, int id, const ResidentInput &input);

// Deletes the resident (id 0 deletes nothing) and rebuilds the occupancy, in one transaction.
void deleteResident(const QSqlDatabase &db, int id);

// Residents checked out that pass the grid's filter condition.
int checkedOutCount(const QSqlDatabase &db, const SqlCondition &filter);

// The residents list: every row of ryxx.
QString residentsListStatement();
