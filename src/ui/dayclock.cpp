/*
 * Polls a replaceable source of today's date every 30 seconds and emits dayChanged once for each
 * change, comparing against the last day seen.
 */
#include "ui/dayclock.h"

DayClock::DayClock(QObject *parent) : QObject(parent), m_today([] { return QDate::currentDate(); })
{
    m_day = m_today();
    m_timer.setInterval(30 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &DayClock::check);
    m_timer.start();
}

void DayClock::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
}

void DayClock::check()
{
    const QDate today = m_today();
    if (today == m_day)
        return;
    m_day = today;
    emit dayChanged(today);
}
