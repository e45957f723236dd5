#include "backup/backupstore.h"

#include "backup/backupcheckstore.h"
#include "core/ownerfiles.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "db/filestamp.h"
#include "db/lockwait.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Pages per step of a copy: about half a megabyte, so progress moves and the window keeps painting.
constexpr int pagesPerStep = 128;
constexpr int dailyDaysKept = 30;
constexpr int monthsKept = 12;

const QString backupSuffix = QStringLiteral(".s3db");

QString backupPrefix()
{
    return QFileInfo(databaseFileName()).completeBaseName() + QLatin1Char('-');
}

QString quoted(const QString &path)
{
    return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw BackupError(QStringLiteral("数据库没有打开"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Why the engine failed, in words an operator reads; its own English words go to the program's log.
QString engineReason(sqlite3 *handle)
{
    if (!handle)
        return QStringLiteral("内存不足");
    qWarning("backup: %s", sqlite3_errmsg(handle));
    switch (sqlite3_errcode(handle) & 0xff) {
    case SQLITE_CANTOPEN:
        return QStringLiteral("文件夹不存在、文件名过长或不能写入");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("不能写入");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序使用");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("文件已损坏");
    default:
        return QStringLiteral("数据库引擎出错（代码 %1）").arg(sqlite3_errcode(handle));
    }
}

// An engine connection opened here and closed when the scope ends.
class EngineFile
{
public:
    EngineFile(const QString &path, int flags)
    {
        // The engine hands out a handle even when the open fails; it is closed here, not leaked.
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_handle, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString reason = engineReason(m_handle);
            sqlite3_close(m_handle);
            m_handle = nullptr;
            throw BackupError(QStringLiteral("无法打开文件%1：%2").arg(quoted(path), reason));
        }
    }
    ~EngineFile() { sqlite3_close(m_handle); }
    EngineFile(const EngineFile &) = delete;
    EngineFile &operator=(const EngineFile &) = delete;

    sqlite3 *handle() const { return m_handle; }
    QString message() const { return engineReason(m_handle); }

private:
    sqlite3 *m_handle = nullptr;
};

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Copies every page of the source into a new file at the path (the engine's online backup: a consistent
// image even while the source is in use). A busy source is waited for as long as a statement would be.
void copyPages(sqlite3 *source, const QString &path, const CopyProgress &progress)
{
    removeWithJournal(path);
    const QString failed = QStringLiteral("无法写入文件%1：%2");
    // Made owner-only before the engine writes a page into it; the engine keeps the mode of a file it finds.
    createOwnerOnlyFile(path);
    EngineFile target(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The file is only renamed into place once complete, so it needs no journal of its own.
    sqlite3_exec(target.handle(), "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(target.handle(), "main", source, "main");
    if (!backup)
        throw BackupError(failed.arg(quoted(path), target.message()));
    QDeadlineTimer busy(lockWaitMs);
    for (;;) {
        const int rc = sqlite3_backup_step(backup, pagesPerStep);
        const qint64 total = sqlite3_backup_pagecount(backup);
        if (progress)
            progress(total - sqlite3_backup_remaining(backup), total);
        if (rc == SQLITE_OK) {
            busy.setRemainingTime(lockWaitMs);
            continue;
        }
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !busy.hasExpired()) {
            sqlite3_sleep(20);
            continue;
        }
        break;
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK) {
        const QString reason = target.message();
        removeWithJournal(path);
        throw BackupError(failed.arg(quoted(path), reason));
    }
}

#ifdef Q_OS_UNIX
// A rename is only durable once the folder that holds it is written out.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#else
void syncFolder(const QString &) {}
#endif

// Puts the finished file in the target's place in one step: the target is either the old file or the
// new one, never a part of either.
void replaceFile(const QString &finished, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(finished).filesystemAbsoluteFilePath(),
                            QFileInfo(target).filesystemAbsoluteFilePath(), error);
    if (error) {
        removeWithJournal(finished);
        qWarning("backup: rename: %s", error.message().c_str());
        throw BackupError(QStringLiteral("无法替换文件%1：文件或所在的文件夹不能写入").arg(quoted(target)));
    }
    syncFolder(QFileInfo(target).absolutePath());
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    return left.exists() && right.exists() ? left.canonicalFilePath() == right.canonicalFilePath()
                                           : left.absoluteFilePath() == right.absoluteFilePath();
}

int checkConnectionNumber = 0;

// Runs the reading on a read-only connection to the file, closed and removed afterwards.
template <typename Reading> auto readFile(const QString &path, Reading reading)
{
    const QString name = QStringLiteral("quorvel-backup-read-%1").arg(++checkConnectionNumber);
    struct Removal
    {
        QString name;
        ~Removal() { QSqlDatabase::removeDatabase(name); }
    } removal{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Immutable: the engine reads the file alone, makes no side file beside it (as it would for a copy in
    // WAL mode) and plays in no journal lying there.
    QString uri = QFileInfo(path).absoluteFilePath();
    uri.replace(QLatin1Char('%'), QStringLiteral("%25"))
        .replace(QLatin1Char('?'), QStringLiteral("%3F"))
        .replace(QLatin1Char('#'), QStringLiteral("%23"));
    db.setDatabaseName(QStringLiteral("file:") + uri + QStringLiteral("?immutable=1"));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    struct Closing
    {
        QSqlDatabase &db;
        ~Closing() { db.close(); }
    } closing{db};
    return reading(db);
}

int rowCount(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select count(*) from ") + table);
    return query.next() ? sqlInt(query.value(0)) : 0;
}

BackupSummary summaryOf(const QFileInfo &file)
{
    BackupSummary summary;
    summary.path = file.absoluteFilePath();
    summary.made = backupDateFromName(file.fileName()).value_or(file.lastModified());
    summary.bytes = file.size();
    return summary;
}

void readCounts(const QSqlDatabase &db, BackupSummary &summary)
{
    summary.rooms = rowCount(db, QStringLiteral("fjset"));
    summary.residents = rowCount(db, QStringLiteral("ryxx"));
}

QString databasePath(const QSqlDatabase &db)
{
    return QFileInfo(db.databaseName()).absoluteFilePath();
}

} // namespace

QString backupFolder(const QSqlDatabase &db)
{
    return QFileInfo(db.databaseName()).absoluteDir().filePath(QStringLiteral("备份"));
}

QString backupFileName(const QDateTime &made)
{
    return backupPrefix() + made.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + backupSuffix;
}

std::optional<QDateTime> backupDateFromName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-\\d+)?%2$")
            .arg(QRegularExpression::escape(backupPrefix()), QRegularExpression::escape(backupSuffix)));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime made = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (!made.isValid())
        return std::nullopt;
    return made;
}

QStringList backupsToRemove(const QStringList &fileNames, const QDate &today)
{
    struct Dated
    {
        QString name;
        QDateTime made;
    };
    QList<Dated> dated;
    for (const QString &name : fileNames)
        if (const auto made = backupDateFromName(name))
            dated.append({name, *made});
    std::sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) {
        return a.made != b.made ? a.made > b.made : a.name > b.name;
    });

    QList<QDate> days;
    QMap<int, QString> latestOfMonth;
    const int thisMonth = today.year() * 12 + today.month() - 1;
    for (const Dated &d : dated) {
        const QDate day = d.made.date();
        if (!days.contains(day))
            days.append(day);
        const int month = day.year() * 12 + day.month() - 1;
        if (month <= thisMonth && month > thisMonth - monthsKept && !latestOfMonth.contains(month))
            latestOfMonth.insert(month, d.name);
    }
    const QList<QDate> keptDays = days.mid(0, dailyDaysKept);
    const QList<QString> monthly = latestOfMonth.values();
    QStringList removed;
    for (const Dated &d : dated)
        if (!keptDays.contains(d.made.date()) && !monthly.contains(d.name))
            removed.append(d.name);
    return removed;
}

