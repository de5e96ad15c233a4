// Temperature regions end to end: the real detection run on a camera view
// whose temperature source is a thermal driver, with the region set handed
// to the driver as the camera view does ("CammerSingleton *"). A region over
// a hot spot above its band is NG, below it OK, and a camera that stops
// answering makes the region NG, never a made-up 0.
#include "camera/thermal/camerafotric.h"
#include "camera/thermal/hikircamera.h"
#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "detect/thermalregionreader.h"
#include "detectglobals.h"
#include "eventually.h"
#include "foundation/sysparam.h"
#include "platform/hcnetsdk/hcnetstandin.h"
#include "platform/restc/restc.h"
#include "thermalsim.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QMetaType>

#include <memory>
#include <optional>

namespace {

constexpr int kPosition = 1; // rectangles measured as regions

class ResultSink : public DetectHost
{
public:
    void InsertRecord(const QString &text) override { log << text; }
    void AppendModbusValue(int value) override { modbus.push_back(value); }
    int currentDetect() const override { return kPosition; }
    ResultRecord currentRecord() override { return current; }
    void handOverResult(const ResultRecord &record) override { current = record; }

    QStringList log;
    std::vector<int> modbus;
    ResultRecord current;
};

// Reads as the camera view does: the request object, a result left invalid
// by a driver that has no number.
class DriverView : public CameraViewState
{
public:
    std::optional<int> readTemperature(int position, int region) override
    {
        QVariant result;
        camera->getTemperature(QVariant(QJsonObject{{"detect", position}, {"funcNO", region}}), result, 0);
        bool number = false;
        result.toDouble(&number);
        if (!result.isValid() || !number)
            return std::nullopt;
        return result.toInt();
    }
    CameraInterface *camera = nullptr;
};

class ThermalRun : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        settings->detectEnable[0] = settings->detectEnable[1] = 1;
        settings->motionCorrection = -1;
        settings->filterSize = settings->minSpot = 1;
        qRegisterMetaType<DetectParam *>("CammerSingleton *");
        installThermalRegionReader();

        view.allocateBuffers(kWidth, kHeight, false);
        view.templates.assign(2, std::vector<std::vector<uint8_t>>(1, std::vector<uint8_t>(kWidth * kHeight, 90)));
        view.templatePresent.assign(2, std::vector<int32_t>(1, 1));
        view.templateCount.fill(0);
        view.templateCount[0] = view.templateCount[1] = 1;
        for (auto &ignore : view.ignoreMask)
            ignore.assign(size_t(kWidth) * kHeight, 0);
        std::fill(view.frame.begin(), view.frame.end(), 90);
        // Band 0..60 degrees, maximum over the region.
        hot = addRegion(QRect(14, 14, 13, 13));
        cold = addRegion(QRect(40, 30, 10, 10));
        algorithm = std::make_unique<DetectAlgorithm>(&params, &view, &sink);
    }
    void TearDown() override
    {
        algorithm.reset();
    }

    int addRegion(QRect r)
    {
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(r.x(), r.y(), r.width(), r.height());
        const ROIInterface *s = shape.get();
        const int i = params.addRegion(kPosition, std::move(shape));
        params.func[kPosition][i] = int(RegionFunction::Temperature);
        params.para1[kPosition][i] = 95;
        params.para2[kPosition][i] = int32_t(2u << 16); // maximum; band low 0
        params.para3[kPosition][i] = 60;
        view.regionMasks[regionSlot(kPosition, i)] = s->mask();
        return i;
    }

    // What the camera view does at construction and after editing.
    void passRegions(CameraInterface &camera)
    {
        DetectParam *regions = &params;
        camera.setMeasureConfig(QVariant(QMetaType::type("CammerSingleton *"), &regions), 0);
        view.camera = &camera;
    }

    void run()
    {
        algorithm->alignFrame(kPosition);
        algorithm->correctPosition();
        algorithm->detectRegions(kPosition);
    }
    uint8_t ok(int i) const { return view.regionOk[size_t(regionSlot(kPosition, i))]; }
    int value(int i) const { return view.regionValue[size_t(regionSlot(kPosition, i))]; }

    // Declared first, so that the globals come back after the run has gone.
    ScopedDetectGlobals globals{2, 1};
    SysParam *const settings = globals.settings.get();
    DriverView view;
    DetectParam params;
    ResultSink sink;
    std::unique_ptr<DetectAlgorithm> algorithm;
    int hot = -1;
    int cold = -1;
};

