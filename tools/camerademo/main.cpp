// camerademo: camera acquisition end to end on virtual devices, as a new
// user first meets it. No camera hardware or display is needed.
//
//   camerademo [--dir D]
//
// Works in a temporary folder removed at the end, or in D (created if
// needed; its "SN.db" and cammer*/template*.bmp are replaced and kept).
// Steps: two virtual machine-vision cameras are plugged and their serials
// saved in "SN.db" in reverse order; the registry lists and opens them in
// the saved order; both stream for a second; one is unplugged (the
// connection watch reports it lost) and replugged (reconnected, its
// exposure pushed again); then, with nothing plugged, the simulated camera
// alternates its two template pictures on manual trigger.
// Exit code 0 when every step passed, 1 at the first that failed, 2 for a
// bad command line.
#include "camera/cameraconnection.h"
#include "camera/cameraregistry.h"
#include "camera/streamwatch.h"
#include "foundation/settingsstore.h"
#include "camera/simulatecamera.h"
#include "foundation/sysparam.h"

#include "platform/mvsdk/mvstandin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plug order; "SN.db" gets them the other way round.
const char *const kFirstPlugged = "HK20240001";
const char *const kSecondPlugged = "HK20240002";
constexpr int kExposureMs[2] = {12, 25}; // cameras 0 and 1 in the saved order
constexpr double kFeedRate = 25;         // frames per second while streaming

struct StepFailed
{
    std::string why;
};

void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

void require(bool ok, const QString &why)
{
    if (!ok)
        throw StepFailed{why.toStdString()};
}

int stepNumber = 0;
void step(const QString &title)
{
    say(QString("[%1] %2").arg(++stepNumber).arg(title));
}

camsim::DeviceModel machineVisionModel(const char *serial)
{
    return camsim::DeviceModel{serial, "MV-CA013-20GM", "Hikrobot", 640, 480, false};
}

QStringList listedSerials()
{
    QStringList serials;
    for (const CameraInfo &info : gCameraInfoList)
        serials << info.serialText();
    return serials;
}

