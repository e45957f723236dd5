#pragma once

#include <QDateTime>
#include <QDialog>

class DatePicker;

// The check-out question: names who is checked out (and who is skipped) and lets the operator pick the
// check-out date, today unless changed.
class CheckOutDialog : public QDialog
{
    Q_OBJECT
public:
    CheckOutDialog(const QString &question, QWidget *parent = nullptr);

    // The picked day at midnight.
    QDateTime when() const;

private:
    DatePicker *m_date;
};
