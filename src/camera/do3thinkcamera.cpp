#include "camera/do3thinkcamera.h"

#include "foundation/sysparam.h"

#include <QDebug>
#include <cstring>

std::vector<DvpCameraInfo> gDo3thinkDeviceList;

namespace {
constexpr unsigned kMaxEnumerated = 16;
constexpr int kSerialChars = 64;
} // namespace

Do3thinkCamera::Do3thinkCamera() : StreamingCamera(CameraInfo(), false) {}

Do3thinkCamera::Do3thinkCamera(const CameraInfo &info) : StreamingCamera(info, true), deviceIndex(info.index)
{
    if (info.index >= 0 && size_t(info.index) < gDo3thinkDeviceList.size())
        deviceRecord = gDo3thinkDeviceList[size_t(info.index)];
}

Do3thinkCamera::~Do3thinkCamera()
{
    if (handleOpen)
        release();
}

QList<CameraInfo> Do3thinkCamera::enumerate()
{
    QList<CameraInfo> found;
    unsigned count = 0;
    if (dvpRefresh(&count) != DVP_STATUS_OK) {
        qInfo() << "Do3thinkCamera find camera fail";
        return found;
    }
    count = std::min(count, kMaxEnumerated);
    for (unsigned i = 0; i < count; ++i) {
        DvpCameraInfo record{};
        if (dvpEnum(i, &record) != DVP_STATUS_OK) {
            qInfo() << "Do3thinkCamera Enumerate fail!";
            continue;
        }
        gDo3thinkDeviceList.push_back(record);
        CameraInfo info;
        // The index names the record in gDo3thinkDeviceList; it grows with
        // every enumeration, so the record's own position is used.
        info.index = int(gDo3thinkDeviceList.size()) - 1;
        info.subIndex = -1;
        info.iid = CameraIid::kDo3think;
        info.setSerial(record.serialNumber, kSerialChars - 1);
        found.append(info);
    }
    return found;
}

std::unique_ptr<CameraInterface> Do3thinkCamera::create(const CameraInfo &info)
{
    return std::make_unique<Do3thinkCamera>(info);
}

bool Do3thinkCamera::open()
{
    if (isPrototype())
        return false; // its empty record names no device
    if (handleOpen)
        close();
    char name[sizeof deviceRecord.friendlyName + 1] = {};
    std::memcpy(name, deviceRecord.friendlyName, sizeof deviceRecord.friendlyName);
    dvpHandle handle = 0;
    if (dvpOpenByName(name, DVP_OPEN_NORMAL, &handle) != DVP_STATUS_OK)
        return false;
    sdkHandle = handle;
    handleOpen = true;
    dvpSetGammaState(sdkHandle, true);
    dvpSetContrastState(sdkHandle, true);
    dvpSetSharpnessState(sdkHandle, true);
    dvpSetTargetFormat(sdkHandle, colorMode ? DVP_FORMAT_RGB24 : DVP_FORMAT_MONO8);
    dvpSetConfigString(sdkHandle, "HdrEnable", "false");
    dvpSetAeOperation(sdkHandle, 0);
    // A device that comes back with another size, or a colour wish changed
    // since the first open, is refused (and closed again).
    DvpRegion roi{};
    if (dvpGetRoi(sdkHandle, &roi) != DVP_STATUS_OK || !adoptGeometry(roi.width, roi.height)) {
        close();
        return false;
    }
    savedRoi = roi;
    dvpSetLinkTimeout(sdkHandle, 500);
    dvpRegisterEventCallback(sdkHandle, eventCallback, DVP_EVENT_OFFLINE, this);
    dvpRegisterStreamCallback(sdkHandle, streamCallback, DVP_STREAM_EVENT_PROCESSED, this);
    online = true;
    conversionBuffer.assign(size_t(frameLength), 0);
    return true;
}

void Do3thinkCamera::close()
{
    streamStopped();
    if (handleOpen)
        dvpClose(sdkHandle);
    handleOpen = false;
    sdkHandle = 0;
}

// The SDK gives a closed handle's number to the next device it opens, so a
// closed camera (released, or after a failed reconnect) must not ask the SDK
// about its old handle: it would start or stop another camera's stream.
bool Do3thinkCamera::startGrabbing()
{
    if (!handleOpen)
        return false;
    bool valid = false;
    int state = DVP_STREAM_STOPPED;
    int code = dvpIsValid(sdkHandle, &valid);
    if (code != DVP_STATUS_OK || !valid)
        return streamStartResult(false, code);
    code = dvpGetStreamState(sdkHandle, &state);
    if (code == DVP_STATUS_OK && state == DVP_STREAM_STOPPED)
        code = dvpStart(sdkHandle);
    return streamStartResult(code == DVP_STATUS_OK, code);
}

