/*
 * Opens a server connection, asking the operator for a password again and again while the
 * connection still wants one.
 */
#include "app/serverpassword.h"

#include "db/officesettings.h"
#include "db/serverdatabase.h"

#include <QInputDialog>
#include <QLineEdit>

bool connectWithPassword(QSqlDatabase &db, QWidget *parent)
{
    if (db.isOpen() || db.open())
        return true;
    while (needsPassword(db)) {
        bool ok = false;
        const QString password = QInputDialog::getText(
            parent, QStringLiteral("连接数据库服务器"),
            QStringLiteral("数据库服务器“%1”用户“%2”的密码：").arg(serverName(db), db.userName()),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return false;
        db.setPassword(password);
        if (db.open())
            return true;
    }
    // Reached once no password is wanted. The connection may still be closed; the caller reads
    // that refusal from its error.
    return true;
}
