#include "testsupport.h"

#include "accounts/accountstore.h"
#include "app/adaptivewindow.h"
#include "app/mainwindow.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

void pollForModal(std::shared_ptr<ModalSeen> seen, QString buttonText, std::function<void(QWidget *)> prepare,
                  QPointer<QWidget> previous, int attemptsLeft)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == previous) {
        if (attemptsLeft > 0)
            QTimer::singleShot(10,
                               [=] { pollForModal(seen, buttonText, prepare, previous, attemptsLeft - 1); });
        return;
    }
    seen->objectName = modal->objectName();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen->text = box->text();
    if (prepare)
        prepare(modal);
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text() == buttonText && button->isVisible()) {
            seen->answered = true;
            button->click();
            return;
        }
    }
    qWarning("modal %s has no button '%s'", qPrintable(modal->objectName()), qPrintable(buttonText));
}

} // namespace

std::shared_ptr<ModalSeen> answerModal(const QString &buttonText,
                                       const std::function<void(QWidget *)> &prepare)
{
    auto seen = std::make_shared<ModalSeen>();
    QPointer<QWidget> current = QApplication::activeModalWidget();
    QTimer::singleShot(10, [=] { pollForModal(seen, buttonText, prepare, current, 3000); });
    return seen;
}

void answerModals(const QStringList &buttonTexts, QList<std::shared_ptr<ModalSeen>> *seen)
{
    QList<ModalStep> steps;
    for (const QString &text : buttonTexts)
        steps.append({text, {}});
    answerModals(steps, seen);
}

void answerModals(const QList<ModalStep> &steps, QList<std::shared_ptr<ModalSeen>> *seen)
{
    auto texts = std::make_shared<QList<ModalStep>>(steps);
    auto results = std::make_shared<QList<std::shared_ptr<ModalSeen>>>();
    for (int i = 0; i < steps.size(); ++i)
        results->append(std::make_shared<ModalSeen>());
    if (seen)
        *seen = *results;
    using Step = std::function<void(int, QPointer<QWidget>, int)>;
    auto first = std::make_shared<Step>();
    // Held weakly by itself and strongly by each scheduled call, so it goes once the answers are done.
    *first = [texts, results, weak = std::weak_ptr<Step>(first)](int index, QPointer<QWidget> previous,
                                                                 int attemptsLeft) {
        const std::shared_ptr<Step> step = weak.lock();
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == previous) {
            if (attemptsLeft > 0)
                QTimer::singleShot(10, [=] { (*step)(index, previous, attemptsLeft - 1); });
            return;
        }
        auto result = results->at(index);
        result->objectName = modal->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            result->text = box->text();
        QPointer<QWidget> answered = modal;
        if (texts->at(index).prepare)
            texts->at(index).prepare(modal);
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            if (button->text() == texts->at(index).button) {
                result->answered = true;
                if (index + 1 < texts->size())
                    QTimer::singleShot(10, [=] { (*step)(index + 1, answered, 3000); });
                button->click();
                return;
            }
        }
        qWarning("modal %s has no button '%s'", qPrintable(modal->objectName()),
                 qPrintable(texts->at(index).button));
    };
    QPointer<QWidget> current = QApplication::activeModalWidget();
    QTimer::singleShot(10, [first, current] { (*first)(0, current, 3000); });
}

std::shared_ptr<ModalSeen> scheduleLogin(const QString &account, const QString &password)
{
    return answerModal(QStringLiteral("登 录"), [account, password](QWidget *dialog) {
        auto *accounts = dialog->findChild<QComboBox *>(QStringLiteral("RzComboBox2"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("RzEdit28"));
        if (accounts)
            accounts->setCurrentIndex(accounts->findText(account));
        if (edit)
            edit->setText(password);
    });
}

namespace {
int folderNumber = 0;
}

TestFolder::TestFolder() : m_connection(QStringLiteral("test-folder-%1").arg(++folderNumber))
{
    // The offscreen screen is 800 × 600; windows under test keep their designed size.
    if (!TfmForm::screenSizeOverridden())
        TfmForm::setScreenSizeOverride(QSize(1024, 768));
    QSqlDatabase connection = openDatabase(databasePath(), m_connection);
    prepareSchema(connection);
}

QString TestFolder::databasePath() const
{
    return QDir(m_dir.path()).filePath(databaseFileName());
}

QSqlDatabase TestFolder::db()
{
    return QSqlDatabase::database(m_connection);
}

void TestFolder::addAccount(const QString &name, const QString &password, int del, int rygl)
{
    ::addAccount(db(), name, password, del != 0, rygl != 0);
}

std::unique_ptr<TForm1> startMainWindow(TestFolder &folder, const QString &account, const QString &password)
{
    if (accountCount(folder.db()) == 0)
        folder.addAccount(account, password, 1, 1);
    auto window = std::make_unique<TForm1>(folder.path());
    auto login = scheduleLogin(account, password);
    if (!window->FormCreate())
        return nullptr;
    window->show();
    return window;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = runSelect(db, statement);
    return query.next() ? query.value(0) : QVariant();
}
