#include "oplog/oplogstore.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"

QString operationLogTable()
{
    return QStringLiteral("caozuorizhi");
}

bool hasOperationLog(const QSqlDatabase &db)
{
    return tableExists(db, operationLogTable());
}

void logChange(const QSqlDatabase &db, const OperationEntry &entry)
{
    // A no-op once present; inside the caller's transaction it vanishes with a rollback.
    ensureTable(db, operationLogTable());
    runChange(
        db,
        QStringLiteral("insert into caozuorizhi(sj,zhanghao,dongzuo,louhao,louceng,fangjianhao,xingming,"
                       "neirong)\nvalues(:sj,:zhanghao,:dongzuo,:louhao,:louceng,:fangjianhao,:xingming,"
                       ":neirong)"),
        {{QStringLiteral("sj"), entry.sj.isValid() ? entry.sj : QDateTime::currentDateTime()},
         {QStringLiteral("zhanghao"), entry.zhanghao},
         {QStringLiteral("dongzuo"), entry.dongzuo},
         {QStringLiteral("louhao"), entry.louhao},
         {QStringLiteral("louceng"), entry.louceng},
         {QStringLiteral("fangjianhao"), entry.fangjianhao},
         {QStringLiteral("xingming"), entry.xingming},
         {QStringLiteral("neirong"), entry.neirong}});
}

QString changeSummary(const QList<FieldChange> &changes)
{
    QStringList pieces;
    for (const FieldChange &change : changes)
        if (change.before != change.after)
            pieces << QStringLiteral("%1 %2 → %3")
                          .arg(change.label, change.before.isEmpty() ? QStringLiteral("空") : change.before,
                               change.after.isEmpty() ? QStringLiteral("空") : change.after);
    return pieces.join(QStringLiteral("；"));
}

QString operationLogStatement(bool tableExists)
{
    if (!tableExists)
        return QStringLiteral(
            "select null as id, null as sj, null as zhanghao, null as dongzuo, null as louhao, "
            "null as louceng, null as fangjianhao, null as xingming, null as neirong "
            "where 0 and :from<:to");
    return QStringLiteral("select id,sj,zhanghao,dongzuo,louhao,louceng,fangjianhao,xingming,neirong "
                          "from caozuorizhi where sj>=:from and sj<:to order by sj desc, id desc");
}
