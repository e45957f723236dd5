/*
 * Backs the --check-start run. An application-wide event filter waits for the first dialog to be
 * shown, prints the dialog's object name and the database file, cancels the dialog, then removes
 * itself so later dialogs are left alone.
 */
#include "app/startcheck.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QTextStream>

namespace {

class FirstDialogCloser : public QObject
{
public:
    FirstDialogCloser(const QString &databaseFile, QObject *parent)
        : QObject(parent), m_databaseFile(databaseFile)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // Only a Show event on a QDialog counts; every event is let through unchanged.
        if (event->type() != QEvent::Show || dialog == nullptr)
            return false;
        QTextStream out(stdout);
        out << "dialog: " << dialog->objectName() << '\n'
            << "database: " << QDir::toNativeSeparators(m_databaseFile) << Qt::endl;
        // Queued, so the reject happens after the show event has been handled, not from inside it.
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        parent()->removeEventFilter(this);
        return false;
    }

private:
    QString m_databaseFile;
};

} // namespace

bool startCheckRequested()
{
    return QCoreApplication::arguments().contains(QStringLiteral("--check-start"));
}

void closeFirstDialogAndReport(QApplication &app, const QString &databaseFile)
{
    app.installEventFilter(new FirstDialogCloser(databaseFile, &app));
}
