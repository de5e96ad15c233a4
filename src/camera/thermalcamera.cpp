#include "camera/thermalcamera.h"

#include "camera/framehandout.h"

#include <cstring>

ThermalCamera::ThermalCamera(const CameraInfo &info, bool withMutex)
    : cameraInfo(info), deviceName(info.serialText())
{
    if (withMutex)
        frameMutex = std::make_unique<std::mutex>();
}

ThermalCamera::~ThermalCamera() = default;

bool ThermalCamera::grabFrame(unsigned char *destination)
{
    if (!frameMutex || !destination)
        return false;
    return FrameHandout::takeNewest(*frameMutex, newFrame, outputBuffer, destination);
}

bool ThermalCamera::framesSinceLastCall(int &n)
{
    n = FrameHandout::countSinceLastCall(frameMutex.get(), frameCount, lastFrameCount);
    return n != 0;
}

void ThermalCamera::size(int &width, int &height) const
{
    width = frameWidth;
    height = frameHeight;
}

bool ThermalCamera::isOnline() const
{
    if (!frameMutex)
        return false;
    auto *self = const_cast<ThermalCamera *>(this);
    std::lock_guard<std::mutex> lock(*frameMutex);
    bool &waiting = self->waitingFlagLocked();
    if (++missedPolls >= 3) {
        waiting = false;
        return false;
    }
    return waiting;
}

bool ThermalCamera::reconnect()
{
    if (!frameMutex)
        return false;
    std::lock_guard<std::mutex> lock(*frameMutex);
    const bool waiting = waitingFlagLocked();
    if (waiting)
        missedPolls = 0;
    return waiting;
}

int64_t ThermalCamera::droppedFrameCount() const
{
    return droppedFrames;
}

void ThermalCamera::sizeBuffers(int width, int height)
{
    frameWidth = width;
    frameHeight = height;
    pixelCount = width * height;
    bufferColorMode = colorMode;
    frameLength = colorMode ? pixelCount * 4 : pixelCount;
    std::lock_guard<std::mutex> lock(*frameMutex);
    outputBuffer.assign(size_t(frameLength), 0);
    newFrame = false;
}

void ThermalCamera::frameStoredLocked()
{
    ++frameCount;
    newFrame = true;
}

void ThermalCamera::countDroppedFrame()
{
    ++droppedFrames;
}

bool ThermalCamera::validRegion(int position, int index)
{
    return position >= 0 && position < 8 && index >= 0 && index < 50;
}
