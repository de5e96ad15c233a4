// The REST client and raw stream functions against the thermal camera
// simulator on loopback: statuses, bounded bodies and replies, refused
// arguments, time-outs, credentials, and a stream that delivers, drops and
// comes back.
#include "eventually.h"
#include "platform/restc/restc.h"
#include "platform/streamsdk/streamsdk.h"
#include "thermalsim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

class RestcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        thermalsim::Options options;
        options.width = 8;
        options.height = 6;
        options.framesPerSecond = 50;
        sim = std::make_unique<thermalsim::Simulator>(options);
        ASSERT_TRUE(sim->start());
        restc_set_authroization("", "");
        restc_set_default_timeout(300);
        connection = restc_create_connection("127.0.0.1", uint16_t(sim->port()));
        ASSERT_NE(connection, nullptr);
    }
    void TearDown() override
    {
        restc_destroy_connection(connection);
        sim.reset();
    }

    int put(const std::string &path, const std::string &body, std::string *reply = nullptr)
    {
        std::memcpy(buffer, body.data(), body.size());
        int length = int(body.size());
        const int status = restc_put(connection, path.c_str(), 0, buffer, 1024, &length);
        if (reply)
            reply->assign(buffer, size_t(length));
        return status;
    }

    std::unique_ptr<thermalsim::Simulator> sim;
    restc_connection *connection = nullptr;
    char buffer[2048] = {};
};

TEST_F(RestcTest, GetReturnsStatusAndBody)
{
    int length = 0;
    EXPECT_EQ(restc_get(connection, "/sensor/dimension", 0, buffer, 1024, &length), 200);
    EXPECT_EQ(std::string(buffer, size_t(length)), "{\"h\":6,\"w\":8}\n");
    EXPECT_EQ(restc_get(connection, "/no/such/thing", 0, buffer, 1024, &length), 404);
    ASSERT_EQ(sim->requests().size(), 2u);
    EXPECT_EQ(sim->requests()[0].method, "GET");
}

TEST_F(RestcTest, PutAndPostSendTheBodyAsGiven)
{
    std::string reply;
    EXPECT_EQ(put("/sensor/cali-mode", "\"manual\"\n", &reply), 200);
    EXPECT_EQ(sim->calibrationMode(), "manual");
    std::memcpy(buffer, "null\n", 5);
    int length = 5;
    EXPECT_EQ(restc_post(connection, "/sensor/cali", 0, buffer, 1024, &length), 200);
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "\"manual\"\n");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "null\n");
}

TEST_F(RestcTest, ReplyLongerThanTheBufferIsNeverWrittenPastIt)
{
    sim->setReply("/admin/boot-id", 200, std::string(1500, 'x'));
    std::memset(buffer, 0x11, sizeof buffer);
    int length = 0;
    EXPECT_EQ(restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length), RESTC_REPLY_TOO_LARGE);
    EXPECT_EQ(length, 0);
    for (size_t i = 1024; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0x11) << "byte " << i;
    // Exactly the capacity still fits.
    sim->clearFailures();
    sim->setReply("/admin/boot-id", 200, std::string(1024, 'y'));
    EXPECT_EQ(restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length), 200);
    EXPECT_EQ(length, 1024);
}

