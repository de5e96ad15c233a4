#include "camera/mindcamera.h"

#include "foundation/sysparam.h"

#include <QDebug>
#include <cmath>
#include <cstring>

MindDeviceInfo gMindDeviceList[kMindDeviceSlots];
int gMindDeviceCount = 0;

namespace {
constexpr int kSerialChars = 32;

QString serialOf(const MindDeviceInfo &record)
{
    return QString::fromLatin1(record.serialNumber, int(strnlen(record.serialNumber, kSerialChars)));
}

// Enumerates into gMindDeviceList; returns the number of records.
int refreshDeviceList()
{
    CameraSetSysOption("IpCheck", "repair");
    int count = kMindDeviceSlots;
    if (CameraEnumerateDevice(gMindDeviceList, &count) != CAMERA_STATUS_SUCCESS)
        count = 0;
    gMindDeviceCount = std::max(0, std::min(count, kMindDeviceSlots));
    return gMindDeviceCount;
}

// A setter's scale (0..positions) laid over one of the SDK's integer ranges
// in whole steps; a range narrower than the scale has step 0.
struct ScaleOnRange
{
    int min;
    int max;
    int positions;
    int step() const { return (max - min) / positions; }
    int valueAt(int position) const { return step() * position + min; }
};

ScaleOnRange sharpnessScale(const MindCapability &c) { return {c.sharpnessMin, c.sharpnessMax, 100}; }
ScaleOnRange contrastScale(const MindCapability &c) { return {c.contrastMin, c.contrastMax, 200}; }
ScaleOnRange gammaScale(const MindCapability &c) { return {c.gammaMin, c.gammaMax, 250}; }
} // namespace

MindCamera::MindCamera() : StreamingCamera(CameraInfo(), false) {}

MindCamera::MindCamera(const CameraInfo &info) : StreamingCamera(info, true), deviceIndex(info.index)
{
    if (info.index >= 0 && info.index < gMindDeviceCount)
        deviceRecord = gMindDeviceList[info.index];
}

MindCamera::~MindCamera()
{
    if (sdkHandle > 0)
        release();
}

QList<CameraInfo> MindCamera::enumerate()
{
    QList<CameraInfo> found;
    const int count = refreshDeviceList();
    for (int i = 0; i < count; ++i) {
        CameraInfo info;
        info.index = i;
        info.subIndex = -1;
        info.iid = CameraIid::kMind;
        info.setSerial(gMindDeviceList[i].serialNumber, kSerialChars);
        found.append(info);
    }
    return found;
}

std::unique_ptr<CameraInterface> MindCamera::create(const CameraInfo &info)
{
    return std::make_unique<MindCamera>(info);
}

void MindCamera::setUpResolution()
{
    MindResolution resolution{};
    CameraGetImageResolution(sdkHandle, &resolution);
    resolution.index = MIND_RESOLUTION_CUSTOM;
    resolution.horizontalOffset = 0;
    resolution.verticalOffset = 0;
    resolution.fovWidth = resolution.width = capability.maxWidth;
    resolution.fovHeight = resolution.height = capability.maxHeight;
    CameraSetImageResolution(sdkHandle, &resolution);
}

void MindCamera::setUpOutputFormat()
{
    if (!colorSensor) {
        CameraSetIspOutFormat(sdkHandle, MIND_PIXEL_MONO8);
        CameraSetMonochrome(sdkHandle, false);
    } else if (bufferColorMode) {
        CameraSetMediaType(sdkHandle, MIND_MEDIA_COLOR);
        CameraSetIspOutFormat(sdkHandle, MIND_PIXEL_RGB8);
    } else {
        CameraSetMediaType(sdkHandle, MIND_MEDIA_MONO);
        CameraSetIspOutFormat(sdkHandle, MIND_PIXEL_MONO8);
    }
}

