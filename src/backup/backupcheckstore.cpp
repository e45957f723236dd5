/*
 * Judges an offered backup on a private copy. The header decides the journal mode, and a WAL copy
 * is switched to a rollback journal. A read-only connection then runs the integrity check, the
 * census of required tables, the search for objects the program does not make, and the layout
 * stamp check, and finally fills the summary with counts and accounts. Each refusal inside is a
 * Fault, which judgeWorkingCopy turns into a BackupError naming the shown file. newestGoodBackup
 * walks the listed backups through checkBackup until one passes. accountChanges compares two
 * account maps to show what a restore does.
 */
#include "backup/backupcheckstore.h"

#include "db/lockwait.h"
#include "db/registry.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Engine steps between two calls of a caller's function during a long statement.
constexpr int engineStepsPerCall = 20000;
// Objects named one by one in a refusal; the rest are counted.
constexpr int namedObjects = 8;

QString quoted(const QString &path)
{
    // Messages show the path in Chinese quotation marks with the platform's separators.
    return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

// Adapter for sqlite3_progress_handler. The void pointer is the caller's std::function, and
// returning 0 lets the running statement continue; a non-zero return would interrupt it.
int callWhileChecking(void *function)
{
    (*static_cast<std::function<void()> *>(function))();
    return 0;
}

// A refusal of the copy; the caller puts the file's name in front.
class Fault
{
public:
    explicit Fault(QString text) : text(std::move(text)) {}
    QString text;
};

// The bytes of the header that matter here: the magic text and the read and write versions (1: rollback
// journal, 2: WAL; anything higher is a format this engine cannot write).
enum class JournalKind
{
    Rollback,
    Wal,
};

JournalKind readHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Fault(QStringLiteral("无法读取（%1）").arg(file.errorString()));
    // An SQLite header is 100 bytes long; only its magic text and bytes 18 and 19 are looked at
    // here.
    const QByteArray header = file.read(100);
    // An empty file is an empty database to the engine; it lacks every table.
    if (header.isEmpty())
        return JournalKind::Rollback;
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic))
        throw Fault(QStringLiteral("无法作为数据文件读取（不是数据库文件）"));
    // Byte 18 is the write version and byte 19 the read version. For example, 1/1 is a rollback
    // journal, 2/2 or 1/2 is WAL, and 3/1 is refused as an unknown format.
    const int writeVersion = header.at(18);
    const int readVersion = header.at(19);
    if (writeVersion < 1 || writeVersion > 2 || readVersion < 1 || readVersion > 2)
        throw Fault(QStringLiteral("文件格式未知（版本 %1/%2）").arg(writeVersion).arg(readVersion));
    return writeVersion == 2 || readVersion == 2 ? JournalKind::Wal : JournalKind::Rollback;
}

// Gives each working connection a name of its own, because Qt keeps connections by name.
int connectionNumber = 0;

