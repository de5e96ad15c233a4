#include "machine/modbusconnections.h"

#include <algorithm>

namespace modbus {

RateLimitedLog::RateLimitedLog(const QString &prefix, const QString &what, int intervalMs)
    : m_prefix(prefix),
      m_what(what),
      m_intervalMs(qMax(1, intervalMs))
{
}

QStringList RateLimitedLog::record(qint64 nowMs, const QString &line)
{
    QStringList lines = flush(nowMs);
    if (!m_windowOpen) {
        m_windowOpen = true;
        m_windowStart = nowMs;
        m_count = 0;
        lines.append(line);
    }
    ++m_count;
    return lines;
}

QStringList RateLimitedLog::flush(qint64 nowMs)
{
    if (!m_windowOpen || nowMs - m_windowStart < m_intervalMs)
        return {};
    m_windowOpen = false;
    // A lone event was logged in full; a summary would only repeat it.
    if (m_count < 2)
        return {};
    return {QStringLiteral("%1: %2 %3 in the last %4 s")
                .arg(m_prefix)
                .arg(m_count)
                .arg(m_what)
                .arg(QString::number((nowMs - m_windowStart) / 1000.0, 'f', 1))};
}

void ConnectionTable::add(const void *id, qint64 nowMs)
{
    m_entries[id] = Entry{nowMs, m_nextOrder++};
}

void ConnectionTable::touch(const void *id, qint64 nowMs)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second = Entry{nowMs, m_nextOrder++};
}

void ConnectionTable::remove(const void *id)
{
    m_entries.erase(id);
}

std::vector<const void *> ConnectionTable::idle(qint64 nowMs, qint64 idleMs) const
{
    std::vector<std::pair<quint64, const void *>> found;
    for (const auto &entry : m_entries) {
        if (nowMs - entry.second.lastActiveMs > idleMs)
            found.emplace_back(entry.second.order, entry.first);
    }
    std::sort(found.begin(), found.end());
    std::vector<const void *> ids;
    ids.reserve(found.size());
    for (const auto &f : found)
        ids.push_back(f.second);
    return ids;
}

const void *ConnectionTable::longestIdle() const
{
    const void *oldest = nullptr;
    quint64 oldestOrder = 0;
    for (const auto &entry : m_entries) {
        if (!oldest || entry.second.order < oldestOrder) {
            oldest = entry.first;
            oldestOrder = entry.second.order;
        }
    }
    return oldest;
}

const void *ConnectionTable::longestSilentFor(qint64 nowMs, qint64 silentMs) const
{
    const void *oldest = longestIdle();
    return oldest && silentFor(oldest, nowMs) >= silentMs ? oldest : nullptr;
}

qint64 ConnectionTable::silentFor(const void *id, qint64 nowMs) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? -1 : nowMs - it->second.lastActiveMs;
}

}  // namespace modbus
