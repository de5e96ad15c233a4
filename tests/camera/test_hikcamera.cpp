#include "camerafixture.h"
#include "streamhealthchecks.h"
#include "camera/hikcamera.h"

#include <cstring>

namespace {

class HikCameraTest : public CameraTest
{
protected:
    HikCamera prototype;
};

TEST_F(HikCameraTest, EnumerationKeepsOnlyItsManufacturersWithTheirSerials)
{
    mvsim::bus().plug({"HK000000001", "MV-A", "Hikrobot", 64, 48, true});
    mvsim::bus().plug({"OTHER000001", "X", "Basler", 64, 48, true});
    mvsim::bus().plug({"GEV00000001234567890", "MV-B", "GEV Vision", 64, 48, true});
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].index, 0);
    EXPECT_EQ(found[1].index, 1);
    EXPECT_EQ(found[0].iid, "hikcamera_IID");
    EXPECT_EQ(found[0].subIndex, -1);
    EXPECT_STREQ(found[0].serial, "HK000000001");
    // The SDK's serial field holds 16 characters.
    EXPECT_STREQ(found[1].serial, "GEV0000000123456");
    EXPECT_EQ(gHikDeviceList.size(), 2u);
}

TEST_F(HikCameraTest, ModelNameDecidesTheSensor)
{
    const struct { const char *model; bool color; } cases[] = {
        {"MV-CA013-20GM", false}, {"MV-CA013-20Gm", true}, {"MV-CA013-20GC", true}, {"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        clearCameraWorld();
        mvsim::bus().plug({"HK000000001", c.model, "Hikrobot", 64, 48, true});
        auto camera = openFirst(prototype, false);
        ASSERT_TRUE(camera);
        EXPECT_EQ(static_cast<HikCamera *>(camera.get())->isColorSensor(), c.color);
    }
}

TEST_F(HikCameraTest, OpenReadsSizeAndGreyFramesAreHandedOutOnce)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false, 64, 48));
    HikCamera fresh;
    int width = 0, height = 0;
    fresh.size(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    int n = -1;
    EXPECT_FALSE(fresh.framesSinceLastCall(n));
    EXPECT_EQ(n, 0);

    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera);
    camera->size(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_TRUE(camera->startGrabbing());
    EXPECT_EQ(camera->name(), "HK000000001");
    EXPECT_EQ(camera->cameraKind(), 1);

    std::vector<uint8_t> buffer = frameBuffer(*camera);
    EXPECT_FALSE(camera->grabFrame(buffer.data()));
    const camsim::Frame frame = camsim::makePatternFrame(7, 64, 48, camsim::PixelLayout::Mono8);
    ASSERT_TRUE(device->feedFrame(frame));
    ASSERT_TRUE(camera->grabFrame(buffer.data()));
    EXPECT_EQ(buffer, frame.data);
    std::vector<uint8_t> second(buffer.size(), 0x5A);
    EXPECT_FALSE(camera->grabFrame(second.data()));
    EXPECT_EQ(second, std::vector<uint8_t>(buffer.size(), 0x5A));
    EXPECT_TRUE(camera->framesSinceLastCall(n));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(camera->framesSinceLastCall(n));
}

TEST_F(HikCameraTest, ColourFramesArriveAsBlueGreenRedZero)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", true));
    auto camera = openStreaming(prototype, true);
    ASSERT_TRUE(camera);
    EXPECT_EQ(frameBuffer(*camera).size(), 64u * 48 * 4);
    const camsim::Frame frame = camsim::makePatternFrame(3, 64, 48, camsim::PixelLayout::Rgb8);
    ASSERT_TRUE(device->feedFrame(frame));
    const auto grabbed = grabNewest(*camera);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(*grabbed, expectedColour(frame));
}

TEST_F(HikCameraTest, MonoSensorInColourModeIsExpandedFromGrey)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false));
    auto camera = openStreaming(prototype, true);
    ASSERT_TRUE(camera);
    ASSERT_EQ(device->feedFrames(1), 1);
    const auto grabbed = grabNewest(*camera);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(*grabbed, expectedColour(camsim::makePatternFrame(0, 64, 48, camsim::PixelLayout::Mono8)));
}

