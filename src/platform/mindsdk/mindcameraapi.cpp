// The MindCamera SDK stand-in over camsim virtual devices.
#include "platform/mindsdk/mindcameraapi.h"
#include "platform/camerasim/internal/handletable.h"
#include "platform/mindsdk/mindstandin.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Per handle: its image resolution.
camsim::HandleTable<int, MindResolution> gHandles(camsim::HandleNumbering::Increasing,
                                                   {CAMERA_STATUS_SUCCESS, CAMERA_STATUS_HANDLE_INVALID,
                                                    CAMERA_STATUS_PARAMETER_INVALID});

std::mutex gMutex; // guards the two below
std::vector<std::pair<std::weak_ptr<camsim::Device>, unsigned>> gInstances;
unsigned gNextInstance = 1;

void initialiseDevice(camsim::Device &device)
{
    device.defineFeature("ExposureTime", 10000, 0, 1000000);
    device.defineFeature("AnalogGain", 16, 0, 128);
    device.defineFeature("Gamma", 100, 0, 1000);
    device.defineFeature("Contrast", 100, 0, 200);
    device.defineFeature("Sharpness", 0, 0, 100);
    for (const char *name : {"AeState", "AeTarget", "AntiFlick", "IspOutFormat", "MediaType", "Monochrome",
                             "MirrorH", "MirrorV", "FrameSpeed", "TriggerMode", "WbMode", "Awdr"})
        device.defineFeature(name, 0, 0, 0);
    device.setFeature("IspOutFormat", MIND_PIXEL_MONO8);
}

unsigned instanceOf(const std::shared_ptr<camsim::Device> &device)
{
    for (auto &entry : gInstances)
        if (entry.first.lock() == device)
            return entry.second;
    gInstances.emplace_back(device, gNextInstance);
    return gNextInstance++;
}

std::shared_ptr<camsim::Device> deviceOf(unsigned instance)
{
    for (auto &entry : gInstances)
        if (entry.second == instance)
            return entry.first.lock();
    return nullptr;
}

camsim::PixelLayout layoutOf(unsigned format)
{
    if (format == MIND_PIXEL_RGB8)
        return camsim::PixelLayout::Rgb8;
    return format == MIND_PIXEL_BAYER_RG8 ? camsim::PixelLayout::BayerRg8 : camsim::PixelLayout::Mono8;
}

unsigned mediaTypeOf(camsim::PixelLayout layout)
{
    switch (layout) {
    case camsim::PixelLayout::Rgb8:
        return MIND_PIXEL_RGB8;
    case camsim::PixelLayout::BayerRg8:
        return MIND_PIXEL_BAYER_RG8;
    case camsim::PixelLayout::Mono8:
        break;
    }
    return MIND_PIXEL_MONO8;
}

} // namespace

namespace mindsim {
camsim::Bus &bus()
{
    static camsim::Bus instance(initialiseDevice);
    return instance;
}

int openHandleCount()
{
    return gHandles.size();
}
} // namespace mindsim

int CameraSetSysOption(const char *option, const char *value)
{
    return option && value ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_PARAMETER_INVALID;
}

int CameraEnumerateDevice(MindDeviceInfo *list, int *count)
{
    if (!list || !count || *count < 0)
        return CAMERA_STATUS_PARAMETER_INVALID;
    const int capacity = *count;
    int found = 0;
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto &device : mindsim::bus().devices()) {
        if (!device->present() || found >= capacity)
            continue;
        const camsim::DeviceModel model = device->model();
        MindDeviceInfo &record = list[found++];
        std::memset(&record, 0, sizeof record);
        camsim::copyText(record.productName, sizeof record.productName, model.modelName);
        camsim::copyText(record.friendlyName, sizeof record.friendlyName, model.modelName + " " + model.serial);
        camsim::copyText(record.serialNumber, sizeof record.serialNumber, model.serial);
        record.instance = instanceOf(device);
    }
    *count = found;
    return found > 0 ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_NO_DEVICE_FOUND;
}

