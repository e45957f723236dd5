#include "db/schema.h"

#include "core/equipment.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/serverschema.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QSet>

namespace {

const char *const createStatements[] = {
    "create table fjset(id integer primary key autoincrement, louhao text, louceng text, fangjianhao text, "
    "biaopei integer)",
    "create table ryxx(id integer primary key autoincrement, fj_id integer, xingming text, sex text, old "
    "text, "
    "moblie text, bumen text, louhao text, louceng text, fangjianhao text, chuanghao text, ruzhushijian "
    "text, "
    "dengjiren text, tfsj text, pict blob, sfz text, rzsj text, zt text)",
    "create table sgxx(id integer primary key autoincrement, fj_id integer, louhao text, louceng text, "
    "fangjianhao text, dangqianren integer, biaopeiren integer, peop text)",
    "create table shuidianfei(id integer primary key autoincrement, fj_id integer, sfpcrq text, sf numeric, "
    "df numeric, shuifeijine numeric, dianfeijine numeric, csbz text, czy text)",
    "create table zhanghao(id integer primary key autoincrement, zhanghao text, mima text, del integer, "
    "rygl integer)",
    "create index fjset_room on fjset(louhao, louceng, fangjianhao)",
    "create index fangjianshebei_room on fangjianshebei(fj_id)",
    "create index ryxx_name on ryxx(xingming)",
    "create index ryxx_room on ryxx(louhao, louceng, fangjianhao)",
    "create index sgxx_room on sgxx(louhao, louceng, fangjianhao)",
    "create index shuidianfei_room on shuidianfei(fj_id)",
    "create index zhanghao_name on zhanghao(zhanghao)",
};

// The equipment table: one integer column per kind of equipment.
QString equipmentTableStatement()
{
    return QStringLiteral("create table fangjianshebei(fj_id integer, %1 integer)")
        .arg(equipmentFields().join(QStringLiteral(" integer, ")));
}

} // namespace

QStringList requiredTables()
{
    return {QStringLiteral("fjset"), QStringLiteral("fangjianshebei"), QStringLiteral("ryxx"),
            QStringLiteral("sgxx"),  QStringLiteral("shuidianfei"),    QStringLiteral("zhanghao")};
}

SchemaStatus prepareSchema(const QSqlDatabase &db)
{
    SchemaStatus status;
    QSet<QString> present;
    int tableCount = 0;
    try {
        for (const QString &name : tableNames(db)) {
            present.insert(name);
            ++tableCount;
        }
    } catch (const FileRefusal &) {
        throw;
    } catch (const DatabaseError &e) {
        status.kind = SchemaStatus::Unreadable;
        status.engineMessage = e.text();
        return status;
    }

    for (const QString &table : requiredTables())
        if (!present.contains(table))
            status.missingTables << table;

    if (status.missingTables.isEmpty()) {
        status.kind = SchemaStatus::Ready;
        return status;
    }
    if (tableCount > 0) {
        status.kind = SchemaStatus::Incomplete;
        return status;
    }
    if (isReadOnly(db)) {
        status.kind = SchemaStatus::Empty;
        return status;
    }

    Transaction transaction(db);
    if (isServer(db)) {
        for (const QString &statement : serverCreateStatements())
            runChange(db, statement);
        runChange(db, QStringLiteral("insert into %1(version) values(:v)").arg(serverVersionTable()),
                  {{QStringLiteral("v"), schemaVersion}});
        transaction.commit();
        status.kind = SchemaStatus::Created;
        status.missingTables.clear();
        return status;
    }
    runChange(db, equipmentTableStatement());
    for (const char *statement : createStatements)
        runChange(db, QString::fromLatin1(statement));
    // A pragma takes no parameter; the number is our own constant.
    runChange(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    transaction.commit();
    status.kind = SchemaStatus::Created;
    status.missingTables.clear();
    return status;
}

int storedSchemaVersion(const QSqlDatabase &db)
{
    if (isServer(db)) {
        if (!tableExists(db, serverVersionTable()))
            return 0;
        QSqlQuery stamp =
            runSelect(db, QStringLiteral("select max(version) from %1").arg(serverVersionTable()));
        return stamp.next() ? stamp.value(0).toInt() : 0;
    }
    QSqlQuery query = runSelect(db, QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}
