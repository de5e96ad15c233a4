#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "workdir.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <memory>

namespace {

class RecordingHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &text) override { lines << text; }
    DetectHost *detectHost() override { return nullptr; }
    int editedPosition() const override { return edited; }
    QStringList lines;
    int edited = 0;
};

class CameraSlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        previousDetectCount = gDetectCount;
        previousMaxTemplates = gMaxTemplates;
        previousSource = gImageSource;
        gDetectCount = 2;
        gMaxTemplates = 3;
        gImageSource = kImageSourceNormal;
        current = std::make_unique<SysParam>();
        working = std::make_unique<SysParam>();
        fillCameraSettings(*current, 0, 10);
        fillCameraSettings(*working, 0, 50);
        working->autoShading = 0;
        working->mirrorH[0] = 0;
        working->mirrorV[0] = 1;
        gSysParam = current.get();
        gSysParamEdit = working.get();
    }
    void TearDown() override
    {
        slot.reset();
        gSysParam = nullptr;
        gSysParamEdit = nullptr;
        gDetectCount = previousDetectCount;
        gMaxTemplates = previousMaxTemplates;
        gImageSource = previousSource;
    }

    // A slot for camera 0 on a recording driver; the construction's calls
    // are taken off the log.
    RecordingCamera &build(int width = 16, int height = 12, bool color = false, int kind = CAMERA_VISIBLE,
                           QString serial = "SER-0001")
    {
        auto driver = std::make_unique<RecordingCamera>(width, height, color, kind, serial);
        RecordingCamera &camera = *driver;
        slot = std::make_unique<CameraSlot>(0, std::move(driver), &host);
        constructionCalls = camera.take();
        return camera;
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
    RecordingHost host;
    std::unique_ptr<SysParam> current;
    std::unique_ptr<SysParam> working;
    std::unique_ptr<CameraSlot> slot;
    QStringList constructionCalls;
    int previousDetectCount = 0;
    int previousMaxTemplates = 0;
    int previousSource = 0;
};

} // namespace

TEST_F(CameraSlotTest, ConstructionPushesTheSettingsThenStreams)
{
    build();
    EXPECT_EQ(constructionCalls, QStringList{"setPlayWindow"} + expectedSettingsPush(*current, 0)
                                     + QStringList{"startGrabbing"});
    EXPECT_TRUE(slot->isOpen);
    EXPECT_TRUE(slot->isGrabbing);
    EXPECT_TRUE(slot->connected);
    EXPECT_EQ(slot->lossCount, 1);
    EXPECT_FALSE(slot->isThermal);
    EXPECT_FALSE(slot->isSimulated);
    EXPECT_EQ(slot->iid, "recording_IID");
}

TEST_F(CameraSlotTest, ThermalCameraGetsTheRegionSetBeforeStreaming)
{
    RecordingCamera &camera = build(16, 12, false, CAMERA_THERMAL);
    EXPECT_TRUE(slot->isThermal);
    EXPECT_EQ(constructionCalls.mid(constructionCalls.size() - 2),
              (QStringList{"setMeasureConfig(0)", "startGrabbing"}));
    const QVariant config = camera.lastMeasureConfig;
    ASSERT_EQ(config.userType(), registerCammerSingletonType());
    EXPECT_EQ(QMetaType::typeName(config.userType()), QByteArray("CammerSingleton*"));
    EXPECT_EQ(*static_cast<DetectParam *const *>(config.constData()), slot->pDetectParam.get());

    slot->PassRegionsToCamera();
    EXPECT_EQ(camera.take(), QStringList{"setMeasureConfig(0)"});
}

TEST_F(CameraSlotTest, VisibleCameraGetsNoRegionSet)
{
    RecordingCamera &camera = build();
    slot->PassRegionsToCamera();
    EXPECT_TRUE(camera.take().isEmpty());
    EXPECT_FALSE(constructionCalls.contains("setMeasureConfig(0)"));
}