int CameraInit(const MindDeviceInfo *record, int, int, int *handle)
{
    if (!record || !handle)
        return CAMERA_STATUS_PARAMETER_INVALID;
    std::shared_ptr<camsim::Device> device;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        device = deviceOf(record->instance);
    }
    if (!device || !device->present())
        return CAMERA_STATUS_NO_DEVICE_FOUND;
    const uint64_t session = device->openSession();
    if (!session)
        return CAMERA_STATUS_DEVICE_IS_OPENED;
    const camsim::DeviceModel model = device->model();
    *handle = gHandles.add(device, session,
                           MindResolution{0, 0, 0, model.width, model.height, model.width, model.height});
    return CAMERA_STATUS_SUCCESS;
}

int CameraUnInit(int handle)
{
    return gHandles.close(handle) ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_HANDLE_INVALID;
}

int CameraGetCapability(int handle, MindCapability *capability)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!capability)
        return CAMERA_STATUS_PARAMETER_INVALID;
    const camsim::DeviceModel model = device->model();
    const auto gamma = device->featureInfo("Gamma");
    const auto contrast = device->featureInfo("Contrast");
    const auto sharpness = device->featureInfo("Sharpness");
    *capability = MindCapability{model.width, model.height,
                                 int(gamma.min), int(gamma.max),
                                 int(contrast.min), int(contrast.max),
                                 int(sharpness.min), int(sharpness.max),
                                 !model.colorSensor};
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetImageResolution(int handle, MindResolution *resolution)
{
    MindResolution current{};
    if (!gHandles.device(handle, &current))
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!resolution)
        return CAMERA_STATUS_PARAMETER_INVALID;
    *resolution = current;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetImageResolution(int handle, const MindResolution *resolution)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    const camsim::DeviceModel model = device->model();
    if (!resolution || resolution->width <= 0 || resolution->height <= 0
        || resolution->horizontalOffset + resolution->width > model.width
        || resolution->verticalOffset + resolution->height > model.height)
        return CAMERA_STATUS_PARAMETER_INVALID;
    return gHandles.setState(handle, *resolution) ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_HANDLE_INVALID;
}

int CameraSetIspOutFormat(int handle, unsigned format)
{
    if (format != MIND_PIXEL_MONO8 && format != MIND_PIXEL_RGB8)
        return CAMERA_STATUS_NOT_SUPPORTED;
    return gHandles.setFeature(handle, "IspOutFormat", format);
}

int CameraSetMediaType(int handle, int mediaType) { return gHandles.setFeature(handle, "MediaType", mediaType); }

int CameraSetMonochrome(int handle, bool on) { return gHandles.setFeature(handle, "Monochrome", on ? 1 : 0); }

int CameraSetConnectionStatusCallback(int handle, MindConnectionCallback callback, void *context)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!callback)
        device->setLossSink(nullptr);
    else
        device->setLossSink([callback, context, handle] { callback(handle, MIND_CONNECTION_LOST, 0, context); });
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetCallbackFunction(int handle, MindFrameCallback callback, void *context, MindFrameCallback *previous)
{
    if (previous)
        *previous = nullptr;
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!callback) {
        device->setFrameSink(nullptr);
        return CAMERA_STATUS_SUCCESS;
    }
    device->setFrameSink([callback, context, handle](const camsim::Frame &frame) {
        MindFrameHead head{};
        head.mediaType = mediaTypeOf(frame.layout);
        head.bytes = unsigned(frame.data.size());
        head.width = frame.width;
        head.height = frame.height;
        callback(handle, const_cast<unsigned char *>(frame.data.data()), &head, context);
    });
    return CAMERA_STATUS_SUCCESS;
}

int CameraCommonCall(int handle, const char *command, char *result, unsigned resultBytes)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!command)
        return CAMERA_STATUS_PARAMETER_INVALID;
    device->recordCommand(command);
    if (std::strcmp(command, "set_awdr_enable(true)") == 0)
        device->setFeature("Awdr", 1);
    else if (std::strcmp(command, "set_awdr_enable(false)") == 0)
        device->setFeature("Awdr", 0);
    if (result && resultBytes > 0)
        result[0] = 0;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAeState(int handle, bool on) { return gHandles.setFeature(handle, "AeState", on ? 1 : 0); }
int CameraSetAeTarget(int handle, int target) { return gHandles.setFeature(handle, "AeTarget", target); }