void removeOldBackups(const QSqlDatabase &db, const QDate &today)
{
    const QDir folder(backupFolder(db));
    for (const QString &name : backupsToRemove(folder.entryList(QDir::Files), today))
        QFile::remove(folder.filePath(name));
}

void backupToFile(const QSqlDatabase &db, const QString &target, const CopyProgress &progress)
{
    if (samePath(target, databasePath(db)))
        throw BackupError(QStringLiteral("不能备份到正在使用的数据库文件%1").arg(quoted(target)));
    for (const char *side : {"-journal", "-wal", "-shm"})
        if (target.endsWith(QLatin1String(side), Qt::CaseInsensitive))
            throw BackupError(QStringLiteral("备份文件名%1不能以“%2”结尾：数据库程序会把这样的文件当作自己的"
                                             "临时文件删除。请换一个文件名。")
                                  .arg(quoted(target), QString::fromLatin1(side)));
    const QString part = target + QStringLiteral(".part");
    copyPages(handleOf(db), part, progress);
    replaceFile(part, target);
}

QString backupIntoFolder(const QSqlDatabase &db, const QDateTime &now, const CopyProgress &progress)
{
    const QDir folder(backupFolder(db));
    if (!makeOwnerOnlyFolder(folder.path()))
        throw BackupError(QStringLiteral("无法建立备份文件夹%1").arg(quoted(folder.path())));
    QString name = backupFileName(now);
    for (int n = 2; folder.exists(name); ++n)
        name = backupFileName(now).chopped(backupSuffix.size()) + QStringLiteral("-%1").arg(n) + backupSuffix;
    const QString path = folder.filePath(name);
    backupToFile(db, path, progress);
    return path;
}

