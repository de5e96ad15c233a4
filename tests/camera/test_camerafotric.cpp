// The REST thermal camera driver against the simulator: open and its
// failures, false-colour and grey frames, measurement objects from
// temperature regions, temperature reads that fail as "no reading", the
// connection state, the camera settings and enumeration.
#include "thermalfixture.h"

#include <cstring>

namespace {

using FotricTest = ThermalSimTest;

std::vector<uint8_t> paletteBytes(int entry)
{
    const auto &rgb = CameraFotric::falseColourTable()[size_t(entry)];
    return {rgb[2], rgb[1], rgb[0], 0};
}

TEST(FotricFalseColour, ColdestIsEntryZeroHottestEntry255)
{
    const uint16_t uniform[4] = {700, 700, 700, 700};
    std::vector<uint8_t> out(16);
    CameraFotric::falseColour(uniform, 4, CameraFotric::falseColourTable(), out.data());
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + p * 4, out.begin() + p * 4 + 4),
                  (std::vector<uint8_t>{0x14, 0x0F, 0x00, 0}));

    const uint16_t ramp[3] = {0, 500, 1000};
    std::vector<uint8_t> colours(12);
    CameraFotric::falseColour(ramp, 3, CameraFotric::falseColourTable(), colours.data());
    EXPECT_EQ(std::vector<uint8_t>(colours.begin(), colours.begin() + 4), paletteBytes(0));
    EXPECT_EQ(std::vector<uint8_t>(colours.begin() + 4, colours.begin() + 8), paletteBytes(127));
    EXPECT_EQ(std::vector<uint8_t>(colours.begin() + 8, colours.end()), paletteBytes(255));
    EXPECT_EQ(paletteBytes(255), (std::vector<uint8_t>{0xDC, 0xE6, 0xDC, 0}));
}

TEST_F(FotricTest, OpensWithTheCameraSizeAndCalibrationModeAuto)
{
    sim->failRequests("/sensor/cali-mode", 200, 0); // no failure: only to be sure none lingers
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    int w = 0, h = 0;
    camera->size(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(camera->outputLength(), 64 * 48 * 4);
    EXPECT_EQ(camera->cameraKind(), CAMERA_THERMAL);
    EXPECT_EQ(camera->iid(), QString("fotriccamera_IID"));
    EXPECT_EQ(camera->name(), QString::fromStdString(sim->address()));
    ASSERT_TRUE(requestsDone(*camera));
    EXPECT_EQ(sim->countRequests("PUT", "/sensor/cali-mode"), 1);
    EXPECT_EQ(sim->calibrationMode(), "auto");
}

TEST_F(FotricTest, OpenFailsWithoutProbeOrSize)
{
    {
        SCOPED_TRACE("size request refused: never a camera of 0 x 0");
        sim->failRequests("/sensor/dimension", 500);
        CameraFotric camera(infoFor(sim->address()));
        EXPECT_FALSE(camera.open());
        int w = 0, h = 0;
        camera.size(w, h);
        EXPECT_EQ(w, 1920);
        EXPECT_EQ(h, 1080);
        EXPECT_EQ(camera.client(), nullptr);
        EXPECT_FALSE(camera.startGrabbing());
        sim->clearFailures();
    }
    {
        SCOPED_TRACE("probe refused");
        sim->failRequests("/admin/boot-id", 503);
        CameraFotric camera(infoFor(sim->address()));
        EXPECT_FALSE(camera.open());
        EXPECT_EQ(camera.client(), nullptr);
        sim->clearFailures();
    }
    {
        SCOPED_TRACE("camera silent");
        sim->setSilent(true);
        CameraFotric camera(infoFor(sim->address()));
        EXPECT_FALSE(camera.open());
        sim->setSilent(false);
    }
    CameraFotric prototype;
    EXPECT_FALSE(prototype.open());
}

TEST_F(FotricTest, ColourFramesShowTheHotSpotInTheHottestEntry)
{
    sim->addHotSpot({10, 10, 3, 90.0});
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    std::vector<uint8_t> frame(size_t(camera->outputLength()), 0xEE);
    ASSERT_TRUE(eventually([&] { return camera->grabFrame(frame.data()); }));
    auto pixel = [&](int x, int y) {
        const size_t at = (size_t(y) * 64 + x) * 4;
        return std::vector<uint8_t>(frame.begin() + at, frame.begin() + at + 4);
    };
    EXPECT_EQ(pixel(10, 10), paletteBytes(255));
    EXPECT_EQ(pixel(40, 40), paletteBytes(0));
    // Taken: no second copy until the next frame.
    std::vector<uint8_t> again(frame.size(), 0x33);
    camera->grabFrame(again.data());
    int n = 0;
    EXPECT_TRUE(camera->framesSinceLastCall(n));
    EXPECT_GT(n, 0);
}

TEST_F(FotricTest, GreyFramesAndAColourWishAfterOpenKeepTheLength)
{
    sim->addHotSpot({32, 24, 6, 60.0});
    auto camera = openCamera(false);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->outputLength(), 64 * 48);
    camera->setColorMode(true);
    EXPECT_EQ(camera->outputLength(), 64 * 48);
    EXPECT_FALSE(camera->isColorMode());
    ASSERT_TRUE(camera->startGrabbing());
    std::vector<uint8_t> frame(64 * 48 + 16, 0xEE);
    ASSERT_TRUE(eventually([&] { return camera->grabFrame(frame.data()); }));
    for (size_t i = 64 * 48; i < frame.size(); ++i)
        ASSERT_EQ(frame[i], 0xEE) << "written past the grey frame at " << i;
    EXPECT_GT(frame[24 * 64 + 32], frame[2 * 64 + 2]); // the spot is brighter
}