int CameraSetAeExposureRange(int handle, double minimum, double maximum)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    device->recordCommand("AeExposureRange(" + std::to_string(long(minimum)) + ","
                          + std::to_string(long(maximum)) + ")");
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAntiFlick(int handle, bool on) { return gHandles.setFeature(handle, "AntiFlick", on ? 1 : 0); }
int CameraSetExposureTime(int handle, double microseconds) { return gHandles.setFeature(handle, "ExposureTime", microseconds); }
int CameraGetExposureTime(int handle, double *microseconds) { return gHandles.getFeature(handle, "ExposureTime", microseconds); }
int CameraSetAnalogGain(int handle, int gain) { return gHandles.setFeature(handle, "AnalogGain", gain); }
int CameraGetAnalogGain(int handle, int *gain) { return gHandles.getFeature(handle, "AnalogGain", gain); }

int CameraGetAeAnalogGainRange(int handle, int *minimum, int *maximum)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!minimum || !maximum)
        return CAMERA_STATUS_PARAMETER_INVALID;
    const auto gain = device->featureInfo("AnalogGain");
    *minimum = int(gain.min);
    *maximum = int(gain.max);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetSharpness(int handle, int value) { return gHandles.setFeature(handle, "Sharpness", value); }
int CameraGetSharpness(int handle, int *value) { return gHandles.getFeature(handle, "Sharpness", value); }
int CameraSetContrast(int handle, int value) { return gHandles.setFeature(handle, "Contrast", value); }
int CameraGetContrast(int handle, int *value) { return gHandles.getFeature(handle, "Contrast", value); }
int CameraSetGamma(int handle, int value) { return gHandles.setFeature(handle, "Gamma", value); }
int CameraGetGamma(int handle, int *value) { return gHandles.getFeature(handle, "Gamma", value); }

int CameraSetMirror(int handle, int direction, bool on)
{
    if (direction != MIND_MIRROR_HORIZONTAL && direction != MIND_MIRROR_VERTICAL)
        return CAMERA_STATUS_PARAMETER_INVALID;
    return gHandles.setFeature(handle, direction == MIND_MIRROR_HORIZONTAL ? "MirrorH" : "MirrorV", on ? 1 : 0);
}

int CameraSetFrameSpeed(int handle, int speed) { return gHandles.setFeature(handle, "FrameSpeed", speed); }
int CameraSetTriggerMode(int handle, int mode) { return gHandles.setFeature(handle, "TriggerMode", mode); }

int CameraSetOnceWB(int handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    device->recordCommand("OnceWB");
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetWbMode(int handle, bool automatic) { return gHandles.setFeature(handle, "WbMode", automatic ? 1 : 0); }

int CameraLoadParameter(int handle, int parameterSet)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (parameterSet != MIND_PARAMETER_FACTORY)
        return CAMERA_STATUS_NOT_SUPPORTED;
    device->loadFactoryFeatures();
    device->recordCommand("LoadParameter(255)");
    return CAMERA_STATUS_SUCCESS;
}

int CameraImageProcess(int handle, const unsigned char *raw, unsigned char *out, MindFrameHead *head)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    if (!raw || !out || !head || head->width <= 0 || head->height <= 0)
        return CAMERA_STATUS_PARAMETER_INVALID;
    const unsigned format = unsigned(device->feature("IspOutFormat"));
    const auto target = layoutOf(format);
    const size_t outBytes = size_t(head->width) * head->height * camsim::bytesPerPixel(target);
    if (!camsim::convertFrame(raw, head->bytes, head->width, head->height, layoutOf(head->mediaType), out,
                              outBytes, target))
        return CAMERA_STATUS_PARAMETER_INVALID;
    // The head keeps describing the raw frame, as the real SDK's does: what
    // the output holds is what the caller configured, not what it says.
    return CAMERA_STATUS_SUCCESS;
}

int CameraPlay(int handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    return device->startStream() ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_FAILED;
}

int CameraStop(int handle)
{
    auto device = gHandles.device(handle);
    if (!device)
        return CAMERA_STATUS_HANDLE_INVALID;
    device->stopStream();
    return CAMERA_STATUS_SUCCESS;
}
