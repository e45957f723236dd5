/*
 * Reads the text of a date cell, first as a written date with an optional time, then as a bare
 * spreadsheet day number.
 */
#include "importing/sheetdate.h"

#include "importing/xlsxreader.h"

#include <QRegularExpression>

std::optional<QDateTime> parseSheetDate(const QString &text)
{
    static const QRegularExpression dated(QStringLiteral(
        R"(^(\d{4})(?:[-/.年](\d{1,2})[-/.月](\d{1,2})日?|(\d{2})(\d{2}))(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = dated.match(trimmed);
    if (match.hasMatch()) {
        // Group 4 is set only in the eight-digit form: "20260901" gives year 2026, month 09 and
        // day 01.
        const bool compact = match.capturedLength(4) > 0;
        const QDate date(match.captured(1).toInt(), match.captured(compact ? 4 : 2).toInt(),
                         match.captured(compact ? 5 : 3).toInt());
        const QTime time =
            match.capturedLength(6) > 0
                ? QTime(match.captured(6).toInt(), match.captured(7).toInt(), match.captured(8).toInt())
                : QTime(0, 0);
        // QDate refuses a day such as 2026-02-30, and QTime refuses an hour such as 25.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time);
    }
    static const QRegularExpression serial(QStringLiteral(R"(^\d{1,7}(\.\d+)?$)"));
    if (serial.match(trimmed).hasMatch()) {
        const QDateTime stamp = excelSerialDateTime(trimmed.toDouble());
        // A small number such as 12 turns into a day in 1900, so the 1950 bound refuses it.
        if (stamp.isValid() && stamp.date().year() >= 1950)
            return stamp;
    }
    return std::nullopt;
}
