#pragma once

#include "backup/backupstore.h"

#include <QProgressDialog>
#include <QSqlDatabase>
#include <QString>

class QWidget;

// A modal progress dialog for a copy; it shows itself only when the copy lasts more than half a second.
class CopyProgressDialog
{
public:
    CopyProgressDialog(const QString &label, QWidget *parent);
    CopyProgress callback();
    // For work without a count: a busy bar, and the window painted meanwhile (without user input).
    std::function<void()> busyCallback();

private:
    QProgressDialog m_dialog;
};

// An automatic copy into the backup folder: its path, or why there is none.
struct AutomaticBackup
{
    QString path;
    QString failure;
};

// Makes the copy with progress; a failure is caught into the outcome, never thrown.
AutomaticBackup makeAutomaticBackup(const QSqlDatabase &db, QWidget *parent);

// Says why an automatic copy failed, once: in the main window's status bar and in one message, which
// ends with the question when one is given. True when the work goes on (always, without a question).
bool goOnAfterFailedBackup(const AutomaticBackup &backup, const QString &question, QWidget *parent);

// The copy made at the first start of each day; a failure is said and the program goes on.
void backupAtFirstStartOfDay(const QSqlDatabase &db, QWidget *window);

// Shows the text in the status bar of the widget's main window, if it has one.
void showInStatusBar(QWidget *widget, const QString &text);
