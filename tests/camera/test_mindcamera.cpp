#include "camerafixture.h"
#include "streamhealthchecks.h"
#include "camera/mindcamera.h"

#include <QJsonObject>

namespace {

class MindCameraTest : public CameraTest
{
protected:
    MindCamera prototype;
};

TEST_F(MindCameraTest, EnumeratesRecordsWithSerials)
{
    mindsim::bus().plug(mindModel("MD0000000000000000000000000000001234", true));
    mindsim::bus().plug(mindModel("MD2", false));
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].iid, "mindcamera_IID");
    EXPECT_EQ(found[1].index, 1);
    EXPECT_EQ(QByteArray(found[0].serial).size(), 32); // the SDK's field
    EXPECT_STREQ(found[1].serial, "MD2");
}

TEST_F(MindCameraTest, FramesInEveryModeAndSensor)
{
    checkFramesInEveryModeAndSensor(prototype, kMindMake);
}

// The frame head names the sensor's raw format; what the processor hands
// out follows the output the driver configured, whatever the head says.
TEST_F(MindCameraTest, OutputFollowsTheConfiguredModeNotTheFrameHead)
{
    using camsim::PixelLayout;
    const struct
    {
        bool sensorColor;
        bool color;
        PixelLayout raw;
    } cases[] = {
        {true, false, PixelLayout::Rgb8},     {true, false, PixelLayout::BayerRg8},
        {true, true, PixelLayout::Mono8},     {true, true, PixelLayout::BayerRg8},
        {true, true, PixelLayout::Rgb8},      {false, true, PixelLayout::Mono8},
        {false, false, PixelLayout::Mono8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor colour " << c.sensorColor << ", colour mode " << c.color
                                        << ", raw layout " << int(c.raw));
        clearCameraWorld();
        auto device = mindsim::bus().plug(mindModel("MD000000001", c.sensorColor));
        auto camera = openStreaming(prototype, c.color);
        ASSERT_TRUE(camera);
        const camsim::Frame raw = camsim::makePatternFrame(3, 64, 48, c.raw);
        ASSERT_TRUE(device->feedFrame(raw));
        const auto grabbed = grabNewest(*camera);
        ASSERT_TRUE(grabbed);
        camsim::Frame processed = raw;
        processed.layout = c.sensorColor && c.color ? PixelLayout::Rgb8 : PixelLayout::Mono8;
        processed.data.assign(size_t(64) * 48 * camsim::bytesPerPixel(processed.layout), 0);
        ASSERT_TRUE(camsim::convertFrame(raw.data.data(), raw.data.size(), 64, 48, raw.layout,
                                         processed.data.data(), processed.data.size(), processed.layout));
        EXPECT_EQ(*grabbed, expectedOutput(processed, c.color));
    }
}

TEST_F(MindCameraTest, FramesOfAnotherSizeShortOrEmptyAreDropped)
{
    checkMisfitFramesAreDropped(prototype, kMindMake);
}

TEST_F(MindCameraTest, SettersUseCapabilityStepsAndIntegerDivision)
{
    auto device = mindsim::bus().plug(mindModel("MD000000001", true));
    device->defineFeature("Contrast", 10, 0, 100);  // step 0
    device->defineFeature("Gamma", 100, 0, 1000);   // step 4
    device->defineFeature("Sharpness", 0, 0, 300);  // step 3
    device->defineFeature("AnalogGain", 0, 16, 144); // gain range
    device->saveFactoryFeatures();
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera);
    for (int v : {0, 50, 200}) {
        camera->setContrast(v);
        EXPECT_EQ(device->feature("Contrast"), 0) << v;
    }
    camera->setGamma(70);
    EXPECT_EQ(device->feature("Gamma"), 280);
    camera->setSharpness(10);
    EXPECT_EQ(device->feature("Sharpness"), 30);
    camera->setGain(32);
    EXPECT_EQ(device->feature("AnalogGain"), 80);
    camera->setExposure(8);
    EXPECT_EQ(device->feature("ExposureTime"), 8000);
    camera->setFrameRateLevel(2);
    EXPECT_EQ(device->feature("FrameSpeed"), 3);
    camera->setMirror(true, false);
    EXPECT_EQ(device->feature("MirrorH"), 1);
    EXPECT_EQ(device->feature("MirrorV"), 0);
    camera->setTriggerMode(true);
    EXPECT_EQ(device->feature("TriggerMode"), 2);
    camera->setHDR(true);
    EXPECT_EQ(device->feature("Awdr"), 1);
    camera->onceWhiteBalance();
    EXPECT_EQ(device->commands().back(), "OnceWB");
}

