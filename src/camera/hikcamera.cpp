#include "camera/hikcamera.h"

#include "foundation/globals.h"
#include "foundation/imageconvert.h"
#include "foundation/sysparam.h"

#include <QDebug>
#include <algorithm>
#include <cstring>

std::vector<MvDeviceInfo *> gHikDeviceList;

namespace {
constexpr unsigned kLayerMask = MV_GIGE_DEVICE | MV_USB_DEVICE;
constexpr int kSerialChars = 16;
constexpr int kMinMatchedSerial = 9;

QString hexCode(int code)
{
    return QString("%1").arg(uint32_t(code), 8, 16, QChar('0'));
}

// The records of this make that the SDK finds now, in its order; false when
// the enumeration fails.
bool findOwnMake(std::vector<MvDeviceInfo *> &records)
{
    records.clear();
    MvDeviceInfoList list{};
    if (MV_CC_EnumDevices(kLayerMask, &list) != MV_OK)
        return false;
    const unsigned count = std::min<unsigned>(list.deviceCount, MV_MAX_DEVICE_NUM);
    for (unsigned i = 0; i < count; ++i)
        if (list.devices[i] && HikCamera::isOwnMake(*list.devices[i]))
            records.push_back(list.devices[i]);
    return true;
}
} // namespace

HikCamera::HikCamera() : StreamingCamera(CameraInfo(), false) {}

HikCamera::HikCamera(const CameraInfo &info) : StreamingCamera(info, true)
{
    for (MvDeviceInfo *record : gHikDeviceList)
        if (deviceName.size() >= kMinMatchedSerial && deviceName == serialOf(*record))
            deviceRecord = record;
}

HikCamera::~HikCamera()
{
    if (sdkHandle)
        release();
}

bool HikCamera::isOwnMake(const MvDeviceInfo &record)
{
    const char *name = record.gigeInfo.manufacturerName;
    const std::string maker(name, strnlen(name, sizeof record.gigeInfo.manufacturerName));
    return maker.find("Hik") != std::string::npos || maker.find("GEV") != std::string::npos;
}

QString HikCamera::serialOf(const MvDeviceInfo &record)
{
    const char *serial = record.gigeInfo.serialNumber;
    return QString::fromLatin1(serial, int(strnlen(serial, kSerialChars)));
}

QList<CameraInfo> HikCamera::enumerate()
{
    QList<CameraInfo> found;
    if (!findOwnMake(gHikDeviceList))
        return found;
    for (size_t j = 0; j < gHikDeviceList.size(); ++j) {
        CameraInfo info;
        info.index = int(j);
        info.subIndex = -1;
        info.iid = CameraIid::kHik;
        info.setSerial(gHikDeviceList[j]->gigeInfo.serialNumber, kSerialChars);
        found.append(info);
    }
    return found;
}

std::unique_ptr<CameraInterface> HikCamera::create(const CameraInfo &info)
{
    return std::make_unique<HikCamera>(info);
}

bool HikCamera::openRecord(MvDeviceInfo *record)
{
    void *handle = nullptr;
    if (MV_CC_CreateHandle(&handle, record) != MV_OK)
        return false;
    const int code = MV_CC_OpenDevice(handle, MV_ACCESS_EXCLUSIVE, 0);
    if (code != MV_OK) {
        qInfo().noquote() << QString("camera open error : %1").arg(hexCode(code));
        MV_CC_DestroyHandle(handle);
        return false;
    }
    sdkHandle = handle;
    return true;
}

