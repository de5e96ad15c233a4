// The Do3think SDK stand-in over camsim virtual devices.
#include "platform/dvpsdk/dvpcameraapi.h"
#include "platform/dvpsdk/dvpstandin.h"
#include "platform/camerasim/internal/handletable.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Per handle: its region of interest.
camsim::HandleTable<dvpHandle, DvpRegion> gHandles(camsim::HandleNumbering::ReuseLowest,
                                                    {DVP_STATUS_OK, DVP_STATUS_INVALID_HANDLE,
                                                     DVP_STATUS_PARAMETER_INVALID});

std::mutex gMutex; // guards the two below
std::vector<std::shared_ptr<camsim::Device>> gRefreshed;
bool gRefreshFails = false;

void initialiseDevice(camsim::Device &device)
{
    device.defineFeature("Exposure", 10000, 0, 1000000);
    device.defineFeature("AnalogGain", 1, 1, 16);
    device.defineFeature("Gamma", 100, 0, 0);
    for (const char *name : {"Sharpness", "Contrast", "TargetFormat", "HdrEnable", "AeOperation", "GammaState",
                             "ContrastState", "SharpnessState", "LinkTimeout", "TriggerState", "TriggerSource"})
        device.defineFeature(name, 0, 0, 0);
    device.setFeature("TargetFormat", DVP_FORMAT_MONO8);
    device.setOutputLayout(camsim::PixelLayout::Mono8);
}

std::string friendlyNameOf(const camsim::DeviceModel &model)
{
    return model.modelName + " " + model.serial;
}

} // namespace

namespace dvpsim {
camsim::Bus &bus()
{
    static camsim::Bus instance(initialiseDevice);
    return instance;
}

void setRefreshFailure(bool fail)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gRefreshFails = fail;
}

int openHandleCount()
{
    return gHandles.size();
}
} // namespace dvpsim

int dvpRefresh(unsigned *count)
{
    if (!count)
        return DVP_STATUS_PARAMETER_INVALID;
    std::lock_guard<std::mutex> lock(gMutex);
    gRefreshed.clear();
    if (gRefreshFails) {
        *count = 0;
        return DVP_STATUS_FAILED;
    }
    for (const auto &device : dvpsim::bus().devices())
        if (device->present())
            gRefreshed.push_back(device);
    *count = unsigned(gRefreshed.size());
    return DVP_STATUS_OK;
}

int dvpEnum(unsigned index, DvpCameraInfo *info)
{
    if (!info)
        return DVP_STATUS_PARAMETER_INVALID;
    std::lock_guard<std::mutex> lock(gMutex);
    if (index >= gRefreshed.size())
        return DVP_STATUS_NOT_FOUND;
    const auto &device = gRefreshed[index];
    if (device->enumerationFailure())
        return DVP_STATUS_FAILED;
    const camsim::DeviceModel model = device->model();
    std::memset(info, 0, sizeof *info);
    camsim::copyText(info->identity, 64, model.vendor);
    camsim::copyText(info->identity + 64, 64, model.modelName);
    camsim::copyText(info->friendlyName, sizeof info->friendlyName, friendlyNameOf(model));
    camsim::copyText(info->serialNumber, sizeof info->serialNumber, model.serial);
    return DVP_STATUS_OK;
}

int dvpOpenByName(const char *friendlyName, int mode, dvpHandle *handle)
{
    if (!friendlyName || !handle || mode != DVP_OPEN_NORMAL)
        return DVP_STATUS_PARAMETER_INVALID;
    const std::string wanted(friendlyName, strnlen(friendlyName, 64));
    std::shared_ptr<camsim::Device> device;
    for (const auto &candidate : dvpsim::bus().devices())
        if (candidate->present() && friendlyNameOf(candidate->model()).substr(0, 64) == wanted)
            device = candidate;
    if (!device)
        return DVP_STATUS_NOT_FOUND;
    const uint64_t session = device->openSession();
    if (!session)
        return DVP_STATUS_BUSY;
    const camsim::DeviceModel model = device->model();
    *handle = gHandles.add(device, session, DvpRegion{0, 0, model.width, model.height, {}});
    return DVP_STATUS_OK;
}

int dvpClose(dvpHandle handle)
{
    return gHandles.close(handle) ? DVP_STATUS_OK : DVP_STATUS_INVALID_HANDLE;
}

int dvpIsValid(dvpHandle handle, bool *valid)
{
    if (!valid)
        return DVP_STATUS_PARAMETER_INVALID;
    *valid = gHandles.device(handle) != nullptr;
    return DVP_STATUS_OK;
}

int dvpGetStreamState(dvpHandle handle, int *state)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    if (!state)
        return DVP_STATUS_PARAMETER_INVALID;
    *state = device->streaming() ? DVP_STREAM_STARTED : DVP_STREAM_STOPPED;
    return DVP_STATUS_OK;
}

int dvpStart(dvpHandle handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    return device->startStream() ? DVP_STATUS_OK : DVP_STATUS_FAILED;
}

int dvpStop(dvpHandle handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    device->stopStream();
    return DVP_STATUS_OK;
}