TEST_F(ThermalRun, RestThermalCameraJudgesItsRegions)
{
    restc_set_default_timeout(300);
    CameraFotric::setCloseDelay(0);
    thermalsim::Options options;
    options.width = kWidth;
    options.height = kHeight;
    thermalsim::Simulator sim(options);
    ASSERT_TRUE(sim.start());
    sim.addHotSpot({20, 20, 3, 95.0});

    CameraInfo info;
    info.iid = CameraIid::kFotric;
    info.setSerial(sim.address().c_str());
    CameraFotric camera(info);
    ASSERT_TRUE(camera.open());
    passRegions(camera);
    // The objects go to the camera off the calling thread.
    ASSERT_TRUE(eventually([&] { return camera.pendingRequests() == 0; }));
    ASSERT_TRUE(sim.object("regions", "R0").isObject());

    run();
    EXPECT_EQ(value(hot), 95);
    EXPECT_EQ(ok(hot), 0);
    EXPECT_EQ(value(cold), 25);
    EXPECT_EQ(ok(cold), 1);
    EXPECT_EQ(view.cameraOk, 0);
    EXPECT_EQ(view.temperatureOk, 0);
    EXPECT_EQ(sink.current.roi_result, (QList<int32_t>{0, 1}));

    sim.clearHotSpots();
    sim.addHotSpot({20, 20, 3, 55.0});
    run();
    EXPECT_EQ(value(hot), 55);
    EXPECT_EQ(ok(hot), 1);
    EXPECT_EQ(view.cameraOk, 1);

    sim.setSilent(true);
    run();
    EXPECT_EQ(ok(hot), 0);
    EXPECT_EQ(ok(cold), 0);
    EXPECT_EQ(view.cameraOk, 0);
    EXPECT_EQ(view.temperatureOk, 0);
}

TEST_F(ThermalRun, NetworkThermalCameraJudgesItsRegions)
{
    hcnetsim::reset();
    HKHotCameraThread::setStartDelay(0);
    hcnetsim::DeviceModel model;
    model.serial = "DS-THERMAL";
    model.address = "192.168.1.64";
    model.resolutionCode = 16; // 640 x 480: regions scale to the picture
    auto device = hcnetsim::plug(model);
    device->addHotSpot({200, 200, 30, 95.0});

    CameraInfo info;
    info.iid = CameraIid::kHikIR;
    info.setSerial("DS-THERMAL");
    info.setAddress("192.168.1.64");
    info.name = "IRCamera";
    {
        HikIRCamera camera(info);
        ASSERT_TRUE(camera.open());
        passRegions(camera); // regions in pixels of the 64 x 48 view are read in the camera's own
        run();
        EXPECT_EQ(value(hot), 25); // the camera's 14..27 lies away from its spot at 200
        EXPECT_EQ(ok(hot), 1);

        device->clearHotSpots();
        device->addHotSpot({20, 20, 3, 95.0});
        run();
        EXPECT_EQ(value(hot), 95);
        EXPECT_EQ(ok(hot), 0);
        EXPECT_EQ(ok(cold), 1);
        EXPECT_EQ(view.cameraOk, 0);

        device->failTemperatureReads(true);
        run();
        EXPECT_EQ(ok(hot), 0);
        EXPECT_EQ(ok(cold), 0);
        EXPECT_EQ(view.temperatureOk, 0);
    }
    hcnetsim::reset();
}

} // namespace