TEST_F(FotricTest, MeasurementObjectsFromTemperatureRectangles)
{
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    camera->setGamma(350);
    ThermalRegion circle = temperatureRegion(0, 2, QRect(5, 5, 4, 4), 1, 0, 60, 4);
    ThermalRegion defect = temperatureRegion(1, 4, QRect(5, 5, 4, 4));
    defect.func = 0;
    ThermalRegion point = temperatureRegion(0, 1, QRect(8, 8, 5, 5));
    point.para1 = int32_t((uint32_t(uint16_t(-3)) << 16) | 97);
    const ThermalRegionList regions = {
        point,
        temperatureRegion(1, 3, QRect(10, 12, 11, 6), 2),
        circle,
        defect,
        temperatureRegion(2, 0, QRect(1, 1, 4, 4)),
    };
    camera->setMeasureConfig(regionsVariant(regions), 0);
    ASSERT_TRUE(requestsDone(*camera));

    const Json::Value p1 = sim->object("points", "P1");
    ASSERT_TRUE(p1.isObject());
    EXPECT_EQ(p1["pos"]["x"].asInt(), 10);
    EXPECT_EQ(p1["pos"]["y"].asInt(), 10);
    EXPECT_DOUBLE_EQ(p1["emissivity"].asDouble(), 0.97);
    EXPECT_EQ(p1["offset"].asInt(), -3);
    EXPECT_DOUBLE_EQ(p1["distance"].asDouble(), 3.5);
    EXPECT_EQ(p1["alarm-t"].asInt(), 100);

    const Json::Value r3 = sim->object("regions", "R3");
    ASSERT_TRUE(r3.isObject());
    ASSERT_EQ(r3["polygon"].size(), 4u);
    const int expected[4][2] = {{10, 12}, {10, 17}, {20, 17}, {20, 12}};
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(r3["polygon"][i]["x"].asInt(), expected[i][0]);
        EXPECT_EQ(r3["polygon"][i]["y"].asInt(), expected[i][1]);
    }
    EXPECT_TRUE(r3["max"].asBool());

    EXPECT_TRUE(sim->object("points", "P2").isNull());  // a circle
    EXPECT_TRUE(sim->object("regions", "R4").isNull()); // not a temperature region
    EXPECT_TRUE(sim->object("regions", "R0").isNull()); // position 2 gets none
    EXPECT_TRUE(sim->object("points", "P0").isNull());
    // Another make's variant changes nothing.
    camera->setMeasureConfig(QVariant(42), 0);
    camera->setMeasureConfig(regionsVariant(regions), 1);
}

