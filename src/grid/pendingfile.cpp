/*
 * Writes a file under a temporary name beside its final path and moves it over that path on
 * commit, and turns system error numbers into messages in Chinese. The temporary name is
 * ~name.tag.tmp, tag being a random hexadecimal number of up to six digits. create must succeed
 * before writing, and the destructor removes the temporary file only when it was created and never
 * committed.
 */
#include "grid/pendingfile.h"

#include "core/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

PendingFile::PendingFile(QString finalPath) : m_final(std::move(finalPath))
{
    const QFileInfo target(m_final);
    const QString tag = QString::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
    m_temporary = target.dir().filePath(QStringLiteral("~%1.%2.tmp").arg(target.fileName(), tag));
}

PendingFile::~PendingFile()
{
    if (m_created && !m_committed)
        QFile::remove(m_temporary);
}

QString PendingFile::create()
{
    // Cleared so a failure that sets no error number gives the general message rather than an
    // older call's number.
    errno = 0;
    // Never takes over a file that is already there; an export holds personal data: the owner's alone.
    if (!createOwnerOnlyFile(m_temporary))
        return fileErrorCause(errno);
    m_created = true;
    return QString();
}

QString PendingFile::commit()
{
    std::error_code error;
    // The error_code form of rename reports a failure instead of throwing; UTF-16 paths carry
    // non-ASCII names whole.
    std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                            std::filesystem::path(m_final.toStdU16String()), error);
    if (error)
        return fileErrorCause(error.value());
    m_committed = true;
    return QString();
}

QString fileErrorCause(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限，或文件正被其他程序打开");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    default:
        // Numbers not listed give the system's own text in the local encoding; zero gives the
        // general failure message.
        return errorNumber != 0 ? QString::fromLocal8Bit(std::strerror(errorNumber))
                                : QStringLiteral("写入失败");
    }
}
