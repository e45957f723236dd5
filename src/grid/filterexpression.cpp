#include "grid/filterexpression.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "grid/cellvalue.h"
#include "grid/memtable.h"

#include <QDate>

namespace {

bool holds(FilterExpression::Op op, int comparison)
{
    switch (op) {
    case FilterExpression::Op::Equal:
        return comparison == 0;
    case FilterExpression::Op::NotEqual:
        return comparison != 0;
    case FilterExpression::Op::Greater:
        return comparison > 0;
    case FilterExpression::Op::Less:
        return comparison < 0;
    case FilterExpression::Op::GreaterEqual:
        return comparison >= 0;
    case FilterExpression::Op::LessEqual:
        return comparison <= 0;
    case FilterExpression::Op::Contains:
        break;
    }
    return false;
}

// A date typed as yyyy-M-d, written back as yyyy-MM-dd; empty when it is not a date.
QString normalisedDate(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The day number of a date-time cell, when its date text (yyyy-MM-dd, the zero date for an invalid one)
// orders as the day does: years 1 to 9999. Other cells go the way of their text.
bool dayOf(const QVariant &value, qint64 zeroDay, qint64 *day)
{
    static const qint64 first = QDate(1, 1, 1).toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    if (CellValue::typeOf(value) != QMetaType::QDateTime)
        return false;
    const QDateTime &dateTime = *static_cast<const QDateTime *>(value.constData());
    *day = dateTime.isValid() ? dateTime.date().toJulianDay() : zeroDay;
    return *day >= first && *day <= last;
}

} // namespace

bool FilterExpression::parseCell(const QString &text, Op *op, QString *operand)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return false;
    static const QList<QPair<QString, Op>> operators = {
        {QStringLiteral(">="), Op::GreaterEqual}, {QStringLiteral("<="), Op::LessEqual},
        {QStringLiteral("<>"), Op::NotEqual},     {QStringLiteral("="), Op::Equal},
        {QStringLiteral(">"), Op::Greater},       {QStringLiteral("<"), Op::Less},
    };
    for (const auto &[symbol, which] : operators) {
        if (t.startsWith(symbol)) {
            *op = which;
            *operand = trimBlanks(t.mid(symbol.size()));
            return true;
        }
    }
    *op = Op::Contains;
    *operand = t;
    return true;
}

void FilterExpression::add(const QString &field, const QString &cellText, PersonalKind personal)
{
    Condition c;
    if (!parseCell(cellText, &c.op, &c.typed))
        return;
    c.field = field;
    c.personal = personal;
    c.operand = c.typed;
    if (c.op != Op::Contains)
        CellValue::parseNumber(c.typed, &c.number);
    m_conditions << c;
}

void FilterExpression::resolve(const MemTable &table, bool masked)
{
    for (Condition &c : m_conditions) {
        c.masked = masked && isMaskedKind(c.personal) ? c.personal : PersonalKind::None;
        c.column = table.fieldIndex(c.field);
        c.dateField = table.isDateTimeField(c.field); // known before the first load too
        c.operand = c.typed;
        c.number = QVariant();
        c.byDay = false;
        if (c.op == Op::Contains)
            continue;
        if (c.dateField) {
            const QString date = normalisedDate(c.typed);
            if (!date.isEmpty()) {
                c.operand = date;
                c.byDay = true;
                c.day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toJulianDay();
            }
        } else {
            CellValue::parseNumber(c.typed, &c.number);
        }
    }
}

bool FilterExpression::accepts(const MemTable &table, int row) const
{
    static const QVariant null;
    static const qint64 zeroDay = zeroDateTime().date().toJulianDay();
    const int columns = table.columnCount();
    for (const Condition &c : m_conditions) {
        const QVariant &value = c.column >= 0 && c.column < columns ? table.cell(row, c.column) : null;
        if (c.masked != PersonalKind::None) {
            // What the operator sees, and nothing of what is hidden, decides.
            const QString shown = maskPersonal(c.masked, CellValue::displayText(value));
            if (!(c.op == Op::Contains ? shown.contains(c.operand, Qt::CaseSensitive)
                                       : holds(c.op, CellValue::compareText(shown, c.operand))))
                return false;
            continue;
        }
        qint64 day = 0;
        if (c.byDay && dayOf(value, zeroDay, &day)) {
            if (!holds(c.op, day < c.day ? -1 : (day > c.day ? 1 : 0)))
                return false;
            continue;
        }
        // A text cell is read in place; a NULL one holds the empty text it shows.
        const bool inPlace = !c.dateField && CellValue::typeOf(value) == QMetaType::QString;
        QString text;
        if (c.dateField)
            text = CellValue::dateText(value.toDateTime());
        else if (c.number.isValid() && CellValue::isNumber(value)) {
            if (!holds(c.op, CellValue::compareNumbers(value, c.number)))
                return false;
            continue;
        } else if (!inPlace)
            text = CellValue::displayText(value);
        const QString &shown = inPlace ? *static_cast<const QString *>(value.constData()) : text;
        if (c.op == Op::Contains) {
            if (!shown.contains(c.operand, Qt::CaseSensitive))
                return false;
        } else if (!holds(c.op, CellValue::compareText(shown, c.operand))) {
            return false;
        }
    }
    return true;
}