TEST_F(FotricTest, TemperaturesOfPointsAndRegionsAndEveryFailureIsNoReading)
{
    sim->addHotSpot({12, 12, 2, 88.0});
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    camera->setMeasureConfig(regionsVariant({temperatureRegion(0, 0, QRect(10, 10, 5, 5)),
                                             temperatureRegion(1, 1, QRect(8, 8, 9, 9), 2),
                                             temperatureRegion(1, 2, QRect(8, 8, 9, 9), 3),
                                             temperatureRegion(1, 3, QRect(30, 30, 4, 4), 1)}),
                             0);
    ASSERT_TRUE(requestsDone(*camera));
    auto read = [&](int d, int i) {
        QVariant result;
        camera->getTemperature(temperatureRequest(d, i), result, 0);
        return result;
    };
    EXPECT_DOUBLE_EQ(read(0, 0).toDouble(), 88.0);
    EXPECT_DOUBLE_EQ(read(1, 1).toDouble(), 88.0); // maximum
    EXPECT_DOUBLE_EQ(read(1, 2).toDouble(), 25.0); // minimum
    EXPECT_DOUBLE_EQ(read(1, 3).toDouble(), 25.0); // average of the background

    sim->clearRequests();
    const struct
    {
        const char *what;
        int d, i;
    } unmeasured[] = {
        {"region without object", 0, 5}, {"position 2", 2, 0}, {"index beyond 49", 1, 50},
        {"negative index", 0, -1},       {"position 8", 8, 0},
    };
    for (const auto &u : unmeasured) {
        SCOPED_TRACE(u.what);
        EXPECT_FALSE(read(u.d, u.i).isValid());
    }
    EXPECT_TRUE(sim->requests().empty()); // none asks the camera for another region's value

    sim->failRequests("/isp/instrument/objects/", 500, 1);
    EXPECT_FALSE(read(0, 0).isValid());
    sim->setReply("/isp/instrument/objects/points/P0", 200, "{\"t\":\"hot\"}");
    EXPECT_FALSE(read(0, 0).isValid());
    // No sensor measures these: garbage, not a temperature.
    for (const char *absurd : {"1e30", "4294967326", "-1e30", "1e400", "-500"}) {
        SCOPED_TRACE(absurd);
        sim->clearFailures();
        sim->setReply("/isp/instrument/objects/points/P0", 200, std::string("{\"t\":") + absurd + "}");
        EXPECT_FALSE(read(0, 0).isValid());
    }
    sim->clearFailures();
    sim->clearFailures();
    sim->setReply("/isp/instrument/objects/regions/R1", 200, "{\"max\":5}");
    EXPECT_FALSE(read(1, 1).isValid());
    sim->clearFailures();
    sim->setSilent(true);
    EXPECT_FALSE(read(0, 0).isValid());
    sim->setSilent(false);
    EXPECT_DOUBLE_EQ(read(0, 0).toDouble(), 88.0);

    QVariant untouched(7);
    camera->getTemperature(temperatureRequest(0, 0), untouched, 1);
    EXPECT_EQ(untouched.toInt(), 7);
    camera->close();
    EXPECT_FALSE(read(0, 0).isValid());
}

// Positions 2 and 3 of the two-colour and turntable modes are copies of
// positions 0 and 1: they are read through the object of the region they
// copy; a region of their own has no object and no reading.
TEST_F(FotricTest, CopiedPositionsReadThroughTheirSource)
{
    sim->addHotSpot({12, 12, 2, 88.0});
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    const ThermalRegion point = temperatureRegion(0, 0, QRect(10, 10, 5, 5));
    const ThermalRegion region = temperatureRegion(1, 1, QRect(8, 8, 9, 9), 3);
    ThermalRegion point2 = point;
    point2.position = 2;
    ThermalRegion region3 = region;
    region3.position = 3;
    region3.para2 = int32_t(uint32_t(2) << 16); // the maximum where the source reads the minimum
    ThermalRegion own = temperatureRegion(3, 4, QRect(30, 30, 4, 4));
    camera->setMeasureConfig(regionsVariant({point, region, point2, region3, own}), 0);
    auto read = [&](int d, int i) {
        QVariant result;
        camera->getTemperature(temperatureRequest(d, i), result, 0);
        return result;
    };
    ASSERT_TRUE(eventually([&] { return read(0, 0).isValid(); }));
    EXPECT_DOUBLE_EQ(read(2, 0).toDouble(), 88.0);
    EXPECT_DOUBLE_EQ(read(1, 1).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(read(3, 1).toDouble(), 88.0);
    EXPECT_FALSE(read(3, 4).isValid());
    EXPECT_FALSE(read(2, 1).isValid()); // no region there
    EXPECT_EQ(sim->countRequests("PUT", "/isp/instrument/objects/regions/R4"), 0);
}

// A silent camera: the reads of one detection run share one short wait (one
// unanswered request, not one per region); after repeated missed runs the
// camera is lost, though its stream still sends, until it answers again.
TEST_F(FotricTest, ASilentCameraCostsOneShortWaitPerRunAndIsLostAfterRepeatedMisses)
{
    auto camera = openCamera(false);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    ThermalRegionList regions;
    for (int i = 0; i < 11; ++i)
        regions.append(temperatureRegion(1, i, QRect(2 * i, 2, 4, 4), 1));
    camera->setMeasureConfig(regionsVariant(regions), 0);
    ASSERT_TRUE(requestsDone(*camera));
    auto run = [&] {
        int readings = 0;
        for (int i = 0; i < 11; ++i) {
            QVariant result;
            camera->getTemperature(temperatureRequest(1, i), result, 0);
            readings += result.isValid() ? 1 : 0;
        }
        return readings;
    };
    EXPECT_EQ(run(), 11);
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));

    sim->setSilent(true);
    for (int missed = 1; missed <= ThermalReadBudget::kMissedRunsLost; ++missed) {
        SCOPED_TRACE(missed);
        const int before = sim->unansweredRequests();
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(sim->unansweredRequests() - before, 1);
    }
    int frames = 0;
    EXPECT_FALSE(camera->framesSinceLastCall(frames));
    EXPECT_FALSE(camera->isOnline());
    const int whileLost = sim->unansweredRequests();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(sim->unansweredRequests(), whileLost); // a lost camera is not asked
    EXPECT_FALSE(camera->reconnect());

    sim->setSilent(false);
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
    EXPECT_TRUE(camera->isOnline());
    EXPECT_EQ(run(), 11);
}

