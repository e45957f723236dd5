#include "ui/datepicker.h"

#include "core/dateformat.h"

#include <QCheckBox>
#include <QHBoxLayout>

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(DateFormat::shortDate);
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setDate(QDate::currentDate());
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
    m_check->setChecked(false);
    m_picker->setDate(zeroDateTime().date());
    m_picker->setEnabled(false);
}
