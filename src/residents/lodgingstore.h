#pragma once

#include <QSqlDatabase>
#include <QString>

// The room rules asked before a resident is lodged in a room (a check-in, a move by a correction, a
// transfer): each gives the question's text, or an empty text when the rule has nothing to ask.

// Where a resident is lodged: the room texts as the operator names them.
struct LodgingPlace
{
    QString louhao;
    QString louceng;
    QString fangjianhao;
};

// The room (key) whose lodged residents, the resident selfId not counted, already fill its beds.
QString roomFullQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId);

// The room whose lodged residents, selfId not counted, are all of the other sex than the newcomer's
// (男/女; any other sex, or an empty room, asks nothing).
QString mixedSexQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId,
                         const QString &xingming, const QString &sex);
