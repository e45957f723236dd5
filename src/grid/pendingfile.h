#pragma once

#include <QString>

// A file written under a temporary name in the folder of its final name and renamed over it at the end,
// so that an interrupted or cancelled write never leaves a partial file under the final name. The
// temporary file is removed unless commit() succeeded.
class PendingFile
{
public:
    explicit PendingFile(QString finalPath);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Creates the temporary file, empty; returns the cause when it cannot be created, else an empty text.
    QString create();
    const QString &temporaryPath() const { return m_temporary; }
    const QString &finalPath() const { return m_final; }

    // Moves the written file to its final name, replacing an older file; returns the cause of a failure.
    QString commit();

private:
    QString m_final;
    QString m_temporary;
    bool m_created = false;
    bool m_committed = false;
};

// Why a file could not be written, in Chinese, from the system's error number.
QString fileErrorCause(int errorNumber);
