// A file offered as a backup, as anyone may hand it over: the check before a restore.
#include "backup/backupcheckstore.h"
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The SQL driver is a plugin found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString input = QString::fromLatin1(content.left(256).toHex());
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("quorvel-2026-01-01-080000.s3db"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 0;
    }
    try {
        const BackupSummary summary = checkBackup(path);
        require(summary.rooms >= 0 && summary.residents >= 0, "an accepted copy has counts", input);
        require(summary.path == QFileInfo(path).absoluteFilePath(), "the summary names the offered file",
                input);
    } catch (const BackupError &e) {
        require(!e.text().isEmpty(), "a refusal says why", input);
        require(e.text().contains(QDir::toNativeSeparators(path)), "a refusal names the file", input);
    }
    // The check reads a copy of its own: nothing of the offered file changes, nothing appears beside it.
    QFile file(path);
    require(file.open(QIODevice::ReadOnly) && file.readAll() == content, "the offered file is unchanged",
            input);
    require(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1,
            "nothing is written beside it", input);
    return 0;
}
