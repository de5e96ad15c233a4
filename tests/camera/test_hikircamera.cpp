// The network thermal camera driver on the SDK and player stand-ins:
// enumeration of two-channel devices, channels and sizes at open, frames
// through the player and the polling thread, thermometry rules and reads
// (no two regions share a rule, every failure is no reading), the
// connection state and the player port registry.
#include "camera/thermal/hikircamera.h"
#include "foundation/sysparam.h"
#include "platform/hcnetsdk/hcnetsdk.h"
#include "platform/hcnetsdk/hcnetstandin.h"
#include "thermalfixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

class HikIRTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hcnetsim::reset();
        HKHotCameraThread::setStartDelay(0);
        hcnetsim::setLocalAddresses({"10.0.5.20"});
    }
    void TearDown() override { hcnetsim::reset(); }

    std::shared_ptr<hcnetsim::Device> plugDevice(const std::string &serial, const std::string &address,
                                                 bool twoChannel = true, int code = 12)
    {
        hcnetsim::DeviceModel model;
        model.serial = serial;
        model.address = address;
        model.twoChannel = twoChannel;
        model.resolutionCode = code;
        model.framesPerSecond = 50;
        return hcnetsim::plug(model);
    }
    CameraInfo record(const char *address, const char *name)
    {
        CameraInfo info;
        info.iid = CameraIid::kHikIR;
        info.setSerial("DS-1");
        info.setAddress(address);
        info.name = QString::fromLatin1(name);
        return info;
    }
    std::unique_ptr<HikIRCamera> openCamera(const char *name = "IRCamera", bool color = false)
    {
        auto camera = std::make_unique<HikIRCamera>(record("192.168.5.64", name));
        camera->setColorMode(color);
        if (!camera->open())
            return nullptr;
        return camera;
    }
};

float floatAt(const std::vector<uint8_t> &bytes, size_t offset)
{
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

TEST_F(HikIRTest, EnumeratesBothChannelsOfATwoChannelDevice)
{
    hcnetsim::setLocalAddresses({"10.0.5.20", "10.0.6.20", "10.0.7.3"});
    plugDevice("DS-TWO", "192.168.5.64", true);
    plugDevice("DS-ONE", "192.168.7.64", false);
    HikIRCamera prototype;
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 3);
    const struct
    {
        const char *serial, *address, *name;
        int subIndex;
    } expected[] = {{"DS-TWO", "192.168.5.64", "IRCamera", 0},
                    {"DS-TWO", "192.168.5.64", "RGBCamera", 1},
                    {"DS-ONE", "192.168.7.64", "IRCamera", 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QString(found[i].serial), QString(expected[i].serial));
        EXPECT_EQ(QString(found[i].address), QString(expected[i].address));
        EXPECT_EQ(found[i].name, QString(expected[i].name));
        EXPECT_EQ(found[i].subIndex, expected[i].subIndex);
        EXPECT_EQ(found[i].index, -1);
        EXPECT_EQ(found[i].iid, QString("hikircamera_IID"));
    }
    EXPECT_EQ(hcnetsim::activeLogins(), 0);
    hcnetsim::failLocalAddresses(true);
    EXPECT_TRUE(prototype.enumerate().isEmpty());
    EXPECT_EQ(HikIRCamera::factoryAddressFor("abc"), QString("192.168.0.64"));
}

TEST_F(HikIRTest, ChannelKindAndSizeAtOpen)
{
    plugDevice("DS-TWO", "192.168.5.64", true, 16);
    plugDevice("DS-ONE", "192.168.6.64", false, 300);
    const struct
    {
        const char *address, *name;
        int channel, kind, width, height;
    } cases[] = {
        {"192.168.5.64", "IRCamera", 2, CAMERA_THERMAL, 640, 480},
        {"192.168.5.64", "RGBCamera", 1, CAMERA_VISIBLE, 640, 480},
        {"192.168.6.64", "IRCamera", 1, CAMERA_THERMAL, 1920, 1080}, // code outside the table
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HikIRCamera camera(record(c.address, c.name));
        ASSERT_TRUE(camera.open());
        EXPECT_EQ(camera.currentChannel(), c.channel);
        EXPECT_EQ(camera.cameraKind(), c.kind);
        int w = 0, h = 0;
        camera.size(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(camera.outputLength(), c.width * c.height);
    }
    HikIRCamera missing(record("192.168.9.64", "IRCamera"));
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.startGrabbing());
    missing.close(); // after a refused open: returns without waiting
}