TEST_F(MindCameraTest, GreyModeUsesSpeedLevelAsIs)
{
    auto device = mindsim::bus().plug(mindModel("MD000000001", true));
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera);
    camera->setFrameRateLevel(2);
    EXPECT_EQ(device->feature("FrameSpeed"), 2);
    EXPECT_EQ(device->feature("MediaType"), MIND_MEDIA_MONO);
}

TEST_F(MindCameraTest, AutoAdjustOffReportsExposureAndGain)
{
    auto device = mindsim::bus().plug(mindModel("MD000000001", true));
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->autoAdjust(true).isEmpty());
    EXPECT_EQ(device->feature("AeState"), 1);
    EXPECT_EQ(device->feature("AeTarget"), 120);
    device->setFeature("ExposureTime", 8000.0);
    device->setFeature("AnalogGain", 4);
    const QJsonObject result = camera->autoAdjust(false);
    EXPECT_EQ(device->feature("AeState"), 0);
    EXPECT_EQ(result.value("ExposureTime").toDouble(), 8000);
    EXPECT_EQ(result.value("Gain").toInt(), 4);
    EXPECT_EQ(result.size(), 2);
}

TEST_F(MindCameraTest, LoadDefaultsReadsBackAndEmptyStepsGiveZero)
{
    auto device = mindsim::bus().plug(mindModel("MD000000001", true));
    device->defineFeature("ExposureTime", 12345, 0, 1000000);
    device->defineFeature("AnalogGain", 48, 16, 144);
    device->defineFeature("Sharpness", 60, 0, 100);
    device->defineFeature("Contrast", 10, 0, 100); // narrower than its scale
    device->defineFeature("Gamma", 500, 0, 1000);
    device->saveFactoryFeatures();
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera);
    SysParam params;
    params.grabSpeed = 1;
    params.autoExposure = 1;
    camera->loadDefaults(params, 2);
    EXPECT_EQ(params.exposeTime[2], 12);
    EXPECT_EQ(params.adjustPlus[2], 16);
    EXPECT_EQ(params.sharp[2], 60);
    EXPECT_EQ(params.contrast[2], 0);
    EXPECT_EQ(params.gamma[2], 125);
    EXPECT_EQ(device->feature("AeState"), 1);
    EXPECT_EQ(device->feature("FrameSpeed"), 2);
    EXPECT_TRUE(device->streaming());
}

TEST_F(MindCameraTest, LossAndReconnectionBySerial)
{
    checkLossAndReconnection(prototype, kMindMake);
}

TEST_F(MindCameraTest, ReconnectWithAnotherSizeOrColourModeFails)
{
    checkReconnectWithAnotherSizeOrColourModeFails(prototype, kMindMake);
}

TEST_F(MindCameraTest, FailedInitIsAFailedOpen)
{
    auto device = mindsim::bus().plug(mindModel("MD000000001", false));
    device->failNextOpens(1);
    EXPECT_FALSE(openFirst(prototype, false));
    EXPECT_EQ(mindsim::openHandleCount(), 0);
}

TEST_F(MindCameraTest, UnusableFramesLoseTheCamera)
{
    checkUnusableFramesLoseTheCamera(prototype, kMindMake);
}

TEST_F(MindCameraTest, SilentStreamLosesTheCamera)
{
    checkSilentStreamLosesTheCamera(prototype, kMindMake);
}

TEST_F(MindCameraTest, FailedStartIsReported)
{
    checkFailedStartIsReported(prototype, kMindMake);
}

} // namespace
