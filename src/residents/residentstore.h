#pragma once

#include "residents/lodgingstore.h"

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
    Incomplete,            // 信息不完整！
    IdentityRegistered,    // 该身份证号已经登记！ (a lodged resident has the identity number)
    AlreadyRegistered,     // 该人员已经登记！ (a lodged resident has the name)
    NoSuchRoom,            // 没有该房间号！
    CheckOutBeforeCheckIn, // 退房时间不能早于入住时间！
    NotLodged,             // 该人员已经退房或已被删除！ (a transfer of a resident not lodged)
    SameRoom,              // 目标房间就是现在住的房间！
    BadText,            // a text too long for its input, or one the file cannot keep (refusalText says which)
    CheckInAfterToday,  // 入住时间 2099-09-02 晚于今天（…），请改正！
    CheckOutAfterToday, // 退房时间 …
};

// The message of a refusal; a refused date is named in it.
QString refusalMessage(ResidentRefusal refusal, const QDate &date = {});

// What the operator has already agreed to, by answering 确定 to the question a first call returned.
struct ResidentConsent
{
    bool namesake = false;    // a lodged resident of the same name but another identity number
    bool overbooking = false; // a room whose lodged residents already fill its beds
    bool mixedSex = false;    // a room whose lodged residents are all of the other sex
};

// A save or modify either writes, or is refused, or needs the operator's answer to a question first:
// nothing is written until the call is made again with the consent given.
struct ResidentResult
{
    enum class Question
    {
        None,
        Namesake,
        RoomFull,
        MixedSex,
    };
    ResidentRefusal refusal = ResidentRefusal::None;
    QString refusalText; // for BadText: which input and why, in Chinese
    Question question = Question::None;
    QString questionText;
    QDate refusedDate; // the date a date refusal names
    int id = 0;        // the row written, once written

    bool written() const { return refusal == ResidentRefusal::None && question == Question::None; }
    // What to tell the operator of a refusal.
    QString message() const
    {
        return refusalText.isEmpty() ? refusalMessage(refusal, refusedDate) : refusalText;
    }
};

// The questions before lodging the resident selfId (0: a new one) in the room (key), in order: a full
// room, then a room of the other sex; each is skipped once consented to.
ResidentResult lodgingQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId,
                               const QString &xingming, const QString &sex, ResidentConsent consent);

// Which input is too long or holds a character the engine would store as another, in Chinese; empty when
// none: the panel's limits, held by the store for every caller.
QString residentTextFault(const ResidentInput &input);

// Check-in: checks the input, inserts one row (登记人 = registrar) and rebuilds the occupancy, all in one
// transaction. Duplicates are judged among the lodged residents only: one who checked out may check in
// again as a new row.
ResidentResult saveResident(const QSqlDatabase &db, const ResidentInput &input, const QString &registrar,
                            ResidentConsent consent = {});

// The check-in's checks and insert inside the caller's transaction, without the rebuild: for a caller that
// lodges many residents in one transaction and rebuilds once. Rows inserted before count as lodged.
ResidentResult lodgeResident(const QSqlDatabase &db, const ResidentInput &input, const QString &registrar,
                             ResidentConsent consent = {});

// Correction of the resident with that id, with the same checks, the edited row itself not counted. An
// unticked check-out box keeps the stored check-out date. The full-room question comes only with a move
// into another room (or back from a check-out).
ResidentResult modifyResident(const QSqlDatabase &db, int id, const ResidentInput &input,
                              const QString &registrar, ResidentConsent consent = {});

// The residents list: every row of ryxx.
QString residentsListStatement();
// The same list a slice at a time: the rows whose id is above :after, in key order, at most :rows.
QString residentsSliceStatement();
// The same fields for the one resident whose id is bound to ":key".
QString residentRowStatement();
