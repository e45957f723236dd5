#pragma once

#include <QLineEdit>

// A quantity or money input: digits with one decimal point, grouped by commas in threes whenever the focus
// enters or leaves it ("12,345.75"); 0 shows blank, a negative amount of an older file in parentheses.
// The text is shown from its decimal digits, never through a binary fraction, so what is shown is what
// was typed.
class AmountEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    // Shows the amount grouped; a text that is no amount is left as it is.
    void showFormatted();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// "12345.5" -> "12,345.5", "-7" -> "(7)", "0" -> "".
QString groupedAmount(const QString &plain);