int dvpSetGammaState(dvpHandle handle, bool on) { return gHandles.setFeature(handle, "GammaState", on ? 1 : 0); }
int dvpSetContrastState(dvpHandle handle, bool on) { return gHandles.setFeature(handle, "ContrastState", on ? 1 : 0); }
int dvpSetSharpnessState(dvpHandle handle, bool on) { return gHandles.setFeature(handle, "SharpnessState", on ? 1 : 0); }

int dvpSetTargetFormat(dvpHandle handle, int format)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    if (format != DVP_FORMAT_RGB24 && format != DVP_FORMAT_MONO8)
        return DVP_STATUS_PARAMETER_INVALID;
    device->setFeature("TargetFormat", format);
    device->setOutputLayout(format == DVP_FORMAT_RGB24 ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8);
    return DVP_STATUS_OK;
}

int dvpSetConfigString(dvpHandle handle, const char *name, const char *value)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    if (!name || !value)
        return DVP_STATUS_PARAMETER_INVALID;
    if (std::strcmp(name, "HdrEnable") != 0)
        return DVP_STATUS_NOT_FOUND;
    device->setFeature("HdrEnable", std::strcmp(value, "true") == 0 ? 1 : 0);
    return DVP_STATUS_OK;
}

int dvpSetAeOperation(dvpHandle handle, int operation) { return gHandles.setFeature(handle, "AeOperation", operation); }

int dvpGetRoi(dvpHandle handle, DvpRegion *region)
{
    DvpRegion roi{};
    if (!gHandles.device(handle, &roi))
        return DVP_STATUS_INVALID_HANDLE;
    if (!region)
        return DVP_STATUS_PARAMETER_INVALID;
    *region = roi;
    return DVP_STATUS_OK;
}

int dvpSetRoi(dvpHandle handle, DvpRegion region)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    const camsim::DeviceModel model = device->model();
    if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0
        || region.x + region.width > model.width || region.y + region.height > model.height)
        return DVP_STATUS_PARAMETER_INVALID;
    return gHandles.setState(handle, region) ? DVP_STATUS_OK : DVP_STATUS_INVALID_HANDLE;
}

int dvpSetLinkTimeout(dvpHandle handle, unsigned milliseconds) { return gHandles.setFeature(handle, "LinkTimeout", milliseconds); }

int dvpRegisterEventCallback(dvpHandle handle, DvpEventCallback callback, int event, void *context)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    if (!callback || event != DVP_EVENT_OFFLINE)
        return DVP_STATUS_PARAMETER_INVALID;
    device->setLossSink([callback, context, handle] { callback(handle, DVP_EVENT_OFFLINE, context, 0, nullptr); });
    return DVP_STATUS_OK;
}

int dvpRegisterStreamCallback(dvpHandle handle, DvpStreamCallback callback, int event, void *context)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    if (!callback || event != DVP_STREAM_EVENT_PROCESSED)
        return DVP_STATUS_PARAMETER_INVALID;
    device->setFrameSink([callback, context, handle](const camsim::Frame &frame) {
        DvpFrame info{};
        info.format = frame.layout == camsim::PixelLayout::Rgb8 ? DVP_FORMAT_RGB24 : DVP_FORMAT_MONO8;
        info.width = frame.width;
        info.height = frame.height;
        info.bytes = unsigned(frame.data.size());
        info.frameId = frame.number;
        callback(handle, DVP_STREAM_EVENT_PROCESSED, context, &info, const_cast<uint8_t *>(frame.data.data()));
    });
    return DVP_STATUS_OK;
}

int dvpSetTriggerState(dvpHandle handle, bool on) { return gHandles.setFeature(handle, "TriggerState", on ? 1 : 0); }
int dvpSetTriggerSource(dvpHandle handle, int source) { return gHandles.setFeature(handle, "TriggerSource", source); }
int dvpSetExposure(dvpHandle handle, double microseconds) { return gHandles.setFeature(handle, "Exposure", microseconds); }
int dvpGetExposure(dvpHandle handle, double *microseconds) { return gHandles.getFeature(handle, "Exposure", microseconds); }
int dvpSetAnalogGain(dvpHandle handle, float gain) { return gHandles.setFeature(handle, "AnalogGain", gain); }
int dvpGetAnalogGain(dvpHandle handle, float *gain) { return gHandles.getFeature(handle, "AnalogGain", gain); }
int dvpSetSharpness(dvpHandle handle, int value) { return gHandles.setFeature(handle, "Sharpness", value); }
int dvpGetSharpness(dvpHandle handle, int *value) { return gHandles.getFeature(handle, "Sharpness", value); }
int dvpSetContrast(dvpHandle handle, int value) { return gHandles.setFeature(handle, "Contrast", value); }
int dvpGetContrast(dvpHandle handle, int *value) { return gHandles.getFeature(handle, "Contrast", value); }
int dvpSetGamma(dvpHandle handle, int value) { return gHandles.setFeature(handle, "Gamma", value); }
int dvpGetGamma(dvpHandle handle, int *value) { return gHandles.getFeature(handle, "Gamma", value); }

int dvpLoadDefault(dvpHandle handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return DVP_STATUS_INVALID_HANDLE;
    device->loadFactoryFeatures();
    device->setOutputLayout(device->feature("TargetFormat") == DVP_FORMAT_RGB24 ? camsim::PixelLayout::Rgb8
                                                                               : camsim::PixelLayout::Mono8);
    device->recordCommand("LoadDefault");
    return DVP_STATUS_OK;
}
