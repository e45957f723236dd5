#include "grid/filterexpression.h"

#include "core/dateformat.h"
#include "core/text.h"
#include "grid/cellvalue.h"
#include "grid/memtable.h"

#include <QBitArray>
#include <QDate>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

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

bool FilterExpression::matches(const Condition &c, const QVariant &value)
{
    static const qint64 zeroDay = zeroDateTime().date().toJulianDay();
    if (c.masked != PersonalKind::None) {
        // What the operator sees, and nothing of what is hidden, decides.
        const QString shown = maskPersonal(c.masked, CellValue::displayText(value));
        return c.op == Op::Contains ? shown.contains(c.operand, Qt::CaseSensitive)
                                    : holds(c.op, CellValue::compareText(shown, c.operand));
    }
    qint64 day = 0;
    if (c.byDay && dayOf(value, zeroDay, &day))
        return holds(c.op, day < c.day ? -1 : (day > c.day ? 1 : 0));
    // A text cell is read in place; a NULL one holds the empty text it shows.
    const bool inPlace = !c.dateField && CellValue::typeOf(value) == QMetaType::QString;
    QString text;
    if (c.dateField)
        text = CellValue::dateText(value.toDateTime());
    else if (c.number.isValid() && CellValue::isNumber(value))
        return holds(c.op, CellValue::compareNumbers(value, c.number));
    else if (!inPlace)
        text = CellValue::displayText(value);
    const QString &shown = inPlace ? *static_cast<const QString *>(value.constData()) : text;
    if (c.op == Op::Contains)
        return shown.contains(c.operand, Qt::CaseSensitive);
    return holds(c.op, CellValue::compareText(shown, c.operand));
}

bool FilterExpression::accepts(const MemTable &table, int row) const
{
    const int columns = table.columnCount();
    for (const Condition &c : m_conditions) {
        const QVariant value = c.column >= 0 && c.column < columns ? table.cell(row, c.column) : QVariant();
        if (!matches(c, value))
            return false;
    }
    return true;
}

namespace {

// Whether `text` holds the bytes of `part` (never empty). Texts in a list are short: a plain walk beats a
// searcher's set-up.
bool holdsBytes(QByteArrayView text, QByteArrayView part)
{
    const char *p = text.data();
    const char *const last = text.data() + text.size() - part.size();
    const char first = part.front();
    for (; p <= last; ++p)
        if (*p == first && std::memcmp(p + 1, part.data() + 1, size_t(part.size() - 1)) == 0)
            return true;
    return false;
}

// One condition over one column, read in place.
class ColumnTest
{
public:
    ColumnTest(const FilterExpression::Condition &c, const CellColumn *column,
               bool (*matches)(const FilterExpression::Condition &, const QVariant &))
        : m_c(c), m_column(column), m_matches(matches)
    {
        m_null = matches(c, QVariant());
        if (column)
            m_shared.fill(unknown, column->sharedCount());
        // Code-point order is the bytes' order in UTF-8, and a text holds another's characters where it
        // holds its bytes; a replacement character may stand for bytes that were not UTF-8.
        m_bytes = c.masked == PersonalKind::None && !c.dateField &&
                  !c.operand.contains(QChar::ReplacementCharacter);
        m_operand = c.operand.toUtf8();
    }

    bool operator()(int row)
    {
        if (!m_column)
            return m_null;
        switch (m_column->kindAt(row)) {
        case CellColumn::Kind::Null:
            return m_null;
        case CellColumn::Kind::Integer:
            return m_matches(m_c, QVariant(qlonglong(m_column->integerAt(row))));
        case CellColumn::Kind::Shared: {
            const qsizetype place = m_column->sharedAt(row);
            qint8 &known = m_shared[place];
            if (known == unknown)
                known = m_matches(m_c, m_column->sharedValue(place)) ? 1 : 0;
            return known == 1;
        }
        case CellColumn::Kind::Text:
            break;
        }
        if (!m_bytes)
            return m_matches(m_c, m_column->at(row));
        const QByteArrayView text = m_column->utf8At(row);
        if (m_c.op == FilterExpression::Op::Contains)
            return holdsBytes(text, m_operand);
        const int order = std::string_view(text.data(), size_t(text.size()))
                              .compare(std::string_view(m_operand.constData(), size_t(m_operand.size())));
        return holds(m_c.op, order < 0 ? -1 : (order > 0 ? 1 : 0));
    }

private:
    static constexpr qint8 unknown = -1;
    const FilterExpression::Condition &m_c;
    const CellColumn *m_column;
    bool (*m_matches)(const FilterExpression::Condition &, const QVariant &);
    bool m_null = false;
    bool m_bytes = false;
    QByteArray m_operand;
    QVector<qint8> m_shared; // by shared place: unknown, 0 or 1
};

} // namespace

QList<int> FilterExpression::acceptedRows(const MemTable &table, const QList<int> &rows) const
{
    if (m_conditions.isEmpty())
        return rows;
    const int columns = table.columnCount();
    std::vector<ColumnTest> tests;
    tests.reserve(size_t(m_conditions.size()));
    for (const Condition &c : m_conditions)
        tests.emplace_back(c, c.column >= 0 && c.column < columns ? &table.column(c.column) : nullptr,
                           &FilterExpression::matches);
    const auto passes = [&tests](int row) {
        return std::all_of(tests.begin(), tests.end(), [row](ColumnTest &test) { return test(row); });
    };
    QList<int> kept;
    kept.reserve(rows.size());
    // Rows in a sorted order lie all over the cells: many of them are judged in the list's order, where the
    // cells are read one after the other, and then taken in the order given.
    const int all = table.rowCount();
    if (rows.size() > all / 8) {
        QBitArray in(all);
        for (int row = 0; row < all; ++row)
            if (passes(row))
                in.setBit(row);
        for (const int row : rows)
            if (in.testBit(row))
                kept.append(row);
    } else {
        for (const int row : rows)
            if (passes(row))
                kept.append(row);
    }
    kept.squeeze();
    return kept;
}

bool FilterExpression::narrows(const FilterExpression &before) const
{
    return std::all_of(
        before.m_conditions.cbegin(), before.m_conditions.cend(), [this](const Condition &was) {
            return std::any_of(m_conditions.cbegin(), m_conditions.cend(), [&was](const Condition &c) {
                if (c.field != was.field || c.column != was.column || c.op != was.op ||
                    c.masked != was.masked || c.dateField != was.dateField)
                    return false;
                return c.op == Op::Contains ? c.operand.contains(was.operand, Qt::CaseSensitive)
                                            : c.operand == was.operand;
            });
        });
}