TEST_F(HikIRTest, GreyAndColourFramesThroughThePlayer)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    device->addHotSpot({20, 20, 4, 45.0}); // 20 degrees above the background
    for (bool color : {false, true}) {
        SCOPED_TRACE(color ? "colour" : "grey");
        auto camera = openCamera("IRCamera", color);
        ASSERT_TRUE(camera);
        camera->setColorMode(!color); // a wish for the next open only
        const int bytes = 384 * 288 * (color ? 4 : 1);
        EXPECT_EQ(camera->outputLength(), bytes);
        EXPECT_EQ(camera->isColorMode(), color);
        ASSERT_TRUE(camera->startGrabbing());
        std::vector<uint8_t> frame(size_t(bytes) + 8, 0xEE);
        ASSERT_TRUE(eventually([&] { return camera->grabFrame(frame.data()); }));
        for (size_t i = size_t(bytes); i < frame.size(); ++i)
            ASSERT_EQ(frame[i], 0xEE);
        const size_t spot = size_t(20 * 384 + 20) * (color ? 4 : 1);
        const size_t cold = size_t(100 * 384 + 100) * (color ? 4 : 1);
        EXPECT_EQ(frame[spot], 120); // luma 40 + 4 per degree, neutral chroma
        EXPECT_EQ(frame[cold], 40);
        camera->close();
    }
}

TEST_F(HikIRTest, ContrastSetsTheRangeByte)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(device->thermometryParameters()[7], 2);
    camera->setContrast(1);
    EXPECT_EQ(device->thermometryParameters()[7], 1);
    camera->setContrast(5);
    EXPECT_EQ(device->thermometryParameters()[7], 2);
    camera->setGain(0); // changes nothing of the range
    EXPECT_EQ(device->thermometryParameters()[7], 2);
    EXPECT_FLOAT_EQ(floatAt(device->thermometryParameters(), 52), 26.0f);
    EXPECT_EQ(device->dvrConfig(NET_DVR_SET_CCDPARAMCFG).at(28), 0);
}

TEST_F(HikIRTest, RulesForTemperatureRectanglesWithoutSharedRecords)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ThermalRegion region = temperatureRegion(1, 3, QRect(40, 30, 41, 21), 2);
    region.para1 = int32_t((uint32_t(2) << 16) | 96); // offset +2, emissivity 0.96
    const ThermalRegionList regions = {
        temperatureRegion(0, 1, QRect(10, 10, 5, 5)),
        region,
        temperatureRegion(0, 12, QRect(100, 100, 5, 5)), // would take the record of position 1, region 2
        temperatureRegion(0, 4, QRect(10, 10, 5, 5), 2, 0, 60, 4), // a circle
    };
    camera->setMeasureConfig(regionsVariant(regions), 0);
    const std::vector<uint8_t> rules = device->rules();
    auto record = [&](int k) { return rules.data() + 8 + 204 * k; };
    EXPECT_EQ(record(1)[0], 1);
    EXPECT_EQ(record(1)[1], 2);
    EXPECT_EQ(record(1)[111], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(record(1) + 16)), "1");
    EXPECT_FLOAT_EQ(floatAt(rules, 8 + 204 + 112), 12.0f / 384);
    EXPECT_EQ(record(13)[0], 1);
    EXPECT_EQ(record(13)[1], 14);
    EXPECT_EQ(record(13)[111], 1);
    EXPECT_FLOAT_EQ(floatAt(rules, 8 + 204 * 13 + 4), 0.96f);
    EXPECT_FLOAT_EQ(floatAt(rules, 8 + 204 * 13 + 124), 40.0f / 384);
    EXPECT_FLOAT_EQ(floatAt(rules, 8 + 204 * 13 + 132), 80.0f / 384);
    EXPECT_EQ(record(12)[0], 0); // index 12 of position 0 has no rule
    EXPECT_EQ(record(4)[0], 0);  // the circle neither
}

