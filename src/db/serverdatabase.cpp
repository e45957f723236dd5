/*
 * Turns a server connection into a DatabaseFileState. It opens the connection if it is not open,
 * lets prepareSchema set up or check the tables, refuses a database stamped by a newer program,
 * and then upgrades the layout. Every failure, including an AppError thrown along the way, becomes
 * a Refused state whose Chinese message names the server as host:port/database. Only a full pass
 * returns Writable, with no message.
 */
#include "db/serverdatabase.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/schema.h"

#include <QSqlError>

namespace {

DatabaseFileState refused(const QString &message)
{
    return {DatabaseFileState::Refused, message + QStringLiteral("\n程序将退出。")};
}

} // namespace

QString serverName(const QSqlDatabase &db)
{
    return QStringLiteral("%1:%2/%3").arg(db.hostName()).arg(db.port()).arg(db.databaseName());
}

DatabaseFileState openServerDatabase(QSqlDatabase &db)
{
    const QString name = serverName(db);
    if (!db.isOpen() && !db.open())
        return refused(QStringLiteral("无法连接数据库服务器“%1”：%2").arg(name, db.lastError().text()));
    try {
        const SchemaStatus schema = prepareSchema(db);
        if (schema.kind == SchemaStatus::Incomplete)
            return refused(QStringLiteral("数据库服务器“%1”上的数据库缺少数据表：%2\n数据库未作任何修改。")
                               .arg(name, schema.missingTables.join(QStringLiteral("、"))));
        if (schema.kind == SchemaStatus::Unreadable)
            return refused(
                QStringLiteral("数据库服务器“%1”上的数据库无法读取：%2").arg(name, schema.engineMessage));
        // The stamp is compared before upgradeLayout runs, so a database stamped by a newer
        // program is refused before anything on it changes.
        const int version = storedSchemaVersion(db);
        if (version > schemaVersion)
            return refused(
                QStringLiteral("数据库服务器“%1”上的数据库由较新版本的程序建立（版本%2，本程序版本%3）。")
                    .arg(name)
                    .arg(version)
                    .arg(schemaVersion));
        upgradeLayout(db);
    } catch (const AppError &e) {
        return refused(QStringLiteral("数据库服务器“%1”无法使用：%2").arg(name, e.text()));
    }
    return {DatabaseFileState::Writable, {}};
}
