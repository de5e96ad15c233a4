#include "camera/cameraconnection.h"
#include "camerafixture.h"
#include "camera/simulatecamera.h"
#include "workdir.h"

#include "foundation/settingsstore.h"

#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class RegistryTest : public CameraTest
{
};

QStringList serialsOf(const QList<CameraInfo> &list)
{
    QStringList serials;
    for (const CameraInfo &info : list)
        serials << QString::fromLatin1(info.serial);
    return serials;
}

TEST_F(RegistryTest, EveryEnabledMakeIsEnumeratedInMakeOrder)
{
    dvpsim::bus().plug(dvpModel("DV100000001", true));
    mindsim::bus().plug(mindModel("MD100000001", true));
    mvsim::bus().plug(hikModel("HK100000001", true));
    mvsim::bus().plug(hikModel("HK100000002", false));
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    EXPECT_EQ(serialsOf(gCameraInfoList),
              (QStringList{"HK100000001", "HK100000002", "MD100000001", "DV100000001"}));
    const QList<QPair<QString, int>> expected = {
        {"hikcamera_IID", 2}, {"mindcamera_IID", 1}, {"do3thinkcamera_IID", 1}};
    EXPECT_EQ(gCameraIidList, expected);
    // Prototypes are filed also for makes that found nothing; the thermal
    // makes have no factory in this library.
    EXPECT_EQ(gCameraPrototypes.size(), 3u);
}

TEST_F(RegistryTest, MaskSelectsMakesAndEmptyMakesAddNoPair)
{
    mvsim::bus().plug(hikModel("HK100000001", true));
    mindsim::bus().plug(mindModel("MD100000001", true));
    gCameraMakeMask = kMakeMind | kMakeDo3think;
    loadCameraDrivers();
    EXPECT_EQ(serialsOf(gCameraInfoList), QStringList{"MD100000001"});
    ASSERT_EQ(gCameraIidList.size(), 1);
    EXPECT_EQ(gCameraPrototypes.count("do3thinkcamera_IID"), 1u);
    EXPECT_EQ(gCameraPrototypes.count("hikcamera_IID"), 0u);
}

