// The machine-vision SDK stand-in over camsim virtual devices.
#include "platform/mvsdk/mvcameracontrol.h"
#include "platform/mvsdk/mvstandin.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string>

namespace {

struct Handle
{
    std::shared_ptr<camsim::Device> device;
    bool open = false;
    uint64_t session = 0;
};

std::mutex gMutex; // guards the three containers below
std::set<Handle *> gHandles;
// Device records are handed out by pointer and must outlive every list the
// driver keeps, so they are never freed.
std::deque<MvDeviceInfo> gRecordStore;
std::vector<std::pair<std::weak_ptr<camsim::Device>, MvDeviceInfo *>> gRecords;

void initialiseDevice(camsim::Device &device)
{
    const bool color = device.model().colorSensor;
    device.defineFeature("ExposureTime", 10000, 15, 1000000);
    device.defineFeature("Gain", 0, 0, 16);
    device.defineFeature("Gamma", 1, 0, 4);
    device.defineFeature("Sharpness", 0, 0, 100);
    device.defineFeature("AcquisitionFrameRate", 30, 0, 60);
    device.defineFeature("PixelFormat", color ? MV_PIXEL_BAYER_RG8 : MV_PIXEL_MONO8, 0, 0);
    for (const char *name : {"TriggerMode", "TriggerSource", "GainAuto", "UserSetSelector",
                             "SharpnessEnable", "GammaEnable", "GevHeartbeatTimeout"})
        device.defineFeature(name, 0, 0, 0);
    device.setOutputLayout(color ? camsim::PixelLayout::BayerRg8 : camsim::PixelLayout::Mono8);
}

MvDeviceInfo *recordFor(const std::shared_ptr<camsim::Device> &device)
{
    for (auto &entry : gRecords)
        if (entry.first.lock() == device)
            return entry.second;
    const camsim::DeviceModel model = device->model();
    gRecordStore.emplace_back();
    MvDeviceInfo *record = &gRecordStore.back();
    std::memset(record, 0, sizeof *record);
    record->layerType = MV_GIGE_DEVICE;
    camsim::copyText(record->gigeInfo.manufacturerName, sizeof record->gigeInfo.manufacturerName, model.vendor);
    camsim::copyText(record->gigeInfo.modelName, sizeof record->gigeInfo.modelName, model.modelName);
    camsim::copyText(record->gigeInfo.serialNumber, sizeof record->gigeInfo.serialNumber, model.serial);
    gRecords.emplace_back(device, record);
    return record;
}

Handle *liveHandle(void *handle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto *h = static_cast<Handle *>(handle);
    return gHandles.count(h) ? h : nullptr;
}

// A handle whose device is open and present, or null.
Handle *openHandle(void *handle)
{
    Handle *h = liveHandle(handle);
    if (!h || !h->open || !h->device->sessionActive(h->session))
        return nullptr;
    return h;
}

camsim::PixelLayout layoutOf(unsigned pixelType, bool *known)
{
    *known = true;
    switch (pixelType) {
    case MV_PIXEL_MONO8:
        return camsim::PixelLayout::Mono8;
    case MV_PIXEL_BAYER_RG8:
        return camsim::PixelLayout::BayerRg8;
    case MV_PIXEL_RGB8:
        return camsim::PixelLayout::Rgb8;
    default:
        *known = false;
        return camsim::PixelLayout::Mono8;
    }
}

MvPixelType pixelTypeOf(camsim::PixelLayout layout)
{
    switch (layout) {
    case camsim::PixelLayout::Mono8:
        return MV_PIXEL_MONO8;
    case camsim::PixelLayout::BayerRg8:
        return MV_PIXEL_BAYER_RG8;
    case camsim::PixelLayout::Rgb8:
        return MV_PIXEL_RGB8;
    }
    return MV_PIXEL_UNDEFINED;
}

void applyPixelFormat(camsim::Device &device)
{
    bool known = false;
    const auto layout = layoutOf(unsigned(device.feature("PixelFormat")), &known);
    if (known)
        device.setOutputLayout(layout);
}

int getFloat(void *handle, const char *key, MvFloatValue *value)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!key || !value)
        return MV_E_PARAMETER;
    if (!h->device->hasFeature(key))
        return MV_E_SUPPORT;
    const camsim::Feature f = h->device->featureInfo(key);
    value->current = float(f.value);
    value->max = float(f.max);
    value->min = float(f.min);
    return MV_OK;
}

