#pragma once

#include "accounts/loginstate.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <optional>

// Wrong passwords slow the guessing down, per account name typed: after the fifth in a row each next try
// waits, 30 s after the fifth and twice as long after each further one, up to a quarter of an hour. A
// good login clears the count. Every wrong password is logged (登录失败), inside the transaction that
// counts it; a read-only file counts nothing.

// Seconds to wait after that many wrong passwords in a row.
int loginWaitSeconds(int failures);

struct LoginAttempt
{
    std::optional<LoginState> state; // set when the login succeeded
    int failures = 0;                // wrong passwords in a row, this one included
    int waitSeconds = 0;             // before the next try may be made
    bool refusedForWait = false;     // the try came too early: the password was not even checked
};

// Checks the login (checkLogin), counting and logging a wrong password; `now` is the time of the try.
LoginAttempt attemptLogin(const QSqlDatabase &db, const QString &account, const QString &password,
                          const QDateTime &now = QDateTime::currentDateTime());
