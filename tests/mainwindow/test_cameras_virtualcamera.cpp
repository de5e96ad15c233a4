// The camera slot on a real driver over a virtual device of the
// machine-vision SDK stand-in: frames flow, a device pulled out is logged
// once, retried every second, and streams again with its settings when it
// is back.
#include "camerasdatabases.h"

#include "camera/hikcamera.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "detect/detectalgorithm.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "platform/mvsdk/mvstandin.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LogHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &text) override { lines << text; }
    DetectHost *detectHost() override { return nullptr; }
    QStringList lines;
};

constexpr const char *kSerial = "HK000000001";

} // namespace

TEST(CameraSlotOnVirtualDevice, LossIsLoggedOnceAndTheReturningCameraGetsItsSettingsBack)
{
    ScopedWorkDir dir;
    CameraTestDatabases databases;
    fillTextTable();
    const int previousDetectCount = gDetectCount;
    gDetectCount = 2;
    gMaxTemplates = 2;
    gImageSource = kImageSourceNormal;
    SysParam settings;
    settings.exposeTime[0] = 25;
    settings.grabSpeed = 2;
    gSysParam = &settings;

    mvsim::bus().clear();
    auto device = mvsim::bus().plug(camsim::DeviceModel{kSerial, "MV-CA013-20GM", "Hikrobot", 64, 48, false});
    {
        HikCamera prototype;
        const QList<CameraInfo> found = prototype.enumerate();
        ASSERT_EQ(found.size(), 1);
        std::unique_ptr<CameraInterface> driver = prototype.create(found[0]);
        ASSERT_TRUE(driver);
        driver->setColorMode(false);
        ASSERT_TRUE(driver->open());

        LogHost host;
        CameraSlot slot(0, std::move(driver), &host);
        EXPECT_EQ(slot.serialBytes(), QByteArray(kSerial));
        EXPECT_TRUE(device->streaming());
        EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 25000.0);

        ASSERT_EQ(device->feedFrames(3), 3);
        EXPECT_FALSE(slot.TimerFPS().lost);
        EXPECT_EQ(slot.frameRate, 3);
        ASSERT_TRUE(slot.GrabFrame());
        EXPECT_EQ(slot.displayFrame, slot.frame);

        device->unplug();
        EXPECT_TRUE(slot.TimerFPS().lost);
        EXPECT_FALSE(slot.connected);
        EXPECT_EQ(host.lines, QStringList{QString("第1次丢失相机, HK000000001")});
        for (int second = 0; second < 3; ++second)
            EXPECT_FALSE(slot.TimerFPS().reconnected);
        EXPECT_EQ(host.lines.size(), 1) << "a camera that stays away is logged once";

        device->replug(); // back with its factory features
        EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 10000.0);
        EXPECT_TRUE(slot.TimerFPS().reconnected);
        EXPECT_TRUE(slot.connected);
        EXPECT_TRUE(device->streaming());
        EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 25000.0);
        ASSERT_EQ(device->feedFrames(2), 2);
        EXPECT_TRUE(slot.GrabFrame());

        // The second that saw frames before the loss counts them; the next
        // one finds the camera gone.
        device->unplug();
        EXPECT_FALSE(slot.TimerFPS().lost);
        EXPECT_EQ(slot.frameRate, 2);
        EXPECT_TRUE(slot.TimerFPS().lost);
        EXPECT_EQ(host.lines.last(), QString("第2次丢失相机, HK000000001"));
    }
    mvsim::bus().clear();
    EXPECT_EQ(mvsim::openHandleCount(), 0);
    gSysParam = nullptr;
    gDetectCount = previousDetectCount;
}