TEST_F(HikIRTest, TemperatureReadsAndEveryFailureIsNoReading)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    device->addHotSpot({50, 40, 3, 71.6});
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ThermalRegion hot = temperatureRegion(1, 3, QRect(40, 30, 21, 21), 2);
    hot.para1 = int32_t((uint32_t(2) << 16) | 95);
    camera->setMeasureConfig(regionsVariant({temperatureRegion(0, 1, QRect(48, 38, 5, 5), 1), hot,
                                             temperatureRegion(1, 4, QRect(40, 30, 21, 21), 3),
                                             temperatureRegion(0, 12, QRect(48, 38, 5, 5))}),
                             0);
    auto read = [&](int d, int i) {
        QVariant result;
        camera->getTemperature(temperatureRequest(d, i), result, 0);
        return result;
    };
    EXPECT_EQ(read(1, 3).toInt(), 73);  // maximum 71.6 + 2, truncated
    EXPECT_EQ(read(1, 4).toInt(), 25);  // minimum
    EXPECT_EQ(read(0, 1).toInt(), 71);  // average over the point
    EXPECT_FALSE(read(0, 12).isValid()); // no rule of its own
    EXPECT_FALSE(read(0, 2).isValid());  // never configured
    EXPECT_FALSE(read(2, 0).isValid());
    EXPECT_FALSE(read(1, 50).isValid());
    device->failTemperatureReads(true);
    EXPECT_FALSE(read(1, 3).isValid());
    device->failTemperatureReads(false);
    QVariant untouched(9);
    camera->getTemperature(temperatureRequest(1, 3), untouched, 2);
    EXPECT_EQ(untouched.toInt(), 9);
    camera->close();
    EXPECT_FALSE(read(1, 3).isValid());
}

TEST_F(HikIRTest, AbsurdOrNonFiniteTemperaturesAreNoReading)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    camera->setMeasureConfig(regionsVariant({temperatureRegion(1, 0, QRect(40, 30, 21, 21), 2)}), 0);
    for (double absurd : {1e30, 4294967326.0, -1e30, double(std::numeric_limits<float>::infinity()),
                          std::nan(""), -300.0}) {
        SCOPED_TRACE(absurd);
        device->setBackground(absurd);
        QVariant result;
        camera->getTemperature(temperatureRequest(1, 0), result, 0);
        EXPECT_FALSE(result.isValid());
    }
    device->setBackground(31.0);
    QVariant result;
    camera->getTemperature(temperatureRequest(1, 0), result, 0);
    EXPECT_EQ(result.toInt(), 31);
}

// Positions 2 and 3 of the two-colour and turntable modes are copies of
// positions 0 and 1: the camera measures them through the rule of the
// region they copy; a region of its own there has no rule and no reading.
TEST_F(HikIRTest, CopiedPositionsReadThroughTheirSource)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    device->addHotSpot({50, 40, 3, 71.6});
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    const ThermalRegion point = temperatureRegion(0, 1, QRect(48, 38, 5, 5), 1);
    const ThermalRegion region = temperatureRegion(1, 3, QRect(40, 30, 21, 21), 2);
    ThermalRegion point2 = point;
    point2.position = 2;
    ThermalRegion region3 = region;
    region3.position = 3;
    ThermalRegion own = temperatureRegion(2, 4, QRect(100, 100, 9, 9));
    camera->setMeasureConfig(regionsVariant({point, region, point2, region3, own}), 0);
    auto read = [&](int d, int i) {
        QVariant result;
        camera->getTemperature(temperatureRequest(d, i), result, 0);
        return result;
    };
    EXPECT_EQ(read(2, 1).toInt(), read(0, 1).toInt());
    EXPECT_EQ(read(3, 3).toInt(), 71); // the maximum, as the region it copies
    EXPECT_FALSE(read(2, 4).isValid());
    EXPECT_FALSE(read(3, 1).isValid()); // no region there
}