TEST_F(CameraSlotTest, LossIsLoggedOncePerLossAndReconnectionReappliesTheSettings)
{
    RecordingCamera &camera = build();
    const QStringList push = expectedSettingsPush(*current, 0);
    struct Step
    {
        const char *what;
        int frames;
        bool online;
        bool reconnectSucceeds;
        QStringList calls;
        QString logLine; // empty: none
        bool connected;
    };
    const QString first = "第1次丢失相机, SER-0001";
    const Step steps[] = {
        {"frames arrive", 25, true, false, {"framesSinceLastCall"}, "", true},
        {"silent but online: left alone", 0, true, false, {"framesSinceLastCall", "isOnline"}, "", true},
        {"goes offline, first retry fails", 0, false, false,
         {"framesSinceLastCall", "isOnline", "release", "reconnect"}, first, false},
        {"still away", 0, false, false, {"framesSinceLastCall", "reconnect"}, "", false},
        {"back", 0, false, true, QStringList{"framesSinceLastCall", "reconnect"} + push, "", true},
        {"frames again", 30, true, false, {"framesSinceLastCall"}, "", true},
        {"second loss", 0, false, false, {"framesSinceLastCall", "isOnline", "release", "reconnect"},
         "第2次丢失相机, SER-0001", false},
        {"back", 0, false, true, QStringList{"framesSinceLastCall", "reconnect"} + push, "", true},
        {"third loss, back at once", 0, false, true,
         QStringList{"framesSinceLastCall", "isOnline", "release", "reconnect"} + push, "第3次丢失相机, SER-0001",
         true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        camera.framesToCount = step.frames;
        camera.online = step.online;
        camera.reconnectSucceeds = step.reconnectSucceeds;
        host.lines.clear();
        const CameraFrameFlow::TickResult result = slot->TimerFPS();
        EXPECT_EQ(camera.take(), step.calls);
        EXPECT_EQ(host.lines, step.logLine.isEmpty() ? QStringList() : QStringList{step.logLine});
        EXPECT_EQ(slot->connected, step.connected);
        EXPECT_EQ(slot->frameRate, step.frames);
        EXPECT_EQ(result.lost, !step.logLine.isEmpty());
        EXPECT_TRUE(slot->isGrabbing);
    }
    EXPECT_EQ(slot->lossCount, 4);
}

TEST_F(CameraSlotTest, ACameraThatIsNotStreamingIsNotLost)
{
    RecordingCamera &camera = build();
    slot->StopGrabbing();
    EXPECT_EQ(camera.take(), QStringList{"stopGrabbing"});
    camera.framesToCount = 0;
    camera.online = false;
    slot->TimerFPS();
    EXPECT_EQ(camera.take(), QStringList{"framesSinceLastCall"});
    EXPECT_TRUE(slot->connected);
    EXPECT_TRUE(host.lines.isEmpty());
}

TEST_F(CameraSlotTest, ForwardersSendTheWorkingOrTheCurrentValue)
{
    RecordingCamera &camera = build();
    struct Case
    {
        const char *name;
        std::function<void(bool)> call;
        QString fromWorking;
        QString fromCurrent;
    };
    const Case cases[] = {
        {"ApplyGain", [&](bool w) { slot->ApplyGain(w); }, "setGain(52)", "setGain(12)"},
        {"ApplyContrast", [&](bool w) { slot->ApplyContrast(w); }, "setContrast(53)", "setContrast(13)"},
        {"ApplyExposure", [&](bool w) { slot->ApplyExposure(w); }, "setExposure(51)", "setExposure(11)"},
        {"ApplySharpness", [&](bool w) { slot->ApplySharpness(w); }, "setSharpness(54)", "setSharpness(14)"},
        {"ApplyGamma", [&](bool w) { slot->ApplyGamma(w); }, "setGamma(55)", "setGamma(15)"},
        {"ApplyMirror", [&](bool w) { slot->ApplyMirror(w); }, "setMirror(0,1)", "setMirror(1,0)"},
        {"ApplyHDR", [&](bool w) { slot->ApplyHDR(w); }, "setHDR(0)", "setHDR(1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.call(true);
        EXPECT_EQ(camera.take(), QStringList{c.fromWorking});
        c.call(false);
        EXPECT_EQ(camera.take(), QStringList{c.fromCurrent});
    }
    slot->RestartGrabbing();
    EXPECT_EQ(camera.take(), (QStringList{"stopGrabbing", "setFrameRateLevel(3)", "startGrabbing"}));
    EXPECT_TRUE(slot->isGrabbing);
    slot->SetTriggerMode(true);
    EXPECT_EQ(camera.take(), QStringList{"setTriggerMode(1)"});
    slot->WhiteBalanceOnce();
    EXPECT_TRUE(camera.take().isEmpty()) << "a grey camera has no white balance";
    slot->LoadCameraDefaults();
    EXPECT_EQ(camera.take(), QStringList{"loadDefaults(0)"});
    EXPECT_EQ(working->exposeTime[0], camera.loadedDefaultExposure);
    EXPECT_EQ(current->exposeTime[0], 11) << "defaults go into the working copy only";
}

TEST_F(CameraSlotTest, AClosedCameraIgnoresEveryForwarder)
{
    RecordingCamera &camera = build(16, 12, true, CAMERA_THERMAL);
    slot->CloseCamera();
    EXPECT_EQ(camera.take(), QStringList{"close"});
    EXPECT_FALSE(slot->isOpen);

    camera.nextFrame.assign(size_t(slot->frameLength()), 9);
    camera.framesToCount = 0;
    camera.online = false;
    camera.reconnectSucceeds = true;
    camera.temperatureReply = 40.0;
    const int exposureBefore = working->exposeTime[0];
    const std::function<void()> forwarders[] = {
        [&] { slot->SetTriggerMode(true); }, [&] { slot->CloseCamera(); },      [&] { slot->StopGrabbing(); },
        [&] { slot->RestartGrabbing(); },    [&] { slot->LoadCameraDefaults(); },
        [&] { slot->ApplyGain(true); },      [&] { slot->ApplyContrast(false); }, [&] { slot->ApplyExposure(true); },
        [&] { slot->ApplyGamma(false); },    [&] { slot->ApplyMirror(true); },  [&] { slot->ApplySharpness(false); },
        [&] { slot->ApplyHDR(true); },       [&] { slot->WhiteBalanceOnce(); }, [&] { slot->ApplyCameraSettings(); },
        [&] { slot->PassRegionsToCamera(); },
        [&] { EXPECT_FALSE(slot->GrabFrame()); },
        [&] { EXPECT_FALSE(slot->TimerFPS().lost); },
        [&] { EXPECT_EQ(slot->QueryCamera(0, 0), 0); },
    };
    int index = 0;
    for (const auto &call : forwarders) {
        SCOPED_TRACE(index++);
        call();
        EXPECT_TRUE(camera.take().isEmpty());
    }
    EXPECT_EQ(working->exposeTime[0], exposureBefore);
    EXPECT_TRUE(host.lines.isEmpty()) << "a closed camera is not reported lost";
    EXPECT_TRUE(slot->connected);
}

TEST_F(CameraSlotTest, TemperatureQueryIsTheJsonRequestOfRegionAndPosition)
{
    RecordingCamera &camera = build(16, 12, false, CAMERA_THERMAL);
    camera.temperatureReply = 41.0;
    EXPECT_EQ(slot->QueryCamera(1, 3), 41);
    EXPECT_EQ(camera.take(), QStringList{"getTemperature(0)"});
    const QJsonObject request = camera.lastTemperatureRequest.toJsonObject();
    EXPECT_EQ(request, (QJsonObject{{"detect", 1}, {"funcNO", 3}}));
    EXPECT_EQ(slot->readTemperature(1, 3), std::optional<int>(41));

    // A driver that leaves the answer alone gave no number: not a reading of 0.
    camera.temperatureReply = QVariant();
    EXPECT_EQ(slot->readTemperature(0, 2), std::nullopt);
    EXPECT_EQ(slot->QueryCamera(0, 2), 0);
    camera.temperatureReply = QString("no reading");
    EXPECT_EQ(slot->readTemperature(0, 2), std::nullopt);
}

TEST_F(CameraSlotTest, AbsurdOrNonFiniteTemperaturesAreNoReading)
{
    RecordingCamera &camera = build(16, 12, false, CAMERA_THERMAL);
    // Through an integer conversion these would read as 0 or 30 degrees,
    // inside a band that starts at 0.
    const QVariant absurd[] = {QVariant(1e30), QVariant(4294967326.0), QVariant(qlonglong(4294967326)),
                               QVariant(-1e30), QVariant(std::numeric_limits<double>::quiet_NaN()),
                               QVariant(std::numeric_limits<double>::infinity()), QVariant(-300.0)};
    for (const QVariant &reply : absurd) {
        SCOPED_TRACE(reply.toString().toStdString());
        camera.temperatureReply = reply;
        EXPECT_EQ(slot->readTemperature(0, 0), std::nullopt);
    }
    camera.temperatureReply = QVariant(-20.4);
    EXPECT_EQ(slot->readTemperature(0, 0), std::optional<int>(-20));
    camera.temperatureReply = QVariant(1200.6);
    EXPECT_EQ(slot->readTemperature(0, 0), std::optional<int>(1201));
}

TEST_F(CameraSlotTest, GrabFrameShowsTheLiveFrameOnlyInLiveSourcesWithoutExternalTrigger)
{
    RecordingCamera &camera = build(8, 4, false);
    struct Case
    {
        int externalTrigger;
        int source;
        bool shown;
    };
    const Case cases[] = {{0, kImageSourceNormal, true},      {0, kImageSourceLive, true},
                          {0, kImageSourceTemplates, false},  {0, kImageSourceRecentNg, false},
                          {0, kImageSourceNgRecords, false},  {1, kImageSourceNormal, false},
                          {1, kImageSourceLive, false}};
    uint8_t value = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("trigger %1 source %2").arg(c.externalTrigger).arg(c.source).toStdString());
        current->externalTrigger = c.externalTrigger;
        gImageSource = c.source;
        std::fill(slot->displayFrame.begin(), slot->displayFrame.end(), uint8_t(0));
        camera.nextFrame.assign(size_t(slot->frameLength()), ++value);
        EXPECT_TRUE(slot->GrabFrame());
        EXPECT_EQ(slot->frame, std::vector<uint8_t>(size_t(slot->frameLength()), value));
        EXPECT_EQ(slot->displayFrame == slot->frame, c.shown);
        // No new frame: frame keeps its content and the result says so.
        EXPECT_FALSE(slot->GrabFrame());
        EXPECT_EQ(slot->frame, std::vector<uint8_t>(size_t(slot->frameLength()), value));
    }
}