bool HikCamera::open()
{
    // Without a record the search below would open (and load the user set
    // of) whatever device is free.
    if (isPrototype())
        return false;
    if (sdkHandle)
        close();
    if (deviceRecord) {
        if (!openRecord(deviceRecord))
            return false;
    } else {
        for (MvDeviceInfo *record : gHikDeviceList) {
            if (openRecord(record)) {
                deviceRecord = record;
                deviceName = serialOf(*record);
                break;
            }
        }
        if (!sdkHandle)
            return false;
    }
    MV_CC_RegisterImageCallBack(sdkHandle, imageCallback, this);
    MV_CC_RegisterExceptionCallBack(sdkHandle, exceptionCallback, this);

    MvStringValue model{};
    MV_CC_GetStringValue(sdkHandle, "DeviceModelName", &model);
    const size_t modelLength = strnlen(model.current, sizeof model.current);
    colorSensor = !(modelLength > 0 && model.current[modelLength - 1] == 'M');

    MV_CC_SetEnumValue(sdkHandle, "UserSetSelector", 0);
    MV_CC_SetCommandValue(sdkHandle, "UserSetLoad");
    MV_CC_SetBoolValue(sdkHandle, "SharpnessEnable", true);
    MV_CC_SetBoolValue(sdkHandle, "GammaEnable", true);
    MV_CC_SetIntValue(sdkHandle, "GevHeartbeatTimeout", 1000);

    // Only now: the user set just loaded may carry another region, and the
    // buffers must fit the frames the device will send.
    MvIntValue width{}, height{};
    MV_CC_GetIntValue(sdkHandle, "Width", &width);
    MV_CC_GetIntValue(sdkHandle, "Height", &height);

    if (!adoptGeometry(int(width.current), int(height.current))) {
        close();
        return false;
    }
    conversionBuffer.assign(size_t(frameLength), 0);
    return true;
}

void HikCamera::close()
{
    streamStopped();
    if (!sdkHandle)
        return;
    MV_CC_CloseDevice(sdkHandle);
    MV_CC_DestroyHandle(sdkHandle);
    sdkHandle = nullptr;
}

bool HikCamera::startGrabbing()
{
    if (!sdkHandle)
        return false;
    const int code = MV_CC_StartGrabbing(sdkHandle);
    return streamStartResult(code == MV_OK, code);
}

void HikCamera::stopGrabbing()
{
    streamStopped();
    if (sdkHandle)
        MV_CC_StopGrabbing(sdkHandle);
}

bool HikCamera::findDeviceAgain()
{
    // Not into gHikDeviceList: that holds the last enumeration, which the
    // other cameras' create and open go by.
    std::vector<MvDeviceInfo *> records;
    if (!findOwnMake(records))
        return false;
    for (MvDeviceInfo *record : records) {
        if (serialOf(*record) == deviceName) {
            deviceRecord = record;
            return true;
        }
    }
    return false;
}

void HikCamera::imageCallback(unsigned char *data, MvFrameInfo *info, void *user)
{
    if (!data || !info || !user)
        return;
    static_cast<HikCamera *>(user)->onFrame(data, *info);
}

void HikCamera::onFrame(const unsigned char *data, const MvFrameInfo &info)
{
    // A frame of another size than the one opened would not fit the buffers
    // (nor the camera view's); a real sensor changes size only through us.
    // One shorter than its size (a transfer cut short, or empty) would leave
    // the tail of an older frame in the output; a longer one is cut.
    if (!frameMatches(info.width, info.height)) {
        dropFrame(FrameDrop::WrongSize, info.width, info.height, info.frameLength);
        return;
    }
    if (info.frameLength < unsigned(pixelCount)) {
        dropFrame(FrameDrop::ShortFrame, info.width, info.height, info.frameLength);
        return;
    }
    if (info.pixelType == MV_PIXEL_MONO8) {
        // Grey as it is; in colour mode (a mono sensor) spread over b, g, r.
        storePixels(data, false, conversionBuffer);
        return;
    }
    // Any other format goes through the SDK's conversion: to RGB8 in colour
    // mode; in grey mode to grey, as its bytes copied would be a picture of
    // mixed channels. The conversion writes its own buffer, so a failed one
    // leaves the stored frame whole.
    std::unique_lock<std::mutex> lock(*frameMutex);
    rgbConvertRequest = MvPixelConvertParam{};
    rgbConvertRequest.width = static_cast<unsigned short>(frameWidth);
    rgbConvertRequest.height = static_cast<unsigned short>(frameHeight);
    rgbConvertRequest.srcPixelType = info.pixelType;
    rgbConvertRequest.srcData = data;
    rgbConvertRequest.srcDataLength = info.frameLength;
    rgbConvertRequest.dstPixelType = bufferColorMode ? MV_PIXEL_RGB8 : MV_PIXEL_MONO8;
    rgbConvertRequest.dstBuffer = conversionBuffer.data();
    rgbConvertRequest.dstBufferSize = unsigned(conversionBuffer.size());
    if (MV_CC_ConvertPixelType(sdkHandle, &rgbConvertRequest) != MV_OK) {
        lock.unlock();
        dropFrame(FrameDrop::ProcessingFailed, info.width, info.height, info.frameLength);
        return;
    }
    if (!bufferColorMode) {
        storeFrameLocked(conversionBuffer.data());
        return;
    }
    rgb24ToRgb32(outputBuffer.data(), conversionBuffer.data(), frameWidth, frameHeight);
    frameStoredLocked();
}

