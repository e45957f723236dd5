/*
 * Decides where the office's data lives and where shipped files are read. An executable folder
 * with a ../share/quorvel sibling counts as installed, a writable folder that is not installed
 * counts as portable, and every other case uses the user's data folder.
 */
#include "app/datafolders.h"

#include "core/ownerfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString DataFolders::folderToRead(const QString &fileName) const
{
    // The shipped folder is returned whether or not the file exists there.
    return QFileInfo::exists(QDir(data).filePath(fileName)) ? data : shipped;
}

DataFolders portableFolders(const QString &folder)
{
    return {folder, folder};
}

QString installedShareFolder(const QString &executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral("../share/quorvel")));
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool isWritableFolder(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("quorvel-probe-XXXXXX")));
    // QTemporaryFile removes the probe when it goes out of scope, so a successful test leaves
    // nothing behind.
    return probe.open();
}

DataFolders chooseDataFolders(const QString &executableFolder, const QString &userData)
{
    // Probed only when it decides something, so an installed program never writes beside itself.
    const bool installed = QFileInfo(installedShareFolder(executableFolder)).isDir();
    return chooseDataFolders(executableFolder, userData, !installed && isWritableFolder(executableFolder));
}

DataFolders chooseDataFolders(const QString &executableFolder, const QString &userData,
                              bool executableFolderWritable)
{
    const QString share = installedShareFolder(executableFolder);
    const bool installed = QFileInfo(share).isDir();
    if (!installed && executableFolderWritable)
        return portableFolders(executableFolder);
    // The file of the office's residents lives here: the owner's alone.
    makeOwnerOnlyFolder(userData);
    // Example: /opt/q/bin beside /opt/q/share/quorvel gives {userData, /opt/q/share/quorvel}.
    // Without that share folder and without write access, it gives {userData, /opt/q/bin}.
    return {userData, installed ? share : executableFolder};
}
