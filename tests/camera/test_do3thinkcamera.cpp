#include "camerafixture.h"
#include "do3thinkcamera.h"

#include <dvpcameraapi.h>

namespace {

class Do3thinkCameraTest : public CameraTest
{
protected:
    Do3thinkCamera prototype;
};

TEST_F(Do3thinkCameraTest, EnumeratesAtMostSixteenAndSkipsFailuresWithoutGaps)
{
    for (int i = 0; i < 20; ++i)
        dvpsim::bus().plug(dvpSpec("DV" + std::to_string(100000000 + i), true));
    dvpsim::bus().devices()[1]->setEnumerationFailure(true);
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 15);
    EXPECT_EQ(found[0].index, 0);
    EXPECT_STREQ(found[0].serial, "DV100000000");
    EXPECT_EQ(found[1].index, 1);
    EXPECT_STREQ(found[1].serial, "DV100000002");
    EXPECT_EQ(found[1].iid, "do3thinkcamera_IID");
    EXPECT_EQ(gDo3thinkDeviceList.size(), 15u);
}

TEST_F(Do3thinkCameraTest, RefreshFailureGivesNothing)
{
    dvpsim::bus().plug(dvpSpec("DV100000000", true));
    dvpsim::setRefreshFailure(true);
    EXPECT_TRUE(prototype.enumerate().isEmpty());
}

TEST_F(Do3thinkCameraTest, EachCameraOpensItsOwnDevice)
{
    auto a = dvpsim::bus().plug(dvpSpec("DV100000000", false, 64, 48));
    auto b = dvpsim::bus().plug(dvpSpec("DV100000001", false, 32, 24));
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 2);
    std::unique_ptr<CameraInterface> second(prototype.create(found[1]));
    ASSERT_TRUE(second->open());
    EXPECT_TRUE(b->isOpen());
    EXPECT_FALSE(a->isOpen());
    EXPECT_EQ(second->name(), "DV100000001");
    int width = 0, height = 0;
    second->size(width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
}

TEST_F(Do3thinkCameraTest, FramesInEveryModeAndSensor)
{
    const struct { bool sensorColor; bool color; } cases[] = {
        {true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor colour " << c.sensorColor << ", colour mode " << c.color);
        clearCameraWorld();
        auto device = dvpsim::bus().plug(dvpSpec("DV100000000", c.sensorColor));
        auto camera = openFirst(prototype, c.color);
        ASSERT_TRUE(camera && camera->startGrabbing());
        ASSERT_EQ(device->feedFrames(1), 1);
        std::vector<uint8_t> buffer = frameBuffer(*camera);
        ASSERT_TRUE(camera->grabFrame(buffer.data()));
        const bool colourOut = c.sensorColor && c.color;
        const camsim::Frame expected = camsim::makePatternFrame(
            0, 64, 48, colourOut ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8);
        EXPECT_EQ(buffer, c.color ? expectedColour(expected) : expected.data);
    }
}

TEST_F(Do3thinkCameraTest, ShortOrResizedFramesAreDropped)
{
    auto device = dvpsim::bus().plug(dvpSpec("DV100000000", true));
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera && camera->startGrabbing());
    camsim::Frame shortFrame = camsim::makePatternFrame(0, 64, 48, camsim::PixelLayout::Rgb8);
    shortFrame.data.resize(100);
    EXPECT_TRUE(device->feedFrame(shortFrame));
    EXPECT_TRUE(device->feedFrame(camsim::makePatternFrame(0, 96, 48, camsim::PixelLayout::Rgb8)));
    std::vector<uint8_t> buffer = frameBuffer(*camera);
    EXPECT_FALSE(camera->grabFrame(buffer.data()));
}

TEST_F(Do3thinkCameraTest, FrameRateLevelUsesOneFrameInLevelPlusOne)
{
    auto device = dvpsim::bus().plug(dvpSpec("DV100000000", false));
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera && camera->startGrabbing());
    camera->setFrameRateLevel(2);
    std::vector<uint8_t> buffer = frameBuffer(*camera);
    std::vector<int> used;
    for (int frame = 1; frame <= 9; ++frame) {
        device->feedFrames(1);
        if (camera->grabFrame(buffer.data()))
            used.push_back(frame);
    }
    EXPECT_EQ(used, (std::vector<int>{3, 6, 9}));
}