TEST_F(RegistryTest, SavedSerialsOrderTheList)
{
    const struct {
        const char *name;
        std::vector<std::pair<int, const char *>> saved;
        QStringList devices;
        QStringList expected;
    } cases[] = {
        {"slots 0 and 1", {{0, "HK00000S2"}, {1, "HK00000S1"}},
         {"HK00000S1", "HK00000S3", "HK00000S2"}, {"HK00000S2", "HK00000S1", "HK00000S3"}},
        {"same serial twice", {{3, "HK00000S1"}},
         {"HK00000S2", "HK00000S1", "HK00000S1"}, {"HK00000S1", "HK00000S1", "HK00000S2"}},
        {"serial in two slots", {{5, "HK00000S3"}, {1, "HK00000S3"}, {0, "HK00000S1"}},
         {"HK00000S1", "HK00000S2", "HK00000S3"}, {"HK00000S1", "HK00000S3", "HK00000S2"}},
        {"unknown serials", {{0, "NOPE00001"}, {1, ""}},
         {"HK00000S1", "HK00000S2"}, {"HK00000S1", "HK00000S2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearCameraWorld();
        for (const auto &s : c.saved)
            saveSerial(s.first, s.second);
        for (const QString &serial : c.devices)
            mvsim::bus().plug(hikModel(serial.toStdString(), false));
        gCameraMakeMask = kAllCameraMakes;
        loadCameraDrivers();
        EXPECT_EQ(serialsOf(gCameraInfoList), c.expected);
    }
}

TEST_F(RegistryTest, SameSerialLaterEnumeratedComesFirst)
{
    mvsim::bus().plug({"HK00000S1", "first", "Hikrobot", 64, 48, false});
    mvsim::bus().plug({"HK00000S1", "second", "Hikrobot", 64, 48, false});
    saveSerial(3, "HK00000S1");
    gCameraMakeMask = kMakeHik;
    loadCameraDrivers();
    ASSERT_EQ(gCameraInfoList.size(), 2);
    EXPECT_EQ(gCameraInfoList[0].index, 1);
    EXPECT_EQ(gCameraInfoList[1].index, 0);
}

TEST_F(RegistryTest, CreateCameraWithoutPrototypeOrFailingOpenIsNull)
{
    CameraInfo info;
    info.iid = "fotriccamera_IID";
    EXPECT_EQ(createCamera(info, false), nullptr);
    auto device = mvsim::bus().plug(hikModel("HK100000001", false));
    gCameraMakeMask = kMakeHik;
    loadCameraDrivers();
    device->failNextOpens(1);
    EXPECT_EQ(createCamera(gCameraInfoList[0], false), nullptr);
    std::unique_ptr<CameraInterface> camera = createCamera(gCameraInfoList[0], true);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isColorMode());
}

TEST_F(RegistryTest, FailedOpenLeavesNoGapInCameraNumbering)
{
    mvsim::bus().plug(hikModel("HK100000001", false));
    auto failing = mvsim::bus().plug(hikModel("HK100000002", false));
    mvsim::bus().plug(hikModel("HK100000003", true));
    failing->failNextOpens(1);
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    SysParam settings;
    settings.colorCamera[1] = 1; // camera 1 is the third record
    OpenedCameras opened = openCameras(settings);
    EXPECT_FALSE(opened.simulated);
    ASSERT_EQ(opened.cameras.size(), 2u);
    EXPECT_EQ(opened.cameras[0]->name(), "HK100000001");
    EXPECT_EQ(opened.cameras[1]->name(), "HK100000003");
    EXPECT_FALSE(opened.cameras[0]->isColorMode());
    EXPECT_TRUE(opened.cameras[1]->isColorMode());
}

TEST_F(RegistryTest, AtMostEightCamerasOpen)
{
    for (int i = 0; i < 10; ++i)
        mvsim::bus().plug(hikModel("HK10000000" + std::to_string(i), false, 16, 8));
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    SysParam settings;
    EXPECT_EQ(openCameras(settings).cameras.size(), 8u);
}

// A new user's first run: two machine-vision cameras with their serials
// saved in reverse order, frames flowing, one unplugged and replugged.
TEST_F(RegistryTest, TwoSavedCamerasOpenInOrderAndSurviveAnUnplug)
{
    auto a = mvsim::bus().plug(hikModel("HK20240001", false));
    auto b = mvsim::bus().plug(hikModel("HK20240002", false));
    saveSerial(0, "HK20240002");
    saveSerial(1, "HK20240001");
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    SysParam settings;
    settings.exposeTime[0] = 12;
    settings.exposeTime[1] = 25;
    settings.adjustPlus[1] = 16;
    OpenedCameras opened = openCameras(settings);
    ASSERT_EQ(opened.cameras.size(), 2u);
    EXPECT_EQ(opened.cameras[0]->name(), "HK20240002");
    EXPECT_EQ(opened.cameras[1]->name(), "HK20240001");
    std::vector<CameraConnectionWatch> watches(2);
    for (int c = 0; c < 2; ++c) {
        applyCameraSettings(*opened.cameras[c], settings, c);
        ASSERT_TRUE(opened.cameras[c]->startGrabbing());
    }
    EXPECT_EQ(b->feature("ExposureTime"), 12000);
    EXPECT_EQ(a->feature("ExposureTime"), 25000);

    CameraInterface &second = *opened.cameras[1];
    std::vector<uint8_t> buffer = frameBuffer(second);
    EXPECT_EQ(a->feedFrames(3), 3);
    EXPECT_TRUE(second.grabFrame(buffer.data()));
    EXPECT_EQ(watches[1].tick(second, true, settings, 1), CameraConnectionWatch::Event::None);
    EXPECT_EQ(watches[1].framesPerSecond(), 3);

    a->unplug();
    EXPECT_FALSE(second.isOnline());
    EXPECT_EQ(watches[1].tick(second, true, settings, 1), CameraConnectionWatch::Event::Lost);
    EXPECT_EQ(watches[1].lossCount(), 1);
    EXPECT_EQ(watches[1].tick(second, true, settings, 1), CameraConnectionWatch::Event::None);
    // The other camera is untouched.
    EXPECT_EQ(watches[0].tick(*opened.cameras[0], false, settings, 0), CameraConnectionWatch::Event::None);
    EXPECT_TRUE(opened.cameras[0]->isOnline());

    a->replug();
    EXPECT_EQ(a->feature("ExposureTime"), 10000); // the device forgot its settings
    EXPECT_EQ(watches[1].tick(second, true, settings, 1), CameraConnectionWatch::Event::Reconnected);
    EXPECT_TRUE(second.isOnline());
    EXPECT_EQ(a->feature("ExposureTime"), 25000);
    EXPECT_FLOAT_EQ(float(a->feature("Gain")), 4.0f);
    EXPECT_EQ(a->feedFrames(1), 1);
    EXPECT_TRUE(second.grabFrame(buffer.data()));
}

TEST_F(RegistryTest, WithoutDevicesTheSimulatedCameraStandsIn)
{
    ScopedWorkDir dir;
    for (int picture = 0; picture < 2; ++picture) {
        QImage image(SimulateCamera::kWidth, SimulateCamera::kHeight, QImage::Format_Grayscale8);
        image.fill(picture == 0 ? 10 : 200);
        QDir().mkpath("cammer15");
        ASSERT_TRUE(image.save(QString("cammer15/template%1.bmp").arg(picture), "BMP"));
    }
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    EXPECT_TRUE(gCameraInfoList.isEmpty());
    SysParam settings;
    settings.colorCamera[0] = 1;
    OpenedCameras opened = openCameras(settings);
    EXPECT_TRUE(opened.simulated);
    ASSERT_EQ(opened.cameras.size(), 2u);
    EXPECT_EQ(gCameraInfoList.size(), 2);
    EXPECT_EQ(gCameraIidList.last(), qMakePair(QString("simulatecamera_IID"), 2));
    EXPECT_EQ(gCameraPrototypes.count("simulatecamera_IID"), 1u);
    CameraInterface &camera = *opened.cameras[0];
    EXPECT_FALSE(camera.isColorMode());
    EXPECT_EQ(camera.cameraKind(), 0);
    std::vector<uint8_t> buffer = frameBuffer(camera);
    for (int trigger = 0; trigger < 4; ++trigger) {
        camera.manualTrigger();
        ASSERT_TRUE(camera.grabFrame(buffer.data()));
        EXPECT_EQ(buffer[0], trigger % 2 == 0 ? 10 : 200) << trigger;
    }
}

TEST_F(RegistryTest, ThermalFactoriesJoinTheLoadOrderFirst)
{
    mvsim::bus().plug(hikModel("HK100000001", false));
    setCameraMakeFactory(kMakeFotric, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<SimulateCamera>(); });
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    setCameraMakeFactory(kMakeFotric, nullptr);
    ASSERT_EQ(gCameraInfoList.size(), 3);
    EXPECT_EQ(gCameraInfoList[0].iid, "simulatecamera_IID");
    EXPECT_EQ(gCameraInfoList[2].iid, "hikcamera_IID");
}

