#pragma once
// The machine-vision camera SDK as the HikCamera driver uses it: device
// enumeration over GigE and USB, handles, GenICam features by name, an image
// callback on the SDK's thread and pixel conversion. Every call returns
// MV_OK (0) on success.
#include <cstdint>

constexpr int MV_OK = 0;
constexpr int MV_E_HANDLE = int(0x80000000);
constexpr int MV_E_SUPPORT = int(0x80000001);
constexpr int MV_E_PARAMETER = int(0x80000004);
constexpr int MV_E_NODATA = int(0x80000007);
constexpr int MV_E_RESOURCE = int(0x80000006);
constexpr int MV_E_ACCESS_DENIED = int(0x80000203);
constexpr int MV_E_NO_DEVICE = int(0x80000205);

constexpr unsigned MV_GIGE_DEVICE = 0x1;
constexpr unsigned MV_USB_DEVICE = 0x4;
constexpr unsigned MV_ACCESS_EXCLUSIVE = 1;
constexpr unsigned MV_EXCEPTION_DEV_DISCONNECT = 0x8001;
constexpr int MV_MAX_DEVICE_NUM = 256;

enum MvPixelType : unsigned {
    MV_PIXEL_UNDEFINED = 0,
    MV_PIXEL_MONO8 = 0x01080001,
    MV_PIXEL_BAYER_RG8 = 0x01080009,
    MV_PIXEL_RGB8 = 0x02180014,
};

// Identity of a device; the GigE block is filled for devices of both
// transport layers. Texts are fixed fields, terminated only when shorter.
struct MvGigeDeviceInfo
{
    char manufacturerName[32];
    char modelName[32];
    char serialNumber[16];
    char userDefinedName[16];
};

struct MvDeviceInfo
{
    unsigned layerType;
    MvGigeDeviceInfo gigeInfo;
};

// Records stay valid for the life of the process.
struct MvDeviceInfoList
{
    unsigned deviceCount;
    MvDeviceInfo *devices[MV_MAX_DEVICE_NUM];
};

struct MvFrameInfo
{
    unsigned short width;
    unsigned short height;
    MvPixelType pixelType;
    unsigned frameNumber;
    unsigned frameLength;
};

struct MvIntValue
{
    int64_t current;
    int64_t max;
    int64_t min;
    int64_t increment;
};

struct MvFloatValue
{
    float current;
    float max;
    float min;
};

struct MvStringValue
{
    char current[256];
};

struct MvPixelConvertParam
{
    unsigned short width;
    unsigned short height;
    MvPixelType srcPixelType;
    const unsigned char *srcData;
    unsigned srcDataLength;
    MvPixelType dstPixelType;
    unsigned char *dstBuffer;
    unsigned dstBufferSize;
    unsigned dstLength; // out
};

using MvImageCallback = void (*)(unsigned char *data, MvFrameInfo *info, void *user);
using MvExceptionCallback = void (*)(unsigned messageType, void *user);

int MV_CC_EnumDevices(unsigned layerMask, MvDeviceInfoList *list);
int MV_CC_CreateHandle(void **handle, const MvDeviceInfo *device);
int MV_CC_DestroyHandle(void *handle);
int MV_CC_OpenDevice(void *handle, unsigned accessMode, unsigned short switchoverKey);
int MV_CC_CloseDevice(void *handle);
int MV_CC_RegisterImageCallBack(void *handle, MvImageCallback callback, void *user);
int MV_CC_RegisterExceptionCallBack(void *handle, MvExceptionCallback callback, void *user);
int MV_CC_GetStringValue(void *handle, const char *key, MvStringValue *value);
int MV_CC_GetIntValue(void *handle, const char *key, MvIntValue *value);
int MV_CC_SetIntValue(void *handle, const char *key, int64_t value);
int MV_CC_SetEnumValue(void *handle, const char *key, unsigned value);
int MV_CC_SetCommandValue(void *handle, const char *key);
int MV_CC_SetBoolValue(void *handle, const char *key, bool value);
int MV_CC_SetFloatValue(void *handle, const char *key, float value);
int MV_CC_GetFloatValue(void *handle, const char *key, MvFloatValue *value);
int MV_CC_GetExposureTime(void *handle, MvFloatValue *value);
int MV_CC_GetGain(void *handle, MvFloatValue *value);
int MV_CC_GetGamma(void *handle, MvFloatValue *value);
int MV_CC_GetSharpness(void *handle, MvIntValue *value);
int MV_CC_ConvertPixelType(void *handle, MvPixelConvertParam *param);
int MV_CC_StartGrabbing(void *handle);
int MV_CC_StopGrabbing(void *handle);
