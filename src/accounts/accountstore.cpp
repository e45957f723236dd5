/*
 * Reads and writes of the zhanghao table for logins and for adding and deleting accounts.
 * checkLogin finds a name's rows in id order, lets the first matching password decide the rights,
 * and upgrades a plain stored password to a hash as it goes. addAccountFromForm and deleteAccount
 * each run their checks, their write and their log row in one Transaction. The panel also calls
 * accountDeletionRefusal on its own before it asks.
 */
#include "accounts/accountstore.h"

#include "accounts/accountchangestore.h"
#include "accounts/passwordhash.h"
#include "db/connection.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

#include <QSqlRecord>

std::optional<LoginState> checkLogin(const QSqlDatabase &db, const QString &account, const QString &password)
{
    const QString name = account.trimmed();
    const QString typed = password.trimmed();
    // The name is matched after trimming, as addAccount stores it trimmed.
    QSqlQuery query = runSelect(db, QStringLiteral("select * from zhanghao where  zhanghao=:a1 order by id"),
                                {{QStringLiteral("a1"), name}});
    if (name.isEmpty() || typed.isEmpty())
        return std::nullopt;

    // hashChecked records whether verifyPassword ran for any row. Example: an unknown name gives
    // no rows, so verifyAgainstNoAccount runs once; a name whose rows hold only plain passwords
    // gets that run too.
    bool hashChecked = false;
    while (query.next()) {
        const QString stored = sqlText(query.value(QStringLiteral("mima")));
        const bool hashed = isPasswordHash(stored);
        hashChecked = hashChecked || hashed;
        // An empty stored password never matches, even in plain form.
        const bool matches = hashed ? verifyPassword(stored, typed) : (!stored.isEmpty() && stored == typed);
        if (!matches)
            continue;
        LoginState state;
        state.account = readText(query, QStringLiteral("zhanghao"));
        state.del = readInt(query, QStringLiteral("del"));
        state.rygl = readInt(query, QStringLiteral("rygl"));
        state.grxx = query.record().indexOf(QStringLiteral("grxx")) >= 0
                         ? readInt(query, QStringLiteral("grxx"))
                         : state.rygl;
        // A read-only file keeps the old form; the login still succeeds.
        if (!hashed && !isReadOnly(db)) {
            const int id = readInt(query, QStringLiteral("id"));
            // The select is finished before the update on the same connection; the state has
            // already been read, so nothing more is needed from the query.
            query.finish();
            runChange(db, QStringLiteral("update zhanghao set mima=:mima where id=:id"),
                      {{QStringLiteral("mima"), hashPassword(typed)}, {QStringLiteral("id"), id}});
        }
        return state;
    }
    // Whether the name is known must not show in the time the answer takes.
    if (!hashChecked)
        verifyAgainstNoAccount(typed);
    return std::nullopt;
}

void addAccount(const QSqlDatabase &db, const QString &account, const QString &password, bool mayDelete,
                bool mayManageAccounts, std::optional<bool> mayViewPersonalData)
{
    const QString typed = password.trimmed();
    // An all-blank password binds an empty QString instead of a hash. With no personal-data value
    // given, grxx copies the management right: mayManageAccounts true stores grxx 1.
    runChange(db,
              QStringLiteral("insert into zhanghao(zhanghao,mima,del,rygl,grxx)\n"
                             "values(:zhanghao,:mima,:del,:rygl,:grxx)"),
              {{QStringLiteral("zhanghao"), account.trimmed()},
               {QStringLiteral("mima"), typed.isEmpty() ? QString() : hashPassword(typed)},
               {QStringLiteral("del"), mayDelete ? 1 : 0},
               {QStringLiteral("rygl"), mayManageAccounts ? 1 : 0},
               {QStringLiteral("grxx"), mayViewPersonalData.value_or(mayManageAccounts) ? 1 : 0}});
}

int accountCount(const QSqlDatabase &db)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select count(*) from zhanghao"));
    // 0 when the count query returns no row.
    return query.next() ? sqlInt(query.value(0)) : 0;
}

QString accountsListStatement()
{
    // In key order on either engine (a server keeps no row order of its own).
    return QStringLiteral("select * from zhanghao order by id");
}

