#include "camerafixture.h"

#include "foundation/settingsstore.h"
#include "camera/streamingcamera.h"

#include <cstring>

void clearCameraWorld()
{
    resetCameraRegistry();
    mvsim::bus().clear();
    mindsim::bus().clear();
    dvpsim::bus().clear();
    dvpsim::setRefreshFailure(false);
    std::memset(gCameraSerials, 0, sizeof gCameraSerials);
}

void CameraTest::SetUp()
{
    clearCameraWorld();
}

void CameraTest::TearDown()
{
    clearCameraWorld();
}

void saveSerial(int slot, const char *serial)
{
    std::memset(gCameraSerials[slot], 0, kCameraSerialBytes);
    std::strncpy(gCameraSerials[slot], serial, kCameraSerialBytes - 1);
}

camsim::DeviceModel hikModel(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceModel{serial, color ? "MV-CA013-20GC" : "MV-CA013-20GM", "Hikrobot", width, height, color};
}

camsim::DeviceModel mindModel(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceModel{serial, color ? "MV-SUA133GC" : "MV-SUA133GM", "Mind", width, height, color};
}

camsim::DeviceModel dvpModel(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceModel{serial, color ? "DVP-C500" : "DVP-M500", "Do3think", width, height, color};
}

std::vector<uint8_t> expectedColour(const camsim::Frame &frame)
{
    std::vector<uint8_t> out;
    const size_t pixels = size_t(frame.width) * frame.height;
    out.reserve(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        if (frame.layout == camsim::PixelLayout::Rgb8) {
            out.push_back(frame.data[3 * i + 2]);
            out.push_back(frame.data[3 * i + 1]);
            out.push_back(frame.data[3 * i]);
        } else {
            out.insert(out.end(), 3, frame.data[i]);
        }
        out.push_back(0);
    }
    return out;
}

std::unique_ptr<CameraInterface> openFirst(CameraInterface &prototype, bool color, int index)
{
    const QList<CameraInfo> found = prototype.enumerate();
    if (index >= found.size())
        return nullptr;
    std::unique_ptr<CameraInterface> camera(prototype.create(found[index]));
    if (!camera)
        return nullptr;
    camera->setColorMode(color);
    if (!camera->open())
        return nullptr;
    return camera;
}

std::vector<uint8_t> frameBuffer(const CameraInterface &camera)
{
    int width = 0, height = 0;
    camera.size(width, height);
    return std::vector<uint8_t>(size_t(width) * height * (camera.isColorMode() ? 4 : 1), 0xEE);
}

std::unique_ptr<CameraInterface> openStreaming(CameraInterface &prototype, bool color)
{
    auto camera = openFirst(prototype, color);
    if (!camera || !camera->startGrabbing())
        return nullptr;
    return camera;
}

std::optional<std::vector<uint8_t>> grabNewest(CameraInterface &camera)
{
    std::vector<uint8_t> buffer = frameBuffer(camera);
    if (!camera.grabFrame(buffer.data()))
        return std::nullopt;
    return buffer;
}

std::vector<uint8_t> expectedOutput(const camsim::Frame &frame, bool color)
{
    return color ? expectedColour(frame) : frame.data;
}

const VisibleMake kHikMake{mvsim::bus, hikModel, mvsim::openHandleCount, "HK000000001"};
const VisibleMake kMindMake{mindsim::bus, mindModel, mindsim::openHandleCount, "MD000000001"};
const VisibleMake kDo3thinkMake{dvpsim::bus, dvpModel, dvpsim::openHandleCount, "DV100000000"};

