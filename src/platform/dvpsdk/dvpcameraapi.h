#pragma once
// The Do3think camera SDK as the Do3thinkCamera driver uses it: a refresh
// that counts devices, 1216-byte device records, open by friendly name,
// stream and event callbacks on the SDK's threads. Calls report success as
// DVP_STATUS_OK (1).
#include <cstddef>
#include <cstdint>

constexpr int DVP_STATUS_OK = 1;
constexpr int DVP_STATUS_FAILED = -1;
constexpr int DVP_STATUS_PARAMETER_INVALID = -2;
constexpr int DVP_STATUS_INVALID_HANDLE = -3;
constexpr int DVP_STATUS_NOT_FOUND = -4;
constexpr int DVP_STATUS_BUSY = -5;

constexpr int DVP_FORMAT_RGB24 = 10; // 3 bytes per pixel, red first
constexpr int DVP_FORMAT_MONO8 = 30;
constexpr int DVP_OPEN_NORMAL = 1;
constexpr int DVP_EVENT_OFFLINE = 7;
constexpr int DVP_STREAM_EVENT_PROCESSED = 2;
constexpr int DVP_STREAM_STOPPED = 0;
constexpr int DVP_STREAM_STARTED = 2;
constexpr int DVP_TRIGGER_SOURCE_LINE1 = 1;

using dvpHandle = uint32_t;

// Text fields are fixed and terminated only when shorter.
struct DvpCameraInfo
{
    char identity[640];
    char friendlyName[64];  // at offset 640: what dvpOpenByName takes
    char portInfo[384];
    char serialNumber[64];  // at offset 1088
    char reserved[64];
};
static_assert(sizeof(DvpCameraInfo) == 1216, "device record size");
static_assert(offsetof(DvpCameraInfo, friendlyName) == 640, "friendly name offset");
static_assert(offsetof(DvpCameraInfo, serialNumber) == 1088, "serial offset");

struct DvpRegion
{
    int x;
    int y;
    int width;
    int height;
    int reserved[4];
};

struct DvpFrame
{
    int format;
    int width;
    int height;
    unsigned bytes;
    uint64_t frameId;
};

using DvpStreamCallback = int (*)(dvpHandle handle, int event, void *context, DvpFrame *frame, void *data);
using DvpEventCallback = int (*)(dvpHandle handle, int event, void *context, int parameter, void *variant);

int dvpRefresh(unsigned *count);
int dvpEnum(unsigned index, DvpCameraInfo *info);
int dvpOpenByName(const char *friendlyName, int mode, dvpHandle *handle);
int dvpClose(dvpHandle handle);
int dvpIsValid(dvpHandle handle, bool *valid);
int dvpGetStreamState(dvpHandle handle, int *state);
int dvpStart(dvpHandle handle);
int dvpStop(dvpHandle handle);
int dvpSetGammaState(dvpHandle handle, bool on);
int dvpSetContrastState(dvpHandle handle, bool on);
int dvpSetSharpnessState(dvpHandle handle, bool on);
int dvpSetTargetFormat(dvpHandle handle, int format);
int dvpSetConfigString(dvpHandle handle, const char *name, const char *value);
int dvpSetAeOperation(dvpHandle handle, int operation);
int dvpGetRoi(dvpHandle handle, DvpRegion *region);
int dvpSetRoi(dvpHandle handle, DvpRegion region);
int dvpSetLinkTimeout(dvpHandle handle, unsigned milliseconds);
int dvpRegisterEventCallback(dvpHandle handle, DvpEventCallback callback, int event, void *context);
int dvpRegisterStreamCallback(dvpHandle handle, DvpStreamCallback callback, int event, void *context);
int dvpSetTriggerState(dvpHandle handle, bool on);
int dvpSetTriggerSource(dvpHandle handle, int source);
int dvpSetExposure(dvpHandle handle, double microseconds);
int dvpGetExposure(dvpHandle handle, double *microseconds);
int dvpSetAnalogGain(dvpHandle handle, float gain);
int dvpGetAnalogGain(dvpHandle handle, float *gain);
int dvpSetSharpness(dvpHandle handle, int value);
int dvpGetSharpness(dvpHandle handle, int *value);
int dvpSetContrast(dvpHandle handle, int value);
int dvpGetContrast(dvpHandle handle, int *value);
int dvpSetGamma(dvpHandle handle, int value);
int dvpGetGamma(dvpHandle handle, int *value);
int dvpLoadDefault(dvpHandle handle);