TEST_F(CameraSlotTest, RetrainImageBecomesTemplateZeroOfItsPositionFolder)
{
    RecordingCamera &camera = build(9, 5, false);
    camera.nextFrame.resize(size_t(slot->frameLength()));
    for (size_t i = 0; i < camera.nextFrame.size(); ++i)
        camera.nextFrame[i] = uint8_t(i * 5);
    const std::vector<uint8_t> newest = camera.nextFrame;
    current->externalTrigger = 1; // the shown picture is not refreshed by the grab
    ASSERT_TRUE(slot->GrabFrame());
    const int countBefore = slot->templateCount[1];

    slot->SaveReTrainImage(1);
    EXPECT_EQ(slot->correctedFrame, newest);
    EXPECT_EQ(slot->displayFrame, newest);
    EXPECT_EQ(slot->templates[1][0], newest);
    EXPECT_EQ(slot->templateCount[1], countBefore);
    std::vector<uint8_t> file;
    ASSERT_TRUE(TemplateStore::readTemplateFile("./cammer12/template0.bmp", 9, 5, false, file));
    EXPECT_EQ(file, newest);

    slot->SaveReTrainImage(2); // not a position in use
    EXPECT_FALSE(QFile::exists("./cammer13/template0.bmp"));
}

TEST_F(CameraSlotTest, BuffersExistForPositionsInUseOnly)
{
    struct Case
    {
        bool color;
        int detectCount;
    };
    for (const Case &c : {Case{false, 2}, Case{true, 4}}) {
        SCOPED_TRACE(QString("colour %1, %2 positions").arg(c.color).arg(c.detectCount).toStdString());
        gDetectCount = c.detectCount;
        build(10, 6, c.color);
        const size_t frameBytes = size_t(10 * 6 * (c.color ? 4 : 1));
        EXPECT_EQ(size_t(slot->frameLength()), frameBytes);
        for (const std::vector<uint8_t> *b : {&slot->frame, &slot->alignedFrame, &slot->correctedFrame,
                                              &slot->displayFrame})
            EXPECT_EQ(b->size(), frameBytes);
        EXPECT_EQ(slot->channelFrame.size(), c.color ? size_t(60) : size_t(0));
        EXPECT_EQ(slot->defectImage.size(), size_t(60));
        ASSERT_EQ(int(slot->rawRing.size()), c.detectCount);
        for (const auto &ring : slot->rawRing)
            for (const std::vector<uint8_t> &capture : ring)
                EXPECT_EQ(capture, std::vector<uint8_t>(frameBytes, 0));
        EXPECT_EQ(int(slot->templates.size()), c.detectCount);
        for (int d = 0; d < kDetectPositions; ++d)
            EXPECT_EQ(slot->ignoreMask[d].size(), d < c.detectCount ? size_t(60) : size_t(0)) << d;
        for (int d = 0; d < c.detectCount; ++d) {
            EXPECT_EQ(slot->templateCount[d], 1) << d;
            EXPECT_EQ(slot->templates[d][1].capacity(), 0u) << d;
        }
        slot.reset();
    }
}

TEST_F(CameraSlotTest, SerialTextKeepsRoomForItsTerminator)
{
    const QString longName = QString(100, QLatin1Char('S'));
    build(8, 4, false, CAMERA_VISIBLE, longName);
    EXPECT_EQ(slot->serialBytes(), QByteArray(63, 'S'));
    EXPECT_EQ(slot->serialText[63], '\0');
}