TEST_F(HikIRTest, RulesKeepWhatTheCameraSentAndTakeTheSettingsDistance)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    // The camera's own rule records, with bytes the driver has no say in.
    {
        NET_DVR_USER_LOGIN_INFO login{};
        std::strcpy(login.sDeviceAddress, "192.168.5.64");
        login.wPort = 8000;
        std::strcpy(login.sUserName, "admin");
        std::strcpy(login.sPassword, "qmvt2468");
        uint8_t info[NET_DVR_DEVICEINFO_BYTES] = {};
        const int32_t user = NET_DVR_Login_V40(&login, info);
        ASSERT_GE(user, 0);
        std::vector<uint8_t> rules(8168, 0x5A);
        const uint32_t size = 8168;
        std::memcpy(rules.data(), &size, 4);
        rules[4] = 1;
        rules[5] = 0;
        NET_DVR_STD_CONFIG config{};
        config.lpInBuffer = rules.data();
        config.dwInSize = size;
        ASSERT_TRUE(NET_DVR_SetSTDConfig(user, NET_DVR_SET_THERMOMETRY_PRESETINFO, &config));
        NET_DVR_Logout(user);
    }
    SysParam settings;
    settings.distance[3] = 7;
    SysParam *const before = gSysParam;
    gSysParam = &settings;
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ThermalRegion region = temperatureRegion(1, 2, QRect(40, 30, 21, 21), 2);
    region.camera = 3;
    camera->setMeasureConfig(regionsVariant({region}), 0);
    gSysParam = before;

    const std::vector<uint8_t> rules = device->rules();
    const uint8_t *record = rules.data() + 8 + 204 * 12;
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 13);
    uint16_t distance = 0;
    std::memcpy(&distance, record + 2, 2);
    EXPECT_EQ(distance, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(record + 16)), "2"); // the name field zero-padded
    EXPECT_EQ(record[47], 0x5A);  // not a field the driver sets
    EXPECT_EQ(record[110], 0x5A);
    EXPECT_EQ(record[156], 0);    // the further point places are cleared
    const uint8_t *untouched = rules.data() + 8 + 204 * 5;
    EXPECT_TRUE(std::all_of(untouched, untouched + 204, [](uint8_t b) { return b == 0x5A; }));
}

TEST_F(HikIRTest, RulesThatCannotBeReadAreNotOverwrittenAndTheRegionsHaveNoReading)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    device->addHotSpot({50, 40, 3, 71.6});
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    const QVariant regions = regionsVariant({temperatureRegion(1, 3, QRect(40, 30, 21, 21), 2)});
    camera->setMeasureConfig(regions, 0);
    auto read = [&] {
        QVariant result;
        camera->getTemperature(temperatureRequest(1, 3), result, 0);
        return result;
    };
    ASSERT_EQ(read().toInt(), 71);
    const std::vector<uint8_t> rules = device->rules();
    const auto writes = [&] {
        const std::vector<std::string> commands = device->commands();
        return std::count(commands.begin(), commands.end(),
                          "SetSTDConfig " + std::to_string(NET_DVR_SET_THERMOMETRY_PRESETINFO));
    };
    const auto writesBefore = writes();

    device->failRuleReads(true);
    camera->setMeasureConfig(regions, 0);
    EXPECT_EQ(writes(), writesBefore);
    EXPECT_EQ(device->rules(), rules) << "the camera keeps its rules";
    EXPECT_FALSE(read().isValid());
}

TEST_F(HikIRTest, ConnectionStateFollowsDecodedFrames)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
    device->setSending(false);
    ASSERT_TRUE(framesStopped(*camera)); // the poll thread has taken what came
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->reconnect());
    device->setSending(true);
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
}

TEST_F(HikIRTest, StopAndStartTakeANewPortAndCloseUnregisters)
{
    plugDevice("DS-1", "192.168.5.64");
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return camera->currentPlayPort() >= 0; }));
    const int first = camera->currentPlayPort();
    camera->stopGrabbing();
    {
        std::lock_guard<std::mutex> lock(gPlayPortMutex);
        EXPECT_EQ(gPlayPortCameras.count(first), 0u);
    }
    EXPECT_EQ(hcnetsim::openPlayerPorts(), 0);
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return camera->currentPlayPort() >= 0; }));
    std::vector<uint8_t> frame(384 * 288);
    ASSERT_TRUE(eventually([&] { return camera->grabFrame(frame.data()); }));
    camera.reset(); // destroyed while playing: every thread is stopped first
    EXPECT_EQ(hcnetsim::activeRealPlays(), 0);
    EXPECT_EQ(hcnetsim::openPlayerPorts(), 0);
    EXPECT_EQ(hcnetsim::activeLogins(), 0);
    std::lock_guard<std::mutex> lock(gPlayPortMutex);
    EXPECT_TRUE(gPlayPortCameras.empty());
}

TEST_F(HikIRTest, RefusedLiveViewStartsNothing)
{
    auto device = plugDevice("DS-1", "192.168.5.64");
    device->refuseRealPlay(true);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->startGrabbing());
    EXPECT_EQ(hcnetsim::activeRealPlays(), 0);
    camera->autoAdjust(true);
    const auto commands = device->commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "FocusOnePush 2"), commands.end());
    camera->close();
}

} // namespace
