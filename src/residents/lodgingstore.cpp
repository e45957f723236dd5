/*
 * Gives the two room-rule questions asked before lodging someone in a room. Each counts the room's
 * lodged residents other than selfId, so a resident already in that room does not count against
 * it. Each returns the question text, or an empty text when there is nothing to ask.
 */
#include "residents/lodgingstore.h"

#include "db/lodging.h"
#include "db/sql.h"

namespace {

} // namespace

QString roomFullQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId)
{
    const QList<QSqlRecord> beds = runLookup(db, QStringLiteral("select biaopei from fjset where id=:id"),
                                             {{QStringLiteral("id"), key}});
    // A key with no fjset row gives capacity 0, so any count, even 0, leads to the question.
    const int capacity = beds.isEmpty() ? 0 : sqlInt(beds.first().value(0));
    const QList<QSqlRecord> lodged =
        runLookup(db,
                  QStringLiteral("select count(*) from ryxx where fj_id=:fj_id and id<>:id and ") +
                      lodgedCondition(engineOf(db)),
                  {{QStringLiteral("fj_id"), key}, {QStringLiteral("id"), selfId}});
    const int count = lodged.isEmpty() ? 0 : sqlInt(lodged.first().value(0));
    // For example, with capacity 2 and 2 others lodged the question is asked, and with 1 other it
    // is not.
    if (count < capacity)
        return QString();
    return QStringLiteral("房间 %1 %2 %3 标配%4人，已住%5人，已经住满，确定仍要入住吗？")
        .arg(place.louhao, place.louceng, place.fangjianhao)
        .arg(capacity)
        .arg(count);
}

QString mixedSexQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId,
                         const QString &xingming, const QString &sex)
{
    const QString male = QStringLiteral("男");
    const QString female = QStringLiteral("女");
    // The newcomer's sex is compared exactly as given, while the lodged residents' sex is trimmed
    // in SQL.
    if (sex != male && sex != female)
        return QString();
    const QString other = sex == male ? female : male;
    const QList<QSqlRecord> counts = runLookup(
        db,
        QStringLiteral("select count(*), count(case when trim(sex)=:other then 1 end) from ryxx "
                       "where fj_id=:fj_id and id<>:id and ") +
            lodgedCondition(engineOf(db)),
        {{QStringLiteral("other"), other}, {QStringLiteral("fj_id"), key}, {QStringLiteral("id"), selfId}});
    if (counts.isEmpty())
        return QString();
    const int lodged = sqlInt(counts.first().value(0));
    // The question is asked only when the room has others and every one of them is of the other
    // sex. Anyone else among them, of the same or an unknown sex, stops it. For example, 3 lodged
    // and 3 of the other sex asks, but 3 lodged and 2 of the other sex does not.
    if (lodged == 0 || sqlInt(counts.first().value(1)) != lodged)
        return QString();
    return QStringLiteral("房间 %1 %2 %3 住的%4人都是%5性，确定要让%6性“%7”入住吗？")
        .arg(place.louhao, place.louceng, place.fangjianhao)
        .arg(lodged)
        .arg(other, sex, xingming);
}