void Do3thinkCamera::stopGrabbing()
{
    streamStopped();
    if (!handleOpen)
        return;
    bool valid = false;
    int state = DVP_STREAM_STOPPED;
    if (dvpIsValid(sdkHandle, &valid) == DVP_STATUS_OK && valid
        && dvpGetStreamState(sdkHandle, &state) == DVP_STATUS_OK && state == DVP_STREAM_STARTED)
        dvpStop(sdkHandle);
}

int Do3thinkCamera::streamCallback(dvpHandle, int, void *context, DvpFrame *frame, void *data)
{
    if (context && frame && data)
        static_cast<Do3thinkCamera *>(context)->onFrame(*frame, static_cast<const uint8_t *>(data));
    return 0;
}

void Do3thinkCamera::onFrame(const DvpFrame &frame, const uint8_t *data)
{
    if (++skipCounter <= frameRateLevel.load()) {
        streamWatch.frameSkipped();
        return;
    }
    skipCounter = 0;
    const bool colourFrame = frame.format == DVP_FORMAT_RGB24;
    const size_t needed = size_t(pixelCount) * (colourFrame ? 3 : 1);
    // Frames of another size, or shorter than they claim, would be read or
    // written past a buffer.
    if (!frameMatches(frame.width, frame.height)) {
        dropFrame(FrameDrop::WrongSize, frame.width, frame.height, frame.bytes);
        return;
    }
    if (frame.bytes < needed) {
        dropFrame(FrameDrop::ShortFrame, frame.width, frame.height, frame.bytes);
        return;
    }
    storePixels(data, colourFrame, conversionBuffer);
}

int Do3thinkCamera::eventCallback(dvpHandle, int, void *context, int, void *)
{
    if (context)
        static_cast<Do3thinkCamera *>(context)->online = false;
    return 0;
}

void Do3thinkCamera::setExposure(int value)
{
    if (handleOpen)
        dvpSetExposure(sdkHandle, double(value) * 1000);
}

void Do3thinkCamera::setGain(int value)
{
    if (handleOpen)
        dvpSetAnalogGain(sdkHandle, float(value));
}

void Do3thinkCamera::setSharpness(int value)
{
    if (handleOpen)
        dvpSetSharpness(sdkHandle, value);
}

void Do3thinkCamera::setContrast(int value)
{
    if (handleOpen)
        dvpSetContrast(sdkHandle, value);
}

void Do3thinkCamera::setGamma(int value)
{
    if (handleOpen)
        dvpSetGamma(sdkHandle, value);
}

void Do3thinkCamera::setHDR(bool on)
{
    if (handleOpen)
        dvpSetConfigString(sdkHandle, "HdrEnable", on ? "true" : "false");
}

void Do3thinkCamera::setFrameRateLevel(int level)
{
    frameRateLevel = level;
}

void Do3thinkCamera::setTriggerMode(bool on)
{
    if (!handleOpen)
        return;
    triggerModeChanged(on);
    dvpSetTriggerState(sdkHandle, on);
    dvpSetTriggerSource(sdkHandle, DVP_TRIGGER_SOURCE_LINE1);
}

void Do3thinkCamera::loadDefaults(SysParam &params, int camera)
{
    if (!handleOpen || camera < 0 || camera >= SysParam::kCameras)
        return;
    stopGrabbing();
    dvpLoadDefault(sdkHandle);
    dvpSetGammaState(sdkHandle, true);
    dvpSetContrastState(sdkHandle, true);
    dvpSetSharpnessState(sdkHandle, true);
    dvpSetTargetFormat(sdkHandle, bufferColorMode ? DVP_FORMAT_RGB24 : DVP_FORMAT_MONO8);
    dvpSetAeOperation(sdkHandle, 0);
    dvpSetRoi(sdkHandle, savedRoi);
    setHDR(params.autoShading != 0);

    double exposure = 0;
    float gain = 0;
    int sharpness = 0, gamma = 0, contrast = 0;
    if (dvpGetExposure(sdkHandle, &exposure) == DVP_STATUS_OK)
        params.exposeTime[camera] = int(exposure / 1000);
    if (dvpGetAnalogGain(sdkHandle, &gain) == DVP_STATUS_OK)
        params.adjustPlus[camera] = int(gain);
    if (dvpGetSharpness(sdkHandle, &sharpness) == DVP_STATUS_OK)
        params.sharp[camera] = sharpness;
    if (dvpGetGamma(sdkHandle, &gamma) == DVP_STATUS_OK)
        params.gamma[camera] = gamma;
    if (dvpGetContrast(sdkHandle, &contrast) == DVP_STATUS_OK)
        params.contrast[camera] = contrast;
    startGrabbing();
}
