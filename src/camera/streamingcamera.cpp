#include "camera/streamingcamera.h"

#include "camera/framehandout.h"
#include "foundation/imageconvert.h"

#include <QDebug>
#include <cmath>
#include <cstdint>
#include <cstring>

StreamingCamera::StreamingCamera(const CameraInfo &info, bool withMutex)
    : cameraInfo(info), deviceName(QString::fromLatin1(info.serial))
{
    if (withMutex)
        frameMutex = std::make_unique<std::mutex>();
}

StreamingCamera::~StreamingCamera() = default;

void StreamingCamera::size(int &width, int &height) const
{
    width = frameWidth;
    height = frameHeight;
}

void StreamingCamera::release()
{
    stopGrabbing();
    close();
}

bool StreamingCamera::grabFrame(unsigned char *destination)
{
    if (!frameMutex || !destination)
        return false;
    return FrameHandout::takeNewest(*frameMutex, newFrame, outputBuffer, destination);
}

bool StreamingCamera::framesSinceLastCall(int &n)
{
    n = FrameHandout::countSinceLastCall(frameMutex.get(), frameCount, lastFrameCount);
    return n != 0;
}

bool StreamingCamera::adoptGeometry(int width, int height)
{
    if (!frameMutex)
        return false; // a prototype is never opened
    if (width <= 0 || height <= 0 || int64_t(width) * height > INT32_MAX / 4) {
        if (refusedGeometryLog.allow(streamWatch.now()))
            qInfo() << "camera" << deviceName << "reports no frame size";
        return false;
    }
    if (geometryFixed && (width != frameWidth || height != frameHeight || colorMode != bufferColorMode)) {
        // The view retries every second for as long as the device stays so.
        if (refusedGeometryLog.allow(streamWatch.now()))
            qInfo().noquote() << QString("camera %1 came back as %2 x %3 %4, opened as %5 x %6 %7")
                                     .arg(deviceName)
                                     .arg(width)
                                     .arg(height)
                                     .arg(colorMode ? "colour" : "grey")
                                     .arg(frameWidth)
                                     .arg(frameHeight)
                                     .arg(bufferColorMode ? "colour" : "grey");
        return false;
    }
    std::lock_guard<std::mutex> lock(*frameMutex);
    frameWidth = width;
    frameHeight = height;
    pixelCount = width * height;
    bufferColorMode = colorMode;
    frameLength = bufferColorMode ? pixelCount * 4 : pixelCount;
    outputBuffer.assign(size_t(frameLength), 0);
    newFrame = false;
    geometryFixed = true;
    refusedGeometryLog.reset();
    return true;
}

void StreamingCamera::storeFrameLocked(const uint8_t *source)
{
    std::memcpy(outputBuffer.data(), source, outputBuffer.size());
    frameStoredLocked();
}

void StreamingCamera::frameStoredLocked()
{
    ++frameCount;
    newFrame = true;
    streamWatch.frameUsed();
}

void StreamingCamera::dropFrame(FrameDrop reason, int width, int height, size_t bytes)
{
    if (!streamWatch.frameDropped(reason))
        return;
    qInfo().noquote() << QString("camera %1 drops frames (%2): %3 x %4, %5 bytes; opened as %6 x %7 %8")
                             .arg(deviceName)
                             .arg(frameDropText(reason))
                             .arg(width)
                             .arg(height)
                             .arg(qulonglong(bytes))
                             .arg(frameWidth)
                             .arg(frameHeight)
                             .arg(bufferColorMode ? "colour" : "grey");
}

bool StreamingCamera::streamStartResult(bool started, int code)
{
    if (started) {
        startFailureLog.reset();
        streamWatch.started();
        return true;
    }
    streamWatch.startFailed();
    if (startFailureLog.allow(streamWatch.now()))
        qInfo().noquote() << QString("camera %1 start grabbing failed : %2")
                                 .arg(deviceName)
                                 .arg(uint32_t(code), 8, 16, QChar('0'));
    return false;
}

namespace {
QString lossText(StreamWatch::Health health)
{
    switch (health) {
    case StreamWatch::Health::Silent:
        return QString("no usable frame for %1 ms").arg(StreamWatch::kStallMs);
    case StreamWatch::Health::Unusable:
        return QString("%1 frames in a row unusable").arg(StreamWatch::kDropRun);
    case StreamWatch::Health::NotStarted:
        return "the stream did not start";
    case StreamWatch::Health::Healthy:
        break;
    }
    return QString();
}
} // namespace

bool StreamingCamera::isOnline() const
{
    if (!online.load())
        return false;
    bool becameLost = false;
    const StreamWatch::Health health = streamWatch.check(becameLost);
    if (health == StreamWatch::Health::Healthy)
        return true;
    if (becameLost && lossLog.allow(streamWatch.now()))
        qInfo().noquote() << QString("camera %1 lost: %2")
                                 .arg(deviceName)
                                 .arg(lossText(health));
    return false;
}

void StreamingCamera::storeFrame(const uint8_t *source)
{
    std::lock_guard<std::mutex> lock(*frameMutex);
    storeFrameLocked(source);
}

void StreamingCamera::storePixels(const uint8_t *pixels, bool rgbPixels, std::vector<uint8_t> &conversion)
{
    if (!bufferColorMode) {
        if (rgbPixels)
            dropFrame(FrameDrop::WrongFormat, frameWidth, frameHeight, size_t(pixelCount) * 3);
        else
            storeFrame(pixels);
        return;
    }
    if (conversion.size() != size_t(frameLength)) {
        dropFrame(FrameDrop::ProcessingFailed, frameWidth, frameHeight, conversion.size());
        return;
    }
    if (rgbPixels)
        rgb24ToRgb32(conversion.data(), pixels, frameWidth, frameHeight);
    else
        grayToRgb32(pixels, reinterpret_cast<uint32_t *>(conversion.data()), frameWidth, frameHeight);
    storeFrame(conversion.data());
}

bool StreamingCamera::reconnect()
{
    online = false;
    if (!findDeviceAgain())
        return false;
    // Streaming is asked for also after a failed open; online only when
    // both succeed.
    const bool opened = open();
    const bool grabbing = startGrabbing();
    online = opened && grabbing;
    return online;
}

int StreamingCamera::scalePosition(double value, double min, double step)
{
    if (step == 0 || !std::isfinite(step))
        return 0;
    return int((value - min) / step);
}
