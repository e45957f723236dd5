/*
 * Walks the operator through a restore: a question that names the account changes, a copy of the
 * current data, the restore itself with progress, and a closing message. restoreFromFile and
 * offerRestoreOfDamagedFile each obtain a checked BackupSummary, one from a chosen file and the
 * other from the newest good backup in the folder, and hand it to restoreChecked. Every refusal or
 * failure is shown in a dialog and becomes a false return. True comes only after restoreBackup has
 * returned.
 */
#include "backup/restoreflow.h"

#include "backup/backupcheckstore.h"
#include "backup/backupflow.h"
#include "core/dateformat.h"
#include "ui/info.h"

#include <QDir>

namespace {

// Uses the program's fixed formats joined by a space, e.g. "2024-05-01 08:30:15", so system
// regional settings never change it.
QString dateTimeText(const QDateTime &made)
{
    return made.toString(DateFormat::shortDate + QLatin1Char(' ') + DateFormat::shortTime);
}

// Quotes each name and joins them with the enumeration comma: ["a", "b"] gives "“a”、“b”", and an
// empty list gives an empty text.
QString names(const QStringList &accounts)
{
    QStringList quoted;
    for (const QString &account : accounts)
        quoted << QStringLiteral("“%1”").arg(account);
    return quoted.join(QStringLiteral("、"));
}

} // namespace

QString restoreQuestion(const BackupSummary &checked, const QMap<QString, QString> &currentAccounts,
                        bool unreadable)
{
    QString text = QStringLiteral("确定要用 %1 的备份恢复数据吗？\n"
                                  "备份中有房间 %2 间、人员 %3 人。\n"
                                  "帐号和密码也将恢复为备份中的：")
                       .arg(dateTimeText(checked.made))
                       .arg(checked.rooms)
                       .arg(checked.residents);
    // With the current accounts unknown there is nothing to compare, so only the backup's names
    // are listed, in the map's key order.
    if (unreadable) {
        text +=
            QStringLiteral("备份中的帐号是 %1；当前文件的帐号无法读取。").arg(names(checked.accounts.keys()));
    } else {
        // Each non-empty group gets its own indented line; when all three groups are empty, one
        // sentence says accounts and passwords stay as they are.
        const AccountChanges changes = accountChanges(currentAccounts, checked.accounts);
        QStringList parts;
        if (!changes.reappearing.isEmpty())
            parts << QStringLiteral("\n  重新出现的帐号：%1").arg(names(changes.reappearing));
        if (!changes.vanishing.isEmpty())
            parts << QStringLiteral("\n  将消失的帐号：%1").arg(names(changes.vanishing));
        if (!changes.otherPassword.isEmpty())
            parts << QStringLiteral("\n  密码将变回备份时密码的帐号：%1").arg(names(changes.otherPassword));
        text += parts.isEmpty() ? QStringLiteral("帐号和密码与当前相同。") : parts.join(QString());
    }
    text += QStringLiteral("\n当前数据会先备份，然后被这个备份替换。");
    return text;
}

bool restoreChecked(QSqlDatabase &db, const BackupSummary &checked, const QString &account, QWidget *parent)
{
    QMap<QString, QString> current;
    bool unreadable = false;
    // A failure to read the current accounts does not stop the restore; the question then says
    // they could not be read instead of listing changes.
    try {
        current = storedAccounts(db);
    } catch (const AppError &) {
        unreadable = true;
    }
    // Restoring replaces the data: Enter alone never does it.
    if (info(restoreQuestion(checked, current, unreadable), parent, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return false;

    // The current data is copied before anything is replaced; if that copy failed, the operator is
    // asked whether to restore anyway without it.
    const AutomaticBackup before = makeAutomaticBackup(db, parent);
    if (!goOnAfterFailedBackup(before, QStringLiteral("仍要恢复数据吗？当前数据将没有备份。"), parent))
        return false;
    QString fileState;
    try {
        // The progress dialog lives only inside the try block, so it is gone before any message
        // box appears, on success and on failure.
        CopyProgressDialog progress(QStringLiteral("正在恢复数据……"), parent);
        fileState = restoreBackup(db, checked, account, progress.callback());
    } catch (const BackupError &e) {
        info(QStringLiteral("恢复没有完成，数据库文件没有改动：") + e.text(), parent);
        return false;
    }
    // Pruning runs only after a successful restore, with today's date.
    removeOldBackups(db, QDate::currentDate());
    QString done = QStringLiteral("数据已恢复为 %1 的备份。").arg(dateTimeText(checked.made));
    // A non-empty fileState says the restored file was opened read-only and why; it is appended to
    // the closing message.
    if (!fileState.isEmpty())
        done += QLatin1Char('\n') + fileState;
    // An empty path means no copy of the pre-restore data was made.
    if (!before.path.isEmpty())
        done += QStringLiteral("\n恢复前的数据已备份到：\n") + QDir::toNativeSeparators(before.path);
    notice(done, parent);
    return true;
}

bool restoreFromFile(QSqlDatabase &db, const QString &path, const QString &account, QWidget *parent)
{
    try {
        // The file's replaceability is tested before the backup is checked, so a locked-down file
        // is refused without the wait of the check.
        checkReplaceable(db);
    } catch (const BackupError &e) {
        info(QStringLiteral("不能恢复数据：") + e.text(), parent);
        return false;
    }
    BackupSummary checked;
    try {
        CopyProgressDialog progress(QStringLiteral("正在检查备份……"), parent);
        checked = checkBackup(path, progress.busyCallback());
    } catch (const BackupError &e) {
        info(QStringLiteral("不能用这个文件恢复数据：") + e.text(), parent);
        return false;
    }
    return restoreChecked(db, checked, account, parent);
}

bool offerRestoreOfDamagedFile(QSqlDatabase &db, const QString &damageMessage, QWidget *parent)
{
    std::optional<BackupSummary> newest;
    {
        // The search runs under its own progress dialog, closed at the end of the block before any
        // message is shown.
        CopyProgressDialog progress(QStringLiteral("正在查找完好的备份……"), parent);
        newest = newestGoodBackup(db, progress.busyCallback());
    }
    // Without a backup that passes the check, only the damage and the folder searched are
    // reported, and the function returns false.
    if (!newest) {
        info(damageMessage + QStringLiteral("\n备份文件夹%1中没有通过检查的备份。")
                                 .arg(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(backupFolder(db)))),
             parent);
        return false;
    }
    const QString offer =
        damageMessage + QStringLiteral("\n备份文件夹中最新的完好备份是 %1 的备份（房间 %2 间、人员 %3 人）。"
                                       "现在用它恢复数据吗？\n选“取消”则按只读方式打开损坏的文件。")
                            .arg(dateTimeText(newest->made))
                            .arg(newest->rooms)
                            .arg(newest->residents);
    if (info(offer, parent, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return false;
    // The account is empty because no one is logged in at this point.
    return restoreChecked(db, *newest, QString(), parent);
}
