#pragma once

#include "core/personaldata.h"

#include <QList>
#include <QString>
#include <QVariant>

class MemTable;

// The filter cells of a grid, parsed once: a predicate over the loaded list. Footers and counts are taken
// from the rows it lets through, so a filter never asks the database.
//
// A cell's text: plain text means "contains" (case-sensitive); a leading =, <>, >, <, >= or <= compares.
// A comparison is numeric when the cell holds a number and the operand reads as one, else it compares
// texts in code-point order. A NULL cell reads as the empty text. Date-time fields are filtered by their
// date (yyyy-MM-dd, the zero date for NULL); an operand that reads as a date is compared as one.
// A column of personal data that the grid masks matches its masked text only, never the stored one.
class FilterExpression
{
public:
    enum class Op
    {
        Contains,
        Equal,
        NotEqual,
        Greater,
        Less,
        GreaterEqual,
        LessEqual,
    };

    struct Condition
    {
        QString field;
        Op op = Op::Contains;
        QString typed;                              // the operand as typed, trimmed
        PersonalKind personal = PersonalKind::None; // the column's kind of personal data
        // Set by resolve() against the list:
        int column = -1; // field index in the list; -1 reads as NULL
        bool dateField = false;
        QString operand; // the typed operand, or the date as yyyy-MM-dd
        QVariant number; // set when the operand reads as a number (not for date fields)
        // A date field compared with a valid date: both sides as day numbers, no text per row.
        bool byDay = false;
        qint64 day = 0;
        PersonalKind masked = PersonalKind::None; // set when the grid masks the column
    };

    // Splits a cell's text into its operator and operand; false when the cell is no condition.
    static bool parseCell(const QString &text, Op *op, QString *operand);

    // Adds the condition of one filter cell (nothing when the text is empty).
    void add(const QString &field, const QString &cellText, PersonalKind personal = PersonalKind::None);
    // Finds each field in the list and reads the operands by the field's kind. Unresolved conditions
    // treat every field as a text field that is NULL. With `masked`, a personal column compares as masked.
    void resolve(const MemTable &table, bool masked = false);
    void clear() { m_conditions.clear(); }
    bool isEmpty() const { return m_conditions.isEmpty(); }
    const QList<Condition> &conditions() const { return m_conditions; }

    bool accepts(const MemTable &table, int row) const;
    // The rows of `rows` it lets through, in their order. Cells are read in place: a shared value (a
    // repeated text, a date) is judged once, a text of its own by its UTF-8 bytes unless it is masked.
    QList<int> acceptedRows(const MemTable &table, const QList<int> &rows) const;
    // Whether every row this lets through, `before` (resolved on the same list) let through as well: each
    // of its conditions is here too, the same or, for "contains", containing its text. A keystroke that
    // adds to a filter then looks only at the rows shown.
    bool narrows(const FilterExpression &before) const;

private:
    static bool matches(const Condition &c, const QVariant &value);

    QList<Condition> m_conditions;
};