bool hasBackupOn(const QSqlDatabase &db, const QDate &day)
{
    const QStringList names = QDir(backupFolder(db)).entryList(QDir::Files);
    return std::any_of(names.begin(), names.end(), [&day](const QString &name) {
        const auto made = backupDateFromName(name);
        return made && made->date() == day;
    });
}

QList<BackupSummary> listBackups(const QSqlDatabase &db)
{
    QList<BackupSummary> backups;
    const QFileInfoList files =
        QDir(backupFolder(db)).entryInfoList({QLatin1Char('*') + backupSuffix}, QDir::Files);
    for (const QFileInfo &file : files) {
        BackupSummary summary = summaryOf(file);
        try {
            readFile(summary.path, [&summary](const QSqlDatabase &copy) { readCounts(copy, summary); });
        } catch (const AppError &) {
            summary.readable = false;
        }
        backups.append(summary);
    }
    std::sort(backups.begin(), backups.end(),
              [](const BackupSummary &a, const BackupSummary &b) { return a.made > b.made; });
    return backups;
}

void checkReplaceable(const QSqlDatabase &db)
{
    const QString target = databasePath(db);
    // The rename would pass over a file marked read-only as long as its folder may be written.
    if (!mayWrite(target) || !mayWrite(QFileInfo(target).absolutePath()))
        throw BackupError(
            QStringLiteral("数据库文件%1或所在的文件夹是只读的，不能用备份替换。").arg(quoted(target)));
}

namespace {

const QString restoringSuffix = QStringLiteral(".restoring");
// Bytes per step of a restore's copy: progress moves and the window keeps painting.
constexpr qint64 bytesPerStep = 512 * 1024;

void removeWithSideFiles(const QString &path)
{
    for (const char *side : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(side));
}

// The file's bytes as they are: the backup's own pages only, never a journal that lies beside it.
void copyBytes(const QString &from, const QString &to, const CopyProgress &progress)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取文件%1：%2").arg(quoted(from), in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupError(QStringLiteral("无法写入文件%1：%2").arg(quoted(to), out.errorString()));
    const qint64 total = in.size();
    qint64 done = 0;
    for (;;) {
        const QByteArray chunk = in.read(bytesPerStep);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            throw BackupError(QStringLiteral("无法写入文件%1：%2").arg(quoted(to), out.errorString()));
        done += chunk.size();
        if (progress)
            progress(std::min(done, total), total);
    }
    if (in.error() != QFileDevice::NoError)
        throw BackupError(QStringLiteral("无法读取文件%1：%2").arg(quoted(from), in.errorString()));
    if (!out.flush())
        throw BackupError(QStringLiteral("无法写入文件%1：%2").arg(quoted(to), out.errorString()));
#ifdef Q_OS_UNIX
    ::fsync(out.handle());
#endif
    if (progress && total == 0)
        progress(0, 0);
}

int restoreConnectionNumber = 0;

