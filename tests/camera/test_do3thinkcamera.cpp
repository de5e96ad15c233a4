#include "camerafixture.h"
#include "streamhealthchecks.h"
#include "camera/do3thinkcamera.h"

#include "platform/dvpsdk/dvpcameraapi.h"

namespace {

class Do3thinkCameraTest : public CameraTest
{
protected:
    Do3thinkCamera prototype;
};

TEST_F(Do3thinkCameraTest, EnumeratesAtMostSixteenAndSkipsFailuresWithoutGaps)
{
    for (int i = 0; i < 20; ++i)
        dvpsim::bus().plug(dvpModel("DV" + std::to_string(100000000 + i), true));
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
    dvpsim::bus().plug(dvpModel("DV100000000", true));
    dvpsim::setRefreshFailure(true);
    EXPECT_TRUE(prototype.enumerate().isEmpty());
}

TEST_F(Do3thinkCameraTest, EachCameraOpensItsOwnDevice)
{
    auto a = dvpsim::bus().plug(dvpModel("DV100000000", false, 64, 48));
    auto b = dvpsim::bus().plug(dvpModel("DV100000001", false, 32, 24));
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
    checkFramesInEveryModeAndSensor(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, ShortOrResizedFramesAreDropped)
{
    checkMisfitFramesAreDropped(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, FrameRateLevelUsesOneFrameInLevelPlusOne)
{
    auto device = dvpsim::bus().plug(dvpModel("DV100000000", false));
    auto camera = openStreaming(prototype, false);
    ASSERT_TRUE(camera);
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
    auto device = dvpsim::bus().plug(dvpModel("DV100000000", true));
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
    checkLossAndReconnection(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, AClosedCameraNeverDrivesTheHandleOfAnother)
{
    auto a = dvpsim::bus().plug(dvpModel("DV100000000", false));
    auto b = dvpsim::bus().plug(dvpModel("DV100000001", false));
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
    checkReconnectWithAnotherSizeOrColourModeFails(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, UnusableFramesLoseTheCamera)
{
    checkUnusableFramesLoseTheCamera(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, SilentStreamLosesTheCamera)
{
    checkSilentStreamLosesTheCamera(prototype, kDo3thinkMake);
}

TEST_F(Do3thinkCameraTest, FailedStartIsReported)
{
    checkFailedStartIsReported(prototype, kDo3thinkMake);
}

} // namespace