int setNumber(void *handle, const char *key, double value)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!key)
        return MV_E_PARAMETER;
    if (!h->device->setFeature(key, value))
        return MV_E_SUPPORT;
    if (std::strcmp(key, "PixelFormat") == 0)
        applyPixelFormat(*h->device);
    return MV_OK;
}

} // namespace

namespace mvsim {
camsim::Bus &bus()
{
    static camsim::Bus instance(initialiseDevice);
    return instance;
}

int openHandleCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return int(std::count_if(gHandles.begin(), gHandles.end(), [](Handle *h) { return h->open; }));
}
} // namespace mvsim

int MV_CC_EnumDevices(unsigned layerMask, MvDeviceInfoList *list)
{
    if (!list)
        return MV_E_PARAMETER;
    std::memset(list, 0, sizeof *list);
    if ((layerMask & (MV_GIGE_DEVICE | MV_USB_DEVICE)) == 0)
        return MV_OK;
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto &device : mvsim::bus().devices()) {
        if (!device->present() || list->deviceCount >= MV_MAX_DEVICE_NUM)
            continue;
        list->devices[list->deviceCount++] = recordFor(device);
    }
    return MV_OK;
}

int MV_CC_CreateHandle(void **handle, const MvDeviceInfo *record)
{
    if (!handle || !record)
        return MV_E_PARAMETER;
    std::shared_ptr<camsim::Device> device;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto &entry : gRecords)
            if (entry.second == record)
                device = entry.first.lock();
    }
    if (!device)
        return MV_E_NO_DEVICE;
    if (device->takeHandleFailure())
        return MV_E_RESOURCE;
    auto *h = new Handle;
    h->device = device;
    std::lock_guard<std::mutex> lock(gMutex);
    gHandles.insert(h);
    *handle = h;
    return MV_OK;
}

int MV_CC_DestroyHandle(void *handle)
{
    Handle *h = liveHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (h->open)
        h->device->closeSession(h->session);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gHandles.erase(h);
    }
    delete h;
    return MV_OK;
}

int MV_CC_OpenDevice(void *handle, unsigned accessMode, unsigned short)
{
    Handle *h = liveHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (h->open)
        return MV_OK;
    if (accessMode != MV_ACCESS_EXCLUSIVE)
        return MV_E_PARAMETER;
    if (!h->device->present())
        return MV_E_NO_DEVICE;
    h->session = h->device->openSession();
    if (!h->session)
        return MV_E_ACCESS_DENIED;
    h->open = true;
    return MV_OK;
}

int MV_CC_CloseDevice(void *handle)
{
    Handle *h = liveHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (h->open)
        h->device->closeSession(h->session);
    h->open = false;
    return MV_OK;
}

int MV_CC_RegisterImageCallBack(void *handle, MvImageCallback callback, void *user)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!callback) {
        h->device->setFrameSink(nullptr);
        return MV_OK;
    }
    h->device->setFrameSink([callback, user](const camsim::Frame &frame) {
        MvFrameInfo info{};
        info.width = static_cast<unsigned short>(frame.width);
        info.height = static_cast<unsigned short>(frame.height);
        info.pixelType = pixelTypeOf(frame.layout);
        info.frameNumber = static_cast<unsigned>(frame.number);
        info.frameLength = static_cast<unsigned>(frame.data.size());
        callback(const_cast<unsigned char *>(frame.data.data()), &info, user);
    });
    return MV_OK;
}

int MV_CC_RegisterExceptionCallBack(void *handle, MvExceptionCallback callback, void *user)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!callback)
        h->device->setLossSink(nullptr);
    else
        h->device->setLossSink([callback, user] { callback(MV_EXCEPTION_DEV_DISCONNECT, user); });
    return MV_OK;
}