TEST_F(RestcTest, RefusedArgumentsSendNothing)
{
    int length = 1025;
    EXPECT_EQ(restc_put(connection, "/isp/instrument/jconfig", 0, buffer, 1024, &length), RESTC_BAD_REQUEST);
    length = 0;
    EXPECT_EQ(restc_get(connection, "no-slash", 0, buffer, 1024, &length), RESTC_BAD_REQUEST);
    EXPECT_EQ(restc_get(connection, "/a path", 0, buffer, 1024, &length), RESTC_BAD_REQUEST);
    EXPECT_EQ(restc_get(connection, "/x", 0, nullptr, 1024, &length), RESTC_BAD_REQUEST);
    EXPECT_EQ(restc_get(connection, "/x", 0, buffer, 1024, nullptr), RESTC_BAD_REQUEST);
    EXPECT_EQ(restc_get(nullptr, "/x", 0, buffer, 1024, &length), RESTC_TRANSPORT_ERROR);
    EXPECT_TRUE(sim->requests().empty());
    for (const char *host : {"", "a/b", "user@host", "host?x", "two words"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(restc_create_connection(host, 10080), nullptr);
    }
}

TEST_F(RestcTest, SilentCameraTimesOutAndUnreachableFails)
{
    sim->setSilent(true);
    restc_set_timeout(connection, 200);
    int length = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length), RESTC_TRANSPORT_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    sim->setSilent(false);
    EXPECT_EQ(restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length), 200);

    const int port = sim->port();
    sim->stop();
    restc_connection *closed = restc_create_connection("127.0.0.1", uint16_t(port));
    EXPECT_EQ(restc_get(closed, "/admin/boot-id", 0, buffer, 1024, &length), RESTC_TRANSPORT_ERROR);
    restc_destroy_connection(closed);
}

TEST_F(RestcTest, CredentialsGoWithEveryLaterRequest)
{
    restc_set_authroization("admin", "secret");
    int length = 0;
    restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length);
    restc_set_authroization("", "");
    restc_get(connection, "/admin/boot-id", 0, buffer, 1024, &length);
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].authorization, "Basic YWRtaW46c2VjcmV0");
    EXPECT_EQ(requests[1].authorization, "");
}

struct StreamLog
{
    std::mutex mutex;
    int frames = 0;
    int losses = 0;
    uint32_t width = 0;
    uint16_t firstValue = 0;
};

void collect(int status, void **frame, void *user)
{
    auto *log = static_cast<StreamLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    if (status == STREAMSDK_FRAME) {
        const auto *f = static_cast<const streamsdk_frame *>(*frame);
        ++log->frames;
        log->width = f->width;
        log->firstValue = f->pixels[0];
    } else {
        ++log->losses;
    }
}

TEST_F(RestcTest, StreamDeliversFramesDropsAndComesBack)
{
    streamsdk_set_retry_interval(50);
    sim->setBackground(20.0);
    streamsdk_handle handle = nullptr;
    ASSERT_EQ(streamsdk_create_stream("127.0.0.1", uint16_t(sim->streamPort()), &handle), 0);
    StreamLog log;
    EXPECT_EQ(streamsdk_start_stream(handle, "/video/raw", 0, collect, &log), -1);
    EXPECT_EQ(streamsdk_start_stream(handle, "/video/raw", 64, collect, &log), 0);
    EXPECT_EQ(streamsdk_start_stream(handle, "/video/raw", 64, collect, &log), -1);
    ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(log.mutex); return log.frames >= 2; }));
    {
        std::lock_guard<std::mutex> l(log.mutex);
        EXPECT_EQ(log.width, 8u);
        EXPECT_EQ(log.firstValue, thermalsim::Simulator::rawOf(20.0));
    }
    sim->setStreamEnabled(false);
    ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(log.mutex); return log.losses >= 1; }));
    int framesAtLoss = 0;
    {
        std::lock_guard<std::mutex> l(log.mutex);
        framesAtLoss = log.frames;
    }
    sim->setStreamEnabled(true);
    ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(log.mutex); return log.frames > framesAtLoss + 1; }));
    EXPECT_EQ(streamsdk_stop_stream(handle), 0);
    int framesAtStop = 0;
    {
        std::lock_guard<std::mutex> l(log.mutex);
        framesAtStop = log.frames;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> l(log.mutex);
        EXPECT_EQ(log.frames, framesAtStop); // never called after stop returned
    }
    EXPECT_EQ(streamsdk_destroy_stream(handle), 0);
    streamsdk_handle refused = nullptr;
    EXPECT_EQ(streamsdk_create_stream("a/b", 10081, &refused), -1);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
