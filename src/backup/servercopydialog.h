#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QSpinBox;

// Moves the office from its file onto a PostgreSQL server: where the server is, the copy with progress,
// the counts of both sides, and, when the operator agrees, the settings file that makes the program use
// the server from its next start. The password serves this copy only and is kept nowhere.
class ServerCopyDialog : public QDialog
{
    Q_OBJECT
public:
    ServerCopyDialog(const QSqlDatabase &file, QWidget *parent = nullptr);

private:
    void copyClick();

    QSqlDatabase m_file;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};