// The settings, the measurement objects and the calibration are handed to
// the camera off the calling thread: a silent camera holds none of them.
TEST_F(FotricTest, SettingsAndObjectsAreSentWithoutHoldingTheCaller)
{
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(requestsDone(*camera));
    sim->setSilent(true);
    const int before = sim->unansweredRequests();
    camera->setExposure(93);
    camera->setGain(30);
    camera->setSharpness(22);
    camera->setGamma(150);
    ThermalRegionList regions;
    for (int i = 0; i < 10; ++i)
        regions.append(temperatureRegion(1, i, QRect(2 * i, 2, 4, 4)));
    camera->setMeasureConfig(regionsVariant(regions), 0);
    camera->autoAdjust(true);
    // 19 requests were asked for; the caller waited for none of them.
    EXPECT_LE(sim->unansweredRequests() - before, 2);
    EXPECT_GT(camera->pendingRequests(), 10);
    camera.reset(); // ends with the request in progress, drops the rest

    sim->setSilent(false);
    auto again = openCamera(true);
    ASSERT_TRUE(again);
    again->setExposure(77);
    ASSERT_TRUE(requestsDone(*again));
    EXPECT_DOUBLE_EQ(sim->config()["emissivity"].asDouble(), 0.77);
}

// Enumeration at start-up meets whatever answers at a probed address.
TEST_F(FotricTest, EnumerationAndOpenSurviveRepliesTheReaderCannotTake)
{
    CameraFotric prototype;
    CameraFotric::setProbeHosts({QString::fromStdString(sim->address())});
    sim->setReply("/admin/boot-id", 200, std::string(1001, '['));
    QList<CameraInfo> found;
    EXPECT_NO_THROW(found = prototype.enumerate());
    EXPECT_TRUE(found.isEmpty());

    sim->clearFailures();
    sim->setReply("/sensor/dimension", 200, "{\"w\":18446744073709551615,\"h\":48}");
    ASSERT_NO_THROW(found = prototype.enumerate());
    ASSERT_EQ(found.size(), 1);
    auto camera = prototype.create(found[0]);
    EXPECT_FALSE(camera->open()); // no frame size: no buffers to make
}

TEST(FotricProbeHosts, PanelBuildProbesTheFactoryAddressesUnlessTheVariableNamesHosts)
{
    EXPECT_EQ(CameraFotric::probeHostsOf(std::nullopt, true), CameraFotric::factoryHosts());
    EXPECT_TRUE(CameraFotric::probeHostsOf(std::nullopt, false).isEmpty());
    for (bool panel : {true, false}) {
        SCOPED_TRACE(panel);
        EXPECT_EQ(CameraFotric::probeHostsOf(QStringLiteral("10.0.0.9, 127.0.0.1:9000"), panel),
                  (QStringList{"10.0.0.9", "127.0.0.1:9000"}));
        EXPECT_TRUE(CameraFotric::probeHostsOf(QString(), panel).isEmpty()); // named as empty: none
    }
    // What this build does with the variable unset.
    qunsetenv("MOULDMONITOR_THERMAL_HOSTS");
    CameraFotric::clearProbeHosts();
    EXPECT_EQ(CameraFotric::probeHosts(), CameraFotric::probeHostsOf(std::nullopt, CameraFotric::panelPcBuild()));
}

