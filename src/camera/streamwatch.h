#pragma once
// Whether a streaming camera still delivers frames that can be used. An SDK
// reports a pulled cable, but not a stream that never started or whose
// frames all misfit (another size or format after a change on the device);
// such a camera would stay "online" at 0 fps while the view judged its last
// good frame. The watch counts the unusable frames and calls the stream
// lost after a run of them, or when no usable frame came for kStallMs while
// frames were due (streaming, not waiting for a trigger).
//
// Threads: started, stopped, setTriggered and check run on the GUI thread;
// frameUsed, frameSkipped and frameDropped on the SDK's frame thread. The
// clock is set before streaming starts and only read afterwards.
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

// Monotonic milliseconds.
using MonotonicClock = std::function<int64_t()>;
int64_t steadyMilliseconds();

// The first event passes, then one per interval: a log line that would
// repeat with every frame or every retry is written once and then now and
// then. Thread-safe.
class LogRateLimit
{
public:
    explicit LogRateLimit(int64_t intervalMs) : m_intervalMs(intervalMs) {}
    bool allow(int64_t nowMs);
    // The next event passes again.
    void reset() { m_lastMs.store(kNever); }

private:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();
    const int64_t m_intervalMs;
    std::atomic<int64_t> m_lastMs{kNever};
};

enum class FrameDrop { WrongSize, ShortFrame, WrongFormat, ProcessingFailed };
constexpr int kFrameDropReasons = 4;
const char *frameDropText(FrameDrop reason);

class StreamWatch
{
public:
    static constexpr int64_t kStallMs = 2000;
    static constexpr int kDropRun = 10;
    static constexpr int64_t kRepeatLogMs = 60000;

    enum class Health { Healthy, Silent, Unusable, NotStarted };

    void setClock(MonotonicClock clock);
    int64_t now() const;

    // Frames are due from now on (the first one within kStallMs); a stream
    // already started and not lost keeps its timing.
    void started();
    // Frames are wanted but the SDK would not start the stream: lost at once.
    void startFailed();
    void stopped();
    // In trigger mode frames come only when triggered: no stall is judged.
    void setTriggered(bool on);
    bool streaming() const { return m_streaming.load(); }

    void frameUsed();
    // Left out on purpose (frame-rate level): the stream is alive.
    void frameSkipped();
    // Counts the drop; true when this reason should be logged now.
    bool frameDropped(FrameDrop reason);
    int64_t droppedFrames() const { return m_dropped.load(); }

    // Healthy while frames are not due or come usable; once lost it stays
    // so, stopped or not, until a stream starts again. becameLost is set
    // when this call found the loss.
    Health check(bool &becameLost);

private:
    MonotonicClock m_clock;
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_triggered{false};
    std::atomic<bool> m_startFailed{false};
    std::atomic<int64_t> m_lastAliveMs{0};
    std::atomic<int> m_dropRun{0};
    std::atomic<int64_t> m_dropped{0};
    std::atomic<int> m_lost{int(Health::Healthy)};
    LogRateLimit m_dropLogs[kFrameDropReasons] = {LogRateLimit(kRepeatLogMs), LogRateLimit(kRepeatLogMs),
                                                  LogRateLimit(kRepeatLogMs), LogRateLimit(kRepeatLogMs)};
};
