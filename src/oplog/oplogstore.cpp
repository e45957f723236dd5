/*
 * Stores the operation log in its own table, created on the first write: logChange adds one row
 * inside the caller's transaction, lastLogTime and logRowsAfter read the newest time and the rows
 * after it in time order, and appendLogRows writes such rows back with fresh keys. Each reader
 * checks hasOperationLog first, so a file without the table reads as an empty log.
 */
#include "oplog/oplogstore.h"

#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "oplog/oplogcolumns.h"

QString operationLogTable()
{
    return QStringLiteral("caozuorizhi");
}

bool hasOperationLog(const QSqlDatabase &db)
{
    return tableExists(db, operationLogTable());
}

namespace {

// The eight stored columns without the id, in the order StoredLogRow holds its values;
// logRowsAfter reads by this order and appendLogRows binds by it.
const QString logColumns = QStringLiteral("sj,zhanghao,dongzuo,louhao,louceng,fangjianhao,xingming,neirong");

void ensureLogTable(const QSqlDatabase &db)
{
    // A no-op once present; inside the caller's transaction it vanishes with a rollback.
    ensureTable(db, operationLogTable());
}

} // namespace

void logChange(const QSqlDatabase &db, const OperationEntry &entry)
{
    ensureLogTable(db);
    // An invalid sj, as a default OperationEntry has, becomes the current time; every other field
    // is bound as given, so empty strings are stored as empty.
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

QString lastLogTime(const QSqlDatabase &db)
{
    if (!hasOperationLog(db))
        return QString();
    QSqlQuery query = runSelect(db, QStringLiteral("select max(sj) from caozuorizhi"));
    // max(sj) is null when the table has no rows; that case returns an empty string, not a
    // converted null.
    return query.next() && !query.value(0).isNull() ? query.value(0).toString() : QString();
}

QList<StoredLogRow> logRowsAfter(const QSqlDatabase &db, const QString &time)
{
    QList<StoredLogRow> rows;
    if (!hasOperationLog(db))
        return rows;
    // The comparison is strict, so rows whose time equals the given one are not returned; ordering
    // by sj then id keeps rows of the same moment in the order they were written.
    QSqlQuery query =
        time.isEmpty()
            ? runSelect(db, QStringLiteral("select %1 from caozuorizhi order by sj, id").arg(logColumns))
            : runSelect(
                  db,
                  QStringLiteral("select %1 from caozuorizhi where sj>:t order by sj, id").arg(logColumns),
                  {{QStringLiteral("t"), time}});
    while (query.next()) {
        StoredLogRow row;
        for (int c = 0; c < 8; ++c)
            row.values << query.value(c);
        rows << row;
    }
    return rows;
}

void appendLogRows(const QSqlDatabase &db, const QList<StoredLogRow> &rows)
{
    ensureLogTable(db);
    // Joining the names with ",:" after the leading colon gives :sj,:zhanghao,...,:neirong; the id
    // is not listed, so each row gets a new key.
    const QStringList names = logColumns.split(QLatin1Char(','));
    const QString statement = QStringLiteral("insert into caozuorizhi(%1) values(:%2)")
                                  .arg(logColumns, names.join(QStringLiteral(",:")));
    for (const StoredLogRow &row : rows) {
        SqlParams params;
        for (qsizetype c = 0; c < names.size() && c < row.values.size(); ++c)
            params.append({names.at(c), row.values.at(c)});
        runChange(db, statement, params);
    }
}

QString changeSummary(const QList<FieldChange> &changes)
{
    QStringList pieces;
    // Unchanged fields are dropped and an empty side reads 空: label 房间号 from "" to "101" gives
    // "房间号 空 → 101".
    for (const FieldChange &change : changes)
        if (change.before != change.after)
            pieces << QStringLiteral("%1 %2 → %3")
                          .arg(change.label, change.before.isEmpty() ? QStringLiteral("空") : change.before,
                               change.after.isEmpty() ? QStringLiteral("空") : change.after);
    return pieces.join(QStringLiteral("；"));
}

QString operationLogStatement(bool tableExists)
{
    using namespace OperationLogColumn;
    // With no table the statement returns no rows but keeps the nine column names and the :from
    // and :to placeholders, so the caller binds the same values either way.
    if (!tableExists)
        return QStringLiteral("select null as %1, null as %2, null as %3, null as %4, null as %5, "
                              "null as %6, null as %7, null as %8, null as %9 "
                              "where 0 and :from<:to")
            .arg(id, sj, zhanghao, dongzuo, louhao, louceng, fangjianhao, xingming, neirong);
    return QStringLiteral("select %1,%2,%3,%4,%5,%6,%7,%8,%9 "
                          "from caozuorizhi where sj>=:from and sj<:to order by sj desc, id desc")
        .arg(id, sj, zhanghao, dongzuo, louhao, louceng, fangjianhao, xingming, neirong);
}
