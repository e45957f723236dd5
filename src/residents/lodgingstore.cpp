#include "residents/lodgingstore.h"

#include "db/lodging.h"
#include "db/sql.h"

namespace {

} // namespace

QString roomFullQuestion(const QSqlDatabase &db, const LodgingPlace &place, int key, int selfId)
{
    QSqlQuery beds = runSelect(db, QStringLiteral("select biaopei from fjset where id=:id"),
                               {{QStringLiteral("id"), key}});
    const int capacity = beds.next() ? sqlInt(beds.value(0)) : 0;
    beds.finish();
    QSqlQuery lodged =
        runSelect(db,
                  QStringLiteral("select count(*) from ryxx where fj_id=:fj_id and id<>:id and ") +
                      lodgedCondition(engineOf(db)),
                  {{QStringLiteral("fj_id"), key}, {QStringLiteral("id"), selfId}});
    const int count = lodged.next() ? sqlInt(lodged.value(0)) : 0;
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
    if (sex != male && sex != female)
        return QString();
    const QString other = sex == male ? female : male;
    QSqlQuery query = runSelect(
        db,
        QStringLiteral("select count(*), count(case when trim(sex)=:other then 1 end) from ryxx "
                       "where fj_id=:fj_id and id<>:id and ") +
            lodgedCondition(engineOf(db)),
        {{QStringLiteral("other"), other}, {QStringLiteral("fj_id"), key}, {QStringLiteral("id"), selfId}});
    if (!query.next())
        return QString();
    const int lodged = sqlInt(query.value(0));
    if (lodged == 0 || sqlInt(query.value(1)) != lodged)
        return QString();
    return QStringLiteral("房间 %1 %2 %3 住的%4人都是%5性，确定要让%6性“%7”入住吗？")
        .arg(place.louhao, place.louceng, place.fangjianhao)
        .arg(lodged)
        .arg(other, sex, xingming);
}
