#include "camera/thermal/thermalcamera.h"

#include "camera/framehandout.h"

#include <QDebug>

#include <cstring>

ThermalCamera::ThermalCamera(const CameraInfo &info, bool withMutex)
    : cameraInfo(info), deviceName(info.serialText())
{
    clearMeasurements();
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
    if (!answersRequests())
        n = 0;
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
    if (!answersRequests())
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
    if (!frameMutex || !recoverRequests())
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

void ThermalCamera::clearMeasurements()
{
    for (auto &row : regionMode)
        row.fill(0);
    for (auto &row : regionConfigured)
        row.fill(false);
    for (auto &row : readThrough)
        row.fill(-1);
}

void ThermalCamera::linkCopiedPositions(const ThermalRegionList &regions)
{
    for (int p = 0; p < kThermalMeasuredPositions; ++p)
        for (int j = 0; j < 50; ++j)
            readThrough[size_t(p)][size_t(j)] = regionConfigured[size_t(p)][size_t(j)] ? int8_t(p) : int8_t(-1);
    auto sourceOf = [&](int position, int index) -> const ThermalRegion * {
        for (const ThermalRegion &r : regions)
            if (r.position == position && r.index == index)
                return &r;
        return nullptr;
    };
    for (const ThermalRegion &r : regions) {
        if (r.position < kThermalMeasuredPositions || r.position >= 2 * kThermalMeasuredPositions
            || !validRegion(r.position, r.index) || r.func != kThermalTemperatureFunc)
            continue;
        const int source = r.position - kThermalMeasuredPositions;
        const ThermalRegion *original = sourceOf(source, r.index);
        // Only the same shape measures the same pixels.
        const bool copy = original && original->func == r.func && original->shapeType == r.shapeType
            && original->rect == r.rect && regionConfigured[size_t(source)][size_t(r.index)];
        if (!copy) {
            qInfo().noquote() << "temperature region" << r.index << "of position" << r.position
                              << "is no copy of a measured region of position" << source << "and has no reading";
            continue;
        }
        readThrough[size_t(r.position)][size_t(r.index)] = int8_t(source);
    }
}

int ThermalCamera::measuredThrough(int position, int index) const
{
    return validRegion(position, index) ? readThrough[size_t(position)][size_t(index)] : -1;
}
