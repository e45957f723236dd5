#pragma once

#include <QString>

// Argon2id hash in libsodium's string form (it carries its own salt and limits).
QString hashPassword(const QString &password);

// True when the stored value is a hash this program wrote.
bool isPasswordHash(const QString &stored);

// Checks a typed password against a stored hash.
bool verifyPassword(const QString &stored, const QString &password);

// Spends the time of one verifyPassword against a hash that no password matches: a login for an unknown
// account, or one whose stored password is no hash, answers in the time a wrong password takes.
void verifyAgainstNoAccount(const QString &password);
