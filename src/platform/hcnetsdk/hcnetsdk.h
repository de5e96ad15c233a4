#pragma once
// The calls of the network camera SDK that the network thermal camera driver
// makes (NET_DVR_ prefix). Records are passed as byte blocks of the sizes and
// offsets the driver documents; the stand-in reads and writes only those.
// Functions returning int report success as non-zero.
#include <cstdint>

constexpr int NET_DVR_ADDRESS_BYTES = 129;
constexpr int NET_DVR_LOGIN_BYTES = 2 + NET_DVR_ADDRESS_BYTES + 1 + 64 + 64 + 64; // address, 0, port, user, password, rest
constexpr int NET_DVR_DEVICEINFO_BYTES = 344;
constexpr int NET_DVR_PREVIEW_BYTES = 288;
constexpr int NET_DVR_LOCAL_ADDRESSES = 16;
constexpr int NET_DVR_LOCAL_ADDRESS_BYTES = 16;

// Login request: address (129 bytes, zero-terminated), a 0 byte, the port
// (16 bits), user (64 bytes), password (64 bytes), the rest 0.
struct NET_DVR_USER_LOGIN_INFO
{
    char sDeviceAddress[NET_DVR_ADDRESS_BYTES];
    uint8_t byUseTransport;
    uint16_t wPort;
    char sUserName[64];
    char sPassword[64];
    uint8_t byRes[64];
};

struct NET_DVR_STD_CONFIG
{
    void *lpCondBuffer;
    uint32_t dwCondSize;
    void *lpInBuffer;
    uint32_t dwInSize;
    void *lpOutBuffer;
    uint32_t dwOutSize;
    void *lpStatusBuffer;
    uint32_t dwStatusSize;
    uint8_t byRes[64];
};

// Stream data types of the live-view callback.
constexpr uint32_t NET_DVR_SYSHEAD = 1;
constexpr uint32_t NET_DVR_STREAMDATA = 2;
using REALDATACALLBACK = void (*)(int32_t realHandle, uint32_t dataType, uint8_t *buffer, uint32_t size, void *user);

// Error codes of NET_DVR_GetLastError.
constexpr uint32_t NET_DVR_NOERROR = 0;
constexpr uint32_t NET_DVR_PASSWORD_ERROR = 1;
constexpr uint32_t NET_DVR_NOINIT = 3;
constexpr uint32_t NET_DVR_NETWORK_FAIL_CONNECT = 7;
constexpr uint32_t NET_DVR_PARAMETER_ERROR = 17;
constexpr uint32_t NET_DVR_USER_NOT_LOGIN = 47; // stand-in: unknown user id
constexpr uint32_t NET_DVR_NOSUPPORT = 23;

// Configuration commands the driver uses.
constexpr uint32_t NET_DVR_GET_DEVICECFG = 100;
constexpr uint32_t NET_DVR_GET_CCDPARAMCFG = 3368;
constexpr uint32_t NET_DVR_SET_CCDPARAMCFG = 3369;
constexpr uint32_t NET_DVR_GET_STREAM_INFO = 3216;
constexpr uint32_t NET_DVR_SET_THERMAL_BASIC = 6766;
constexpr uint32_t NET_DVR_GET_THERMOMETRY_BASICPARAM = 3621;
constexpr uint32_t NET_DVR_SET_THERMOMETRY_BASICPARAM = 3622;
constexpr uint32_t NET_DVR_GET_THERMOMETRY_PRESETINFO = 3624;
constexpr uint32_t NET_DVR_SET_THERMOMETRY_PRESETINFO = 3625;
constexpr uint32_t NET_DVR_GET_IMAGEOVERLAYCFG = 3305;
constexpr uint32_t NET_DVR_SET_IMAGEOVERLAYCFG = 3306;
constexpr uint32_t NET_DVR_GET_COMPRESSCFG = 1002;
constexpr uint32_t NET_DVR_SET_COMPRESSCFG = 1003;
constexpr uint32_t NET_DVR_GET_RULE_TEMPERATURE = 23001;

int NET_DVR_Init();
int NET_DVR_Cleanup();
// addresses: 16 texts of 16 bytes; *count in: wanted (the stand-in lists
// every local address it has, at most 16), out: listed.
int NET_DVR_GetLocalIP(char addresses[NET_DVR_LOCAL_ADDRESSES][NET_DVR_LOCAL_ADDRESS_BYTES], uint32_t *count,
                       int *bind);
int NET_DVR_SetValidIP(uint32_t index, int enable);
int NET_DVR_SetLogToFile(int level, const char *directory, int autoDelete);
int NET_DVR_SetLogPrint(int print);
int NET_DVR_SetConnectTime(uint32_t waitMs, uint32_t tries);
int NET_DVR_SetReconnect(uint32_t intervalMs, int enable);
// deviceInfo: 344 bytes, the serial number in its first 48. Negative on failure.
int32_t NET_DVR_Login_V40(const NET_DVR_USER_LOGIN_INFO *login, uint8_t *deviceInfo);
int NET_DVR_Logout(int32_t userId);
uint32_t NET_DVR_GetLastError();
int NET_DVR_GetDVRConfig(int32_t userId, uint32_t command, int32_t channel, void *buffer, uint32_t bufferSize,
                         uint32_t *returned);
int NET_DVR_SetDVRConfig(int32_t userId, uint32_t command, int32_t channel, const void *buffer, uint32_t bufferSize);
int NET_DVR_GetDeviceConfig(int32_t userId, uint32_t command, uint32_t count, const void *condition,
                            uint32_t conditionSize, uint32_t *status, void *output, uint32_t outputSize);
int NET_DVR_GetSTDConfig(int32_t userId, uint32_t command, NET_DVR_STD_CONFIG *config);
int NET_DVR_SetSTDConfig(int32_t userId, uint32_t command, NET_DVR_STD_CONFIG *config);
// preview: 288 bytes, the channel in the first 32 bits. Negative on failure.
int32_t NET_DVR_RealPlay_V40(int32_t userId, const uint8_t *preview, REALDATACALLBACK callback, void *user);
// Waits for a data callback in progress; none follows.
int NET_DVR_StopRealPlay(int32_t realHandle);
int NET_DVR_FocusOnePush(int32_t userId, int32_t channel);
