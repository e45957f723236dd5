/*
 * Provides date inputs where a typed digit replaces a whole date part. SectionTyping is an event
 * filter on a date edit and its inner line edit: it selects the part under a click or at the
 * cursor so Qt overwrites it, and it swallows a separator typed just after that same separator.
 * CheckedDatePicker pairs a check box with a DatePicker and keeps the zero date in the picker
 * while unticked.
 */
#include "ui/datepicker.h"

#include "core/dateformat.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class SectionTyping : public QObject
{
public:
    // Parented to the edit, so it is deleted with it.
    SectionTyping(QDateTimeEdit *edit, QLineEdit *line) : QObject(edit), m_edit(edit), m_line(line) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched == m_line && !m_line->hasSelectedText())
            m_edit->setSelectedSection(m_edit->currentSection());
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            // Selecting the part before Qt handles the key makes the digit replace the part
            // instead of being refused.
            if (typed.size() == 1 && typed.front().isDigit() && !m_line->hasSelectedText() &&
                atSectionStart())
                m_edit->setSelectedSection(m_edit->currentSection());
            // A full part moves on by itself; the separator typed after it must not skip the next part.
            if (typed.size() == 1 && !typed.front().isDigit() && typed.front().isPrint() &&
                justPast(typed.front()))
                return true;
        }
        return false;
    }

private:
    bool justPast(QChar separator) const
    {
        // With a selection, the typed key replaces it, so the selection's start is where the key
        // lands.
        const int at = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        return at > 0 && at <= m_line->text().size() && m_line->text().at(at - 1) == separator;
    }

    bool atSectionStart() const
    {
        const QString shown = m_line->text();
        const int at = m_line->cursorPosition();
        // At a part's start, the cursor sits on a digit that follows a non-digit: in "2026-09-02",
        // position 5 holds "0" after "-".
        return at == 0 || (at < shown.size() && shown.at(at).isDigit() && !shown.at(at - 1).isDigit());
    }

    QDateTimeEdit *m_edit;
    QLineEdit *m_line;
};

} // namespace

void typeOverSections(QDateTimeEdit *edit)
{
    QLineEdit *line = edit->findChild<QLineEdit *>();
    if (!line)
        return;
    auto *typing = new SectionTyping(edit, line);
    // Installed on both objects so that the filter sees events sent to either one.
    edit->installEventFilter(typing);
    line->installEventFilter(typing);
}

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(DateFormat::shortDate);
    setCalendarPopup(true);
    // Qt shows the special value text only at the minimum date, so the blank set by
    // CheckedDatePicker appears for 1899-12-30 alone.
    setMinimumDate(QDate(1899, 12, 30));
    setDate(QDate::currentDate());
    typeOverSections(this);
}

QDateTime DatePicker::dateTime() const
{
    return QDateTime(date(), QTime(0, 0));
}

CheckedDatePicker::CheckedDatePicker(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_picker(new DatePicker(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_picker, 1);
    // Unticked, the picker holds the zero date (the stored form of "no date") and shows nothing.
    m_picker->setSpecialValueText(QStringLiteral(" "));
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) {
        // A ticked box never shows the zero date: it would be stored as a check-out on 1899-12-30.
        if (checked && isZeroDate(m_picker->dateTime()))
            m_picker->setDate(QDate::currentDate());
        m_picker->setEnabled(checked);
    });
    reset();
}

bool CheckedDatePicker::isChecked() const
{
    return m_check->isChecked();
}

void CheckedDatePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

QDateTime CheckedDatePicker::dateTime() const
{
    return m_picker->dateTime();
}

void CheckedDatePicker::setDateTime(const QDateTime &value)
{
    m_picker->setDate(value.date());
}

void CheckedDatePicker::reset()
{
    // The box starts unticked, so setting it unticked emits no toggled signal. That is why the
    // picker is disabled here directly.
    m_check->setChecked(false);
    m_picker->setDate(zeroDateTime().date());
    m_picker->setEnabled(false);
}
