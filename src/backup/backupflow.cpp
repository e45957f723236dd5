/*
 * Runs the automatic copy of the database file and reports how it went. CopyProgressDialog turns a
 * copy's page counts into a modal QProgressDialog. makeAutomaticBackup catches an AppError into
 * the failure text of an AutomaticBackup, and goOnAfterFailedBackup turns that text into a
 * status-bar line plus one message. backupAtFirstStartOfDay chains these: it does nothing when a
 * copy dated today already exists, and it prunes old copies only after a copy succeeds.
 */
#include "backup/backupflow.h"

#include "ui/info.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>

CopyProgressDialog::CopyProgressDialog(const QString &label, QWidget *parent)
    : m_dialog(label, QString(), 0, 1, parent)
{
    m_dialog.setObjectName(QStringLiteral("backupProgress"));
    m_dialog.setWindowTitle(QStringLiteral("数据备份"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoClose(true);
    m_dialog.setValue(0);
}

CopyProgress CopyProgressDialog::callback()
{
    return [this](qint64 done, qint64 total) {
        // Page counts of the files kept here stay far below the range of an int.
        m_dialog.setMaximum(int(std::max<qint64>(total, 1)));
        // Clamping keeps the value inside the range just set, even if the reported done ever runs
        // past total.
        m_dialog.setValue(int(std::min(done, total)));
    };
}

std::function<void()> CopyProgressDialog::busyCallback()
{
    // The returned function never touches the dialog; it only keeps the window painting while the
    // bar stays busy.
    m_dialog.setRange(0, 0);
    return [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

AutomaticBackup makeAutomaticBackup(const QSqlDatabase &db, QWidget *parent)
{
    AutomaticBackup outcome;
    try {
        // The dialog lives only inside the try, so it is closed before any failure message is
        // shown.
        CopyProgressDialog progress(QStringLiteral("正在自动备份数据……"), parent);
        outcome.path = backupIntoFolder(db, QDateTime::currentDateTime(), progress.callback());
    } catch (const AppError &e) {
        outcome.failure = e.text();
    }
    return outcome;
}

bool goOnAfterFailedBackup(const AutomaticBackup &backup, const QString &question, QWidget *parent)
{
    if (backup.failure.isEmpty())
        return true;
    showInStatusBar(parent, QStringLiteral("自动备份失败：") + backup.failure);
    const QString text = QStringLiteral("自动备份失败：%1").arg(backup.failure);
    if (question.isEmpty()) {
        info(text + QStringLiteral("\n数据没有改动，可以继续工作。"), parent);
        return true;
    }
    // The question comes before a destructive step: Enter alone never goes on.
    return info(text + QLatin1Char('\n') + question, parent, InfoAnswer::Cancel) == InfoAnswer::Ok;
}

void backupAtFirstStartOfDay(const QSqlDatabase &db, QWidget *window)
{
    const QDate today = QDate::currentDate();
    if (hasBackupOn(db, today))
        return;
    const AutomaticBackup backup = makeAutomaticBackup(db, window);
    if (!backup.failure.isEmpty()) {
        goOnAfterFailedBackup(backup, QString(), window);
        return;
    }
    // Pruning runs only after a successful copy, so a failed copy never costs an older one.
    removeOldBackups(db, today);
    showInStatusBar(window,
                    QStringLiteral("今天的自动备份已保存到 ") + QDir::toNativeSeparators(backup.path));
}

void showInStatusBar(QWidget *widget, const QString &text)
{
    // widget must not be null; a widget whose top window is not a QMainWindow gets no message.
    if (auto *main = qobject_cast<QMainWindow *>(widget->window()))
        main->statusBar()->showMessage(text);
}
