#include "backup/backupstore.h"

#include "db/connection.h"
#include "db/databasefile.h"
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
// Engine steps between two calls of a caller's function during a long statement.
constexpr int engineStepsPerCall = 20000;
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

// An engine connection opened here and closed when the scope ends.
class EngineFile
{
public:
    EngineFile(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_handle, flags, nullptr);
        if (rc != SQLITE_OK)
            throw BackupError(QStringLiteral("无法打开文件%1：%2").arg(quoted(path), message()));
    }
    ~EngineFile() { sqlite3_close(m_handle); }
    EngineFile(const EngineFile &) = delete;
    EngineFile &operator=(const EngineFile &) = delete;

    sqlite3 *handle() const { return m_handle; }
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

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
        throw BackupError(QStringLiteral("无法替换文件%1：%2")
                              .arg(quoted(target), QString::fromLocal8Bit(error.message().c_str())));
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

int callWhileChecking(void *function)
{
    (*static_cast<std::function<void()> *>(function))();
    return 0;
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
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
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
    const QString part = target + QStringLiteral(".part");
    copyPages(handleOf(db), part, progress);
    replaceFile(part, target);
}

QString backupIntoFolder(const QSqlDatabase &db, const QDateTime &now, const CopyProgress &progress)
{
    const QDir folder(backupFolder(db));
    if (!QDir().mkpath(folder.path()))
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

BackupSummary checkBackup(const QString &path, const std::function<void()> &whileChecking)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw BackupError(QStringLiteral("文件%1不存在").arg(quoted(path)));
    BackupSummary summary = summaryOf(file);
    QString fault;
    try {
        fault = readFile(summary.path, [&summary, &whileChecking](const QSqlDatabase &copy) {
            if (whileChecking)
                sqlite3_progress_handler(handleOf(copy), engineStepsPerCall, callWhileChecking,
                                         const_cast<std::function<void()> *>(&whileChecking));
            QStringList problems;
            QSqlQuery check = runSelect(copy, QStringLiteral("PRAGMA integrity_check"));
            while (check.next() && problems.size() < 3) {
                const QString line = check.value(0).toString();
                if (line != QStringLiteral("ok"))
                    problems << line;
            }
            check.finish();
            if (!problems.isEmpty())
                return QStringLiteral("文件已损坏（%1）").arg(problems.join(QStringLiteral("；")));
            QStringList missing = requiredTables();
            QSqlQuery tables =
                runSelect(copy, QStringLiteral("select name from sqlite_master where type='table'"));
            while (tables.next())
                missing.removeAll(tables.value(0).toString().toLower());
            tables.finish();
            if (!missing.isEmpty())
                return QStringLiteral("不是本系统的数据文件，缺少数据表：%1")
                    .arg(missing.join(QStringLiteral("、")));
            readCounts(copy, summary);
            return QString();
        });
    } catch (const DatabaseError &e) {
        fault = QStringLiteral("无法作为数据文件读取（%1）").arg(e.text());
    }
    if (!fault.isEmpty())
        throw BackupError(QStringLiteral("文件%1%2").arg(quoted(path), fault));
    return summary;
}

void checkReplaceable(const QSqlDatabase &db)
{
    const QString target = databasePath(db);
    // The rename would pass over a file marked read-only as long as its folder may be written.
    if (!mayWrite(target) || !mayWrite(QFileInfo(target).absolutePath()))
        throw BackupError(
            QStringLiteral("数据库文件%1或所在的文件夹是只读的，不能用备份替换。").arg(quoted(target)));
}

QString restoreBackup(QSqlDatabase &db, const BackupSummary &checked, const CopyProgress &progress)
{
    checkReplaceable(db);
    const QString target = databasePath(db);
    const QString part = target + QStringLiteral(".restoring");
    {
        const EngineFile source(checked.path, SQLITE_OPEN_READONLY);
        copyPages(source.handle(), part, progress);
    }
    db.close();
    try {
        // A journal beside the file belongs to a write of another program and would be played into the copy.
        for (const char *journal : {"-journal", "-wal"}) {
            if (QFile::exists(target + QString::fromLatin1(journal))) {
                removeWithJournal(part);
                throw BackupError(QStringLiteral("数据库文件%1正被其他程序写入，请关闭其他程序后再恢复")
                                      .arg(quoted(target)));
            }
        }
        replaceFile(part, target);
    } catch (const AppError &) {
        db.open();
        throw;
    }
    // The file that was opened read-only (damaged, say) is gone: the new one is opened as at start.
    QStringList options = db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    options.removeAll(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    const DatabaseFileState state = openDatabaseFile(db);
    // The copy was checked, so only another program taking the file in this moment refuses it.
    if (state.kind == DatabaseFileState::Refused)
        throw DatabaseError(QStringLiteral("备份已放回，但数据库文件打不开：%1")
                                .arg(state.message.section(QLatin1Char('\n'), 0, 0)));
    return state.message;
}

void logRestore(const QSqlDatabase &db, const QString &account, const BackupSummary &restored)
{
    if (isReadOnly(db))
        return;
    Transaction transaction(db);
    logChange(db, {account,
                   QStringLiteral("恢复数据"),
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("恢复为 %1 的备份（房间 %2 间，人员 %3 人）")
                       .arg(restored.made.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                       .arg(restored.rooms)
                       .arg(restored.residents)});
    transaction.commit();
}
