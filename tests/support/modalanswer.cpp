/*
 * Answers modal dialogs from inside their exec() loops. A chain of steps is queued on single-shot
 * timers before the action that opens the dialog. Each poll then looks at the active modal widget
 * every 10 ms, records what it saw in a ModalSeen shared with the caller, runs the step's prepare
 * and clicks the matching button. The timers share the Chain through a shared_ptr, so it lives
 * until the last poll ends. A chain remembers the test and data row it was started in and stops
 * once another one runs. On failure within that test, every later answerable dialog is closed so
 * that exec() returns.
 */
#include "modalanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

namespace {

constexpr int pollMs = 10;

// The test function and data row running now; empty outside a test.
QString currentTest()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return {};
    const char *tag = QTest::currentDataTag();
    // The data tag is part of the key, so two rows of a data-driven test count as different tests.
    return QString::fromLatin1(function) + QLatin1Char('/') + QString::fromUtf8(tag ? tag : "");
}

// The dialog waiting for an answer. A progress dialog comes and goes by itself: it is not one.
QWidget *answerableModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    return qobject_cast<QProgressDialog *>(modal) ? nullptr : modal;
}

void closeModal(QWidget *modal)
{
    // A message box without an escape button ignores close(); reject() ends its exec() all the same.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void closeModalsWhileRunning(const QString &test)
{
    // The loop ends once another test runs and otherwise reschedules itself every 10 ms.
    if (currentTest() != test)
        return;
    if (QWidget *modal = answerableModal())
        closeModal(modal);
    QTimer::singleShot(pollMs, [test] { closeModalsWhileRunning(test); });
}

struct Chain
{
    QList<ModalStep> steps;
    QList<std::shared_ptr<ModalSeen>> seen;
    QString test;
    CallPlace where;
};

void fail(const Chain &chain, const QString &message)
{
    // Outside a test, or after the test has moved on, the message is only a warning. Only a chain
    // started outside any test closes the dialog.
    if (chain.test.isEmpty() || currentTest() != chain.test) {
        qWarning("%s", qPrintable(message));
        if (QWidget *modal = answerableModal(); modal && chain.test.isEmpty())
            closeModal(modal);
        return;
    }
    QTest::qFail(qPrintable(message), chain.where.file_name(), int(chain.where.line()));
    closeModalsWhileRunning(chain.test);
}

QString describe(QWidget *modal)
{
    // Used in failure messages: the object name (or the class name when it is empty), a message
    // box's text, and the visible buttons that have text.
    QString text = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                 : modal->objectName();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        text += QStringLiteral(" “%1”").arg(box->text());
    QStringList buttons;
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
        if (button->isVisible() && !button->text().isEmpty())
            buttons << QStringLiteral("'%1'").arg(button->text());
    return text + QStringLiteral(" (buttons: %1)").arg(buttons.join(QStringLiteral(", ")));
}

void poll(const std::shared_ptr<Chain> &chain, int index, const QPointer<QWidget> &previous,
          const QDeadlineTimer &deadline)
{
    const ModalStep &step = chain->steps.at(index);
    // A test that ended without its dialog gets no answers later: they would go to the next test's dialogs.
    if (!chain->test.isEmpty() && currentTest() != chain->test) {
        qWarning("test %s ended before a modal dialog came to be answered with '%s'", qPrintable(chain->test),
                 qPrintable(step.button));
        return;
    }
    QWidget *modal = answerableModal();
    // previous is the dialog the step before answered, or the one already open at start. While it
    // stays active, the step waits for a different one.
    if (!modal || modal == previous) {
        // The first step's deadline counts from start(). Each later step gets a fresh modalWaitMs
        // from the moment the step before it answered. A failure then reads, for example, "(answer
        // 2 of 3)".
        if (deadline.hasExpired())
            fail(*chain,
                 QStringLiteral("no modal dialog appeared within %1 ms to be answered with '%2'%3")
                     .arg(modalWaitMs)
                     .arg(step.button,
                          chain->steps.size() > 1
                              ? QStringLiteral(" (answer %1 of %2)").arg(index + 1).arg(chain->steps.size())
                              : QString()));
        else
            QTimer::singleShot(pollMs, [=] { poll(chain, index, previous, deadline); });
        return;
    }
    const auto &seen = chain->seen.at(index);
    seen->objectName = modal->objectName();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen->text = box->text();
    // prepare runs before the button search, so it can fill the dialog's inputs first.
    if (step.prepare)
        step.prepare(modal);
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
        if (button->text() == step.button && button->isVisible()) {
            seen->answered = true;
            // The next step is queued before click(). The click can open another dialog whose
            // exec() blocks here, and only a timer already queued runs inside that nested loop.
            if (index + 1 < chain->steps.size()) {
                const QPointer<QWidget> answered = modal;
                QTimer::singleShot(pollMs,
                                   [=] { poll(chain, index + 1, answered, QDeadlineTimer(modalWaitMs)); });
            }
            button->click();
            return;
        }
    }
    // Reached when no visible button has exactly the step's text.
    fail(*chain, QStringLiteral("modal dialog %1 has no button '%2'").arg(describe(modal), step.button));
}

void start(const QList<ModalStep> &steps, QList<std::shared_ptr<ModalSeen>> *seen, CallPlace where)
{
    // The test is captured now, at scheduling time, so later polls can tell whether it is still
    // the one running.
    auto chain = std::make_shared<Chain>(Chain{steps, {}, currentTest(), where});
    for (int i = 0; i < steps.size(); ++i)
        chain->seen.append(std::make_shared<ModalSeen>());
    // The caller receives the ModalSeen objects before any dialog appears and reads them after its
    // action returns.
    if (seen)
        *seen = chain->seen;
    // With no steps nothing is scheduled, and the caller gets an empty list.
    if (steps.isEmpty())
        return;
    // The modal already open is recorded so the first step does not answer it.
    const QPointer<QWidget> current = QApplication::activeModalWidget();
    const QDeadlineTimer deadline(modalWaitMs);
    QTimer::singleShot(pollMs, [=] { poll(chain, 0, current, deadline); });
}

} // namespace

std::shared_ptr<ModalSeen> answerModal(const QString &buttonText,
                                       const std::function<void(QWidget *)> &prepare, CallPlace where)
{
    QList<std::shared_ptr<ModalSeen>> seen;
    start({{buttonText, prepare}}, &seen, where);
    // The single step ensures that the list holds exactly one entry.
    return seen.first();
}

void answerModals(const QList<ModalStep> &steps, QList<std::shared_ptr<ModalSeen>> *seen, CallPlace where)
{
    start(steps, seen, where);
}

void answerModals(const QStringList &buttonTexts, QList<std::shared_ptr<ModalSeen>> *seen, CallPlace where)
{
    QList<ModalStep> steps;
    for (const QString &text : buttonTexts)
        steps.append({text, {}});
    start(steps, seen, where);
}
