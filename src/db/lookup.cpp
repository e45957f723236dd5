#include "db/lookup.h"

#include "core/errors.h"
#include "db/sql.h"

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

    QStringList items;
    QSqlQuery query = runSelect(db, statement, params);
    while (query.next())
        items << sqlText(query.value(0));
    return items;
}
