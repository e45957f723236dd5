#include "db/lookup.h"

#include "core/errors.h"
#include "core/naturalorder.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QHash>
#include <QRegularExpression>

namespace {

void requireIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw DatabaseError(QStringLiteral("invalid identifier: %1").arg(name));
}

} // namespace

QStringList lookupItems(const QSqlDatabase &db, const QString &table, const QString &column,
                        const QList<LookupFilter> &filters)
{
    requireIdentifier(table);
    requireIdentifier(column);
    QString statement = QStringLiteral("select %1 from %2 where 1=1 ").arg(column, table);
    SqlParams params;
    for (int i = 0; i < filters.size(); ++i) {
        requireIdentifier(filters[i].column);
        // An empty value matches the empty text only, never NULL (a bound empty text would become NULL).
        if (filters[i].value.isEmpty()) {
            statement += QStringLiteral(" and %1=''").arg(filters[i].column);
            continue;
        }
        const QString name = QStringLiteral("f%1").arg(i);
        statement += QStringLiteral(" and %1=:%2").arg(filters[i].column, name);
        params.append({name, filters[i].value});
    }
    statement += QStringLiteral(" group by %1").arg(column);
    // A file's engine hands groups out in order; a server is told to.
    if (isServer(db))
        statement += QStringLiteral(" order by %1 nulls first").arg(column);

    QStringList items;
    QSqlQuery query = runSelect(db, statement, params);
    while (query.next())
        items << sqlText(query.value(0));
    return items;
}

QStringList departments(const QSqlDatabase &db)
{
    // A group by reads every resident (half a second at a million); the index on bumen answers each step
    // from one department to the next greater one with a seek, so the cost follows the departments.
    QStringList items;
    if (runSelect(db, QStringLiteral("select 1 from ryxx where bumen is null limit 1")).next())
        items << QString();
    QSqlQuery step = runSelect(db, QStringLiteral("select min(bumen) from ryxx"));
    QVariant value = step.next() ? step.value(0) : QVariant();
    while (!value.isNull()) {
        items << sqlText(value);
        // A bound empty text would arrive as NULL.
        step = value.toString().isEmpty()
                   ? runSelect(db, QStringLiteral("select min(bumen) from ryxx where bumen>''"))
                   : runSelect(db, QStringLiteral("select min(bumen) from ryxx where bumen>:after"),
                               {{QStringLiteral("after"), value}});
        const QVariant next = step.next() ? step.value(0) : QVariant();
        // A value that binds back as something no greater (a blob another program wrote) ends the walk.
        if (next == value)
            break;
        value = next;
    }
    return items;
}

QStringList buildings(const QSqlDatabase &db)
{
    return sortedNaturally(lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louhao")));
}

QStringList floors(const QSqlDatabase &db, const QString &louhao)
{
    return sortedNaturally(lookupItems(db, QStringLiteral("fjset"), QStringLiteral("louceng"),
                                       {{QStringLiteral("louhao"), louhao}}));
}

QStringList roomsOf(const QSqlDatabase &db, const QString &louhao, const QString &louceng)
{
    return sortedNaturally(
        lookupItems(db, QStringLiteral("fjset"), QStringLiteral("fangjianhao"),
                    {{QStringLiteral("louhao"), louhao}, {QStringLiteral("louceng"), louceng}}));
}

QList<RoomChoice> roomChoices(const QSqlDatabase &db, const QString &louhao, const QString &louceng)
{
    // The occupancy table keeps a row per room (trimmed texts), so the free beds read as the occupancy
    // list shows them.
    QHash<QString, int> free;
    if (!louhao.isEmpty() && !louceng.isEmpty()) {
        QSqlQuery query =
            runSelect(db,
                      QStringLiteral("select fangjianhao, sum(biaopeiren)-sum(dangqianren) "
                                     "from sgxx where louhao=:louhao and louceng=:louceng "
                                     "group by fangjianhao"),
                      {{QStringLiteral("louhao"), louhao}, {QStringLiteral("louceng"), louceng}});
        while (query.next())
            free.insert(sqlText(query.value(0)), sqlInt(query.value(1)));
    }
    QList<RoomChoice> choices;
    for (const QString &room : roomsOf(db, louhao, louceng)) {
        RoomChoice choice;
        choice.fangjianhao = room;
        const auto it = free.constFind(room);
        if (it != free.constEnd()) {
            choice.freeBeds = it.value();
            choice.known = true;
        }
        choices << choice;
    }
    return choices;
}

std::optional<int> findRoom(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                            const QString &fangjianhao)
{
    const QList<QSqlRecord> rows = runLookup(
        db,
        QStringLiteral(
            "select id from fjset where louhao=:louhao and louceng=:louceng and fangjianhao=:fangjianhao"),
        {{QStringLiteral("louhao"), louhao},
         {QStringLiteral("louceng"), louceng},
         {QStringLiteral("fangjianhao"), fangjianhao}});
    if (rows.isEmpty())
        return std::nullopt;
    return sqlInt(rows.first().value(QStringLiteral("id")));
}