// Writes into the copy, in one transaction, the current file's log rows that are later than the copy's
// last row, and the restore's own row after them. The current file may be damaged: its log is then
// left behind, and the restore's row says so.
void logIntoCopy(const QString &copyPath, const QSqlDatabase &current, const OperationEntry &restore)
{
    const QString name = QStringLiteral("quorvel-restore-%1").arg(++restoreConnectionNumber);
    struct Removal
    {
        QString name;
        ~Removal() { QSqlDatabase::removeDatabase(name); }
    } removal{name};
    QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    copy.setDatabaseName(copyPath);
    copy.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
    if (!copy.open())
        throw BackupError(
            QStringLiteral("无法写入文件%1：%2").arg(quoted(copyPath), copy.lastError().text()));
    struct Closing
    {
        QSqlDatabase &db;
        ~Closing() { db.close(); }
    } closing{copy};

    Transaction transaction(copy);
    // A copy may come from anywhere; the first write after the restore rebuilds what it needs.
    distrustStamp(copy);
    OperationEntry entry = restore;
    try {
        const QList<StoredLogRow> since = logRowsAfter(current, lastLogTime(copy));
        appendLogRows(copy, since);
        if (!since.isEmpty())
            entry.neirong += QStringLiteral("；保留了备份之后的日志 %1 条").arg(since.size());
    } catch (const FileRefusal &) {
        throw;
    } catch (const DatabaseError &e) {
        // Only the current file's reading failed; the copy's own statements are not in this try.
        entry.neirong += QStringLiteral("；当前文件的日志无法读取（%1），没有保留").arg(e.text());
    }
    logChange(copy, entry);
    transaction.commit();
}

bool sameContent(const BackupSummary &a, const BackupSummary &b)
{
    return a.rooms == b.rooms && a.residents == b.residents && a.accounts == b.accounts;
}

} // namespace

void removeUnfinishedRestore(const QString &databasePath)
{
    removeWithSideFiles(QFileInfo(databasePath).absoluteFilePath() + restoringSuffix);
}

QString restoreBackup(QSqlDatabase &db, const BackupSummary &checked, const QString &account,
                      const CopyProgress &progress)
{
    checkReplaceable(db);
    const QString target = databasePath(db);
    const QString part = target + restoringSuffix;
    removeWithSideFiles(part);
    try {
        copyBytes(checked.path, part, progress);
        // The file put in place is the one judged here, whatever became of the backup since it was checked.
        const BackupSummary copied = judgeWorkingCopy(part, checked.path);
        if (!sameContent(copied, checked))
            throw BackupError(
                QStringLiteral("备份文件%1在检查之后被改动过，请重新选择。").arg(quoted(checked.path)));
        logIntoCopy(
            part, db,
            {account,
             QStringLiteral("恢复数据"),
             {},
             {},
             {},
             {},
             QStringLiteral("恢复为 %1 的备份（房间 %2 间，人员 %3 人）%4")
                 .arg(checked.made.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                 .arg(checked.rooms)
                 .arg(checked.residents)
                 .arg(account.isEmpty() ? QStringLiteral("；启动时恢复，没有登录的帐号") : QString())});
    } catch (const AppError &) {
        removeWithSideFiles(part);
        throw;
    }
    db.close();
    try {
        // A journal beside the file belongs to a write of another program and would be played into the copy.
        for (const char *journal : {"-journal", "-wal"}) {
            if (QFile::exists(target + QString::fromLatin1(journal))) {
                throw BackupError(QStringLiteral("数据库文件%1正被其他程序写入，请关闭其他程序后再恢复")
                                      .arg(quoted(target)));
            }
        }
        replaceFile(part, target);
    } catch (const AppError &) {
        removeWithSideFiles(part);
        ensureOpen(db);
        throw;
    }
    // The file that was opened read-only (damaged, say) is gone: the new one is opened as at start.
    const DatabaseFileState state = reopenDatabaseFile(db);
    // The copy was checked, so only another program taking the file in this moment refuses it.
    if (state.kind == DatabaseFileState::Refused)
        throw DatabaseError(QStringLiteral("备份已放回，但数据库文件打不开：%1")
                                .arg(state.message.section(QLatin1Char('\n'), 0, 0)));
    return state.message;
}
