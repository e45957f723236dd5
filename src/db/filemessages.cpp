/*
 * Builds the Chinese texts shown to the operator about the database file; the two that name a path
 * show it with the platform's separators.
 */
#include "db/filemessages.h"

#include <QDir>

QString readOnlyRefusalText(const QString &filePath)
{
    return QStringLiteral("数据库文件“%1”是只读的，这次修改没有保存。")
        .arg(QDir::toNativeSeparators(filePath));
}

QString replacedFileText()
{
    return QStringLiteral("数据已被恢复或替换，请重新打开");
}

QString fileInUseText(const QString &filePath)
{
    return QStringLiteral("数据库文件“%1”正被其他程序使用，请稍后再试。")
        .arg(QDir::toNativeSeparators(filePath));
}

QString serverBusyText()
{
    return QStringLiteral("数据库服务器正忙：其他操作员的修改还没有完成，本次操作没有保存，请稍后再试。");
}
