#include "platform/hcnetsdk/playm4.h"
#include "platform/hcnetsdk/hcnetstandin.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr size_t kQueueLimit = 4;
constexpr uint32_t kMaxPixels = 4096u * 4096u;

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Port
{
    bool used = false;
    bool open = false;
    uint32_t width = 0;
    uint32_t height = 0;
    DisplayCallBackEx callback = nullptr;
    void *user = nullptr;
    uint32_t lastError = 0;
    std::deque<std::vector<uint8_t>> queue;
    bool playing = false;
    bool stop = false;
    std::thread thread;
};

std::mutex gMutex; // guards every port's fields
std::condition_variable gWake;
std::array<Port, PLAYM4_MAX_PORTS> gPorts;

Port *portOf(int32_t port)
{
    return port >= 0 && port < PLAYM4_MAX_PORTS && gPorts[size_t(port)].used ? &gPorts[size_t(port)] : nullptr;
}

// The player thread of one port: "decodes" queued blocks (one YV12 frame
// each) and hands them to the display callback, without any lock held.
void decode(int32_t number)
{
    Port &port = gPorts[size_t(number)];
    while (true) {
        std::vector<uint8_t> block;
        DisplayCallBackEx callback = nullptr;
        void *user = nullptr;
        uint32_t width = 0, height = 0;
        {
            std::unique_lock<std::mutex> lock(gMutex);
            gWake.wait(lock, [&] { return port.stop || !port.queue.empty(); });
            if (port.stop)
                return;
            block = std::move(port.queue.front());
            port.queue.pop_front();
            callback = port.callback;
            user = port.user;
            width = port.width;
            height = port.height;
        }
        if (!callback || block.size() < 12 || std::memcmp(block.data(), "FRAM", 4) != 0)
            continue;
        const uint64_t frameBytes = uint64_t(width) * height * 3 / 2;
        if (le32(block.data() + 4) != width || le32(block.data() + 8) != height || block.size() - 12 != frameBytes)
            continue;
        DISPLAY_INFO info{};
        info.nPort = number;
        info.pBuf = reinterpret_cast<char *>(block.data() + 12);
        info.nBufLen = int32_t(frameBytes);
        info.nWidth = int32_t(width);
        info.nHeight = int32_t(height);
        info.nType = 3;
        info.nUser = user;
        callback(&info);
    }
}
} // namespace

namespace hcnetsim {
int openPlayerPorts()
{
    std::lock_guard<std::mutex> lock(gMutex);
    int n = 0;
    for (const Port &p : gPorts)
        n += p.used ? 1 : 0;
    return n;
}
} // namespace hcnetsim

int PlayM4_GetPort(int32_t *port)
{
    if (!port)
        return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    for (int32_t i = 0; i < PLAYM4_MAX_PORTS; ++i) {
        if (!gPorts[size_t(i)].used && !gPorts[size_t(i)].thread.joinable()) {
            Port &p = gPorts[size_t(i)];
            p.used = true;
            p.open = false;
            p.callback = nullptr;
            p.queue.clear();
            p.lastError = 0;
            *port = i;
            return 1;
        }
    }
    return 0;
}

int PlayM4_SetStreamOpenMode(int32_t port, uint32_t)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return portOf(port) ? 1 : 0;
}

int PlayM4_OpenStream(int32_t port, const uint8_t *header, uint32_t headerSize, uint32_t)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p || !header || headerSize < 12 || std::memcmp(header, "HKYV", 4) != 0)
        return 0;
    const uint32_t width = le32(header + 4), height = le32(header + 8);
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels)
        return 0;
    p->width = width;
    p->height = height;
    p->open = true;
    return 1;
}

int PlayM4_SetDisplayCallBackEx(int32_t port, DisplayCallBackEx callback, void *user)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p)
        return 0;
    p->callback = callback;
    p->user = user;
    return 1;
}

int PlayM4_SetDisplayBuf(int32_t port, uint32_t)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return portOf(port) ? 1 : 0;
}

int PlayM4_Play(int32_t port, void *)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p || !p->open || p->playing)
        return 0;
    p->playing = true;
    p->stop = false;
    p->thread = std::thread(decode, port);
    return 1;
}

int PlayM4_InputData(int32_t port, const uint8_t *data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p || !p->playing || !data || size == 0)
        return 0;
    if (p->queue.size() >= kQueueLimit) {
        p->lastError = PLAYM4_BUF_OVER;
        return 0;
    }
    p->queue.emplace_back(data, data + size);
    gWake.notify_all();
    return 1;
}

uint32_t PlayM4_GetLastError(int32_t port)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    return p ? p->lastError : 0;
}

int PlayM4_Stop(int32_t port)
{
    std::thread finishing;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        Port *p = portOf(port);
        if (!p)
            return 0;
        p->stop = true;
        p->playing = false;
        finishing = std::move(p->thread);
    }
    gWake.notify_all();
    if (finishing.joinable())
        finishing.join();
    return 1;
}

int PlayM4_CloseStream(int32_t port)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p)
        return 0;
    p->open = false;
    p->queue.clear();
    return 1;
}

int PlayM4_FreePort(int32_t port)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Port *p = portOf(port);
    if (!p || p->playing)
        return 0;
    p->used = false;
    p->callback = nullptr;
    return 1;
}