bool MindCamera::open()
{
    if (isPrototype())
        return false; // its empty record names no device
    if (sdkHandle > 0)
        close();
    int handle = 0;
    if (CameraInit(&deviceRecord, -1, -1, &handle) != CAMERA_STATUS_SUCCESS || handle <= 0)
        return false;
    sdkHandle = handle;
    capability = MindCapability{};
    CameraGetCapability(sdkHandle, &capability);
    colorSensor = !capability.monoSensor;
    // The buffers (and the camera view's) follow the first open; a device
    // that comes back otherwise is refused before anything is changed.
    if (!adoptGeometry(capability.maxWidth, capability.maxHeight)) {
        close();
        return false;
    }
    setUpResolution();
    setUpOutputFormat();
    CameraSetConnectionStatusCallback(sdkHandle, connectionCallback, this);
    CameraSetCallbackFunction(sdkHandle, frameCallback, this, nullptr);
    CameraCommonCall(sdkHandle, "set_online_detect_interval(500)", nullptr, 0);
    CameraSetAeState(sdkHandle, false);
    CameraCommonCall(sdkHandle, "set_awdr_enable(false)", nullptr, 0);
    ispBuffer.assign(size_t(pixelCount) * 4, 0);
    conversionBuffer.assign(size_t(frameLength), 0);
    return true;
}

void MindCamera::close()
{
    if (sdkHandle > 0)
        CameraUnInit(sdkHandle);
    // The SDK forgets the callback with the handle; clearing it again on a
    // closed handle is harmless.
    CameraSetCallbackFunction(sdkHandle, nullptr, nullptr, nullptr);
    sdkHandle = 0;
    streamStopped();
}

bool MindCamera::startGrabbing()
{
    if (sdkHandle < 1)
        return false;
    const int code = CameraPlay(sdkHandle);
    return streamStartResult(code == CAMERA_STATUS_SUCCESS, code);
}

void MindCamera::stopGrabbing()
{
    streamStopped();
    if (sdkHandle > 0)
        CameraStop(sdkHandle);
}

bool MindCamera::findDeviceAgain()
{
    const int count = refreshDeviceList();
    int match = -1;
    for (int i = 0; i < count && match < 0; ++i)
        if (serialOf(gMindDeviceList[i]) == deviceName)
            match = i;
    if (match < 0)
        return false;
    deviceRecord = gMindDeviceList[match];
    return true;
}

void MindCamera::frameCallback(int, unsigned char *raw, MindFrameHead *head, void *context)
{
    if (!raw || !head || !context)
        return;
    static_cast<MindCamera *>(context)->onFrame(raw, *head);
}

void MindCamera::onFrame(unsigned char *raw, MindFrameHead &head)
{
    // The processor writes width x height pixels of up to 3 bytes into
    // ispBuffer: a frame of another size would overrun it.
    if (!frameMatches(head.width, head.height)) {
        dropFrame(FrameDrop::WrongSize, head.width, head.height, head.bytes);
        return;
    }
    if (CameraImageProcess(sdkHandle, raw, ispBuffer.data(), &head) != CAMERA_STATUS_SUCCESS) {
        dropFrame(FrameDrop::ProcessingFailed, head.width, head.height, head.bytes);
        return;
    }
    // The head names the sensor's raw format, not the processor's output:
    // the output format is the one setUpOutputFormat chose.
    storePixels(ispBuffer.data(), colorSensor && bufferColorMode, conversionBuffer);
}

void MindCamera::connectionCallback(int, unsigned message, unsigned, void *context)
{
    if (!context)
        return;
    auto *camera = static_cast<MindCamera *>(context);
    if (message == MIND_CONNECTION_LOST)
        camera->online = false;
    else if (message == MIND_CONNECTION_RESTORED)
        camera->online = true;
}

QJsonObject MindCamera::autoAdjust(bool on)
{
    QJsonObject result;
    if (sdkHandle < 1)
        return result;
    if (on) {
        CameraSetAeState(sdkHandle, true);
        CameraSetAeTarget(sdkHandle, 120);
        CameraSetAeExposureRange(sdkHandle, 0, 100000);
        CameraSetAntiFlick(sdkHandle, true);
        return result;
    }
    CameraSetAeState(sdkHandle, false);
    double exposure = 0;
    int gain = 0;
    CameraGetExposureTime(sdkHandle, &exposure);
    CameraGetAnalogGain(sdkHandle, &gain);
    result.insert("ExposureTime", exposure);
    result.insert("Gain", gain);
    return result;
}

void MindCamera::setExposure(int value)
{
    if (sdkHandle > 0)
        CameraSetExposureTime(sdkHandle, double(value) * 1000);
}

void MindCamera::setGain(int value)
{
    int min = 0, max = 0;
    if (sdkHandle < 1 || CameraGetAeAnalogGainRange(sdkHandle, &min, &max) != CAMERA_STATUS_SUCCESS)
        return;
    CameraSetAnalogGain(sdkHandle, int((max - min) * 0.015625 * value + min));
}

