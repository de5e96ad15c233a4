#pragma once
// The NG/OK image hand-over between the GUI thread and the image-saving
// thread: per camera, detection position and slot (0 NG, 1 OK) one pixel
// buffer of 32-bit pixels and a pending flag, and per camera and position the
// number of the first failing region. Every access takes gImageMutex
// (foundation/globals.h). Buffers exist only for opened cameras and for
// positions below gDetectCount: nothing is allocated for a position that can
// never be used.
#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kHandoverCameras = 8;
constexpr int kHandoverPositions = 8;
constexpr int kHandoverSlots = 2;
enum HandoverSlot { kNgSlot = 0, kOkSlot = 1 };

// Guarded by gImageMutex. An entry that was never allocated is empty.
extern std::vector<uint8_t> gImageBuffer[kHandoverCameras][kHandoverPositions][kHandoverSlots];
extern uint8_t gImagePending[kHandoverCameras][kHandoverPositions][kHandoverSlots];
extern int gFirstFailRegion[kHandoverCameras][kHandoverPositions];

namespace ImageHandover {
// Allocates pixelCounts[c] * 4 bytes for camera c (c < 8) at every position
// below detectCount and both slots; every other buffer is released. All
// pending flags and region numbers are cleared. Takes gImageMutex when it
// exists.
void allocate(const std::vector<int> &pixelCounts, int detectCount);
// Releases every buffer and clears the flags.
void release();
// Bytes held by all hand-over buffers.
std::size_t allocatedBytes();
} // namespace ImageHandover

// Writes the handed-over NG/OK images as JPEG files. Until the cycle hands
// images over it only idles; it stops promptly and cleanly on stop() or when
// destroyed.
class SaveFialImageThread : public QThread
{
    Q_OBJECT
public:
    explicit SaveFialImageThread(QObject *parent = nullptr);
    ~SaveFialImageThread() override;

    // Asks the loop to end and waits for it; safe to call more than once and
    // on a thread that never started.
    void stop();
    // Passes of the loop so far (for tests and diagnostics).
    int passes() const { return m_passes.load(); }

protected:
    void run() override;

private:
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_passes{0};
};
