#pragma once
// How a driver whose frames arrive on an SDK or network thread hands the
// newest one to the GUI thread: the frame buffer, its new-frame flag and its
// frame counter are guarded by the driver's frame mutex; the count already
// reported belongs to the GUI thread.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace FrameHandout {

// Copies buffer into destination when a new frame waits and clears the
// flag; false (nothing copied) when no new frame came since the last take.
inline bool takeNewest(std::mutex &mutex, bool &newFrame, const std::vector<uint8_t> &buffer,
                       unsigned char *destination)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!newFrame)
        return false;
    if (!buffer.empty())
        std::copy(buffer.begin(), buffer.end(), destination);
    newFrame = false;
    return true;
}

// Frames stored since the last call (0 without a mutex: nothing is stored then).
inline int countSinceLastCall(std::mutex *mutex, const int &frameCount, int &lastFrameCount)
{
    int count = 0;
    if (mutex) {
        std::lock_guard<std::mutex> lock(*mutex);
        count = frameCount;
    }
    const int n = count - lastFrameCount;
    lastFrameCount = count;
    return n;
}

} // namespace FrameHandout
