#pragma once

#include <QDateEdit>
#include <QDateTime>
#include <QWidget>

class QCheckBox;

// Typing over a date or time: a click selects the part under the cursor, and a digit typed at the start of
// a part replaces it. Qt alone refuses a digit typed into a full part, so "2099-09-02" typed over 2026
// kept the year and "22:15:00" typed over 23:10:05 kept the hour, without a word.
void typeOverSections(QDateTimeEdit *edit);

// A date picker in the program's date format, with a calendar drop-down.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    // The picked day at midnight, as the pickers store it.
    QDateTime dateTime() const;
};

// A date picker with a check box: unticked means "no date". Ticking it shows today's date.
class CheckedDatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit CheckedDatePicker(QWidget *parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &value);
    // Date 0 and unticked.
    void reset();

    QCheckBox *checkBox() const { return m_check; }
    DatePicker *picker() const { return m_picker; }

private:
    QCheckBox *m_check;
    DatePicker *m_picker;
};
