#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Errors that end a handler and reach the general error report with their text.
class AppError : public std::exception
{
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A statement the engine refused; the text is the engine's own message, the code its result code when the
// file's engine gave one (0 otherwise). The general error report says it in Chinese (core/errortext.h).
class DatabaseError : public AppError
{
public:
    explicit DatabaseError(QString text, int engineCode = 0)
        : AppError(std::move(text)), m_engineCode(engineCode)
    {
    }
    int engineCode() const noexcept { return m_engineCode; }

private:
    int m_engineCode = 0;
};

// The file refused the work: it is read-only, or another program holds it longer than the wait. The text is
// Chinese and names the file; nothing was written.
class FileRefusal : public DatabaseError
{
public:
    enum Reason
    {
        ReadOnly,
        InUse,
        Replaced, // another program put another file in its place (a restore): the connection must reopen
    };
    FileRefusal(Reason reason, QString text) : DatabaseError(std::move(text)), m_reason(reason) {}
    Reason reason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

// A text that should have been a whole number.
class ConversionError : public AppError
{
public:
    using AppError::AppError;
    static ConversionError notInteger(const QString &text);
};