void checkFramesInEveryModeAndSensor(CameraInterface &prototype, const VisibleMake &make)
{
    const struct { bool sensorColor; bool color; } cases[] = {
        {true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor colour " << c.sensorColor << ", colour mode " << c.color);
        clearCameraWorld();
        auto device = make.bus().plug(make.model(make.serial, c.sensorColor, 64, 48));
        auto camera = openStreaming(prototype, c.color);
        ASSERT_TRUE(camera);
        ASSERT_EQ(device->feedFrames(1), 1);
        const auto grabbed = grabNewest(*camera);
        ASSERT_TRUE(grabbed);
        EXPECT_FALSE(grabNewest(*camera));
        const bool colourOut = c.sensorColor && c.color;
        const camsim::Frame expected = camsim::makePatternFrame(
            0, 64, 48, colourOut ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8);
        EXPECT_EQ(*grabbed, expectedOutput(expected, c.color));
    }
}

void checkMisfitFramesAreDropped(CameraInterface &prototype, const VisibleMake &make)
{
    for (bool color : {false, true}) {
        SCOPED_TRACE(testing::Message() << "colour mode " << color);
        clearCameraWorld();
        auto device = make.bus().plug(make.model(make.serial, true, 64, 48));
        auto camera = openStreaming(prototype, color);
        ASSERT_TRUE(camera);
        const camsim::PixelLayout layout = color ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8;
        const camsim::Frame whole = camsim::makePatternFrame(1, 64, 48, layout);
        camsim::Frame oneByteShort = whole;
        oneByteShort.data.pop_back();
        camsim::Frame cut = whole;
        cut.data.resize(100);
        camsim::Frame empty = whole;
        empty.data.clear();
        const camsim::Frame cases[] = {camsim::makePatternFrame(1, 128, 96, layout),
                                       camsim::makePatternFrame(1, 96, 48, layout),
                                       camsim::makePatternFrame(1, 64, 49, layout),
                                       camsim::makePatternFrame(1, 640, 480, layout),
                                       camsim::makePatternFrame(1, 0, 0, layout),
                                       oneByteShort, cut, empty};
        for (const auto &frame : cases) {
            SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height << ", "
                                            << frame.data.size() << " bytes");
            EXPECT_TRUE(device->feedFrame(frame));
            EXPECT_FALSE(grabNewest(*camera));
        }
        int n = 0;
        EXPECT_FALSE(camera->framesSinceLastCall(n));
    }
}

void checkLossAndReconnection(CameraInterface &prototype, const VisibleMake &make)
{
    clearCameraWorld();
    auto device = make.bus().plug(make.model(make.serial, false, 64, 48));
    auto camera = openStreaming(prototype, false);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isOnline());
    device->unplug();
    EXPECT_FALSE(camera->isOnline());
    camera->release();
    EXPECT_FALSE(camera->startGrabbing()); // closed
    EXPECT_FALSE(camera->reconnect());
    EXPECT_FALSE(camera->isOnline());
    device->replug();
    ASSERT_TRUE(camera->reconnect());
    EXPECT_TRUE(camera->isOnline());
    EXPECT_EQ(device->feedFrames(2), 2);
    EXPECT_TRUE(grabNewest(*camera));
    camera.reset();
    EXPECT_EQ(make.openHandleCount(), 0);
}

void checkReconnectWithAnotherSizeOrColourModeFails(CameraInterface &prototype, const VisibleMake &make)
{
    for (bool sensorColor : {false, true}) {
        for (bool resized : {true, false}) {
            SCOPED_TRACE(testing::Message() << "sensor colour " << sensorColor
                                            << (resized ? ", resized" : ", colour mode changed"));
            clearCameraWorld();
            auto device = make.bus().plug(make.model(make.serial, sensorColor, 64, 48));
            auto camera = openStreaming(prototype, false);
            ASSERT_TRUE(camera);
            auto &streaming = static_cast<StreamingCamera &>(*camera);
            device->unplug();
            camera->release();
            if (resized)
                device->setSize(80, 60);
            else
                camera->setColorMode(true); // only stored: the live buffer stays grey
            EXPECT_EQ(streaming.outputLength(), 64 * 48);
            device->replug();
            EXPECT_FALSE(camera->reconnect());
            EXPECT_FALSE(camera->isOnline());
            int width = 0, height = 0;
            camera->size(width, height);
            EXPECT_EQ(width, 64);
            EXPECT_EQ(height, 48);
            EXPECT_EQ(streaming.outputLength(), 64 * 48);
            EXPECT_EQ(make.openHandleCount(), 0);
        }
    }
}