TEST_F(HikCameraTest, BayerFramesOfAColourSensorBecomeGreyInGreyMode)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", true));
    auto camera = openStreaming(prototype, false);
    ASSERT_TRUE(camera);
    const camsim::Frame frame = camsim::makePatternFrame(0, 64, 48, camsim::PixelLayout::BayerRg8);
    ASSERT_TRUE(device->feedFrame(frame));
    const auto grabbed = grabNewest(*camera);
    ASSERT_TRUE(grabbed);
    std::vector<uint8_t> grey(64 * 48);
    ASSERT_TRUE(camsim::convertFrame(frame.data.data(), frame.data.size(), 64, 48, frame.layout, grey.data(),
                                     grey.size(), camsim::PixelLayout::Mono8));
    EXPECT_EQ(*grabbed, grey);
}

TEST_F(HikCameraTest, FramesOfAnotherSizeShortOrEmptyAreDropped)
{
    checkMisfitFramesAreDropped(prototype, kHikMake);
}

TEST_F(HikCameraTest, SettersScaleOntoTheDeviceRanges)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", true));
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera);
    camera->setExposure(25);
    EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 25000);
    camera->setGain(32); // range 0..16
    EXPECT_FLOAT_EQ(float(device->feature("Gain")), 8.0f);
    camera->setSharpness(50); // range 0..100
    EXPECT_EQ(device->feature("Sharpness"), 50);
    camera->setGamma(125); // range 0..4
    EXPECT_FLOAT_EQ(float(device->feature("Gamma")), 2.0f);
    camera->setTriggerMode(true);
    EXPECT_EQ(device->feature("TriggerMode"), 1);
    EXPECT_EQ(device->feature("TriggerSource"), 0);
    camera->setTriggerMode(false);
    EXPECT_EQ(device->feature("TriggerMode"), 0);

    const struct { int level; float rate; } levels[] = {{0, 60}, {2, 30}, {9, 7.5f}, {-1, 60}};
    for (const auto &l : levels) {
        SCOPED_TRACE(l.level);
        camera->setFrameRateLevel(l.level);
        EXPECT_FLOAT_EQ(float(device->feature("AcquisitionFrameRate")), l.rate);
    }
}

TEST_F(HikCameraTest, LoadDefaultsReadsBackOnTheInterfaceScales)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", true));
    device->defineFeature("Gain", 8, 0, 16);
    device->defineFeature("ExposureTime", 30500, 15, 1000000);
    device->defineFeature("Sharpness", 40, 0, 100);
    device->defineFeature("Gamma", 2, 0, 4);
    device->saveFactoryFeatures();
    auto camera = openFirst(prototype, true);
    ASSERT_TRUE(camera);
    SysParam params;
    params.contrast[3] = 77;
    camera->loadDefaults(params, 3);
    EXPECT_EQ(params.exposeTime[3], 30);
    EXPECT_EQ(params.adjustPlus[3], 32);
    EXPECT_EQ(params.sharp[3], 40);
    EXPECT_EQ(params.gamma[3], 125);
    EXPECT_EQ(params.contrast[3], 77); // this make has no contrast
    EXPECT_EQ(device->feature("PixelFormat"), MV_PIXEL_BAYER_RG8);
    EXPECT_TRUE(device->streaming());
}

TEST_F(HikCameraTest, ReadBackOfAnEmptyRangeIsZero)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false));
    device->defineFeature("Gain", 5, 5, 5);
    device->defineFeature("Sharpness", 7, 7, 7);
    device->defineFeature("Gamma", 1, 1, 1);
    device->saveFactoryFeatures();
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera);
    SysParam params;
    camera->loadDefaults(params, 0);
    EXPECT_EQ(params.adjustPlus[0], 0);
    EXPECT_EQ(params.sharp[0], 0);
    EXPECT_EQ(params.gamma[0], 0);
    EXPECT_EQ(device->feature("PixelFormat"), MV_PIXEL_MONO8);
}

