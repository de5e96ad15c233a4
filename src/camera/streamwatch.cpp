#include "camera/streamwatch.h"

#include <chrono>

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool LogRateLimit::allow(int64_t nowMs)
{
    int64_t last = m_lastMs.load();
    for (;;) {
        if (last != kNever && nowMs - last < m_intervalMs)
            return false;
        if (m_lastMs.compare_exchange_weak(last, nowMs))
            return true;
    }
}

const char *frameDropText(FrameDrop reason)
{
    switch (reason) {
    case FrameDrop::WrongSize:
        return "another size";
    case FrameDrop::ShortFrame:
        return "shorter than its size";
    case FrameDrop::WrongFormat:
        return "another pixel format";
    case FrameDrop::ProcessingFailed:
        return "image processing failed";
    }
    return "unknown";
}

void StreamWatch::setClock(MonotonicClock clock)
{
    m_clock = std::move(clock);
}

int64_t StreamWatch::now() const
{
    return m_clock ? m_clock() : steadyMilliseconds();
}

void StreamWatch::started()
{
    const bool afterLoss = m_startFailed.exchange(false) || m_lost.load() != int(Health::Healthy);
    if (m_streaming.load() && !afterLoss)
        return;
    m_lastAliveMs.store(now());
    m_dropRun.store(0);
    m_lost.store(int(Health::Healthy));
    m_streaming.store(true);
}

void StreamWatch::startFailed()
{
    m_lost.store(int(Health::Healthy));
    m_startFailed.store(true);
}

void StreamWatch::stopped()
{
    // A loss outlives the stop that releasing the camera brings: it ends
    // only with a stream that starts again.
    m_streaming.store(false);
}

void StreamWatch::setTriggered(bool on)
{
    // Leaving trigger mode: the next frame is due from now, not from the
    // last triggered one.
    if (m_triggered.exchange(on) && !on)
        m_lastAliveMs.store(now());
}

void StreamWatch::frameUsed()
{
    m_dropRun.store(0);
    m_lastAliveMs.store(now());
}

void StreamWatch::frameSkipped()
{
    m_lastAliveMs.store(now());
}

bool StreamWatch::frameDropped(FrameDrop reason)
{
    m_dropped.fetch_add(1);
    m_dropRun.fetch_add(1);
    return m_dropLogs[int(reason)].allow(now());
}

StreamWatch::Health StreamWatch::check(bool &becameLost)
{
    becameLost = false;
    const int lost = m_lost.load();
    if (lost != int(Health::Healthy))
        return Health(lost);
    const bool startFailed = m_startFailed.load();
    if (!startFailed && (!m_streaming.load() || m_triggered.load()))
        return Health::Healthy;
    Health health = Health::Healthy;
    if (startFailed)
        health = Health::NotStarted;
    else if (m_dropRun.load() >= kDropRun)
        health = Health::Unusable;
    else if (now() - m_lastAliveMs.load() >= kStallMs)
        health = Health::Silent;
    if (health == Health::Healthy)
        return health;
    int expected = int(Health::Healthy);
    becameLost = m_lost.compare_exchange_strong(expected, int(health));
    return health;
}
