#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>
#include <functional>

// Tells when the day changes, so that what shows today's date follows the clock past midnight (and after
// a clock change or a sleep). Looks at the clock every half minute.
class DayClock : public QObject
{
    Q_OBJECT
public:
    explicit DayClock(QObject *parent = nullptr);

    QDate day() const { return m_day; }
    // Where today is read from; the system clock unless set.
    void setToday(std::function<QDate()> today);
    // Reads the clock now; raises dayChanged when the day is another.
    void check();

signals:
    void dayChanged(const QDate &day);

private:
    QTimer m_timer;
    std::function<QDate()> m_today;
    QDate m_day;
};
