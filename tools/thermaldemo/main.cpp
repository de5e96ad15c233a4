// thermaldemo: the thermal cameras end to end, as a new user first meets
// them. No camera, network or display is needed.
//
//   thermaldemo [--host HOST:PORT] [--rounds N] [--out DIR]
//
// Without --host the demo starts its own thermal camera simulator on a free
// loopback port, with a 95 degree hot spot. With --host it uses a simulator
// (or camera) already running there and, after the steps below, reads the
// regions once a second for N rounds (default 0), so that a "silent on" or a
// "spot ..." typed into the simulator shows up as NG or OK.
// Steps, REST thermal camera: found by the registry at the address, opened in
// colour; a false-colour frame is saved as DIR/thermal-frame.png (DIR: the
// current folder); two Temperature regions (band 0..60 degrees) become
// measurement objects; the detection run judges the region over the hot
// spot NG and the other OK; the hot spot cools to 55 degrees: OK; (own
// simulator only) the camera stops answering: both NG.
// Then the same on the network thermal camera's stand-in.
// Exit code 0 when every step passed, 1 at the first that failed, 2 for a
// bad command line.
#include "camera/cameraregistry.h"
#include "camera/thermal/camerafotric.h"
#include "camera/thermal/hikircamera.h"
#include "camera/thermal/thermalmakes.h"
#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "detect/thermalregionreader.h"
#include "foundation/sysparam.h"
#include "platform/hcnetsdk/hcnetstandin.h"
#include "platform/restc/restc.h"
#include "thermalsim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QMetaType>
#include <QThread>

#include <iostream>
#include <memory>
#include <optional>

namespace {

constexpr int kPosition = 1; // rectangles are measured as regions

class Sink : public DetectHost
{
public:
    void InsertRecord(const QString &text) override { std::cout << "  operation log: " << text.toStdString() << "\n"; }
    void AppendModbusValue(int) override {}
    int currentDetect() const override { return kPosition; }
    ResultRecord currentRecord() override { return record; }
    void handOverResult(const ResultRecord &r) override { record = r; }
    ResultRecord record;
};

// The camera view's reading: no number is no reading.
class View : public CameraViewState
{
public:
    std::optional<int> readTemperature(int position, int region) override
    {
        QVariant result;
        camera->getTemperature(QVariant(QJsonObject{{"detect", position}, {"funcNO", region}}), result, 0);
        if (!result.isValid())
            return std::nullopt;
        return result.toInt();
    }
    CameraInterface *camera = nullptr;
};

bool check(bool passed, const std::string &step)
{
    std::cout << (passed ? "ok    " : "FAILED") << "  " << step << std::endl;
    return passed;
}

// The detection set-up of one camera: two temperature rectangles.
struct Detection
{
    SysParam settings;
    View view;
    DetectParam params;
    Sink sink;
    std::unique_ptr<DetectAlgorithm> algorithm;
    int hot = -1;
    int cold = -1;

    Detection(CameraInterface &camera, QRect hotRect, QRect coldRect)
    {
        int w = 0, h = 0;
        camera.size(w, h);
        gSysParam = &settings;
        gDetectCount = 2;
        gMaxTemplates = 1;
        settings.detectEnable[0] = settings.detectEnable[1] = 1;
        settings.motionCorrection = -1;
        view.allocateBuffers(w, h, false);
        view.templates.assign(2, std::vector<std::vector<uint8_t>>(1, std::vector<uint8_t>(size_t(w) * h, 90)));
        view.templatePresent.assign(2, std::vector<int32_t>(1, 1));
        view.templateCount[0] = view.templateCount[1] = 1;
        for (auto &ignore : view.ignoreMask)
            ignore.assign(size_t(w) * h, 0);
        view.camera = &camera;
        hot = add(hotRect);
        cold = add(coldRect);
        algorithm = std::make_unique<DetectAlgorithm>(&params, &view, &sink);
        DetectParam *regions = &params;
        camera.setMeasureConfig(QVariant(QMetaType::type("CammerSingleton *"), &regions), 0);
    }
    int add(QRect r)
    {
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(r.x(), r.y(), r.width(), r.height());
        const ROIInterface *s = shape.get();
        const int i = params.addRegion(kPosition, std::move(shape));
        params.func[kPosition][i] = int(RegionFunction::Temperature);
        params.para1[kPosition][i] = 95;                // emissivity 0.95
        params.para2[kPosition][i] = int32_t(2u << 16); // maximum; band from 0
        params.para3[kPosition][i] = 60;                // band up to 60
        view.regionMasks[regionSlot(kPosition, i)] = s->mask();
        return i;
    }
    // Runs the detection; prints and returns whether each region passed.
    std::pair<bool, bool> run()
    {
        algorithm->alignFrame(kPosition);
        algorithm->correctPosition();
        algorithm->detectRegions(kPosition);
        auto show = [&](const char *name, int i) {
            const size_t slot = size_t(regionSlot(kPosition, i));
            std::cout << "        region " << name << ": " << view.regionValue[slot] << " degrees, "
                      << (view.regionOk[slot] ? "OK" : "NG") << "\n";
            return view.regionOk[slot] != 0;
        };
        const bool hotOk = show("over the hot spot", hot);
        const bool coldOk = show("elsewhere        ", cold);
        return {hotOk, coldOk};
    }
};

bool saveFrame(CameraInterface &camera, const QString &path)
{
    int w = 0, h = 0;
    camera.size(w, h);
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    QElapsedTimer timer;
    timer.start();
    while (!camera.grabFrame(frame.data())) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(20);
    }
    QImage image(frame.data(), w, h, w * 4, QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_RGB888).save(path);
}

