#pragma once
// Cases about streams that deliver nothing usable, run by each visible
// make's own tests against its virtual devices. Time comes from a fake
// monotonic clock the test moves, so nothing waits.
#include "camerafixture.h"
#include "camera/streamingcamera.h"
#include "logcapture.h"

#include <atomic>
#include <memory>

class FakeClock
{
public:
    MonotonicClock clock() const;
    void advance(int64_t ms) { m_now->fetch_add(ms); }

private:
    std::shared_ptr<std::atomic<int64_t>> m_now = std::make_shared<std::atomic<int64_t>>(1000000);
};

// Device object for the make's first record, on the given clock, opened
// and streaming; null when anything fails.
std::unique_ptr<CameraInterface> openStreamingOn(CameraInterface &prototype, const FakeClock &clock, bool color);

// Misfit frames are counted; the first of each reason is logged once; a
// run of them reports the camera lost, and the connection watch releases
// it. A device that stays another size is retried every tick, its refusal
// logged once per loss and then once a minute; back at its size it
// reconnects and streams.
void checkUnusableFramesLoseTheCamera(CameraInterface &prototype, const VisibleMake &make);
// No frame for 2 s while streaming loses the camera and it stays lost
// until restarted; waiting in trigger mode, or stopped, never does.
void checkSilentStreamLosesTheCamera(CameraInterface &prototype, const VisibleMake &make);
// A failed stream start returns false, is logged once per run of failures,
// and loses the camera at once; reconnect reports it and retries.
void checkFailedStartIsReported(CameraInterface &prototype, const VisibleMake &make);
