#pragma once
// The calls of the stream player that the network thermal camera driver makes
// (PlayM4_ prefix). The player decodes what PlayM4_InputData is given on a
// thread of its own per port and hands every decoded YV12 frame to the
// display callback. Functions return non-zero on success.
#include <cstddef>
#include <cstdint>

// The record the display callback gets: port at offset 0, the frame bytes'
// address at offset 8 and their count at offset 16.
struct DISPLAY_INFO
{
    int32_t nPort;
    int32_t nReserved;
    char *pBuf;
    int32_t nBufLen;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nType; // 3: YV12
    void *nUser;
};
static_assert(sizeof(void *) != 8 || (offsetof(DISPLAY_INFO, pBuf) == 8 && offsetof(DISPLAY_INFO, nBufLen) == 16),
              "display record layout");

using DisplayCallBackEx = void (*)(DISPLAY_INFO *info);

constexpr uint32_t PLAYM4_BUF_OVER = 11;
constexpr int PLAYM4_MAX_PORTS = 32;

int PlayM4_GetPort(int32_t *port);
int PlayM4_SetStreamOpenMode(int32_t port, uint32_t mode);
int PlayM4_OpenStream(int32_t port, const uint8_t *header, uint32_t headerSize, uint32_t bufferSize);
int PlayM4_SetDisplayCallBackEx(int32_t port, DisplayCallBackEx callback, void *user);
int PlayM4_SetDisplayBuf(int32_t port, uint32_t frames);
int PlayM4_Play(int32_t port, void *window);
// Zero when refused (PLAYM4_BUF_OVER while the player's input queue is full).
int PlayM4_InputData(int32_t port, const uint8_t *data, uint32_t size);
uint32_t PlayM4_GetLastError(int32_t port);
// Stop waits for a display callback in progress; none follows.
int PlayM4_Stop(int32_t port);
int PlayM4_CloseStream(int32_t port);
int PlayM4_FreePort(int32_t port);