TEST_F(Do3thinkCameraTest, SettersPassValuesUnscaledAndDefaultsReadBack)
{
    auto device = dvpsim::bus().plug(dvpSpec("DV100000000", true));
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera);
    EXPECT_EQ(device->feature("TargetFormat"), DVP_FORMAT_RGB24);
    camera->setExposure(20);
    camera->setGain(6);
    camera->setSharpness(9);
    camera->setContrast(11);
    camera->setGamma(13);
    camera->setHDR(true);
    camera->setTriggerMode(true);
    EXPECT_EQ(device->feature("Exposure"), 20000);
    EXPECT_EQ(device->feature("AnalogGain"), 6);
    EXPECT_EQ(device->feature("Sharpness"), 9);
    EXPECT_EQ(device->feature("Contrast"), 11);
    EXPECT_EQ(device->feature("Gamma"), 13);
    EXPECT_EQ(device->feature("HdrEnable"), 1);
    EXPECT_EQ(device->feature("TriggerState"), 1);
    EXPECT_EQ(device->feature("TriggerSource"), 1);

    SysParam params;
    params.autoShading = 0;
    camera->loadDefaults(params, 1);
    EXPECT_EQ(params.exposeTime[1], 10);
    EXPECT_EQ(params.adjustPlus[1], 1);
    EXPECT_EQ(params.gamma[1], 100);
    EXPECT_EQ(params.sharp[1], 0);
    EXPECT_EQ(params.contrast[1], 0);
    EXPECT_EQ(device->feature("HdrEnable"), 0);
    EXPECT_EQ(device->feature("TargetFormat"), DVP_FORMAT_RGB24);
    EXPECT_TRUE(device->streaming());
}

TEST_F(Do3thinkCameraTest, LossAndReconnectionByName)
{
    auto device = dvpsim::bus().plug(dvpSpec("DV100000000", false));
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera && camera->startGrabbing());
    device->unplug();
    EXPECT_FALSE(camera->isOnline());
    camera->release();
    EXPECT_FALSE(camera->reconnect());
    device->replug();
    ASSERT_TRUE(camera->reconnect());
    EXPECT_TRUE(camera->isOnline());
    EXPECT_EQ(device->feedFrames(1), 1);
    std::vector<uint8_t> buffer = frameBuffer(*camera);
    EXPECT_TRUE(camera->grabFrame(buffer.data()));
    camera.reset();
    EXPECT_EQ(dvpsim::openHandleCount(), 0);
}

TEST_F(Do3thinkCameraTest, AClosedCameraNeverDrivesTheHandleOfAnother)
{
    auto a = dvpsim::bus().plug(dvpSpec("DV100000000", false));
    auto b = dvpsim::bus().plug(dvpSpec("DV100000001", false));
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 2);
    std::unique_ptr<CameraInterface> first(prototype.create(found[0]));
    std::unique_ptr<CameraInterface> second(prototype.create(found[1]));
    ASSERT_TRUE(first->open());
    first->release();
    // The SDK hands the freed handle number to the second camera.
    ASSERT_TRUE(second->open());
    EXPECT_FALSE(first->startGrabbing());
    EXPECT_FALSE(b->streaming());
    ASSERT_TRUE(second->startGrabbing());
    first->stopGrabbing();
    EXPECT_TRUE(b->streaming());
    a->unplug();
    EXPECT_FALSE(first->reconnect()); // starts grabbing after the failed open
    EXPECT_TRUE(b->streaming());
    second->stopGrabbing();
    EXPECT_FALSE(first->reconnect());
    EXPECT_FALSE(b->streaming());
}

TEST_F(Do3thinkCameraTest, ReconnectWithAnotherSizeOrColourModeFails)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        clearCameraWorld();
        auto device = dvpsim::bus().plug(dvpSpec("DV100000000", true, 64, 48));
        auto camera = openFirst(prototype, false);
        ASSERT_TRUE(camera && camera->startGrabbing());
        device->unplug();
        camera->release();
        if (variant == 0)
            device->setSize(80, 60);
        else
            camera->setColorMode(true); // only stored: the live buffer stays grey
        device->replug();
        EXPECT_FALSE(camera->reconnect());
        EXPECT_FALSE(camera->isOnline());
        EXPECT_EQ(static_cast<Do3thinkCamera *>(camera.get())->outputLength(), 64 * 48);
        EXPECT_EQ(dvpsim::openHandleCount(), 0);
    }
}

} // namespace
