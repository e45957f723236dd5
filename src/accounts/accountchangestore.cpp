/*
 * Changes to existing accounts, each built the same way: typed input is checked before a
 * Transaction opens where possible, the stored row is read through storedAccount, runChange
 * writes, one logChange row with accountAction follows, and commit comes last. Every early return
 * leaves before commit is reached. Rights and password changes check that the row still exists and
 * answer goneMessage when it does not. rightsRefusal is shared with the account panel, which calls
 * it before asking the operator.
 */
#include "accounts/accountchangestore.h"

#include "accounts/accountstore.h"
#include "accounts/passwordhash.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

namespace {

const QString accountAction = QStringLiteral("账号变更");

// A snapshot of one zhanghao row; when no row has the id, exists stays false and the other fields
// keep their defaults.
struct StoredAccount
{
    bool exists = false;
    QString name;
    bool mayDelete = false;
    bool mayManage = false;
    bool mayViewPersonal = false;
};

StoredAccount storedAccount(const QSqlDatabase &db, int id)
{
    StoredAccount account;
    QSqlQuery query =
        runSelect(db, QStringLiteral("select zhanghao,del,rygl,grxx from zhanghao where id=:id"),
                  {{QStringLiteral("id"), id}});
    if (!query.next())
        return account;
    account.exists = true;
    account.name = readText(query, QStringLiteral("zhanghao"));
    account.mayDelete = readInt(query, QStringLiteral("del")) != 0;
    account.mayManage = readInt(query, QStringLiteral("rygl")) != 0;
    account.mayViewPersonal = readInt(query, QStringLiteral("grxx")) != 0;
    return account;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

// Trims before hashing, the same trimmed text that newPasswordRefusal checked, so leading or
// trailing blanks never become part of a password.
void storePassword(const QSqlDatabase &db, int id, const QString &password)
{
    runChange(db, QStringLiteral("update zhanghao set mima=:mima where id=:id"),
              {{QStringLiteral("mima"), hashPassword(password.trimmed())}, {QStringLiteral("id"), id}});
}

const QString goneMessage = QStringLiteral("该帐号已不存在！");

} // namespace

void addFirstAccount(const QSqlDatabase &db, const QString &account, const QString &password)
{
    Transaction transaction(db);
    // Both rights are given; the personal-data right is left to addAccount's default, which
    // follows the management right.
    addAccount(db, account, password, true, true);
    logChange(db, {account.trimmed(),
                   accountAction,
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("建立第一个帐号“%1”").arg(account.trimmed())});
    transaction.commit();
}

QString newPasswordRefusal(const QString &password, const QString &again)
{
    // The checks run in this order, so the first failing rule picks the message: "  abc  " trims
    // to "abc", which is not empty but shorter than 6, giving the length message; "secret1"
    // against " secret1 " passes, since both sides are trimmed.
    const QString typed = password.trimmed();
    if (typed.isEmpty())
        return QStringLiteral("新密码没有输入！");
    if (typed.size() < minPasswordLength)
        return QStringLiteral("新密码至少要%1个字符！").arg(minPasswordLength);
    if (typed != again.trimmed())
        return QStringLiteral("两次输入的新密码不一致，请重新输入！");
    return QString();
}

QString rightsRefusal(const QSqlDatabase &db, int id, bool mayManageAccounts)
{
    const StoredAccount account = storedAccount(db, id);
    // Nothing is refused when the row is missing, when it holds no management right now, or when
    // the new value keeps it; only taking the right away from a holder is checked.
    if (!account.exists || !account.mayManage || mayManageAccounts)
        return QString();
    // Counts the other holders, and a NULL rygl counts as no right. Example: A has rygl 1 and B
    // has rygl 0; taking it from A finds 0 others and is refused, while with B at 1 the count is 1
    // and it passes.
    QSqlQuery others = runSelect(
        db, QStringLiteral("select count(*) from zhanghao where id<>:id and rygl<>0 and rygl is not null"),
        {{QStringLiteral("id"), id}});
    if (others.next() && sqlInt(others.value(0)) > 0)
        return QString();
    return QStringLiteral("帐号“%1”是最后一个有帐号管理权限的帐号，不能取消它的帐号管理权限！")
        .arg(account.name);
}

QString setAccountRights(const QSqlDatabase &db, int id, bool mayDelete, bool mayManageAccounts,
                         const QString &operatorAccount, std::optional<bool> mayViewPersonalData)
{
    Transaction transaction(db);
    const StoredAccount before = storedAccount(db, id);
    if (!before.exists)
        return goneMessage;
    const QString refusal = rightsRefusal(db, id, mayManageAccounts);
    if (!refusal.isEmpty())
        return refusal;
    // With no value given, the stored right is kept, so callers passing only two rights never
    // change it.
    const bool viewsPersonal = mayViewPersonalData.value_or(before.mayViewPersonal);
    const QString summary = changeSummary({
        {QStringLiteral("删除权限"), yesNo(before.mayDelete), yesNo(mayDelete)},
        {QStringLiteral("帐号管理权限"), yesNo(before.mayManage), yesNo(mayManageAccounts)},
        {QStringLiteral("查看个人信息权限"), yesNo(before.mayViewPersonal), yesNo(viewsPersonal)},
    });
    // An empty summary ends the call as a success with no update and no log row.
    if (summary.isEmpty())
        return QString();
    runChange(db, QStringLiteral("update zhanghao set del=:del,rygl=:rygl,grxx=:grxx where id=:id"),
              {{QStringLiteral("del"), mayDelete ? 1 : 0},
               {QStringLiteral("rygl"), mayManageAccounts ? 1 : 0},
               {QStringLiteral("grxx"), viewsPersonal ? 1 : 0},
               {QStringLiteral("id"), id}});
    logChange(db, {operatorAccount,
                   accountAction,
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("帐号“%1”：%2").arg(before.name, summary)});
    transaction.commit();
    return QString();
}

QString resetPassword(const QSqlDatabase &db, int id, const QString &password, const QString &again,
                      const QString &operatorAccount)
{
    // Checked before the transaction opens, so a badly typed password never reaches the database.
    const QString refusal = newPasswordRefusal(password, again);
    if (!refusal.isEmpty())
        return refusal;
    Transaction transaction(db);
    const StoredAccount account = storedAccount(db, id);
    if (!account.exists)
        return goneMessage;
    storePassword(db, id, password);
    logChange(db, {operatorAccount,
                   accountAction,
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("重置了帐号“%1”的密码").arg(account.name)});
    transaction.commit();
    return QString();
}

QString changeOwnPassword(const QSqlDatabase &db, const QString &account, const QString &oldPassword,
                          const QString &password, const QString &again)
{
    // Requiring a non-blank old password also means an empty stored value can never match in the
    // plain comparison below.
    if (oldPassword.trimmed().isEmpty())
        return QStringLiteral("原密码没有输入！");
    const QString refusal = newPasswordRefusal(password, again);
    if (!refusal.isEmpty())
        return refusal;
    Transaction transaction(db);
    QSqlQuery rows =
        runSelect(db, QStringLiteral("select id,mima from zhanghao where zhanghao=:a order by id"),
                  {{QStringLiteral("a"), account.trimmed()}});
    int id = 0;
    const QString typed = oldPassword.trimmed();
    // Several rows may share the name; they are tried in id order, the loop stops at the first
    // whose password matches, and 0 means none did.
    while (rows.next() && id == 0) {
        const QString stored = readText(rows, QStringLiteral("mima"));
        // A stored value that is not a hash is compared as plain text.
        const bool matches = isPasswordHash(stored) ? verifyPassword(stored, typed) : stored == typed;
        if (matches)
            id = readInt(rows, QStringLiteral("id"));
    }
    // Releases the select before the update runs on the same connection.
    rows.finish();
    if (id == 0)
        return QStringLiteral("原密码不正确！");
    storePassword(db, id, password);
    logChange(db, {account.trimmed(), accountAction, {}, {}, {}, {}, QStringLiteral("修改了自己的密码")});
    transaction.commit();
    return QString();
}