// The factory copy when the build made one, else the serial table as the
// settings store expects it (it adds the missing rows on load).
void makeSerialDatabase()
{
    QFile::remove("SN.db");
#ifdef FACTORY_DIR
    const QString factory = QStringLiteral(FACTORY_DIR "/SN.db");
    if (QFile::exists(factory)) {
        require(QFile::copy(factory, "SN.db"), "cannot copy " + factory);
        // A copy keeps the source's mode, and the store writes this one.
        QFile::setPermissions("SN.db", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        say("  SN.db copied from the factory copy " + factory);
    }
#endif
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", SettingsStore::kSerialConnection);
    db.setDatabaseName(QDir::current().absoluteFilePath("SN.db"));
    require(db.open(), "cannot open SN.db: " + db.lastError().text());
    QSqlQuery query(db);
    require(query.exec("create table if not exists sysparam(name text, value text)"),
            "cannot create the serial table: " + query.lastError().text());
    SysParam record;
    require(loadCameraSerials(record), "the settings store cannot read SN.db");
}

void saveSerialsInReverse()
{
    require(setCameraSerial(0, kSecondPlugged) && setCameraSerial(1, kFirstPlugged), "serials refused");
    require(saveCameraSerials(), "saving the serials to SN.db failed");
    // Read back from the file, as the next start would.
    std::memset(gCameraSerials, 0, sizeof gCameraSerials);
    SysParam record;
    require(loadCameraSerials(record), "SN.db cannot be read back");
    say(QString("  SN.db: serialNB0 %1, serialNB1 %2 (%3 saved serials)")
            .arg(cameraSerial(0), cameraSerial(1))
            .arg(record.cameraSerialCount));
    require(cameraSerial(0) == kSecondPlugged && cameraSerial(1) == kFirstPlugged,
            "SN.db did not keep the reverse order");
}

int grabbedDuringOneSecond(std::vector<std::unique_ptr<CameraInterface>> &cameras, std::vector<int> &grabbed)
{
    std::vector<std::vector<uint8_t>> buffers;
    for (auto &camera : cameras) {
        int width = 0, height = 0;
        camera->size(width, height);
        buffers.emplace_back(size_t(width) * height * (camera->isColorMode() ? 4 : 1));
    }
    grabbed.assign(cameras.size(), 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        for (size_t c = 0; c < cameras.size(); ++c)
            if (cameras[c]->grabFrame(buffers[c].data()))
                ++grabbed[c];
        QThread::msleep(5);
    }
    return int(clock.elapsed());
}

const char *eventName(CameraConnectionWatch::Event event)
{
    switch (event) {
    case CameraConnectionWatch::Event::None: return "no change";
    case CameraConnectionWatch::Event::Lost: return "lost";
    case CameraConnectionWatch::Event::Reconnected: return "reconnected";
    }
    return "?";
}

void runMachineVisionSteps()
{
    step("two virtual machine-vision cameras plugged, serials saved in reverse order");
    auto first = mvsim::bus().plug(machineVisionModel(kFirstPlugged));
    auto second = mvsim::bus().plug(machineVisionModel(kSecondPlugged));
    say(QString("  plugged %1, then %2").arg(kFirstPlugged, kSecondPlugged));
    makeSerialDatabase();
    saveSerialsInReverse();

    step("registry lists and opens the cameras in the saved order");
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    say("  listed: " + listedSerials().join(", "));
    const QStringList savedOrder{kSecondPlugged, kFirstPlugged};
    require(listedSerials() == savedOrder, "the list is not in the saved order");
    SysParam settings;
    for (int c = 0; c < 2; ++c)
        settings.exposeTime[c] = kExposureMs[c];
    OpenedCameras opened = openCameras(settings);
    require(!opened.simulated && opened.cameras.size() == 2, "the two cameras did not both open");
    QStringList openedNames;
    for (size_t c = 0; c < opened.cameras.size(); ++c)
        openedNames << QString("%1 %2").arg(c).arg(opened.cameras[c]->name());
    say("  opened: " + openedNames.join(", "));
    require(opened.cameras[0]->name() == kSecondPlugged && opened.cameras[1]->name() == kFirstPlugged,
            "the cameras were not opened in the saved order");
    const std::shared_ptr<camsim::Device> device[2] = {second, first}; // by camera index
    for (int c = 0; c < 2; ++c) {
        applyCameraSettings(*opened.cameras[c], settings, c);
        say(QString("  camera %1: exposure %2 ms set, device reads %3 us")
                .arg(c).arg(kExposureMs[c]).arg(device[c]->feature("ExposureTime")));
        require(device[c]->feature("ExposureTime") == kExposureMs[c] * 1000, "exposure did not reach the device");
    }

    step("frames flow for a second");
    for (const auto &d : device)
        d->startFeeding(kFeedRate);
    std::vector<int> grabbed;
    const int elapsed = grabbedDuringOneSecond(opened.cameras, grabbed);
    for (const auto &d : device) {
        d->stopFeeding();
        // Waits for a frame still in delivery: the watch's next count must
        // see only what comes after the unplug.
        d->feedFrames(0);
    }
    std::vector<CameraConnectionWatch> watches(2);
    for (int c = 0; c < 2; ++c) {
        watches[c].tick(*opened.cameras[c], true, settings, c);
        say(QString("  camera %1 %2: %3 frames grabbed in %4 ms")
                .arg(c).arg(opened.cameras[c]->name()).arg(grabbed[c]).arg(elapsed));
        require(grabbed[c] > 0, QString("camera %1 delivered no frame").arg(c));
    }

    step("camera 1 unplugged: the connection watch notices");
    CameraInterface &watched = *opened.cameras[1];
    device[1]->unplug();
    const auto lost = watches[1].tick(watched, true, settings, 1);
    say(QString("  camera 1 %1: isOnline %2, watch: %3 (losses %4)")
            .arg(watched.name(), watched.isOnline() ? "true" : "false", eventName(lost))
            .arg(watches[1].lossCount()));
    require(!watched.isOnline() && lost == CameraConnectionWatch::Event::Lost, "the unplug went unnoticed");
    const auto other = watches[0].tick(*opened.cameras[0], true, settings, 0);
    say(QString("  camera 0 %1: isOnline %2, watch: %3")
            .arg(opened.cameras[0]->name(), opened.cameras[0]->isOnline() ? "true" : "false", eventName(other)));
    require(opened.cameras[0]->isOnline() && other == CameraConnectionWatch::Event::None,
            "the other camera was disturbed");

    step("camera 1 replugged: reconnected with its settings");
    device[1]->replug();
    say(QString("  device back with its factory exposure %1 us").arg(device[1]->feature("ExposureTime")));
    const auto back = watches[1].tick(watched, true, settings, 1);
    say(QString("  camera 1 %1: isOnline %2, watch: %3, exposure read back %4 us (setting %5 ms)")
            .arg(watched.name(), watched.isOnline() ? "true" : "false", eventName(back))
            .arg(device[1]->feature("ExposureTime"))
            .arg(kExposureMs[1]));
    require(watched.isOnline() && back == CameraConnectionWatch::Event::Reconnected, "no reconnection");
    require(device[1]->feature("ExposureTime") == kExposureMs[1] * 1000, "the settings were not pushed again");
    int width = 0, height = 0;
    watched.size(width, height);
    std::vector<uint8_t> buffer(size_t(width) * height * (watched.isColorMode() ? 4 : 1));
    const int fed = device[1]->feedFrames(3);
    const bool flowing = watched.grabFrame(buffer.data());
    say(QString("  %1 frames fed after reconnecting, newest grabbed: %2").arg(fed).arg(flowing ? "yes" : "no"));
    require(fed == 3 && flowing, "no frames after reconnecting");

    step("camera 0 sends frames of another size: counted, and the camera is lost");
    watches[0].tick(*opened.cameras[0], true, settings, 0); // counts the frames so far
    const camsim::Frame misfit = camsim::makePatternFrame(0, 320, 240, camsim::PixelLayout::Mono8);
    for (int i = 0; i < StreamWatch::kDropRun; ++i)
        device[0]->feedFrame(misfit);
    const auto dropped = watches[0].tick(*opened.cameras[0], true, settings, 0);
    say(QString("  camera 0 %1: %2 frames dropped, isOnline %3, watch: %4")
            .arg(opened.cameras[0]->name())
            .arg(opened.cameras[0]->droppedFrameCount())
            .arg(opened.cameras[0]->isOnline() ? "true" : "false", eventName(dropped)));
    require(opened.cameras[0]->droppedFrameCount() == StreamWatch::kDropRun && !opened.cameras[0]->isOnline()
                && dropped == CameraConnectionWatch::Event::Lost,
            "a camera of unusable frames stayed online");
}

// Two grey pictures per simulated camera where it reads them; each
// camera's pair differs so that the alternation shows.
void writeTemplates(SimulateCamera &camera, int cameraIndex)
{
    const QString folder = QFileInfo(camera.nextPicturePath()).path();
    require(QDir().mkpath(folder), "cannot make " + folder);
    for (int picture = 0; picture < 2; ++picture) {
        QImage image(SimulateCamera::kWidth, SimulateCamera::kHeight, QImage::Format_Grayscale8);
        image.fill(40 * (cameraIndex + 1) + picture * 120);
        const QString path = QString("%1/template%2.bmp").arg(folder).arg(picture);
        require(image.save(path, "BMP"), "cannot write " + path);
    }
    say(QString("  wrote %1/template0.bmp and template1.bmp").arg(folder));
}

void runSimulatedSteps()
{
    step("nothing plugged: the simulated camera alternates its two pictures");
    resetCameraRegistry();
    mvsim::bus().clear();
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    say(QString("  devices found: %1").arg(gCameraInfoList.size()));
    require(gCameraInfoList.isEmpty(), "devices still listed");
    OpenedCameras opened = openCameras(SysParam());
    require(opened.simulated && !opened.cameras.empty(), "the simulated camera did not stand in");
    say(QString("  simulated cameras opened: %1").arg(opened.cameras.size()));
    for (size_t c = 0; c < opened.cameras.size(); ++c) {
        auto *camera = dynamic_cast<SimulateCamera *>(opened.cameras[c].get());
        require(camera != nullptr, "not a simulated camera");
        writeTemplates(*camera, int(c));
        std::vector<uint8_t> buffer(size_t(SimulateCamera::kWidth) * SimulateCamera::kHeight
                                    * (camera->isColorMode() ? 4 : 1));
        QStringList shown;
        int previous = -1;
        for (int trigger = 0; trigger < 4; ++trigger) {
            const QString picture = QFileInfo(camera->nextPicturePath()).fileName();
            camera->manualTrigger();
            require(camera->grabFrame(buffer.data()), "no frame on trigger from " + camera->nextPicturePath());
            shown << QString("%1 (grey %2)").arg(picture).arg(buffer[0]);
            require(buffer[0] != previous, "the same picture came twice in a row");
            previous = buffer[0];
        }
        say(QString("  camera %1 triggers: %2").arg(c).arg(shown.join(", ")));
    }
}

// The drivers' own log lines (a disconnect, an open error) belong between
// the demo's lines, not in a separate stream.
void printLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    say("  log: " + message);
}

