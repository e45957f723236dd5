#include "accounts/accountstore.h"

#include "accounts/passwordhash.h"
#include "db/connection.h"
#include "db/sql.h"
#include "db/transaction.h"

std::optional<LoginState> checkLogin(const QSqlDatabase &db, const QString &account, const QString &password)
{
    const QString name = account.trimmed();
    const QString typed = password.trimmed();
    QSqlQuery query = runSelect(db, QStringLiteral("select * from zhanghao where  zhanghao=:a1 order by id"),
                                {{QStringLiteral("a1"), name}});
    if (name.isEmpty() || typed.isEmpty())
        return std::nullopt;

    while (query.next()) {
        const QString stored = sqlText(query.value(QStringLiteral("mima")));
        const bool hashed = isPasswordHash(stored);
        const bool matches = hashed ? verifyPassword(stored, typed) : (!stored.isEmpty() && stored == typed);
        if (!matches)
            continue;
        LoginState state;
        state.account = readText(query, QStringLiteral("zhanghao"));
        state.del = readInt(query, QStringLiteral("del"));
        state.rygl = readInt(query, QStringLiteral("rygl"));
        // A read-only file keeps the old form; the login still succeeds.
        if (!hashed && !isReadOnly(db)) {
            const int id = readInt(query, QStringLiteral("id"));
            query.finish();
            runChange(db, QStringLiteral("update zhanghao set mima=:mima where id=:id"),
                      {{QStringLiteral("mima"), hashPassword(typed)}, {QStringLiteral("id"), id}});
        }
        return state;
    }
    return std::nullopt;
}

void addAccount(const QSqlDatabase &db, const QString &account, const QString &password, bool mayDelete,
                bool mayManageAccounts)
{
    const QString typed = password.trimmed();
    runChange(
        db,
        QStringLiteral("insert into zhanghao(zhanghao,mima,del,rygl)\nvalues(:zhanghao,:mima,:del,:rygl)"),
        {{QStringLiteral("zhanghao"), account.trimmed()},
         {QStringLiteral("mima"), typed.isEmpty() ? QString() : hashPassword(typed)},
         {QStringLiteral("del"), mayDelete ? 1 : 0},
         {QStringLiteral("rygl"), mayManageAccounts ? 1 : 0}});
}

int accountCount(const QSqlDatabase &db)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select count(*) from zhanghao"));
    return query.next() ? sqlInt(query.value(0)) : 0;
}

QString accountsListStatement()
{
    return QStringLiteral("select * from zhanghao");
}

bool addAccountFromForm(const QSqlDatabase &db, const QString &account, const QString &password,
                        bool mayDelete, bool mayManageAccounts)
{
    // Blanks alone would be stored as NULL: an account that could never log in.
    if (account.trimmed().isEmpty() || password.trimmed().isEmpty())
        return false;
    addAccount(db, account, password, mayDelete, mayManageAccounts);
    return true;
}

bool deleteAccount(const QSqlDatabase &db, int id)
{
    Transaction transaction(db);
    if (accountCount(db) <= 1)
        return false;
    runChange(db, QStringLiteral("delete from zhanghao\nwhere id=:id"), {{QStringLiteral("id"), id}});
    transaction.commit();
    return true;
}