TEST(CameraType, RegisteredUnderItsName)
{
    EXPECT_EQ(QMetaType::type("CAMERA_TYPE"), registerCameraTypeMetaType());
    EXPECT_NE(registerCameraTypeMetaType(), 0);
}

// The saved order as the operator left it in "SN.db": read by the settings
// store at start-up, then applied by the registry.
TEST_F(RegistryTest, SerialsSavedInTheSerialDatabaseOrderTheCameras)
{
    ScopedWorkDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", SettingsStore::kSerialConnection);
        db.setDatabaseName(dir.file("SN.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("create table sysparam(name text, value text)"));
        const char *rows[][2] = {{"serialNB0", "MD20240007"}, {"serialNB1", "HK20240003"}};
        for (const auto &row : rows) {
            query.prepare("insert into sysparam values(?, ?)");
            query.addBindValue(row[0]);
            query.addBindValue(row[1]);
            ASSERT_TRUE(query.exec());
        }
        SysParam record;
        EXPECT_TRUE(loadCameraSerials(record));
        db.close();
    }
    QSqlDatabase::removeDatabase(SettingsStore::kSerialConnection);
    for (const char *serial : {"HK20240001", "HK20240002", "HK20240003"})
        mvsim::bus().plug(hikModel(serial, false));
    mindsim::bus().plug(mindModel("MD20240007", true));
    dvpsim::bus().plug(dvpModel("DV20240009", true));
    gCameraMakeMask = kAllCameraMakes;
    loadCameraDrivers();
    EXPECT_EQ(serialsOf(gCameraInfoList),
              (QStringList{"MD20240007", "HK20240003", "HK20240001", "HK20240002", "DV20240009"}));
}

// Records the settings push as "call value" lines.
class RecordingCamera : public SimulateCamera
{
public:
    QStringList calls;
    void setTriggerMode(bool on) override { calls << QString("trigger %1").arg(on); }
    void setExposure(int v) override { calls << QString("exposure %1").arg(v); }
    void setGain(int v) override { calls << QString("gain %1").arg(v); }
    void setContrast(int v) override { calls << QString("contrast %1").arg(v); }
    void setSharpness(int v) override { calls << QString("sharpness %1").arg(v); }
    void setGamma(int v) override { calls << QString("gamma %1").arg(v); }
    void setHDR(bool on) override { calls << QString("hdr %1").arg(on); }
    void setAutoExposure(bool on) override { calls << QString("autoexposure %1").arg(on); }
    void stopGrabbing() override { calls << "stop"; }
    void setFrameRateLevel(int level) override { calls << QString("speed %1").arg(level); }
    bool startGrabbing() override
    {
        calls << "start";
        return true;
    }
    void setMirror(bool h, bool v) override { calls << QString("mirror %1 %2").arg(h).arg(v); }
};

TEST(CameraSettingsPush, OrderAndTheCamerasOwnValues)
{
    SysParam settings;
    const int c = 5;
    for (int i = 0; i < SysParam::kCameras; ++i) {
        settings.exposeTime[i] = 100 + i;
        settings.adjustPlus[i] = 200 + i;
        settings.sharp[i] = 300 + i;
        settings.contrast[i] = 400 + i;
        settings.gamma[i] = 500 + i;
        settings.mirrorH[i] = i == c;
        settings.mirrorV[i] = i != c;
    }
    settings.autoShading = 7;
    settings.autoExposure = 0;
    settings.grabSpeed = 3;
    RecordingCamera camera;
    applyCameraSettings(camera, settings, c);
    EXPECT_EQ(camera.calls, (QStringList{"trigger 0", "exposure 105", "gain 205", "contrast 405", "sharpness 305",
                                         "gamma 505", "hdr 1", "autoexposure 0", "stop", "speed 3", "start",
                                         "mirror 1 0"}));
}

} // namespace
