/*
 * Wraps libsodium's Argon2 string functions. New passwords are hashed at the INTERACTIVE limits,
 * stored values are recognised by their "$argon2" prefix, and typed passwords are verified against
 * them.
 */
#include "accounts/passwordhash.h"

#include "core/errors.h"

#include <sodium.h>

namespace {

void requireSodium()
{
    // sodium_init returns 1 when libsodium is already initialised and below 0 only on failure, so
    // calling it before every use is harmless.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("密码库初始化失败"));
}

} // namespace

QString hashPassword(const QString &password)
{
    requireSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verifyPassword(const QString &stored, const QString &password)
{
    requireSodium();
    // A value that is not a hash answers false at once, without the hashing cost;
    // verifyAgainstNoAccount spends that cost instead.
    if (!isPasswordHash(stored))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

void verifyAgainstNoAccount(const QString &password)
{
    // Made once with hashPassword's limits (INTERACTIVE) from random bytes nobody kept.
    static const QString noAccount = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$MA/nStCOL7eoAu1sLGsBoQ$dgznmsaEQ109AGewlSXjokjXwJipJyzFwSVXCwDDLYw");
    verifyPassword(noAccount, password);
}
