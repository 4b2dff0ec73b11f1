#include "BarClock.h"

#include <QTimer>

#include <utility>

namespace {

// Past the second's edge by this much, so timer slack never lands a tick
// just before it.
constexpr int kPastTheSecondMs = 2;

// Milliseconds from a wall clock time to just past its next second.
int msUntilNextSecond(const QTime &now)
{
    return 1000 - now.msec() + kPastTheSecondMs;
}

} // namespace

BarClock::BarClock(DateText dateText, ClockSources sources, QObject *parent)
    : QObject(parent), m_dateText(std::move(dateText)), m_sources(std::move(sources))
{
    if (!m_sources.text)
        m_sources.text = [this](const QDateTime &moment) {
            return m_dateText.clockText(moment);
        };
}

void BarClock::attach(QTimer *timer)
{
    if (m_timer)
        disconnect(m_timer, nullptr, this, nullptr);
    m_timer = timer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
        ClockTick();
        rearm();
    });
    // The first tick comes at once, so the initial texts are replaced as
    // soon as the message loop runs.
    timer->start(0);
}

void BarClock::rearm()
{
    if (m_timer)
        m_timer->start(msUntilNextSecond(m_sources.now().time()));
}

bool BarClock::ClockTick()
{
    const QString text = m_sources.text(m_sources.now());
    if (text == m_lastClock)
        return false;
    Q_EMIT clockChanged(text);
    m_lastClock = text;
    Q_EMIT diskChanged(diskCaption(m_sources.disk()));
    return true;
}
