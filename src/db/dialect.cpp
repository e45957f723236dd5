/*
 * Produces SQL fragments that differ between the SQLite file and the PostgreSQL server, and runs
 * small catalog queries. engineOf picks the engine from the driver name, and each helper returns
 * text the caller splices into its statement, so a query is written once for both engines.
 * Arguments are SQL expressions and parameter names taken verbatim, not values.
 */
#include "db/dialect.h"

#include "db/sql.h"

namespace {

bool server(SqlEngine engine)
{
    return engine == SqlEngine::PostgreSQL;
}

} // namespace

SqlEngine engineOf(const QSqlDatabase &db)
{
    // Any driver other than QPSQL counts as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? SqlEngine::PostgreSQL : SqlEngine::SQLite;
}

bool isServer(const QSqlDatabase &db)
{
    return server(engineOf(db));
}

QStringList tableNames(const QSqlDatabase &db)
{
    const QString statement =
        isServer(db) ? QStringLiteral("select table_name from information_schema.tables "
                                      "where table_schema=current_schema() and table_type='BASE TABLE'")
                     : QStringLiteral("select name from sqlite_master where type='table'");
    QStringList names;
    QSqlQuery query = runSelect(db, statement);
    while (query.next())
        names << query.value(0).toString().toLower();
    return names;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    const QString statement =
        isServer(db)
            ? QStringLiteral("select 1 from information_schema.tables "
                             "where table_schema=current_schema() and table_name=:name")
            : QStringLiteral("select 1 from sqlite_master where type='table' and name=:name collate nocase");
    return runSelect(db, statement, {{QStringLiteral("name"), table}}).next();
}

QStringList tableColumns(const QSqlDatabase &db, const QString &table)
{
    const QString statement = isServer(db)
                                  ? QStringLiteral("select column_name from information_schema.columns "
                                                   "where table_schema=current_schema() and table_name=:name "
                                                   "order by ordinal_position")
                                  : QStringLiteral("select name from pragma_table_info(:name)");
    QStringList columns;
    QSqlQuery query = runSelect(db, statement, {{QStringLiteral("name"), table}});
    while (query.next())
        columns << query.value(0).toString().toLower();
    return columns;
}