TEST_F(HikCameraTest, SizeIsReadAfterTheUserSetThatChangesIt)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false, 64, 48));
    device->defineFeature("Width", 80, 0, 0);
    device->defineFeature("Height", 60, 0, 0);
    device->saveFactoryFeatures();
    auto camera = openStreaming(prototype, false);
    ASSERT_TRUE(camera);
    int width = 0, height = 0;
    camera->size(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    ASSERT_EQ(device->feedFrames(1), 1);
    const auto grabbed = grabNewest(*camera);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(*grabbed, camsim::makePatternFrame(0, 80, 60, camsim::PixelLayout::Mono8).data);
}

TEST_F(HikCameraTest, FailedOpenLeavesNoHandle)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false));
    const QList<CameraInfo> found = prototype.enumerate();
    std::unique_ptr<CameraInterface> camera(prototype.create(found[0]));
    device->failNextOpens(1);
    EXPECT_FALSE(camera->open());
    EXPECT_EQ(mvsim::openHandleCount(), 0);
    device->failNextHandles(1);
    EXPECT_FALSE(camera->open());
    EXPECT_TRUE(camera->open());
    EXPECT_EQ(mvsim::openHandleCount(), 1);
    camera.reset();
    EXPECT_EQ(mvsim::openHandleCount(), 0);
}

TEST_F(HikCameraTest, ShortSerialOpensTheFirstFreeDevice)
{
    auto first = mvsim::bus().plug({"SHORT1", "MV-GM", "Hikrobot", 64, 48, false});
    auto second = mvsim::bus().plug({"SHORT2", "MV-GM", "Hikrobot", 32, 24, false});
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 2);
    auto a = openFirst(prototype, false, 1);
    ASSERT_TRUE(a);
    EXPECT_TRUE(first->isOpen());
    EXPECT_EQ(a->name(), "SHORT1");
    std::unique_ptr<CameraInterface> b(prototype.create(found[0]));
    ASSERT_TRUE(b->open());
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ(b->name(), "SHORT2");
}

TEST_F(HikCameraTest, SameSerialCreatePicksTheLaterReconnectTheFirst)
{
    auto first = mvsim::bus().plug(hikModel("HK000000009", false));
    auto second = mvsim::bus().plug(hikModel("HK000000009", false));
    auto camera = openFirst(prototype, false);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(first->isOpen());
    camera->release();
    EXPECT_TRUE(camera->reconnect());
    EXPECT_TRUE(first->isOpen());
}

TEST_F(HikCameraTest, LossAndReconnection)
{
    checkLossAndReconnection(prototype, kHikMake);
}

TEST_F(HikCameraTest, ColourModeAfterOpenOnlyStoresTheWish)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", true));
    auto camera = openStreaming(prototype, false);
    ASSERT_TRUE(camera);
    camera->setColorMode(true);
    EXPECT_TRUE(camera->isColorMode());
    const camsim::Frame frame = camsim::makePatternFrame(2, 64, 48, camsim::PixelLayout::Rgb8);
    ASSERT_TRUE(device->feedFrame(frame));
    // The view's grey-sized buffer, with a guard behind it.
    std::vector<uint8_t> buffer(64 * 48 + 64, 0xAB);
    ASSERT_TRUE(camera->grabFrame(buffer.data()));
    for (size_t i = 64 * 48; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xAB) << i;
}

TEST_F(HikCameraTest, PrototypeNeverOpens)
{
    auto device = mvsim::bus().plug(hikModel("HK000000001", false));
    prototype.enumerate();
    EXPECT_FALSE(prototype.open());
    EXPECT_EQ(mvsim::openHandleCount(), 0);
    EXPECT_TRUE(device->commands().empty()); // not even opened for a moment
    std::vector<uint8_t> buffer(16, 1);
    EXPECT_FALSE(prototype.grabFrame(buffer.data()));
}

TEST_F(HikCameraTest, ReconnectWithAnotherSizeOrColourModeFails)
{
    checkReconnectWithAnotherSizeOrColourModeFails(prototype, kHikMake);
}

TEST_F(HikCameraTest, UnusableFramesLoseTheCamera)
{
    checkUnusableFramesLoseTheCamera(prototype, kHikMake);
}

TEST_F(HikCameraTest, SilentStreamLosesTheCamera)
{
    checkSilentStreamLosesTheCamera(prototype, kHikMake);
}

TEST_F(HikCameraTest, FailedStartIsReported)
{
    checkFailedStartIsReported(prototype, kHikMake);
}

} // namespace
