#include "residents/residentstore.h"

#include "core/text.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "residents/occupancy.h"

namespace {

int rowsBearingName(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select xingming from ryxx where xingming=:xingming"),
                                {{QStringLiteral("xingming"), name}});
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// The checks shared by save and modify; the room key is set when they pass.
ResidentRefusal check(const QSqlDatabase &db, const ResidentInput &input, int allowedBearers, int *key)
{
    if (input.xingming.isEmpty() || input.louhao.isEmpty() || input.louceng.isEmpty() ||
        input.fangjianhao.isEmpty())
        return ResidentRefusal::Incomplete;
    if (rowsBearingName(db, input.xingming) > allowedBearers)
        return ResidentRefusal::AlreadyRegistered;
    *key = findRoom(db, input.louhao, input.louceng, input.fangjianhao).value_or(0);
    if (*key == 0)
        return ResidentRefusal::NoSuchRoom;
    return ResidentRefusal::None;
}

SqlParams residentParams(const ResidentInput &input, int key)
{
    SqlParams params = {
        {QStringLiteral("fj_id"), key},
        {QStringLiteral("xingming"), input.xingming},
        {QStringLiteral("sex"), input.sex},
        {QStringLiteral("old"), QStringLiteral("99")},
        {QStringLiteral("moblie"), input.moblie},
        {QStringLiteral("bumen"), input.bumen},
        {QStringLiteral("louhao"), input.louhao},
        {QStringLiteral("louceng"), input.louceng},
        {QStringLiteral("fangjianhao"), input.fangjianhao},
        {QStringLiteral("chuanghao"), input.chuanghao},
        {QStringLiteral("ruzhushijian"), input.ruzhushijian},
        {QStringLiteral("dengjiren"), QStringLiteral("管理员")},
    };
    if (input.checkedOut)
        params.append({QStringLiteral("tfsj"), input.tfsj});
    return params;
}

} // namespace

ResidentInput ResidentInput::trimmed() const
{
    ResidentInput t = *this;
    for (QString *text :
         {&t.xingming, &t.sex, &t.moblie, &t.bumen, &t.chuanghao, &t.louhao, &t.louceng, &t.fangjianhao})
        *text = trimBlanks(*text);
    return t;
}

QString refusalMessage(ResidentRefusal refusal)
{
    switch (refusal) {
    case ResidentRefusal::Incomplete:
        return QStringLiteral("信息不完整！");
    case ResidentRefusal::AlreadyRegistered:
        return QStringLiteral("该人员已经登记！");
    case ResidentRefusal::NoSuchRoom:
        return QStringLiteral("没有该房间号！");
    case ResidentRefusal::None:
        break;
    }
    return {};
}

ResidentRefusal saveResident(const QSqlDatabase &db, const ResidentInput &raw)
{
    const ResidentInput input = raw.trimmed();
    // The write lock is taken before the checks, so nothing can slip in between check and insert.
    Transaction transaction(db);
    int key = 0;
    const ResidentRefusal refusal = check(db, input, 0, &key);
    if (refusal != ResidentRefusal::None)
        return refusal;
    const QString tfsjColumn = input.checkedOut ? QStringLiteral(",tfsj") : QString();
    const QString tfsjValue = input.checkedOut ? QStringLiteral(",:tfsj") : QString();
    runChange(db,
              QStringLiteral("insert into ryxx\n"
                             "(fj_id,xingming,sex,old,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                             "ruzhushijian,dengjiren%1\n) values\n"
                             "(:fj_id,:xingming,:sex,:old,:moblie,:bumen,:louhao,:louceng,:fangjianhao,"
                             ":chuanghao,:ruzhushijian,:dengjiren%2\n)")
                  .arg(tfsjColumn, tfsjValue),
              residentParams(input, key));
    shujuhengli(db);
    transaction.commit();
    return ResidentRefusal::None;
}

ResidentRefusal modifyResident(const QSqlDatabase &db, int id, const ResidentInput &raw)
{
    const ResidentInput input = raw.trimmed();
    Transaction transaction(db);
    int key = 0;
    const ResidentRefusal refusal = check(db, input, 1, &key);
    if (refusal != ResidentRefusal::None)
        return refusal;
    SqlParams params = residentParams(input, key);
    params.append({QStringLiteral("id"), id});
    runChange(db,
              QStringLiteral("update ryxx\n"
                             "set fj_id=:fj_id,xingming=:xingming ,sex=:sex ,old=:old ,moblie=:moblie ,"
                             "bumen=:bumen \n"
                             ",louhao=:louhao ,louceng=:louceng ,fangjianhao=:fangjianhao \n"
                             ",chuanghao=:chuanghao ,ruzhushijian=:ruzhushijian ,dengjiren=:dengjiren\n"
                             "%1where id=:id")
                  .arg(input.checkedOut ? QStringLiteral(",tfsj=:tfsj\n") : QString()),
              params);
    shujuhengli(db);
    transaction.commit();
    return ResidentRefusal::None;
}

void deleteResident(const QSqlDatabase &db, int id)
{
    Transaction transaction(db);
    runChange(db, QStringLiteral("delete from ryxx\nwhere id=:id"), {{QStringLiteral("id"), id}});
    shujuhengli(db);
    transaction.commit();
}

int checkedOutCount(const QSqlDatabase &db, const SqlCondition &filter)
{
    QString statement =
        QStringLiteral("select count(id) as sl from ryxx where (tfsj is not null and tfsj<>'')");
    if (!filter.isEmpty())
        statement += QStringLiteral(" and ") + filter.text;
    QSqlQuery query = runSelect(db, statement, filter.params);
    return query.next() ? readInt(query, QStringLiteral("sl")) : 0;
}

QString residentsListStatement()
{
    return QStringLiteral("select * from ryxx");
}