QString idArray(const QList<int> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts << QString::number(id);
    // JSON array text for one bound parameter: ids {3,7} give "[3,7]", and an empty list gives
    // "[]", which matches no row.
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString idListCondition(SqlEngine engine, const QString &column, const QString &parameter)
{
    if (server(engine))
        return QStringLiteral("%1 in (select cast(value as integer) from "
                              "json_array_elements_text(cast(:%2 as json)))")
            .arg(column, parameter);
    // The whole list travels in one parameter, so a list of any length needs no generated
    // placeholders.
    return QStringLiteral("%1 in (select value from json_each(:%2))").arg(column, parameter);
}

QString charactersText(SqlEngine engine, const QList<int> &codes)
{
    QStringList parts;
    for (int code : codes)
        parts << QString::number(code);
    if (server(engine))
        return QStringLiteral("(chr(") + parts.join(QStringLiteral(")||chr(")) + QStringLiteral("))");
    return QStringLiteral("char(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString trimmedText(SqlEngine engine, const QString &expression, const QString &characters)
{
    if (server(engine))
        return QStringLiteral("btrim(cast(%1 as text),%2)").arg(expression, characters);
    return QStringLiteral("trim(%1,%2)").arg(expression, characters);
}

QString nonNullText(SqlEngine engine, const QString &expression)
{
    if (server(engine))
        return QStringLiteral("coalesce(cast(%1 as text),'')").arg(expression);
    return QStringLiteral("coalesce(%1,'')").arg(expression);
}

QString asKey(SqlEngine engine, const QString &expression)
{
    return server(engine) ? QStringLiteral("cast(%1 as integer)").arg(expression) : expression;
}

QString containsCondition(SqlEngine engine, const QString &text, const QString &needle)
{
    if (server(engine))
        return QStringLiteral("strpos(%1,%2)>0").arg(text, needle);
    return QStringLiteral("instr(%1,%2)>0").arg(text, needle);
}

QString isNumberCondition(SqlEngine engine, const QString &expression)
{
    if (server(engine))
        return QStringLiteral("pg_typeof(%1) in (cast('integer' as regtype),cast('bigint' as regtype),"
                              "cast('numeric' as regtype),cast('double precision' as regtype))")
            .arg(expression);
    return QStringLiteral("typeof(%1) in ('integer','real')").arg(expression);
}

QString asNumber(SqlEngine engine, const QString &expression)
{
    return server(engine) ? QStringLiteral("cast(%1 as double precision)").arg(expression) : expression;
}

QString validDateOrZero(SqlEngine engine, const QString &d)
{
    // date(d,'+0 days') normalises a date, so a day past the month's end, such as 2023-02-30, no
    // longer equals the text and falls back; year 0000 falls back too.
    if (!server(engine))
        return QStringLiteral("(case when %1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' and "
                              "date(%1,'+0 days')=%1 "
                              "and substr(%1,1,4)<>'0000' then %1 else '1899-12-30' end)")
            .arg(d);
    // The day is checked against its month only once the text is known to hold digits there.
    const QString year = QStringLiteral("cast(substr(%1,1,4) as integer)").arg(d);
    // The month's last day as two-digit text: February of 2024 gives 29, of 1900 gives 28, and of
    // 2000 gives 29.
    const QString lastDay =
        QStringLiteral("(case substr(%1,6,2) when '02' then (case when (mod(%2,4)=0 and mod(%2,100)<>0) or "
                       "mod(%2,400)=0 then '29' else '28' end) when '04' then '30' when '06' then '30' "
                       "when '09' then '30' when '11' then '30' else '31' end)")
            .arg(d, year);
    // The pattern bounds the month and day, and the day is then compared with lastDay as two-digit
    // text, so 2023-02-29 against 28 falls back.
    return QStringLiteral("(case when %1 ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$' "
                          "and substr(%1,1,4)<>'0000' then (case when substr(%1,9,2)<=%2 then %1 "
                          "else '1899-12-30' end) else '1899-12-30' end)")
        .arg(d, lastDay);
}

QString sumOrZero(SqlEngine engine, const QString &expression)
{
    if (server(engine))
        return QStringLiteral("coalesce(sum(cast(%1 as double precision)),0)").arg(expression);
    // total() gives 0.0 on no rows or only NULLs, as the server's coalesce does; both yield a
    // floating number.
    return QStringLiteral("total(%1)").arg(expression);
}

QString countWhere(SqlEngine engine, const QString &condition)
{
    if (server(engine))
        return QStringLiteral("count(case when %1 then 1 end)").arg(condition);
    // On SQLite a true condition is 1 and a false one 0, so total counts the rows where it holds,
    // as a floating number; a NULL condition adds nothing on either engine.
    return QStringLiteral("total(%1)").arg(condition);
}

QString leadingNumber(SqlEngine engine, const QString &text)
{
    // The server takes an optional sign and up to nine digits after leading spaces, which stays
    // within integer range, and gives 0 on no match. SQLite's cast reads the leading number too,
    // so 10楼 gives 10 and a text without a number gives 0.
    if (server(engine))
        return QStringLiteral("coalesce(cast(substring(%1 from '^ *([+-]?[0-9]{1,9})') as integer),0)")
            .arg(text);
    return QStringLiteral("cast(%1 as integer)").arg(text);
}

QString joinedOver(SqlEngine engine, const QString &expression, const QString &separator,
                   const QString &window)
{
    if (server(engine))
        return QStringLiteral("string_agg(%1,%2) over %3").arg(expression, separator, window);
    return QStringLiteral("group_concat(%1,%2) over %3").arg(expression, separator, window);
}

QString lastRowOfEachGroup(SqlEngine engine, const QString &source, const QString &keys, const QString &order,
                           const QString &orderAlias, const QString &columns)
{
    // SQLite takes the bare columns of an aggregate query from the row of max(); the server says so.
    if (server(engine))
        return QStringLiteral("select distinct on (%1) %2 as %3, %4 from %5 order by %1, %2 desc")
            .arg(keys, order, orderAlias, columns, source);
    return QStringLiteral("select max(%1) as %2, %3 from %4 group by %5")
        .arg(order, orderAlias, columns, source, keys);
}

QString upsertStatement(SqlEngine engine, const QString &table, const QString &key, const QString &value)
{
    if (server(engine))
        return QStringLiteral("insert into %1(%2, %3) values(:%2, :%3) on conflict(%2) do update set "
                              "%3=excluded.%3")
            .arg(table, key, value);
    // insert or replace deletes a conflicting row and inserts a new one, while the server updates
    // only the value column of the existing row.
    return QStringLiteral("insert or replace into %1(%2, %3) values(:%2, :%3)").arg(table, key, value);
}

int lastInsertedId(const QSqlDatabase &db)
{
    // lastval() gives the last sequence value taken in this session; with no row the id is 0.
    QSqlQuery query = runSelect(db, isServer(db) ? QStringLiteral("select lastval()")
                                                 : QStringLiteral("select last_insert_rowid()"));
    return query.next() ? query.value(0).toInt() : 0;
}

QString nullsFirst(SqlEngine engine, const QString &columns)
{
    // SQLite already sorts NULLs first in ascending order, but the server needs it per column:
    // "a,b" becomes "a nulls first,b nulls first".
    if (!server(engine))
        return columns;
    return columns.split(QLatin1Char(',')).join(QStringLiteral(" nulls first,")) +
           QStringLiteral(" nulls first");
}

QString differs(SqlEngine engine, const QString &left, const QString &right)
{
    if (server(engine))
        return QStringLiteral("%1 is distinct from %2").arg(left, right);
    // Both forms compare NULL as a value: NULL differs from 1 but not from NULL.
    return QStringLiteral("%1 is not %2").arg(left, right);
}