// A connection to the working copy, closed and removed when the scope ends.
class WorkingConnection
{
public:
    WorkingConnection(const QString &path, bool readOnly)
        : m_name(QStringLiteral("quorvel-backup-check-%1").arg(++connectionNumber))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        // The busy timeout makes the connection wait up to lockWaitMs for a lock instead of
        // failing at once. Read-only is used when the copy is only being judged.
        m_db.setConnectOptions((readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString()) +
                               QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
        if (!m_db.open())
            throw Fault(QStringLiteral("无法作为数据文件读取（%1）").arg(m_db.lastError().text()));
    }
    // The handle is let go before removeDatabase, so no QSqlDatabase still refers to the named
    // connection when it is removed.
    ~WorkingConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Not copyable, because each copy's destructor would close and remove the same named
    // connection.
    WorkingConnection(const WorkingConnection &) = delete;
    WorkingConnection &operator=(const WorkingConnection &) = delete;
    const QSqlDatabase &db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// A copy in WAL mode becomes a rollback-journal file, on the working copy only.
void convertFromWal(const QString &path)
{
    WorkingConnection copy(path, false);
    QSqlQuery mode = runSelect(copy.db(), QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QString now = mode.next() ? mode.value(0).toString().toLower() : QString();
    // The statement is finished before the connection is closed at the end of the scope.
    mode.finish();
    if (now != QLatin1String("delete"))
        throw Fault(QStringLiteral("是WAL日志模式的文件，无法转换为普通数据文件"));
}

// What the program itself leaves in a file, tables and indexes, from the registry of its tables.
QSet<QString> ownTables()
{
    // Only tables the registry places on SQLite count. Names are lower-cased because every
    // comparison in this file uses lower case.
    QSet<QString> tables;
    for (const RegisteredTable &table : registeredTables())
        if (existsOn(table, SqlEngine::SQLite))
            tables.insert(table.name.toLower());
    return tables;
}

QSet<QString> ownIndexes()
{
    // What programObjectNames gives beyond the tables is taken to be the program's indexes.
    return programObjectNames(SqlEngine::SQLite) - ownTables();
}

// The engine's own bookkeeping: the counters of autoincrement keys and the statistics of an analysis. Other
// names the engine reserves ("sqlite_…") can only come from a file written around it.
bool engineTable(const QString &name)
{
    // For example, "sqlite_stat1" and "sqlite_stat4" pass, while "sqlite_temp" does not.
    return name == QLatin1String("sqlite_sequence") || name.startsWith(QLatin1String("sqlite_stat"));
}

QString foreignObjects(const QSqlDatabase &copy)
{
    const QSet<QString> tables = ownTables();
    const QSet<QString> indexes = ownIndexes();
    QStringList foreign;
    // Sorting by kind and then by name makes a refusal list tables first, then indexes, triggers,
    // views and anything else.
    QSqlQuery objects =
        runSelect(copy, QStringLiteral("select type, name, tbl_name, coalesce(sql, '') from sqlite_master "
                                       "order by case type when 'table' then 0 when 'index' then 1 "
                                       "when 'trigger' then 2 when 'view' then 3 else 4 end, name"));
    while (objects.next()) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        const QString lower = name.toLower();
        const QString owner = objects.value(2).toString().toLower();
        const QString sql = objects.value(3).toString().trimmed();
        if (type == QLatin1String("table")) {
            // A virtual table is foreign even when it carries the name of one of the program's
            // tables.
            const bool virtualTable = sql.startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive);
            if ((tables.contains(lower) && !virtualTable) || engineTable(lower))
                continue;
            foreign << QStringLiteral("数据表“%1”").arg(name);
        } else if (type == QLatin1String("index")) {
            // The engine makes indexes for UNIQUE and PRIMARY KEY constraints under
            // "sqlite_autoindex_…" names with no SQL text. These pass like the program's own
            // indexes, but only when they sit on one of the program's tables.
            const bool constraintIndex =
                lower.startsWith(QLatin1String("sqlite_autoindex_")) && sql.isEmpty();
            if ((indexes.contains(lower) || constraintIndex) && tables.contains(owner))
                continue;
            foreign << QStringLiteral("索引“%1”").arg(name);
        } else if (type == QLatin1String("trigger")) {
            // Triggers and views are never the program's own, so each one found is listed.
            foreign << QStringLiteral("触发器“%1”").arg(name);
        } else if (type == QLatin1String("view")) {
            foreign << QStringLiteral("视图“%1”").arg(name);
        } else {
            foreign << QStringLiteral("%1“%2”").arg(type, name);
        }
    }
    if (foreign.isEmpty())
        return QString();
    const qsizetype all = foreign.size();
    // For example, 11 foreign objects give the first 8 by name, followed by "等共 11 个".
    if (all > namedObjects) {
        foreign = foreign.mid(0, namedObjects);
        foreign << QStringLiteral("等共 %1 个").arg(all);
    }
    return QStringLiteral("含有本系统不会建立的对象：%1").arg(foreign.join(QStringLiteral("、")));
}

int rowCount(const QSqlDatabase &db, const QString &table)
{
    // The table name goes into the statement as given, so callers pass fixed names. No result row
    // counts as 0.
    QSqlQuery query = runSelect(db, QStringLiteral("select count(*) from ") + table);
    return query.next() ? sqlInt(query.value(0)) : 0;
}

