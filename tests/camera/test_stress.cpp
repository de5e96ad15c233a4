// Frames arrive on the devices' own threads while this thread grabs: every
// grabbed frame must be one whole frame (never a mix of two), and the run
// must be free of data races under ThreadSanitizer.
#include "camera/cameraconnection.h"
#include "camerafixture.h"
#include "camera/do3thinkcamera.h"
#include "camera/hikcamera.h"
#include "camera/mindcamera.h"

#include <functional>
#include <map>
#include <thread>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFramesToCheck = 300;
// Bounds of a wait for the next frame, on work done rather than on time: a
// slow or starved thread only makes the wait longer.
constexpr long kMaxPolls = 5000000;
constexpr uint64_t kMaxUnseenFrames = 1000;

struct Make
{
    const char *name;
    std::function<std::shared_ptr<camsim::Device>()> plug;
    std::function<std::unique_ptr<CameraInterface>()> prototype;
};

std::shared_ptr<camsim::Device> plugHik()
{
    auto device = mvsim::bus().plug(hikModel("HK300000001", true, kWidth, kHeight));
    // RGB8 so that every frame can be checked byte for byte.
    device->defineFeature("PixelFormat", MV_PIXEL_RGB8, 0, 0);
    device->saveFactoryFeatures();
    return device;
}

void PrintTo(const Make &make, std::ostream *out)
{
    *out << make.name;
}

const Make kMakes[] = {
    {"hik", plugHik, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<HikCamera>(); }},
    {"mind", [] { return mindsim::bus().plug(mindModel("MD300000001", true, kWidth, kHeight)); },
     []() -> std::unique_ptr<CameraInterface> { return std::make_unique<MindCamera>(); }},
    {"do3think", [] { return dvpsim::bus().plug(dvpModel("DV300000001", true, kWidth, kHeight)); },
     []() -> std::unique_ptr<CameraInterface> { return std::make_unique<Do3thinkCamera>(); }},
};

// Generated frames depend only on their number modulo 256, and red of
// pixel (0, 0) is 3n: 171 is the inverse of 3 modulo 256.
const std::vector<uint8_t> &expectedFor(const std::vector<uint8_t> &grabbed)
{
    static std::map<int, std::vector<uint8_t>> cache;
    const int n = (grabbed[2] * 171) & 0xFF;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, expectedColour(camsim::makePatternFrame(uint64_t(n), kWidth, kHeight,
                                                                      camsim::PixelLayout::Rgb8))).first;
    return it->second;
}

// Polls until a new frame is grabbed. Gives up when the device has
// delivered kMaxUnseenFrames frames since the call and none could be
// grabbed (the driver loses them), or after kMaxPolls polls without any
// delivery (the device thread never ran).
bool grabNext(CameraInterface &camera, const camsim::Device &device, std::vector<uint8_t> &buffer)
{
    const uint64_t start = device.framesDelivered();
    for (long poll = 0; poll < kMaxPolls; ++poll) {
        if (camera.grabFrame(buffer.data()))
            return true;
        if (device.framesDelivered() - start > kMaxUnseenFrames)
            return false;
        std::this_thread::yield();
    }
    return false;
}

class CameraStressTest : public CameraTest, public ::testing::WithParamInterface<Make>
{
};

TEST_P(CameraStressTest, GrabbingWhileTheDeviceStreamsAtFullRate)
{
    auto device = GetParam().plug();
    std::unique_ptr<CameraInterface> prototype(GetParam().prototype());
    auto camera = openStreaming(*prototype, true);
    ASSERT_TRUE(camera);
    EXPECT_NE(device->deliveryThreadId(), std::this_thread::get_id());
    std::vector<uint8_t> buffer = frameBuffer(*camera);
    SysParam settings;
    settings.grabSpeed = 0; // every frame: the count below stays comparable
    device->startFeeding(0);
    int checked = 0, torn = 0, counted = 0;
    while (checked < kFramesToCheck && grabNext(*camera, *device, buffer)) {
        ++checked;
        if (buffer != expectedFor(buffer))
            ++torn;
        // The GUI thread's other calls while frames arrive: the connection
        // watch's count and, now and then, the settings push (which stops
        // and restarts the stream).
        int n = 0;
        camera->framesSinceLastCall(n);
        counted += n;
        if (checked % 16 == 0)
            applyCameraSettings(*camera, settings, 0);
    }
    device->stopFeeding();
    int n = 0;
    camera->framesSinceLastCall(n);
    counted += n;
    EXPECT_EQ(checked, kFramesToCheck);
    EXPECT_EQ(torn, 0);
    EXPECT_GE(counted, checked); // every frame handed out was counted as stored
}

TEST_P(CameraStressTest, LossAndReconnectWhileStreaming)
{
    auto device = GetParam().plug();
    std::unique_ptr<CameraInterface> prototype(GetParam().prototype());
    auto camera = openStreaming(*prototype, true);
    ASSERT_TRUE(camera);
    std::vector<uint8_t> buffer = frameBuffer(*camera);
    device->startFeeding(0);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::thread unplugger([&] { device->unplug(); });
        for (int poll = 0; poll < 200; ++poll)
            camera->grabFrame(buffer.data());
        unplugger.join();
        EXPECT_FALSE(camera->isOnline());
        camera->release();
        device->replug();
        ASSERT_TRUE(camera->reconnect());
        ASSERT_TRUE(grabNext(*camera, *device, buffer));
        EXPECT_EQ(buffer, expectedFor(buffer));
    }
    device->stopFeeding();
}

// The loss notice comes on another thread while the camera view drops its
// camera: once the driver is gone, no notice may reach it.
TEST_P(CameraStressTest, UnplugWhileTheCameraIsDestroyed)
{
    auto device = GetParam().plug();
    std::unique_ptr<CameraInterface> prototype(GetParam().prototype());
    device->startFeeding(0);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        auto camera = openStreaming(*prototype, true);
        ASSERT_TRUE(camera);
        std::thread unplugger([&] { device->unplug(); });
        camera.reset();
        unplugger.join();
        device->replug();
    }
    device->stopFeeding();
}

INSTANTIATE_TEST_SUITE_P(Makes, CameraStressTest, ::testing::ValuesIn(kMakes),
                         [](const ::testing::TestParamInfo<Make> &info) { return std::string(info.param.name); });

} // namespace
