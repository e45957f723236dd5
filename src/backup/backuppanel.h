#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class QLabel;
class QTableWidget;

// The backup panel of the settings page: copies of the data on demand, restoring one, and the list of the
// copies in the backup folder.
class BackupPanel : public QWidget
{
    Q_OBJECT
public:
    // The restore is logged under the logged-in account.
    BackupPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads the list of backups.
    void open();
    void reloadList();

    // Only operators with the account-management right see and use the panel.
    void lockForOperatorWithoutRight();
    void unlockForOperatorWithRight();

    void backupNow();
    void backupToChosenFile();
    void restoreSelected();
    void restoreFromChosenFile();
    // Copies the file into an empty database on a PostgreSQL server.
    void copyToServer();

signals:
    // The database file was replaced; every page should reload.
    void restored();

private:
    void restore(const QString &path);
    QString chooseFile(bool saving);

    QSqlDatabase m_db;
    const LoginState &m_login;
    bool m_locked = false;
    QLabel *m_folder = nullptr;
    QTableWidget *m_list = nullptr;
};
