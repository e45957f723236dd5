/*
 * Creates files and folders that only their owner can reach from the start. On Unix the mode is
 * passed to the call that creates the file; elsewhere Qt's new-only open and mkdir decide access.
 * Making a folder walks up to the first existing ancestor, then creates each missing level from
 * the outermost inward.
 */
#include "core/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool createOwnerOnlyFile(const QString &path)
{
#ifdef Q_OS_UNIX
    // The mode is given at creation, so no moment passes with the file open to others.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#endif
}

bool makeOwnerOnlyFolder(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The folders missing now, outermost first.
    QStringList missing;
    for (QString folder = absolute; !folder.isEmpty() && !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
        // A root that does not exist is its own parent, so the walk stops there instead of
        // looping.
        if (QFileInfo(folder).absolutePath() == folder)
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}
