#include "records/imagehandover.h"

#include "foundation/globals.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdlib>
#include <cstring>

ImageHandoverBuffer gImageBuffer[kHandoverCameras][kHandoverPositions][kHandoverSlots];
uint8_t gImagePending[kHandoverCameras][kHandoverPositions][kHandoverSlots] = {};
int gFirstFailRegion[kHandoverCameras][kHandoverPositions] = {};

void ImageHandoverBuffer::FreeDeleter::operator()(uint8_t *p) const
{
    std::free(p);
}

bool ImageHandoverBuffer::allocate(std::size_t bytes)
{
    release();
    if (bytes == 0)
        return true;
    m_bytes.reset(static_cast<uint8_t *>(std::calloc(bytes, 1)));
    if (!m_bytes)
        return false;
    m_size = bytes;
    return true;
}

void ImageHandoverBuffer::release()
{
    m_bytes.reset();
    m_size = 0;
}

namespace {

void clearFlagsLocked()
{
    std::memset(gImagePending, 0, sizeof gImagePending);
    std::memset(gFirstFailRegion, 0, sizeof gFirstFailRegion);
}

} // namespace

namespace ImageHandover {

void allocate(const std::vector<int> &pixelCounts, int detectCount)
{
    Lock lock;
    clearFlagsLocked();
    for (int c = 0; c < kHandoverCameras; ++c) {
        const bool cameraOpen = c < static_cast<int>(pixelCounts.size()) && pixelCounts[static_cast<std::size_t>(c)] > 0;
        for (int d = 0; d < kHandoverPositions; ++d) {
            for (int s = 0; s < kHandoverSlots; ++s) {
                ImageHandoverBuffer &buffer = gImageBuffer[c][d][s];
                if (cameraOpen && d < detectCount) {
                    const std::size_t bytes = static_cast<std::size_t>(pixelCounts[static_cast<std::size_t>(c)]) * 4u;
                    if (!buffer.allocate(bytes))
                        qCritical("image hand-over: no memory for camera %d position %d", c, d);
                } else {
                    buffer.release();
                }
            }
        }
    }
}

bool markPending(int camera, int position, bool ng, bool ok)
{
    if (camera < 0 || camera >= kHandoverCameras || position < 0 || position >= kHandoverPositions)
        return false;
    Lock lock;
    if ((ng && gImageBuffer[camera][position][kNgSlot].empty())
        || (ok && gImageBuffer[camera][position][kOkSlot].empty()))
        return false;
    if (ng)
        gImagePending[camera][position][kNgSlot] = 1;
    if (ok)
        gImagePending[camera][position][kOkSlot] = 1;
    return true;
}

void release()
{
    allocate({}, 0);
}

std::size_t allocatedBytes()
{
    Lock lock;
    std::size_t total = 0;
    for (auto &camera : gImageBuffer)
        for (auto &position : camera)
            for (auto &slot : position)
                total += slot.size();
    return total;
}

} // namespace ImageHandover


ImageHandover::Lock::Lock() : m_mutex(gImageMutex)
{
    if (m_mutex)
        m_mutex->lock();
}

ImageHandover::Lock::~Lock()
{
    if (m_mutex)
        m_mutex->unlock();
}
