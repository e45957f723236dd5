/*
 * Throttles password guessing per trimmed account name, keeping one row per name in dengluxianzhi
 * with the run of wrong passwords and the time of the last one. attemptLogin reads that row
 * through storedFailures and refuses a try that comes too early, using loginWaitSeconds. Otherwise
 * it calls checkLogin, deletes the row on success, or rewrites it inside a transaction on failure
 * and logs the failure there too. A read-only database is checked but never written.
 */
#include "accounts/loginlimitstore.h"

#include "accounts/accountstore.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

#include <algorithm>

namespace {

const QString limitTable = QStringLiteral("dengluxianzhi");
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int freeTries = 4;
constexpr int firstWait = 30;
constexpr int longestWait = 15 * 60;

struct Failures
{
    int count = 0;
    QDateTime last;
};

// Returns a zero count when the table or the row is missing. A zuihou text that does not parse
// with timeFormat gives an invalid time, and attemptLogin treats that as no wait.
Failures storedFailures(const QSqlDatabase &db, const QString &name)
{
    Failures failures;
    if (!tableExists(db, limitTable))
        return failures;
    QSqlQuery row = runSelect(db, QStringLiteral("select cishu,zuihou from dengluxianzhi where zhanghao=:a"),
                              {{QStringLiteral("a"), name}});
    if (row.next()) {
        failures.count = sqlInt(row.value(0));
        failures.last = QDateTime::fromString(sqlText(row.value(1)), timeFormat);
    }
    return failures;
}

} // namespace

int loginWaitSeconds(int failures)
{
    // Worked numbers: 4 failures give 0, 5 give 30 << 0 = 30, 6 give 60 and 9 give 480. At 10 or
    // more the shift stays at 5, giving 960, which is capped to 900.
    if (failures <= freeTries)
        return 0;
    const int doublings = std::min(failures - freeTries - 1, 5);
    return std::min(firstWait << doublings, longestWait);
}

LoginAttempt attemptLogin(const QSqlDatabase &db, const QString &account, const QString &password,
                          const QDateTime &now)
{
    LoginAttempt attempt;
    const QString name = account.trimmed();
    if (name.isEmpty() || password.trimmed().isEmpty())
        return attempt;
    const Failures before = storedFailures(db, name);
    if (before.count > 0 && before.last.isValid()) {
        // Example: 6 failures with the last one 20 s ago leave 60 − 20 = 40 s. Nothing is checked
        // or counted while any wait remains.
        const qint64 left = loginWaitSeconds(before.count) - before.last.secsTo(now);
        if (left > 0) {
            attempt.failures = before.count;
            attempt.waitSeconds = int(left);
            attempt.refusedForWait = true;
            return attempt;
        }
    }
    attempt.state = checkLogin(db, name, password);
    if (isReadOnly(db))
        return attempt;
    if (attempt.state) {
        if (before.count > 0)
            runChange(db, QStringLiteral("delete from dengluxianzhi where zhanghao=:a"),
                      {{QStringLiteral("a"), name}});
        return attempt;
    }
    Transaction transaction(db);
    ensureTable(db, limitTable);
    // Counted again inside the transaction: another front desk may have counted a try meanwhile.
    attempt.failures = storedFailures(db, name).count + 1;
    // Deleting before inserting keeps exactly one row per name, whatever was there before.
    runChange(db, QStringLiteral("delete from dengluxianzhi where zhanghao=:a"),
              {{QStringLiteral("a"), name}});
    runChange(db, QStringLiteral("insert into dengluxianzhi(zhanghao,cishu,zuihou) values(:a,:n,:t)"),
              {{QStringLiteral("a"), name},
               {QStringLiteral("n"), attempt.failures},
               {QStringLiteral("t"), now.toString(timeFormat)}});
    attempt.waitSeconds = loginWaitSeconds(attempt.failures);
    logChange(db, {name,
                   QStringLiteral("登录失败"),
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("密码错误，连续第%1次").arg(attempt.failures)});
    transaction.commit();
    return attempt;
}