int MV_CC_GetStringValue(void *handle, const char *key, MvStringValue *value)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!key || !value)
        return MV_E_PARAMETER;
    if (std::strcmp(key, "DeviceModelName") != 0)
        return MV_E_SUPPORT;
    camsim::copyText(value->current, sizeof value->current - 1, h->device->model().modelName);
    value->current[sizeof value->current - 1] = 0;
    return MV_OK;
}

int MV_CC_GetIntValue(void *handle, const char *key, MvIntValue *value)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!key || !value)
        return MV_E_PARAMETER;
    const camsim::DeviceModel model = h->device->model();
    if (std::strcmp(key, "Width") == 0 || std::strcmp(key, "Height") == 0) {
        const int size = key[0] == 'W' ? model.width : model.height;
        *value = MvIntValue{size, size, size, 1};
        return MV_OK;
    }
    if (!h->device->hasFeature(key))
        return MV_E_SUPPORT;
    const camsim::Feature f = h->device->featureInfo(key);
    *value = MvIntValue{int64_t(f.value), int64_t(f.max), int64_t(f.min), 1};
    return MV_OK;
}

int MV_CC_SetIntValue(void *handle, const char *key, int64_t value)
{
    return setNumber(handle, key, double(value));
}

int MV_CC_SetEnumValue(void *handle, const char *key, unsigned value)
{
    return setNumber(handle, key, double(value));
}

int MV_CC_SetCommandValue(void *handle, const char *key)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    if (!key || std::strcmp(key, "UserSetLoad") != 0)
        return MV_E_SUPPORT;
    h->device->loadFactoryFeatures();
    applyPixelFormat(*h->device);
    // A user set may carry its own region: the size changes with it.
    if (h->device->hasFeature("Width") && h->device->hasFeature("Height"))
        h->device->setSize(int(h->device->feature("Width")), int(h->device->feature("Height")));
    h->device->recordCommand(key);
    return MV_OK;
}

int MV_CC_SetBoolValue(void *handle, const char *key, bool value)
{
    return setNumber(handle, key, value ? 1 : 0);
}

int MV_CC_SetFloatValue(void *handle, const char *key, float value)
{
    return setNumber(handle, key, double(value));
}

int MV_CC_GetFloatValue(void *handle, const char *key, MvFloatValue *value)
{
    return getFloat(handle, key, value);
}

int MV_CC_GetExposureTime(void *handle, MvFloatValue *value)
{
    return getFloat(handle, "ExposureTime", value);
}

int MV_CC_GetGain(void *handle, MvFloatValue *value)
{
    return getFloat(handle, "Gain", value);
}

int MV_CC_GetGamma(void *handle, MvFloatValue *value)
{
    return getFloat(handle, "Gamma", value);
}

int MV_CC_GetSharpness(void *handle, MvIntValue *value)
{
    return MV_CC_GetIntValue(handle, "Sharpness", value);
}

int MV_CC_ConvertPixelType(void *handle, MvPixelConvertParam *param)
{
    if (!liveHandle(handle))
        return MV_E_HANDLE;
    if (!param)
        return MV_E_PARAMETER;
    bool sourceKnown = false, destinationKnown = false;
    const auto source = layoutOf(param->srcPixelType, &sourceKnown);
    const auto destination = layoutOf(param->dstPixelType, &destinationKnown);
    if (!sourceKnown || !destinationKnown || destination == camsim::PixelLayout::BayerRg8)
        return MV_E_SUPPORT;
    if (!camsim::convertFrame(param->srcData, param->srcDataLength, param->width, param->height, source,
                              param->dstBuffer, param->dstBufferSize, destination))
        return MV_E_PARAMETER;
    param->dstLength = unsigned(param->width) * param->height * camsim::bytesPerPixel(destination);
    return MV_OK;
}

int MV_CC_StartGrabbing(void *handle)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    return h->device->startStream() ? MV_OK : MV_E_NODATA;
}

int MV_CC_StopGrabbing(void *handle)
{
    Handle *h = openHandle(handle);
    if (!h)
        return MV_E_HANDLE;
    h->device->stopStream();
    return MV_OK;
}