QString addAccountFromForm(const QSqlDatabase &db, const QString &account, const QString &password,
                           bool mayDelete, bool mayManageAccounts, const QString &operatorAccount,
                           std::optional<bool> mayViewPersonalData)
{
    // Blanks alone would be stored as NULL: an account that could never log in.
    const QString name = account.trimmed();
    if (name.isEmpty())
        return QStringLiteral("帐号没有输入！");
    // Both password checks use the trimmed text: "ab cd e" has 7 characters and passes the length
    // rule, while "  abc12  " trims to 5 and is refused.
    if (password.trimmed().isEmpty())
        return QStringLiteral("密码没有输入！");
    // The same rule as a changed or reset password.
    if (password.trimmed().size() < minPasswordLength)
        return QStringLiteral("密码至少要%1个字符！").arg(minPasswordLength);
    Transaction transaction(db);
    // The name check and the insert share the transaction, and the trimmed name is compared,
    // matching the trimmed name addAccount stores.
    QSqlQuery taken =
        runSelect(db, QStringLiteral("select id from zhanghao where zhanghao=:zhanghao limit 1"),
                  {{QStringLiteral("zhanghao"), name}});
    if (taken.next())
        return QStringLiteral("帐号“%1”已经存在！").arg(name);
    // Released before the insert runs on the same connection.
    taken.finish();
    const bool viewsPersonal = mayViewPersonalData.value_or(mayManageAccounts);
    // The untrimmed texts are passed on because addAccount trims both itself. The personal-data
    // value resolved above goes in explicitly, so the row and the log line agree.
    addAccount(db, account, password, mayDelete, mayManageAccounts, viewsPersonal);
    logChange(db, {operatorAccount,
                   QStringLiteral("账号变更"),
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("添加帐号“%1”，删除权限 %2，帐号管理权限 %3，查看个人信息权限 %4")
                       .arg(name, mayDelete ? QStringLiteral("是") : QStringLiteral("否"),
                            mayManageAccounts ? QStringLiteral("是") : QStringLiteral("否"),
                            viewsPersonal ? QStringLiteral("是") : QStringLiteral("否"))});
    transaction.commit();
    return QString();
}

QString accountDeletionRefusal(const QSqlDatabase &db, int id, const QString &loggedIn)
{
    QSqlQuery row = runSelect(db, QStringLiteral("select zhanghao,rygl from zhanghao where id=:id"),
                              {{QStringLiteral("id"), id}});
    // A missing id is not refused; deleteAccount then deletes nothing and writes no log row.
    if (!row.next())
        return QString();
    const QString name = readText(row, QStringLiteral("zhanghao"));
    const bool manages = readInt(row, QStringLiteral("rygl")) != 0;
    row.finish();
    // The count includes this account, so 1 means it is the only one left.
    if (accountCount(db) <= 1)
        return QStringLiteral("帐号“%1”是最后一个帐号，不能删除！").arg(name);
    // Stored names are trimmed on insert, so only the operator's text needs trimming.
    if (name == loggedIn.trimmed())
        return QStringLiteral("帐号“%1”正在使用，不能删除当前登录的帐号！").arg(name);
    if (manages) {
        // Example: with three accounts where only this one has rygl 1, the count is 0 and deletion
        // is refused; a NULL rygl counts as no right.
        QSqlQuery others = runSelect(db,
                                     QStringLiteral("select count(*) from zhanghao where id<>:id and rygl<>0 "
                                                    "and rygl is not null"),
                                     {{QStringLiteral("id"), id}});
        if (!others.next() || sqlInt(others.value(0)) == 0)
            return QStringLiteral("帐号“%1”是最后一个有帐号管理权限的帐号，不能删除！").arg(name);
    }
    return QString();
}

QString deleteAccount(const QSqlDatabase &db, int id, const QString &loggedIn)
{
    Transaction transaction(db);
    // Repeated here even when the panel already checked, since the rows may have changed while the
    // operator was asked.
    const QString refusal = accountDeletionRefusal(db, id, loggedIn);
    if (!refusal.isEmpty())
        return refusal;
    QSqlQuery row = runSelect(db, QStringLiteral("select zhanghao from zhanghao where id=:id"),
                              {{QStringLiteral("id"), id}});
    // Read before the delete for the log message; an empty name means the row was already gone,
    // and no log row is written.
    const QString name = row.next() ? readText(row, QStringLiteral("zhanghao")) : QString();
    row.finish();
    runChange(db, QStringLiteral("delete from zhanghao\nwhere id=:id"), {{QStringLiteral("id"), id}});
    if (!name.isEmpty())
        logChange(db, {loggedIn.trimmed(),
                       QStringLiteral("账号变更"),
                       {},
                       {},
                       {},
                       {},
                       QStringLiteral("删除帐号“%1”").arg(name)});
    transaction.commit();
    return QString();
}
