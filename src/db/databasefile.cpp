/*
 * Decides how the program may use its database. openDatabaseFile checks whether the file and its
 * folder may be written. openChecked then opens the file, prepares or validates the tables, runs
 * the engine's quick check and compares the stored version, falling back to read-only at each
 * stage. reopenDatabaseFile clears the read-only option and runs the same path again. Server
 * connections go to openServerDatabase instead, and errors thrown on the way become Refused
 * results.
 */
#include "db/databasefile.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/filefacts.h"
#include "db/filemessages.h"
#include "db/schema.h"
#include "db/serverdatabase.h"
#include "db/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

DatabaseFileState refused(const QString &message)
{
    return {DatabaseFileState::Refused, message + QStringLiteral("\n程序将退出。")};
}

// The engine's own check of the pages and indexes; "ok" or what is wrong.
QString damage(const QSqlDatabase &db)
{
    // quick_check(1) stops at its first finding and answers one row; with no row the answer stays
    // empty, which counts as undamaged.
    QSqlQuery query = runSelect(db, QStringLiteral("PRAGMA quick_check(1)"));
    const QString answer = query.next() ? query.value(0).toString() : QString();
    return answer == QLatin1String("ok") ? QString() : answer;
}

DatabaseFileState openChecked(QSqlDatabase &db, const QString &name, bool readOnly,
                              const QString &whyReadOnly)
{
    if (readOnly)
        reopenReadOnly(db);
    else
        ensureOpen(db);

    const SchemaStatus schema = prepareSchema(db);
    switch (schema.kind) {
    case SchemaStatus::Unreadable:
        return refused(QStringLiteral("数据库文件“%1”无法读取（不是数据库文件，或者文件已损坏）：%2")
                           .arg(name, schema.engineMessage));
    case SchemaStatus::Incomplete:
        return refused(QStringLiteral("数据库文件“%1”缺少数据表：%2\n文件未作任何修改。")
                           .arg(name, schema.missingTables.join(QStringLiteral("、"))));
    case SchemaStatus::Empty:
        return refused(QStringLiteral("数据库文件“%1”是空的，但%2，无法建立数据表。").arg(name, whyReadOnly));
    case SchemaStatus::Ready:
    case SchemaStatus::Created:
        break;
    }

    // Damage is checked before the version, so a damaged file carries damaged=true even when a
    // newer program wrote it.
    const QString damaged = damage(db);
    if (!damaged.isEmpty()) {
        reopenReadOnly(db);
        return {DatabaseFileState::ReadOnly,
                QStringLiteral("数据库文件“%1”已损坏（%2），已按只读方式打开：可以查看，修改不能保存。"
                               "请用备份恢复。")
                    .arg(name, damaged),
                true};
    }
    const int version = storedSchemaVersion(db);
    if (version > schemaVersion) {
        reopenReadOnly(db);
        return {DatabaseFileState::ReadOnly,
                QStringLiteral("数据库文件“%1”由较新版本的程序写入（文件版本%2，本程序版本%3），"
                               "已按只读方式打开：可以查看，修改不能保存。")
                    .arg(name)
                    .arg(version)
                    .arg(schemaVersion)};
    }
    if (readOnly)
        return {DatabaseFileState::ReadOnly,
                QStringLiteral("数据库文件“%1”只读：%2，可以查看，但修改不能保存。").arg(name, whyReadOnly)};
    // Layout upgrades run only on the writable path, after every check has passed, so a refused or
    // read-only file is not changed.
    upgradeLayout(db);
    return {DatabaseFileState::Writable, {}};
}

} // namespace

DatabaseFileState reopenDatabaseFile(QSqlDatabase &db)
{
    db.close();
    // Only the read-only option is removed; the wait option and any others survive.
    QStringList options = db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    options.removeAll(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return openDatabaseFile(db);
}

bool fileReplacedSinceOpen(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return false;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // Qt's SQLite driver hands out its sqlite3 pointer in a QVariant; the type name is checked
    // before the cast.
    sqlite3 *engine = *static_cast<sqlite3 *const *>(handle.constData());
    int moved = 0;
    // SQLITE_FCNTL_HAS_MOVED reports whether the open file was renamed or unlinked; a failing call
    // counts as not moved.
    if (sqlite3_file_control(engine, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

bool mayWrite(const QString &path)
{
    const QFileInfo info(path);
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

DatabaseFileState openDatabaseFile(QSqlDatabase &db)
{
    forgetFileFacts(db);
    if (db.driverName() == QLatin1String("QPSQL"))
        return openServerDatabase(db);
    const QString path = db.databaseName();
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    // The engine writes its journal beside the file, so a read-only folder makes a read-only file.
    const bool folderWritable = mayWrite(folder);
    if (!file.exists() && !folderWritable)
        return refused(QStringLiteral("无法建立数据库文件“%1”：文件夹“%2”不能写入。")
                           .arg(name, QDir::toNativeSeparators(folder)));
    // A missing file counts as writable because it will be created in a folder already known to
    // allow writing.
    const bool fileWritable = !file.exists() || mayWrite(path);
    // The reason names the file when the file itself is barred, otherwise the folder: a writable
    // file in a read-only folder opens read-only, with the folder named.
    const QString whyReadOnly =
        !fileWritable ? QStringLiteral("文件不能写入")
                      : QStringLiteral("所在文件夹“%1”不能写入").arg(QDir::toNativeSeparators(folder));
    try {
        return openChecked(db, name, !fileWritable || !folderWritable, whyReadOnly);
    } catch (const FileRefusal &e) {
        if (e.reason() == FileRefusal::InUse)
            return refused(fileInUseText(path));
        return refused(QStringLiteral("数据库文件“%1”无法使用：%2").arg(name, e.text()));
    } catch (const AppError &e) {
        return refused(QStringLiteral("数据库文件“%1”无法使用：%2").arg(name, e.text()));
    }
}
