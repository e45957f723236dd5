#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The readings list: every reading joined to its room, so a reading whose room is gone is not listed. With
// meters, the meter values too (the file must have their columns).
QString readingsListStatement(bool withMeters = false);

// What the readings form holds when 保存 is pressed; texts as typed.
struct ReadingInput
{
    QString louhao;
    QString louceng;
    QString fangjianhao;
    QString sf;
    QString df;
    QString shuifeijine;
    QString dianfeijine;
    QDateTime sfpcrq;
    QString czy;
    // Meter values, optional: older callers leave them out.
    QString sbds = {};
    QString dbds = {};
};

// The message for a room not fully picked, room tested first and building last; empty when all three are
// given.
QString missingRoomPart(const QString &louhao, const QString &louceng, const QString &fangjianhao);

// Checks and stores one reading. Returns the message that refuses it (nothing written), or an empty text
// when the reading was stored.
QString addReading(const QSqlDatabase &db, const ReadingInput &input);

// Corrects the stored reading id with the form's values, in one transaction. Returns the refusal, as
// addReading does, or an empty text.
QString updateReading(const QSqlDatabase &db, int id, const ReadingInput &input);

// Deletes one reading, in one transaction; the log names the account.
void deleteReading(const QSqlDatabase &db, int id, const QString &account);