void HikCamera::exceptionCallback(unsigned messageType, void *user)
{
    if (messageType != MV_EXCEPTION_DEV_DISCONNECT || !user)
        return;
    auto *camera = static_cast<HikCamera *>(user);
    camera->online = false;
    qInfo().noquote() << QString("camera %1 disconnect").arg(camera->deviceName);
}

void HikCamera::setExposure(int value)
{
    if (sdkHandle)
        MV_CC_SetFloatValue(sdkHandle, "ExposureTime", float(value * 1000));
}

void HikCamera::setGain(int value)
{
    MvFloatValue gain{};
    if (!sdkHandle || MV_CC_GetGain(sdkHandle, &gain) != MV_OK)
        return;
    MV_CC_SetEnumValue(sdkHandle, "GainAuto", 0);
    MV_CC_SetFloatValue(sdkHandle, "Gain", gain.min + (gain.max - gain.min) * 0.015625f * float(value));
}

void HikCamera::setSharpness(int value)
{
    MvIntValue sharpness{};
    if (!sdkHandle || MV_CC_GetSharpness(sdkHandle, &sharpness) != MV_OK)
        return;
    const float step = float((sharpness.max - sharpness.min) / 100.0);
    MV_CC_SetIntValue(sdkHandle, "Sharpness", int64_t(step * float(value) + float(sharpness.min)));
}

void HikCamera::setGamma(int value)
{
    MvFloatValue gamma{};
    if (!sdkHandle || MV_CC_GetGamma(sdkHandle, &gamma) != MV_OK)
        return;
    MV_CC_SetFloatValue(sdkHandle, "Gamma", gamma.min + (gamma.max - gamma.min) / 250.0f * float(value));
}

void HikCamera::setTriggerMode(bool on)
{
    if (!sdkHandle)
        return;
    triggerModeChanged(on);
    if (on) {
        MV_CC_SetEnumValue(sdkHandle, "TriggerMode", 1);
        MV_CC_SetEnumValue(sdkHandle, "TriggerSource", 0);
    } else {
        MV_CC_SetEnumValue(sdkHandle, "TriggerMode", 0);
    }
}

void HikCamera::setFrameRateLevel(int level)
{
    MvFloatValue rate{};
    if (!sdkHandle || MV_CC_GetFloatValue(sdkHandle, "AcquisitionFrameRate", &rate) != MV_OK)
        return;
    if (gFrameRateFactors.empty())
        return;
    level = std::max(0, std::min(level, int(gFrameRateFactors.size()) - 1));
    MV_CC_SetFloatValue(sdkHandle, "AcquisitionFrameRate", gFrameRateFactors[size_t(level)] * rate.max);
}

void HikCamera::loadDefaults(SysParam &params, int camera)
{
    if (!sdkHandle || camera < 0 || camera >= SysParam::kCameras)
        return;
    stopGrabbing();
    MV_CC_SetEnumValue(sdkHandle, "UserSetSelector", 0);
    MV_CC_SetCommandValue(sdkHandle, "UserSetLoad");
    MV_CC_SetEnumValue(sdkHandle, "PixelFormat",
                       colorSensor && bufferColorMode ? MV_PIXEL_BAYER_RG8 : MV_PIXEL_MONO8);
    startGrabbing();

    MvFloatValue exposure{}, gain{}, gamma{};
    MvIntValue sharpness{};
    if (MV_CC_GetExposureTime(sdkHandle, &exposure) == MV_OK)
        params.exposeTime[camera] = int(exposure.current / 1000);
    if (MV_CC_GetGain(sdkHandle, &gain) == MV_OK)
        params.adjustPlus[camera] = scalePosition(gain.current, gain.min, (double(gain.max) - gain.min) / 64);
    if (MV_CC_GetSharpness(sdkHandle, &sharpness) == MV_OK)
        params.sharp[camera] = scalePosition(double(sharpness.current), double(sharpness.min),
                                             (double(sharpness.max) - double(sharpness.min)) / 100);
    if (MV_CC_GetGamma(sdkHandle, &gamma) == MV_OK)
        params.gamma[camera] = scalePosition(gamma.current, gamma.min, (double(gamma.max) - gamma.min) / 250);
}
