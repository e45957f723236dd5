#include "core/dateformat.h"

#include <QLocale>
#include <QTimeZone>

void fixProcessDateFormats()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool isZeroDate(const QDateTime &value)
{
    // By its parts: comparing date-times converts both through the time zone, costly over a long list.
    return !value.isValid() || (value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0));
}

QString formatDate(const QDate &date)
{
    return date.toString(DateFormat::shortDate);
}

QString formatDate(const QDateTime &value)
{
    return formatDate((value.isValid() ? value : zeroDateTime()).date());
}

QString formatStoredDateTime(const QDateTime &value)
{
    return value.toString(DateFormat::storedDateTime);
}

QDateTime parseStoredDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return zeroDateTime();
    static const QString forms[] = {
        QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
        QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddThh:mm:ss"),
        QStringLiteral("yyyy-MM-dd hh:mm"),
    };
    for (const QString &form : forms) {
        const QDateTime value = QDateTime::fromString(t, form);
        if (value.isValid())
            return value;
    }
    const QDate date = QDate::fromString(t.left(10), DateFormat::shortDate);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return zeroDateTime();
}

QString dateAfterTodayRefusal(const QString &label, const QDate &date, const QDate &today)
{
    if (!date.isValid() || date <= today)
        return QString();
    return QStringLiteral("%1 %2 晚于今天（%3），请改正！").arg(label, formatDate(date), formatDate(today));
}
