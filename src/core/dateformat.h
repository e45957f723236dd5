#pragma once

#include <QDateTime>
#include <QString>

// The one set of date and time formats of the program; the system's regional settings never apply.
namespace DateFormat {
inline const QString shortDate = QStringLiteral("yyyy-MM-dd");
inline const QString shortTime = QStringLiteral("hh:mm:ss");
inline const QString storedDateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
} // namespace DateFormat

// Fixes the process-wide locale so that Qt's own widgets never follow the system's settings.
void fixProcessDateFormats();

// 1899-12-30 00:00:00, which stands for "no date".
QDateTime zeroDateTime();
bool isZeroDate(const QDateTime &value);

QString formatDate(const QDate &date);
QString formatDate(const QDateTime &value);
QString formatStoredDateTime(const QDateTime &value);

// Reads either stored form ("yyyy-MM-dd hh:mm:ss.zzz" or the date alone); NULL, empty or unreadable text
// reads as the zero date-time.
QDateTime parseStoredDateTime(const QString &text);

// A day not yet come, typed into an input that records what happened (2099 for 2026): the refusal naming
// the input and the date, or an empty text when the day is today or earlier.
QString dateAfterTodayRefusal(const QString &label, const QDate &date,
                              const QDate &today = QDate::currentDate());
