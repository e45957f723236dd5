#pragma once

#include <QLineEdit>

// A whole-number input with a display format ("#" or ",#;(,#)"): typing is limited to digits and one
// leading sign, and the value is shown in its format whenever the focus enters or leaves the input.
// valueEdited is raised on the user's edits only, never on setValue or setText.
class WholeNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget *parent = nullptr);

    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }

    // The value the text stands for: grouping and parentheses understood, blank or unreadable as 0.
    qlonglong value() const;
    void setValue(qlonglong value);
    // Shows the value in the display format; a text that is not a whole number is left as it is.
    void showFormatted();

signals:
    void valueEdited(qlonglong value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_format = QStringLiteral("#");
};

// Reads a whole number as the inputs show it: "12,345", "(12,345)", "-7", "+7"; blank is 0.
bool readWholeNumber(const QString &text, qlonglong *value);
