/*
 * Turns notifications on the program's change channel into changedElsewhere, only on an open
 * server connection.
 */
#include "db/changenotices.h"

#include "db/dialect.h"

#include <QSqlDriver>

QString changeChannel()
{
    return QStringLiteral("quorvel_changes");
}

ChangeNotices::ChangeNotices(QObject *parent) : QObject(parent) {}

void ChangeNotices::listen(const QSqlDatabase &db)
{
    if (!isServer(db) || !db.isOpen())
        return;
    QSqlDriver *driver = db.driver();
    // An existing subscription is kept, so a second call adds no second handler.
    if (driver->subscribedToNotifications().contains(changeChannel()))
        return;
    m_db = db;
    driver->subscribeToNotification(changeChannel());
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource source, const QVariant &) {
                // OtherSource drops the notices this connection sent itself.
                if (name == changeChannel() && source == QSqlDriver::OtherSource)
                    emit changedElsewhere();
            });
}