QString passwordDigest(const QString &stored)
{
    // Only the first 16 hex digits of the SHA-256 of the stored text are kept. Two accounts
    // compare equal exactly when their stored texts give the same digest, and the stored password
    // itself never reaches the summary.
    return QString::fromLatin1(
        QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

void judge(const QSqlDatabase &copy, const std::function<void()> &whileChecking, BackupSummary &summary)
{
    // The handler is set on the copy's raw sqlite3 handle and runs every engineStepsPerCall engine
    // steps of the statements below, mainly the integrity check.
    if (whileChecking)
        sqlite3_progress_handler(*static_cast<sqlite3 *const *>(copy.driver()->handle().constData()),
                                 engineStepsPerCall, callWhileChecking,
                                 const_cast<std::function<void()> *>(&whileChecking));
    QStringList problems;
    QSqlQuery check = runSelect(copy, QStringLiteral("PRAGMA integrity_check"));
    // A sound file answers with a single "ok" line. At most three problem lines are collected, so
    // a badly damaged file still gives a short message.
    while (check.next() && problems.size() < 3) {
        const QString line = check.value(0).toString();
        if (line != QStringLiteral("ok"))
            problems << line;
    }
    check.finish();
    if (!problems.isEmpty())
        throw Fault(QStringLiteral("已损坏（%1）").arg(problems.join(QStringLiteral("；"))));

    QStringList missing = requiredTables();
    QSqlQuery tables = runSelect(copy, QStringLiteral("select name from sqlite_master where type='table'"));
    while (tables.next())
        missing.removeAll(tables.value(0).toString().toLower());
    tables.finish();
    if (!missing.isEmpty())
        throw Fault(
            QStringLiteral("不是本系统的数据文件，缺少数据表：%1").arg(missing.join(QStringLiteral("、"))));
    const QString foreign = foreignObjects(copy);
    if (!foreign.isEmpty())
        throw Fault(QStringLiteral("不是本系统建立的数据文件，%1").arg(foreign));

    const int version = storedSchemaVersion(copy);
    // Only layout stamps from 0 to schemaVersion are accepted.
    if (version < 0 || version > schemaVersion)
        throw Fault(QStringLiteral("的文件版本是%1，本程序只认识版本0到%2").arg(version).arg(schemaVersion));

    // The counts and accounts are read only after every check has passed.
    summary.rooms = rowCount(copy, QStringLiteral("fjset"));
    summary.residents = rowCount(copy, QStringLiteral("ryxx"));
    summary.accounts = storedAccounts(copy);
}

} // namespace

QMap<QString, QString> storedAccounts(const QSqlDatabase &db)
{
    QMap<QString, QString> accounts;
    // Ordering by id means that when a name repeats, the row with the lowest id is the one kept.
    // Empty names are skipped, and each value is the digest, not the stored text.
    QSqlQuery query = runSelect(db, QStringLiteral("select zhanghao, mima from zhanghao order by id"));
    while (query.next()) {
        const QString name = sqlText(query.value(0));
        if (!name.isEmpty() && !accounts.contains(name))
            accounts.insert(name, passwordDigest(query.value(1).toString()));
    }
    return accounts;
}

// For example, current {a: x, b: y} and copy {b: z, c: w} give reappearing c, otherPassword b and
// vanishing a.
AccountChanges accountChanges(const QMap<QString, QString> &current, const QMap<QString, QString> &copy)
{
    AccountChanges changes;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        if (!current.contains(it.key()))
            changes.reappearing << it.key();
        else if (current.value(it.key()) != it.value())
            changes.otherPassword << it.key();
    }
    for (auto it = current.begin(); it != current.end(); ++it)
        if (!copy.contains(it.key()))
            changes.vanishing << it.key();
    return changes;
}

BackupSummary judgeWorkingCopy(const QString &workingCopy, const QString &shownPath,
                               const std::function<void()> &whileChecking)
{
    const QFileInfo shown(shownPath);
    BackupSummary summary;
    summary.path = shown.absoluteFilePath();
    // The date comes from the backup's file name when it carries one, and from the file's
    // modification time otherwise. The size is that of the shown file, not of the working copy.
    summary.made = backupDateFromName(shown.fileName()).value_or(shown.lastModified());
    summary.bytes = shown.size();
    try {
        // Only the working copy is converted, so the shown file is never written.
        if (readHeader(workingCopy) == JournalKind::Wal)
            convertFromWal(workingCopy);
        // After any conversion, the judging is done read-only.
        const WorkingConnection copy(workingCopy, true);
        judge(copy.db(), whileChecking, summary);
    } catch (const Fault &fault) {
        throw BackupError(QStringLiteral("文件%1%2").arg(quoted(shownPath), fault.text));
    } catch (const DatabaseError &e) {
        throw BackupError(
            QStringLiteral("文件%1无法作为数据文件读取（%2）").arg(quoted(shownPath), e.text()));
    }
    return summary;
}

BackupSummary checkBackup(const QString &path, const std::function<void()> &whileChecking)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw BackupError(QStringLiteral("文件%1不存在").arg(quoted(path)));
    // The temporary folder and the copy in it are deleted when this function returns.
    QTemporaryDir work;
    const QString working = QDir(work.path()).filePath(QStringLiteral("check.s3db"));
    if (!work.isValid() || !QFile::copy(path, working))
        throw BackupError(QStringLiteral("无法读取文件%1").arg(quoted(path)));
    // The copy is made writable for its owner so that a WAL conversion can write to it.
    QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
    return judgeWorkingCopy(working, path, whileChecking);
}

std::optional<BackupSummary> newestGoodBackup(const QSqlDatabase &db,
                                              const std::function<void()> &whileChecking)
{
    for (const BackupSummary &listed : listBackups(db)) {
        // Entries listed as unreadable are skipped without being checked.
        if (!listed.readable)
            continue;
        try {
            // The listed entries are tried in listBackups' order, and the first one that passes is
            // returned.
            return checkBackup(listed.path, whileChecking);
        } catch (const BackupError &) {
            // The next older one may be good.
        }
    }
    return std::nullopt;
}
