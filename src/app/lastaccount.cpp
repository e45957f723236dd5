/*
 * Reads and writes the last account name as one setting in an INI file inside the given data
 * folder. Each call opens its own QSettings on that path.
 */
#include "app/lastaccount.h"

#include <QDir>
#include <QSettings>

namespace {

const QString fileName = QStringLiteral("quorvel.ini");
const QString key = QStringLiteral("login/lastAccount");

} // namespace

QString lastAccount(const QString &dataFolder)
{
    // A missing file or key gives an empty string, so the login dialog then has no preferred
    // account.
    return QSettings(QDir(dataFolder).filePath(fileName), QSettings::IniFormat).value(key).toString();
}

void rememberAccount(const QString &dataFolder, const QString &account)
{
    QSettings settings(QDir(dataFolder).filePath(fileName), QSettings::IniFormat);
    settings.setValue(key, account);
}
