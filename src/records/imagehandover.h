#pragma once
// The NG/OK image hand-over between the GUI thread and the image-saving
// thread: per camera, detection position and slot (0 NG, 1 OK) one pixel
// buffer of 32-bit pixels and a pending flag, and per camera and position the
// number of the first failing region. Every access takes gImageMutex
// (foundation/globals.h). Buffers exist only for opened cameras and for
// positions below gDetectCount: nothing is allocated for a position that can
// never be used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kHandoverCameras = 8;
constexpr int kHandoverPositions = 8;
constexpr int kHandoverSlots = 2;
enum HandoverSlot { kNgSlot = 0, kOkSlot = 1 };

// One hand-over buffer of zero bytes at allocation. The memory is taken
// lazily from the system (calloc), so a buffer costs resident memory only
// once an image has been copied into it.
class ImageHandoverBuffer
{
public:
    uint8_t *data() { return m_bytes.get(); }
    const uint8_t *data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // False (and empty) when the memory could not be had.
    bool allocate(std::size_t bytes);
    void release();

private:
    struct FreeDeleter
    {
        void operator()(uint8_t *p) const;
    };
    std::unique_ptr<uint8_t, FreeDeleter> m_bytes;
    std::size_t m_size = 0;
};

// Guarded by gImageMutex. An entry that was never allocated is empty.
extern ImageHandoverBuffer gImageBuffer[kHandoverCameras][kHandoverPositions][kHandoverSlots];
extern uint8_t gImagePending[kHandoverCameras][kHandoverPositions][kHandoverSlots];
extern int gFirstFailRegion[kHandoverCameras][kHandoverPositions];

class QMutex;

namespace ImageHandover {
// Holds gImageMutex while it lives, when main has made it; tests and tools
// may run without one.
class Lock
{
public:
    Lock();
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    QMutex *m_mutex;
};

// Allocates pixelCounts[c] * 4 bytes for camera c (c < 8) at every position
// below detectCount and both slots; every other buffer is released. All
// pending flags and region numbers are cleared. Takes gImageMutex when it
// exists.
void allocate(const std::vector<int> &pixelCounts, int detectCount);
// Marks the NG and/or OK image of a camera and position as ready for the
// image thread, under gImageMutex when it exists. False, and nothing marked,
// for indices outside the table or a buffer that was never allocated.
bool markPending(int camera, int position, bool ng, bool ok);
// Releases every buffer and clears the flags.
void release();
// Bytes held by all hand-over buffers.
std::size_t allocatedBytes();
} // namespace ImageHandover

// The thread that writes these buffers lives in records/imagearchive.h.
#include "records/imagearchive.h"
