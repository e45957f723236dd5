/*
 * Shows amounts grouped by commas. groupedAmount rewrites the plain amount that parseAmount reads
 * from the text, and the edit applies it on each focus change. A text parseAmount rejects is left
 * untouched.
 */
#include "ui/amountedit.h"

#include "core/numbers.h"

#include <QRegularExpressionValidator>

QString groupedAmount(const QString &plain)
{
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    if (whole == QLatin1String("0") && fraction.isEmpty())
        return QString();
    // Commas go in from the right: "1234567" gets one at 4 ("1234,567") and then one at 1
    // ("1,234,567").
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    const QString shown = whole + fraction;
    return negative ? QLatin1Char('(') + shown + QLatin1Char(')') : shown;
}

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    // Accepts commas and the parenthesised negative form, so a text shown by groupedAmount still
    // validates.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?[0-9,]*(\\.[0-9]*)?|\\([0-9,]*(\\.[0-9]*)?\\)?")), this));
}

void AmountEdit::showFormatted()
{
    const std::optional<QString> plain = parseAmount(text());
    if (!plain)
        return;
    const QString shown = groupedAmount(*plain);
    if (shown != text())
        setText(shown);
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    showFormatted();
    QLineEdit::focusInEvent(event);
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    showFormatted();
    QLineEdit::focusOutEvent(event);
}