int restCamera(const QString &host, thermalsim::Simulator *own, int rounds, const QString &out)
{
    std::cout << "REST thermal camera at " << host.toStdString() << "\n";
    CameraFotric::setProbeHosts({host});
    gCameraMakeMask = kMakeFotric;
    loadCameraDrivers();
    if (!check(gCameraInfoList.size() == 1, "the registry finds the camera"))
        return 1;
    std::unique_ptr<CameraInterface> camera = createCamera(gCameraInfoList[0], true);
    if (!check(bool(camera), "opened in colour"))
        return 1;
    int w = 0, h = 0;
    camera->size(w, h);
    std::cout << "        frame size " << w << " x " << h << "\n";
    camera->startGrabbing();
    const QString png = QDir(out).filePath("thermal-frame.png");
    if (!check(saveFrame(*camera, png), "a false-colour frame saved as " + png.toStdString()))
        return 1;

    Detection detection(*camera, QRect(65, 45, 30, 30), QRect(220, 160, 40, 40));
    auto [hotOk, coldOk] = detection.run();
    if (!check(!hotOk && coldOk, "the region over the 95 degree spot is NG, the other OK"))
        return 1;
    if (own) {
        own->clearHotSpots();
        own->addHotSpot({80, 60, 8, 55.0});
        own->addHotSpot({250, 60, 30, 40.0});
        std::tie(hotOk, coldOk) = detection.run();
        if (!check(hotOk && coldOk, "cooled to 55 degrees: both OK"))
            return 1;
        own->setSilent(true);
        std::tie(hotOk, coldOk) = detection.run();
        own->setSilent(false);
        if (!check(!hotOk && !coldOk, "the camera stops answering: both NG"))
            return 1;
    }
    for (int round = 1; round <= rounds; ++round) {
        QThread::sleep(1);
        std::cout << "round " << round << " of " << rounds << "\n";
        detection.run();
    }
    camera->close();
    return 0;
}

int networkCamera()
{
    std::cout << "Network thermal camera on the SDK stand-in\n";
    HKHotCameraThread::setStartDelay(0);
    hcnetsim::DeviceModel model;
    model.serial = "DS-2TD2617-DEMO";
    model.address = "192.168.0.64"; // the factory address for the local 127.0.0.1
    model.resolutionCode = 16;      // 640 x 480
    auto device = hcnetsim::plug(model);
    device->addHotSpot({80, 60, 8, 95.0});
    gCameraMakeMask = kMakeHikIR;
    loadCameraDrivers();
    if (!check(gCameraInfoList.size() == 2, "the registry finds both channels (IRCamera, RGBCamera)"))
        return 1;
    std::unique_ptr<CameraInterface> camera = createCamera(gCameraInfoList[0], false);
    if (!check(camera && camera->cameraKind() == CAMERA_THERMAL, "the thermal channel opened"))
        return 1;
    camera->startGrabbing();
    std::vector<uint8_t> frame(640 * 480);
    QElapsedTimer timer;
    timer.start();
    bool got = false;
    while (!(got = camera->grabFrame(frame.data())) && timer.elapsed() < 5000)
        QThread::msleep(20);
    if (!check(got, "decoded frames arrive"))
        return 1;
    Detection detection(*camera, QRect(65, 45, 30, 30), QRect(220, 160, 40, 40));
    auto [hotOk, coldOk] = detection.run();
    if (!check(!hotOk && coldOk, "the region over the 95 degree spot is NG, the other OK"))
        return 1;
    device->clearHotSpots();
    device->addHotSpot({80, 60, 8, 55.0});
    std::tie(hotOk, coldOk) = detection.run();
    if (!check(hotOk && coldOk, "cooled to 55 degrees: both OK"))
        return 1;
    device->failTemperatureReads(true);
    std::tie(hotOk, coldOk) = detection.run();
    if (!check(!hotOk && !coldOk, "the camera refuses temperature reads: both NG"))
        return 1;
    camera->close();
    camera.reset();
    hcnetsim::reset();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString host;
    QString out = QDir::currentPath();
    int rounds = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) {
            std::cerr << "usage: thermaldemo [--host HOST:PORT] [--rounds N] [--out DIR]\n";
            return 2;
        }
        if (args[i] == "--host")
            host = args[++i];
        else if (args[i] == "--rounds")
            rounds = args[++i].toInt();
        else if (args[i] == "--out")
            out = args[++i];
        else {
            std::cerr << "usage: thermaldemo [--host HOST:PORT] [--rounds N] [--out DIR]\n";
            return 2;
        }
    }
    qRegisterMetaType<DetectParam *>("CammerSingleton *");
    registerThermalCameraMakes();
    installThermalRegionReader();
    restc_set_default_timeout(500);
    CameraFotric::setCloseDelay(0);

    std::unique_ptr<thermalsim::Simulator> own;
    if (host.isEmpty()) {
        thermalsim::Options options; // 320 x 240
        own = std::make_unique<thermalsim::Simulator>(options);
        own->addHotSpot({80, 60, 8, 95.0});
        own->addHotSpot({250, 60, 30, 40.0}); // a warm patch: the palette's middle
        if (!check(own->start(), "own thermal camera simulator on loopback"))
            return 1;
        host = QString::fromStdString(own->address());
    }
    if (restCamera(host, own.get(), rounds, out) != 0)
        return 1;
    resetCameraRegistry();
    if (networkCamera() != 0)
        return 1;
    std::cout << "all steps passed" << std::endl;
    return 0;
}
