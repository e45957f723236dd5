/*
 * Reads whole numbers from a line input whose text may show grouping commas, or parentheses for a
 * negative value. Typed keys are filtered in keyPressEvent, and pasted text by the validator. When
 * the focus enters or leaves, the text is shown again through formatNumber in the display format.
 * Every user edit raises valueEdited with the value read from the text.
 */
#include "ui/wholenumberedit.h"

#include "ui/displayformat.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

// Commas are dropped wherever they are. A text wrapped in parentheses then means a negative value,
// so "(1,200)" reads as -1200. Inside parentheses no sign is allowed, so "(-5)" fails. An empty
// "()" fails, while blank text reads as 0.
bool readWholeNumber(const QString &text, qlonglong *value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool negative = false;
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = t.mid(1, t.size() - 2);
        negative = true;
    }
    if (t.isEmpty()) {
        *value = 0;
        return !negative;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Only the first character may be a sign, so "1-2" fails here.
        const bool sign = i == 0 && !negative && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    bool ok = false;
    const qlonglong read = t.toLongLong(&ok);
    // A text too long for qlonglong fails in toLongLong and is refused.
    if (!ok)
        return false;
    *value = negative ? -read : read;
    return true;
}

WholeNumberEdit::WholeNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // Pasted text too: digits with one leading sign, or the value as the display format shows it.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?[0-9,]*|\\([0-9,]*\\)?")), this));
    // textEdited is raised only by user edits, so setValue and setText never raise valueEdited.
    // Text that cannot be read is reported as 0.
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueEdited(value()); });
}

void WholeNumberEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showFormatted();
}

qlonglong WholeNumberEdit::value() const
{
    qlonglong v = 0;
    return readWholeNumber(text(), &v) ? v : 0;
}

void WholeNumberEdit::setValue(qlonglong value)
{
    setText(formatNumber(m_format, double(value)));
}

void WholeNumberEdit::showFormatted()
{
    qlonglong v = 0;
    // Unreadable text, such as a lone "-" still being typed, is kept as it is and does not become
    // 0.
    if (!readWholeNumber(text(), &v))
        return;
    const QString shown = formatNumber(m_format, double(v));
    // Text is set only when it changes, because setText moves the cursor to the end.
    if (shown != text())
        setText(shown);
}

// Only printable keys pressed without Control, Alt or Meta are filtered. Shortcuts such as Ctrl+V
// and the editing keys go on to QLineEdit, which leaves pasted text to the validator.
void WholeNumberEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        for (const QChar c : typed) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                continue;
            const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
            // One sign, in front of everything else.
            const QString after = text().left(selectionStart() >= 0 ? selectionStart() : cursorPosition()) +
                                  text().mid(selectionStart() >= 0 ? selectionStart() + selectedText().size()
                                                                   : cursorPosition());
            const int position = selectionStart() >= 0 ? selectionStart() : cursorPosition();
            // A sign passes only when it would stand at the front of the text left after the
            // selection is replaced, and that text has no sign yet. With "-12" and the cursor at
            // 0, a second "-" is swallowed. With the "-" selected, typing "+" is let through.
            // Commas, parentheses and letters are always swallowed.
            if (!sign || position != 0 || after.startsWith(QLatin1Char('+')) ||
                after.startsWith(QLatin1Char('-'))) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void WholeNumberEdit::focusInEvent(QFocusEvent *event)
{
    showFormatted();
    QLineEdit::focusInEvent(event);
}

void WholeNumberEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the input shows the typed value in the display format before the base class handles
    // the focus change.
    showFormatted();
    QLineEdit::focusOutEvent(event);
}
