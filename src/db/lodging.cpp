/*
 * Applies one rule for "lodged" or "checked out" in two places: as SQL text for either engine and
 * over values already read into C++. The SQL side cleans the day (blanks trimmed, first ten
 * characters) and compares it with the zero date. The C++ side trims, parses and tests the day
 * with isDay.
 */
#include "db/lodging.h"

#include "core/text.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QDate zeroDay(1899, 12, 30);

// Code points 1 through 32, the blanks the rule trims, as a text of those characters for the
// engine.
QString blanks(SqlEngine engine)
{
    QList<int> codes;
    for (int c = 1; c <= 0x20; ++c)
        codes << c;
    return charactersText(engine, codes);
}

bool isDay(const QDate &day)
{
    // The year must be above zero and the day must not be the zero date; an invalid date fails the
    // first test.
    return day.isValid() && day.year() > 0 && day != zeroDay;
}

} // namespace

QString checkedOutCondition(SqlEngine engine, const QString &column)
{
    const QString day = QStringLiteral("substr(%1,1,10)").arg(trimmedText(engine, column, blanks(engine)));
    // NULL first: most lodged rows stop there.
    return QStringLiteral("(%1 is not null and %2<>'1899-12-30')").arg(column, validDateOrZero(engine, day));
}

QString checkedOutBeforeCondition(SqlEngine engine, const QString &column)
{
    const QString day = QStringLiteral("substr(%1,1,10)").arg(trimmedText(engine, column, blanks(engine)));
    // Repeats the cleaned day so the cutoff is compared with the same yyyy-MM-dd text, which sorts
    // in the same order as the dates.
    return QStringLiteral("(%1 and %2<:cutoff)")
        .arg(checkedOutCondition(engine, column), validDateOrZero(engine, day));
}

QString lodgedCondition(SqlEngine engine, const QString &column)
{
    return QStringLiteral("(not %1)").arg(checkedOutCondition(engine, column));
}

bool isCheckedOutValue(const QVariant &stored)
{
    if (stored.isNull())
        return false;
    if (stored.typeId() == QMetaType::QDateTime)
        return isDay(stored.toDateTime().date());
    if (stored.typeId() == QMetaType::QDate)
        return isDay(stored.toDate());
    // Asks for four, two and two ASCII digits before any parse is tried.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString day = trimBlanks(stored.toString()).left(10);
    return form.match(day).hasMatch() && isDay(QDate::fromString(day, QStringLiteral("yyyy-MM-dd")));
}

bool isCheckedOut(const QDateTime &tfsj)
{
    return tfsj.isValid() && isDay(tfsj.date());
}
