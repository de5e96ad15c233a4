#include "platform/streamsdk/streamsdk.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<int> gRetryIntervalMs{200};
std::atomic<int> gTimeoutMs{STREAMSDK_DEFAULT_TIMEOUT_MS};
// Slice of every wait: how soon a stop request is seen.
constexpr int kPollMs = 50;
constexpr uint32_t kHeaderBytes = 16;

bool plainHost(const char *host)
{
    if (!host || !*host || std::strlen(host) > 253)
        return false;
    for (const char *c = host; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!(std::isalnum(ch) || ch == '.' || ch == '-' || ch == ':'))
            return false;
    }
    return true;
}

uint32_t readLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

struct streamsdk_stream
{
    std::string host;
    uint16_t port = 0;
    std::string path;
    int packetSize = 0;
    streamsdk_callback callback = nullptr;
    void *user = nullptr;

    std::mutex mutex; // guards started and the stop wait
    bool started = false;
    std::atomic<bool> stopping{false};
    std::condition_variable wake;
    std::thread thread;

    void run();
    int connectOnce();
    // Connects fd to address within the time-out; false on failure, time-out or stop.
    bool connectWithin(int fd, const sockaddr *address, socklen_t length);
    // Reads exactly n bytes in pieces of at most packetSize; false on loss or stop.
    bool readExactly(int fd, uint8_t *into, size_t n);
    void pause(int milliseconds);
};

int streamsdk_stream::connectOnce()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0 && !stopping; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (!connectWithin(fd, a->ai_addr, a->ai_addrlen)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    const std::string line = "STREAM " + path + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

bool streamsdk_stream::connectWithin(int fd, const sockaddr *address, socklen_t length)
{
    if (connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gTimeoutMs.load());
    while (!stopping && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    return false;
}

bool streamsdk_stream::readExactly(int fd, uint8_t *into, size_t n)
{
    size_t got = 0;
    // A camera that sends nothing for the time-out is given up, also in the
    // middle of a frame: its socket may stay open for ever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gTimeoutMs.load());
    while (got < n) {
        if (stopping)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            continue;
        }
        const size_t piece = std::min(n - got, size_t(packetSize));
        const ssize_t r = recv(fd, into + got, piece, 0);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gTimeoutMs.load());
    }
    return true;
}

void streamsdk_stream::pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping.load(); });
}

void streamsdk_stream::run()
{
    std::vector<uint8_t> payload;
    std::vector<uint16_t> pixels;
    while (!stopping) {
        const int fd = connectOnce();
        if (fd < 0) {
            callback(STREAMSDK_DISCONNECTED, nullptr, user);
            pause(gRetryIntervalMs);
            continue;
        }
        uint8_t header[kHeaderBytes];
        while (!stopping && readExactly(fd, header, kHeaderBytes)) {
            const uint32_t width = readLe32(header + 4);
            const uint32_t height = readLe32(header + 8);
            const uint32_t bytes = readLe32(header + 12);
            const uint64_t pixelCount = uint64_t(width) * height;
            if (std::memcmp(header, "RAW1", 4) != 0 || pixelCount == 0 || width > STREAMSDK_MAX_SIDE
                || height > STREAMSDK_MAX_SIDE || bytes != pixelCount * 2)
                break; // not our stream, or a size we cannot trust
            payload.resize(bytes);
            if (!readExactly(fd, payload.data(), bytes))
                break;
            pixels.resize(pixelCount);
            for (uint64_t i = 0; i < pixelCount; ++i)
                pixels[i] = uint16_t(payload[2 * i] | payload[2 * i + 1] << 8);
            streamsdk_frame frame{width, height, pixels.data()};
            void *framePointer = &frame;
            callback(STREAMSDK_FRAME, &framePointer, user);
        }
        close(fd);
        if (!stopping) {
            callback(STREAMSDK_DISCONNECTED, nullptr, user);
            pause(gRetryIntervalMs);
        }
    }
}

int streamsdk_create_stream(const char *host, uint16_t port, streamsdk_handle *handle)
{
    if (!handle || !plainHost(host) || port == 0)
        return -1;
    auto *stream = new streamsdk_stream;
    stream->host = host;
    stream->port = port;
    *handle = stream;
    return 0;
}

int streamsdk_start_stream(streamsdk_handle handle, const char *path, int32_t maxPacketSize,
                           streamsdk_callback callback, void *user)
{
    if (!handle || !path || path[0] != '/' || !callback || maxPacketSize < 1)
        return -1;
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (handle->started)
        return -1;
    handle->path = path;
    handle->packetSize = maxPacketSize;
    handle->callback = callback;
    handle->user = user;
    handle->stopping = false;
    handle->started = true;
    handle->thread = std::thread([handle] { handle->run(); });
    return 0;
}

int streamsdk_stop_stream(streamsdk_handle handle)
{
    if (!handle)
        return -1;
    std::thread finishing;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        if (!handle->started)
            return 0;
        handle->stopping = true;
        handle->started = false;
        finishing = std::move(handle->thread);
    }
    handle->wake.notify_all();
    if (finishing.joinable())
        finishing.join();
    return 0;
}

int streamsdk_destroy_stream(streamsdk_handle handle)
{
    if (!handle)
        return -1;
    streamsdk_stop_stream(handle);
    delete handle;
    return 0;
}

void streamsdk_set_retry_interval(int milliseconds)
{
    if (milliseconds > 0)
        gRetryIntervalMs = milliseconds;
}

void streamsdk_set_timeout(int milliseconds)
{
    if (milliseconds > 0)
        gTimeoutMs = milliseconds;
}
