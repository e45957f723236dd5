#pragma once

#include "core/errors.h"
#include "core/errortext.h"
#include "ui/info.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The general error report: a modal box with the error's text, after which the program goes on.
void reportError(const QString &text);

// What follows the message that the database file was replaced under the program (another copy restored
// a backup): the main window reopens the file and reads everything again. One handler for the process,
// the last one set; clearing it names its owner, so a window closing does not clear another's.
void setFileReplacedHandler(const void *owner, std::function<void()> handler);
void clearFileReplacedHandler(const void *owner);
// Runs the handler; an error in it is reported, never thrown.
void fileWasReplaced();

// Runs a handler and reports any error that escapes it, so that no exception leaves a Qt slot. A change the
// file refused (read-only, or held by another program) is a message to the operator, not an error. The
// engine's and the libraries' words are shown in Chinese (errorText), the originals logged.
template <typename Handler> void runReported(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const FileRefusal &e) {
        info(e.text());
        if (e.reason() == FileRefusal::Replaced)
            fileWasReplaced();
    } catch (const std::exception &e) {
        reportError(errorText(e));
    }
}

// Wraps a handler for connect(): connect(button, &QPushButton::clicked, this, reported([this] { ... })).
template <typename Handler> auto reported(Handler handler)
{
    return [handler]() { runReported(handler); };
}

// The application object; its event dispatch reports errors that escape an event handler.
class ReportingApplication : public QApplication
{
public:
    ReportingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
