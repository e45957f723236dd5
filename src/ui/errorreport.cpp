/*
 * Shows errors to the operator and keeps one process-wide handler for a replaced database file.
 * ReportingApplication sends every event dispatch through runReported, so an exception escaping an
 * event handler becomes a message box.
 */
#include "ui/errorreport.h"

#include <QMessageBox>

void reportError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel宿舍管理系统"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("errorReport"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

namespace {

struct ReplacedHandler
{
    const void *owner = nullptr;
    std::function<void()> run;
};

ReplacedHandler &replacedHandler()
{
    static ReplacedHandler handler;
    return handler;
}

} // namespace

void setFileReplacedHandler(const void *owner, std::function<void()> handler)
{
    replacedHandler() = {owner, std::move(handler)};
}

void clearFileReplacedHandler(const void *owner)
{
    // The owner is only compared, never dereferenced.
    if (replacedHandler().owner == owner)
        replacedHandler() = {};
}

void fileWasReplaced()
{
    // A copy: the handler may set another while it runs.
    const std::function<void()> run = replacedHandler().run;
    if (!run)
        return;
    // A FileRefusal here is only shown and is not passed back to fileWasReplaced, so a failing
    // handler is not run again.
    try {
        run();
    } catch (const FileRefusal &e) {
        info(e.text());
    } catch (const AppError &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
}

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    // When an exception is reported, handled stays false.
    runReported([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