int usage(std::ostream &out, int code)
{
    out << "usage: camerademo [--dir D]\n"
           "Runs camera acquisition on virtual cameras in a temporary folder,\n"
           "or in D (created if needed; its SN.db and cammer*/ pictures are replaced).\n";
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(printLogLine);
    QString dirArgument;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            dirArgument = args[++i];
        else if (args[i] == "--help" || args[i] == "-h")
            return usage(std::cout, 0);
        else
            return usage(std::cerr, 2);
    }

    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = dirArgument;
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath("camerademo-XXXXXX"));
        if (!temporary->isValid()) {
            std::cerr << "FAILED: cannot make a temporary folder\n";
            return 1;
        }
        folder = temporary->path();
    }
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        std::cerr << "FAILED: cannot work in " << folder.toStdString() << "\n";
        return 1;
    }
    say("working folder: " + QDir::currentPath() + (temporary ? " (temporary)" : ""));

    int code = 0;
    try {
        runMachineVisionSteps();
        runSimulatedSteps();
        say(QString("camerademo: all %1 steps passed").arg(stepNumber));
    } catch (const StepFailed &failure) {
        std::cout << "FAILED in step " << stepNumber << ": " << failure.why << std::endl;
        code = 1;
    }
    // Drivers go before the devices they hold sessions on, and the serial
    // connection before its folder.
    resetCameraRegistry();
    mvsim::bus().clear();
    QSqlDatabase::database(SettingsStore::kSerialConnection, false).close();
    QSqlDatabase::removeDatabase(SettingsStore::kSerialConnection);
    QDir::setCurrent(QDir::tempPath());
    return code;
}
