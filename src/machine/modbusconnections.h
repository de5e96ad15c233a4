#pragma once
// Book-keeping of the Modbus server's connections and of its repeated log
// lines, without sockets or clocks of its own: the server passes its monotonic
// milliseconds in, tests pass theirs.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

namespace modbus {

// How long a client may stay silent, how many may be connected at once, and
// how often a repeated event may be logged.
struct ConnectionLimits
{
    // Far above any polling period (ms to seconds) of a PLC, SCADA or HMI, and
    // far below the two hours and more after which TCP keep-alive gives up on
    // a peer that was switched off. A client that only writes now and then is
    // closed after this and reconnects with its next request, as Modbus TCP
    // clients do.
    int idleTimeoutMs = 10 * 60 * 1000;
    // A production line has a few clients (PLC, MES, an HMI); 64 leaves ample
    // room and stays far below the descriptors the process needs for cameras,
    // databases and image files.
    int maxConnections = 64;
    // At the cap only a connection silent for this long makes room for a
    // newcomer; while every connection spoke more recently the newcomer is
    // refused, so a PLC that polls keeps its place. Longer than the polling
    // period of any client worth keeping (ms to a second or two), short enough
    // that a reconnecting PLC gets in a few seconds after an idle flood.
    int silentBeforeMakingRoomMs = 5000;
    // One summary line per minute at most for each repeated event.
    int logIntervalMs = 60 * 1000;
};

// One kind of event that a hostile or broken client can repeat at will: the
// first occurrence is logged in full, the rest of its interval is counted and
// summed up in one line "<prefix>: N <what> in the last M s" (N counts the
// first one too; M is the window's actual length).
class RateLimitedLog
{
public:
    RateLimitedLog(const QString &prefix, const QString &what, int intervalMs);

    void setInterval(int intervalMs) { m_intervalMs = qMax(1, intervalMs); }
    // The lines to log now for one event described by line.
    QStringList record(qint64 nowMs, const QString &line);
    // The summary line once the interval is over (at most one line).
    QStringList flush(qint64 nowMs);

private:
    QString m_prefix;
    QString m_what;
    int m_intervalMs;
    bool m_windowOpen = false;
    qint64 m_windowStart = 0;
    long long m_count = 0;
};

// The open connections by an opaque id, with the time and order of their
// last activity (connection or received bytes).
class ConnectionTable
{
public:
    void add(const void *id, qint64 nowMs);
    void touch(const void *id, qint64 nowMs);
    void remove(const void *id);
    int size() const { return int(m_entries.size()); }
    bool contains(const void *id) const { return m_entries.count(id) != 0; }

    // Connections silent for more than idleMs at nowMs, longest silent first.
    std::vector<const void *> idle(qint64 nowMs, qint64 idleMs) const;
    // The connection silent longest (by order of activity, so equal
    // timestamps still have one answer); null when empty.
    const void *longestIdle() const;
    // The connection silent longest when it has been silent for at least
    // silentMs at nowMs, else null.
    const void *longestSilentFor(qint64 nowMs, qint64 silentMs) const;
    // Milliseconds since the connection's last activity, -1 when unknown.
    qint64 silentFor(const void *id, qint64 nowMs) const;

private:
    struct Entry
    {
        qint64 lastActiveMs = 0;
        quint64 order = 0;
    };
    std::unordered_map<const void *, Entry> m_entries;
    quint64 m_nextOrder = 0;
};

}  // namespace modbus
