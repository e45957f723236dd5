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

namespace {

// The digits of text[from, from + count), or -1 when any is not a digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored forms "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd hh:mm:ss.zzz" (or with a 'T') read digit by digit:
// a log of unique times parses each one, and Qt's format parser takes tens of microseconds a text.
QDateTime storedDateTimeFast(const QString &t)
{
    if ((t.size() != 19 && t.size() != 23) || t.at(4) != u'-' || t.at(7) != u'-' ||
        (t.at(10) != u' ' && t.at(10) != u'T') || t.at(13) != u':' || t.at(16) != u':' ||
        (t.size() == 23 && t.at(19) != u'.'))
        return QDateTime();
    const QDate date(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2));
    const int ms = t.size() == 23 ? digitsAt(t, 20, 3) : 0;
    const QTime time(digitsAt(t, 11, 2), digitsAt(t, 14, 2), digitsAt(t, 17, 2), ms);
    if (!date.isValid() || !time.isValid() || digitsAt(t, 0, 4) < 0 || ms < 0)
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace

QDateTime parseStoredDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return zeroDateTime();
    // Anything the fast reading does not take exactly goes the way it always went.
    const QDateTime fast = storedDateTimeFast(t);
    if (fast.isValid())
        return fast;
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
