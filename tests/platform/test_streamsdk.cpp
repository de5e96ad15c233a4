// The raw stream against hostile peers of the test's own on loopback: one
// that stops in the middle of a frame with its socket open, and one whose
// listener drops every connection attempt (a full accept queue), so that a
// connect hangs the way it does when SYNs are dropped on the network.
#include "eventually.h"
#include "platform/streamsdk/streamsdk.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

int listenOnLoopback(int backlog, uint16_t &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, backlog) != 0)
        return -1;
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void putLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Accepts stream connections; each gets a frame header for 8 x 8 pixels and
// half of the pixels, then nothing more while the socket stays open.
class HalfFrameServer
{
public:
    HalfFrameServer()
    {
        listenFd = listenOnLoopback(8, port);
        thread = std::thread([this] { serve(); });
    }
    ~HalfFrameServer()
    {
        stopping = true;
        thread.join();
        for (int fd : held)
            close(fd);
        close(listenFd);
    }
    std::atomic<int> connections{0};
    uint16_t port = 0;

private:
    void serve()
    {
        while (!stopping) {
            pollfd p{listenFd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0)
                continue;
            uint8_t frame[16 + 64] = {};
            std::memcpy(frame, "RAW1", 4);
            putLe32(frame + 4, 8);
            putLe32(frame + 8, 8);
            putLe32(frame + 12, 128);
            send(fd, frame, sizeof frame, MSG_NOSIGNAL);
            held.push_back(fd);
            ++connections;
        }
    }
    int listenFd = -1;
    std::atomic<bool> stopping{false};
    std::vector<int> held; // serve thread only until joined
    std::thread thread;
};

struct Events
{
    std::atomic<int> frames{0};
    std::atomic<int> disconnects{0};
};

void countEvents(int status, void **, void *user)
{
    auto *events = static_cast<Events *>(user);
    if (status == STREAMSDK_FRAME)
        ++events->frames;
    else
        ++events->disconnects;
}

class StreamSdkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        streamsdk_set_retry_interval(50);
        streamsdk_set_timeout(200);
    }
    void TearDown() override { streamsdk_set_timeout(STREAMSDK_DEFAULT_TIMEOUT_MS); }
};

TEST_F(StreamSdkTest, AStreamStalledInTheMiddleOfAFrameIsGivenUpAndConnectedAgain)
{
    HalfFrameServer server;
    streamsdk_handle handle = nullptr;
    ASSERT_EQ(streamsdk_create_stream("127.0.0.1", server.port, &handle), 0);
    Events events;
    ASSERT_EQ(streamsdk_start_stream(handle, "/video/raw", 4096, countEvents, &events), 0);
    EXPECT_TRUE(eventually([&] { return server.connections >= 2; }));
    EXPECT_GE(events.disconnects, 1);
    EXPECT_EQ(events.frames, 0); // half a frame is no frame
    EXPECT_EQ(streamsdk_destroy_stream(handle), 0);
}

TEST_F(StreamSdkTest, AHangingConnectTimesOutAndStoppingDoesNotWaitForIt)
{
    // A listener whose accept queue is full drops every further SYN.
    uint16_t port = 0;
    const int listenFd = listenOnLoopback(0, port);
    ASSERT_GE(listenFd, 0);
    std::vector<int> fillers;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    for (int i = 0; i < 4; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(fd);
    }

    streamsdk_handle handle = nullptr;
    ASSERT_EQ(streamsdk_create_stream("127.0.0.1", port, &handle), 0);
    Events events;
    ASSERT_EQ(streamsdk_start_stream(handle, "/video/raw", 4096, countEvents, &events), 0);
    // The connect gives up after the time-out and is tried again.
    EXPECT_TRUE(eventually([&] { return events.disconnects >= 2; }));

    // Stopping while a connect hangs: back at once, not after the kernel
    // gives up on the SYNs (minutes).
    streamsdk_set_timeout(STREAMSDK_DEFAULT_TIMEOUT_MS);
    std::this_thread::sleep_for(std::chrono::milliseconds(250)); // into a connect with the long time-out
    auto stopped = std::async(std::launch::async, [&] { return streamsdk_destroy_stream(handle); });
    const bool returned = stopped.wait_for(std::chrono::milliseconds(1500)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    // Closing the listener lets a connect that still hangs fail, so the
    // test ends either way.
    for (int fd : fillers)
        close(fd);
    close(listenFd);
    EXPECT_EQ(stopped.get(), 0);
}

} // namespace
