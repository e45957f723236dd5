#pragma once

#include "callplace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// What a modal answer saw: the dialog's object name and, for a message box, its text.
struct ModalSeen
{
    bool answered = false;
    QString objectName;
    QString text;
};

// How long an answer waits for its dialog before the test fails.
constexpr int modalWaitMs = 5000;

// Waits for the next modal dialog, lets prepare() fill it, then presses the button with that text.
// Schedule it before the action that opens the dialog: that action blocks inside exec().
// The test that scheduled it fails at once, naming the caller's line, when the dialog has no such button
// or when no dialog appears within modalWaitMs; the dialog is then closed so that exec() returns, and so
// is every later dialog of that test, which would otherwise wait for an answer that never comes.
std::shared_ptr<ModalSeen> answerModal(const QString &buttonText,
                                       const std::function<void(QWidget *)> &prepare = {},
                                       CallPlace where = CallPlace::current());

// One answer of a chain: fill the dialog, then press the button with that text.
struct ModalStep
{
    QString button;
    std::function<void(QWidget *)> prepare;
};

// Answers a chain of modal dialogs in order; each step waits for a dialog other than the one the step
// before answered (a message opened by that answer, or the dialog shown again after it).
void answerModals(const QList<ModalStep> &steps, QList<std::shared_ptr<ModalSeen>> *seen = nullptr,
                  CallPlace where = CallPlace::current());
void answerModals(const QStringList &buttonTexts, QList<std::shared_ptr<ModalSeen>> *seen = nullptr,
                  CallPlace where = CallPlace::current());
