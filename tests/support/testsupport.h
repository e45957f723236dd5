#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;
class TForm1;

// What a modal answer saw: the dialog's object name and, for a message box, its text.
struct ModalSeen
{
    bool answered = false;
    QString objectName;
    QString text;
};

// Waits for the next modal dialog, lets prepare() fill it, then presses the button with that text.
// Schedule it before the action that opens the dialog: that action blocks inside exec().
std::shared_ptr<ModalSeen> answerModal(const QString &buttonText,
                                       const std::function<void(QWidget *)> &prepare = {});

// One answer of a chain: fill the dialog, then press the button with that text.
struct ModalStep
{
    QString button;
    std::function<void(QWidget *)> prepare;
};

// Answers a chain of modal dialogs in order; each step waits for a dialog other than the one the step
// before answered (a message opened by that answer, or the dialog shown again after it).
void answerModals(const QList<ModalStep> &steps, QList<std::shared_ptr<ModalSeen>> *seen = nullptr);
void answerModals(const QStringList &buttonTexts, QList<std::shared_ptr<ModalSeen>> *seen = nullptr);

// Fills the login dialog when it appears and presses "登 录".
std::shared_ptr<ModalSeen> scheduleLogin(const QString &account, const QString &password);

// A temporary folder with a database file of the six tables.
class TestFolder
{
public:
    TestFolder();
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    // A second connection to the folder's database, for set-up and checks.
    QSqlDatabase db();
    void addAccount(const QString &name, const QString &password, int del, int rygl);

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

// A main window over the folder's database, logged in as the account.
std::unique_ptr<TForm1> startMainWindow(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                                        const QString &password = QStringLiteral("secret"));

// Runs a scalar select on a connection.
QVariant scalar(const QSqlDatabase &db, const QString &statement);
