#pragma once
// The MindCamera SDK as the MindCamera driver uses it: enumeration into a
// caller's array, integer handles, a capability record, an image processor
// that turns raw frames into the configured output format, and frame and
// connection callbacks on the SDK's threads. 0 is success.
#include <cstdint>

constexpr int CAMERA_STATUS_SUCCESS = 0;
constexpr int CAMERA_STATUS_FAILED = -1;
constexpr int CAMERA_STATUS_PARAMETER_INVALID = -4;
constexpr int CAMERA_STATUS_NO_DEVICE_FOUND = -16;
constexpr int CAMERA_STATUS_DEVICE_IS_OPENED = -18;
constexpr int CAMERA_STATUS_NOT_SUPPORTED = -21;
constexpr int CAMERA_STATUS_HANDLE_INVALID = -40;

constexpr unsigned MIND_PIXEL_MONO8 = 0x01080001;
constexpr unsigned MIND_PIXEL_RGB8 = 0x02180014;
constexpr unsigned MIND_PIXEL_BAYER_RG8 = 0x01080009;
constexpr int MIND_MEDIA_COLOR = 0;
constexpr int MIND_MEDIA_MONO = 1;
constexpr int MIND_RESOLUTION_CUSTOM = 255;
constexpr int MIND_PARAMETER_FACTORY = 255;
constexpr int MIND_TRIGGER_CONTINUOUS = 0;
constexpr int MIND_TRIGGER_EXTERNAL = 2;
constexpr int MIND_MIRROR_HORIZONTAL = 0;
constexpr int MIND_MIRROR_VERTICAL = 1;
// Connection callback messages.
constexpr unsigned MIND_CONNECTION_LOST = 0;
constexpr unsigned MIND_CONNECTION_RESTORED = 1;

// Fixed text fields, terminated only when shorter.
struct MindDeviceInfo
{
    char productName[32];
    char friendlyName[32];
    char serialNumber[32];
    unsigned instance; // the SDK's own identity of the device
};

struct MindCapability
{
    int maxWidth;
    int maxHeight;
    int gammaMin, gammaMax;
    int contrastMin, contrastMax;
    int sharpnessMin, sharpnessMax;
    bool monoSensor;
};

struct MindResolution
{
    int index;
    int horizontalOffset;
    int verticalOffset;
    int fovWidth;
    int fovHeight;
    int width;
    int height;
};

struct MindFrameHead
{
    unsigned mediaType; // pixel format code of the raw frame, as the sensor sent it
    unsigned bytes;
    int width;
    int height;
};

using MindFrameCallback = void (*)(int handle, unsigned char *raw, MindFrameHead *head, void *context);
using MindConnectionCallback = void (*)(int handle, unsigned message, unsigned parameter, void *context);

int CameraSetSysOption(const char *option, const char *value);
// count: capacity in, number of records out.
int CameraEnumerateDevice(MindDeviceInfo *list, int *count);
int CameraInit(const MindDeviceInfo *device, int parameterLoadMode, int teamIndex, int *handle);
int CameraUnInit(int handle);
int CameraGetCapability(int handle, MindCapability *capability);
int CameraGetImageResolution(int handle, MindResolution *resolution);
int CameraSetImageResolution(int handle, const MindResolution *resolution);
int CameraSetIspOutFormat(int handle, unsigned format);
int CameraSetMediaType(int handle, int mediaType);
int CameraSetMonochrome(int handle, bool on);
int CameraSetConnectionStatusCallback(int handle, MindConnectionCallback callback, void *context);
int CameraSetCallbackFunction(int handle, MindFrameCallback callback, void *context,
                              MindFrameCallback *previous);
int CameraCommonCall(int handle, const char *command, char *result, unsigned resultBytes);
int CameraSetAeState(int handle, bool on);
int CameraSetAeTarget(int handle, int target);
int CameraSetAeExposureRange(int handle, double minimum, double maximum);
int CameraSetAntiFlick(int handle, bool on);
int CameraSetExposureTime(int handle, double microseconds);
int CameraGetExposureTime(int handle, double *microseconds);
int CameraSetAnalogGain(int handle, int gain);
int CameraGetAnalogGain(int handle, int *gain);
int CameraGetAeAnalogGainRange(int handle, int *minimum, int *maximum);
int CameraSetSharpness(int handle, int value);
int CameraGetSharpness(int handle, int *value);
int CameraSetContrast(int handle, int value);
int CameraGetContrast(int handle, int *value);
int CameraSetGamma(int handle, int value);
int CameraGetGamma(int handle, int *value);
int CameraSetMirror(int handle, int direction, bool on);
int CameraSetFrameSpeed(int handle, int speed);
int CameraSetTriggerMode(int handle, int mode);
int CameraSetOnceWB(int handle);
int CameraSetWbMode(int handle, bool automatic);
int CameraLoadParameter(int handle, int parameterSet);
// Processes a raw frame (head describes it) into the output format set by
// CameraSetIspOutFormat; head keeps describing the raw frame. out must hold
// width x height x 3 bytes.
int CameraImageProcess(int handle, const unsigned char *raw, unsigned char *out, MindFrameHead *head);
int CameraPlay(int handle);
int CameraStop(int handle);