TEST_F(FotricTest, ConnectionStateFollowsTheFrames)
{
    auto camera = openCamera(false);
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->reconnect()); // nothing waiting yet
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
    sim->setStreamEnabled(false);
    ASSERT_TRUE(framesStopped(*camera));
    std::vector<uint8_t> frame(64 * 48);
    camera->grabFrame(frame.data()); // takes whatever came before the drop
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->isOnline());
    EXPECT_FALSE(camera->reconnect());
    sim->setStreamEnabled(true);
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
    EXPECT_TRUE(camera->isOnline());
}

TEST_F(FotricTest, ThreePollsDropAWaitingFrame)
{
    auto camera = openCamera(false);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return camera->reconnect(); }));
    camera->stopGrabbing();
    EXPECT_TRUE(camera->isOnline());
    EXPECT_TRUE(camera->isOnline());
    EXPECT_FALSE(camera->isOnline());
    std::vector<uint8_t> frame(64 * 48);
    EXPECT_FALSE(camera->grabFrame(frame.data()));
}

TEST_F(FotricTest, CloseEndsTheStreamBeforeTheDriverGoes)
{
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->startGrabbing());
    ASSERT_TRUE(eventually([&] { return sim->framesSent() > 2; }));
    camera->close();
    EXPECT_EQ(camera->client(), nullptr);
    camera.reset(); // a callback after this would touch freed memory (the sanitizer builds catch it)

    auto streaming = openCamera(false);
    ASSERT_TRUE(streaming);
    ASSERT_TRUE(streaming->startGrabbing());
    streaming.reset(); // destroyed while streaming
}

TEST_F(FotricTest, SettingsBecomeConfigurationKeys)
{
    auto camera = openCamera(true);
    ASSERT_TRUE(camera);
    camera->setExposure(93);
    camera->setGain(30);
    camera->setSharpness(22);
    camera->setGamma(150);
    ASSERT_TRUE(requestsDone(*camera));
    const Json::Value config = sim->config();
    EXPECT_DOUBLE_EQ(config["emissivity"].asDouble(), 0.93);
    EXPECT_EQ(config["reflect-t"].asInt(), 30);
    EXPECT_EQ(config["ambient-t"].asInt(), 22);
    EXPECT_DOUBLE_EQ(config["distance"].asDouble(), 1.5);
    camera->autoAdjust(false);
    EXPECT_EQ(sim->calibrations(), 0);
    EXPECT_TRUE(camera->autoAdjust(true).isEmpty());
    ASSERT_TRUE(requestsDone(*camera));
    EXPECT_EQ(sim->calibrations(), 1);
}

TEST_F(FotricTest, EnumeratesOnlyTheAddressesItIsPointedAt)
{
    CameraFotric prototype;
    qunsetenv("MOULDMONITOR_THERMAL_HOSTS");
    CameraFotric::clearProbeHosts();
    if (!CameraFotric::panelPcBuild()) {
        EXPECT_TRUE(CameraFotric::probeHosts().isEmpty());
        EXPECT_TRUE(prototype.enumerate().isEmpty());
    }

    thermalsim::Simulator stopped;
    ASSERT_TRUE(stopped.start());
    const QString gone = QString::fromStdString(stopped.address());
    stopped.stop();
    CameraFotric::setProbeHosts({gone, QString::fromStdString(sim->address())});
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].index, 0);
    EXPECT_EQ(found[0].subIndex, -1);
    EXPECT_EQ(found[0].iid, QString("fotriccamera_IID"));
    EXPECT_EQ(QString(found[0].serial), QString::fromStdString(sim->address()));
    EXPECT_EQ(QString(found[0].address), QString::fromStdString(sim->address()));
    auto camera = prototype.create(found[0]);
    camera->setColorMode(true);
    EXPECT_TRUE(camera->open());

    CameraFotric::clearProbeHosts();
    qputenv("MOULDMONITOR_THERMAL_HOSTS", QByteArray("factory, ") + QByteArray::fromStdString(sim->address()));
    const QStringList hosts = CameraFotric::probeHosts();
    qunsetenv("MOULDMONITOR_THERMAL_HOSTS");
    ASSERT_EQ(hosts.size(), 5);
    EXPECT_EQ(hosts.mid(0, 4), CameraFotric::factoryHosts());
}

} // namespace