void MindCamera::setSharpness(int value)
{
    if (sdkHandle > 0)
        CameraSetSharpness(sdkHandle, sharpnessScale(capability).valueAt(value));
}

void MindCamera::setContrast(int value)
{
    if (sdkHandle > 0)
        CameraSetContrast(sdkHandle, contrastScale(capability).valueAt(value));
}

void MindCamera::setGamma(int value)
{
    if (sdkHandle > 0)
        CameraSetGamma(sdkHandle, gammaScale(capability).valueAt(value));
}

void MindCamera::setHDR(bool on)
{
    if (sdkHandle > 0)
        CameraCommonCall(sdkHandle, on ? "set_awdr_enable(true)" : "set_awdr_enable(false)", nullptr, 0);
}

void MindCamera::onceWhiteBalance()
{
    if (sdkHandle > 0)
        CameraSetOnceWB(sdkHandle);
}

void MindCamera::setMirror(bool horizontal, bool vertical)
{
    if (sdkHandle < 1)
        return;
    CameraSetMirror(sdkHandle, MIND_MIRROR_HORIZONTAL, horizontal);
    CameraSetMirror(sdkHandle, MIND_MIRROR_VERTICAL, vertical);
}

void MindCamera::setFrameRateLevel(int level)
{
    if (sdkHandle > 0)
        CameraSetFrameSpeed(sdkHandle, bufferColorMode ? level + 1 : level);
}

void MindCamera::setTriggerMode(bool on)
{
    if (sdkHandle < 1)
        return;
    triggerModeChanged(on);
    CameraSetTriggerMode(sdkHandle, on ? MIND_TRIGGER_EXTERNAL : MIND_TRIGGER_CONTINUOUS);
}

void MindCamera::loadDefaults(SysParam &params, int camera)
{
    if (sdkHandle < 1 || camera < 0 || camera >= SysParam::kCameras)
        return;
    stopGrabbing();
    CameraLoadParameter(sdkHandle, MIND_PARAMETER_FACTORY);
    setUpResolution();
    if (colorSensor) {
        CameraSetWbMode(sdkHandle, false);
        setUpOutputFormat();
    } else {
        CameraSetIspOutFormat(sdkHandle, MIND_PIXEL_MONO8);
        CameraSetMonochrome(sdkHandle, false);
    }
    CameraSetAeState(sdkHandle, params.autoExposure != 0);
    CameraSetMirror(sdkHandle, MIND_MIRROR_HORIZONTAL, false);
    CameraSetMirror(sdkHandle, MIND_MIRROR_VERTICAL, false);
    CameraSetFrameSpeed(sdkHandle, 0);

    double exposure = 0;
    int gain = 0, gainMin = 0, gainMax = 0, sharpness = 0, contrast = 0, gamma = 0;
    if (CameraGetExposureTime(sdkHandle, &exposure) == CAMERA_STATUS_SUCCESS)
        params.exposeTime[camera] = int(exposure / 1000);
    if (CameraGetAnalogGain(sdkHandle, &gain) == CAMERA_STATUS_SUCCESS
        && CameraGetAeAnalogGainRange(sdkHandle, &gainMin, &gainMax) == CAMERA_STATUS_SUCCESS)
        params.adjustPlus[camera] = scalePosition(gain, gainMin, (gainMax - gainMin) * 0.015625);
    const ScaleOnRange sharpnessRange = sharpnessScale(capability);
    const ScaleOnRange contrastRange = contrastScale(capability);
    const ScaleOnRange gammaRange = gammaScale(capability);
    if (CameraGetSharpness(sdkHandle, &sharpness) == CAMERA_STATUS_SUCCESS)
        params.sharp[camera] = scalePosition(sharpness, sharpnessRange.min, sharpnessRange.step());
    if (CameraGetContrast(sdkHandle, &contrast) == CAMERA_STATUS_SUCCESS)
        params.contrast[camera] = scalePosition(contrast, contrastRange.min, contrastRange.step());
    if (CameraGetGamma(sdkHandle, &gamma) == CAMERA_STATUS_SUCCESS)
        params.gamma[camera] = scalePosition(gamma, gammaRange.min, gammaRange.step());
    setFrameRateLevel(params.grabSpeed);
    startGrabbing();
}
