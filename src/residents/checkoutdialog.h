#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class DatePicker;

// The check-out question: names who is checked out (and who is skipped) and lets the operator pick the
// check-out date, today unless changed. 确定 hands the date to attempt, which writes and returns an empty
// text, or returns why the date is refused: the dialog then says so and stays open for another date.
class CheckOutDialog : public QDialog
{
    Q_OBJECT
public:
    using Attempt = std::function<QString(const QDateTime &when)>;
    CheckOutDialog(const QString &question, Attempt attempt, QWidget *parent = nullptr);

    // The picked day at midnight.
    QDateTime when() const;

private:
    void tryCheckOut();

    DatePicker *m_date;
    Attempt m_attempt;
};
