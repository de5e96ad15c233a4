#include "settings/settingsmodel.h"

#include "camera/hikcamera.h"
#include "foundation/texttable.h"
#include "platform/mvsdk/mvstandin.h"
#include "platform/syscmd/fakesyscmd.h"
#include "records/counters.h"
#include "settingsfakehost.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class SettingsModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override
    {
        CurrentLanguage = 0;
        cur.enableDefect = 1;
        for (int c = 0; c < SysParam::kCameras; ++c)
            cur.exposeTime[c] = 30;
        model.beginEditing();
    }

    ScopedWorkDir dir;
    SysParam cur;
    SysParam work;
    FakeSettingsHost host{cur, work};
    SettingsModel model{cur, work, host};
};

TEST_F(SettingsModelTest, CameraValuesGoToTheWorkingCopyAndTheLiveDriverAtOnce)
{
    struct Case
    {
        CameraRow row;
        const char *call;
    };
    const Case cases[] = {
        {CameraRow::Exposure, "exposure 1 work"}, {CameraRow::Gain, "gain 1 work"},
        {CameraRow::Sharpness, "sharpness 1 work"}, {CameraRow::Contrast, "contrast 1 work"},
        {CameraRow::Gamma, "gamma 1 work"},
    };
    int value = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        host.calls.clear();
        model.setCameraValue(1, c.row, value);
        EXPECT_EQ(SettingsModel::cameraValue(work, 1, c.row), value);
        EXPECT_EQ(model.cameraValue(1, c.row), value);
        EXPECT_EQ(SettingsModel::cameraValue(cur, 1, c.row), c.row == CameraRow::Exposure ? 30 : 0)
            << "the current settings wait for the commit";
        EXPECT_EQ(host.calls, QStringList{c.call});
        ++value;
    }
    // A camera that is not open gets nothing sent; one outside the record is ignored.
    host.calls.clear();
    model.setCameraValue(5, CameraRow::Gain, 9);
    EXPECT_EQ(work.adjustPlus[5], 9);
    model.setCameraValue(8, CameraRow::Gain, 9);
    model.setCameraValue(-1, CameraRow::Gain, 9);
    EXPECT_TRUE(host.calls.isEmpty());

    model.setMirror(0, false, true);
    model.setAutoShading(true);
    model.setColorCamera(1, true);
    EXPECT_EQ(work.mirrorV[0], 1);
    EXPECT_EQ(work.autoShading, 1);
    EXPECT_EQ(work.colorCamera[1], 1);
    EXPECT_EQ(host.calls, (QStringList{"mirror 0 work", "hdr 0 work", "hdr 1 work"}));
}

TEST_F(SettingsModelTest, LivePushReachesAVirtualMachineVisionCamera)
{
    mvsim::bus().clear();
    auto device = mvsim::bus().plug(camsim::DeviceModel{"HK000000001", "MV-CA013-20GM", "Hikrobot", 64, 48, false});
    HikCamera prototype;
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 1);
    std::unique_ptr<CameraInterface> camera(prototype.create(found[0]));
    ASSERT_TRUE(camera && camera->open());
    host.drivers[0] = camera.get();

    model.setCameraValue(0, CameraRow::Exposure, 45);
    EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 45000.0);

    // Leaving without a commit puts the current value back on the device.
    model.abandonEditing();
    EXPECT_DOUBLE_EQ(device->feature("ExposureTime"), 30000.0);
    EXPECT_TRUE(work == cur);
    camera->close();
    camera.reset();
    mvsim::bus().clear();
}

TEST_F(SettingsModelTest, StartAndNextCameraFollowTheShownCamera)
{
    struct Case
    {
        int cameras, shown, start, next;
    };
    const Case cases[] = {{3, 3, 0, 1}, {3, 1, 1, 2}, {3, 2, 2, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 cameras, shown %2").arg(c.cameras).arg(c.shown).toStdString());
        host.cameras = c.cameras;
        host.shown = c.shown;
        const int start = model.startCamera();
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(host.shown, c.start) << "the grid shows the chosen camera alone";
        EXPECT_EQ(model.nextCamera(start), c.next);
        EXPECT_EQ(host.shown, c.next);
    }
}

TEST_F(SettingsModelTest, StoreRules)
{
    EXPECT_EQ(SettingsModel::motionCorrectionValue(true), 0);
    EXPECT_EQ(SettingsModel::motionCorrectionValue(false), -1);
    EXPECT_TRUE(SettingsModel::motionCorrectionTicked(0));
    EXPECT_FALSE(SettingsModel::motionCorrectionTicked(-1));

    int SysParam::*const forcing[] = {&SysParam::enableSpot, &SysParam::enableWhiteArea, &SysParam::enableBlackArea,
                                      &SysParam::enableWhiteCount, &SysParam::temperatureAlarm};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        SysParam p;
        p.*forcing[i] = 1;
        EXPECT_TRUE(SettingsModel::detailedParamsForced(p));
    }
    SysParam plain;
    plain.enableDefect = plain.enableIgnore = plain.enablePosition = plain.enableSimilarity = 1;
    EXPECT_FALSE(SettingsModel::detailedParamsForced(plain));

    SysParam outputs;
    SettingsModel::setFifthOutputInitial(outputs, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(outputs.outputInitial[i], i < 4 ? 1 : 0) << i;
}

TEST_F(SettingsModelTest, PasswordChange)
{
    struct Case
    {
        QString first, second;
        SettingsModel::PasswordChange outcome;
        int message;
        QString stored;
    };
    const QString forty = QStringLiteral("1234567890").repeated(4);
    const Case cases[] = {
        {"", "", SettingsModel::PasswordChange::Empty, 278, "old"},
        {"123", "", SettingsModel::PasswordChange::Empty, 278, "old"},
        {"123", "124", SettingsModel::PasswordChange::Mismatch, 280, "old"},
        {"12345", "12345", SettingsModel::PasswordChange::Changed, 279, "12345"},
        {forty, forty, SettingsModel::PasswordChange::Changed, 279, forty.left(32)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        ASSERT_TRUE(work.setPasswordText(QStringLiteral("old")));
        ScopedDialogAnswers dialogs;
        EXPECT_EQ(model.changePassword(c.first, c.second, nullptr), c.outcome);
        EXPECT_EQ(dialogs.messages, QStringList{uiText(c.message)});
        EXPECT_EQ(work.passwordText(), c.stored);
        EXPECT_EQ(cur.passwordText(), QString()) << "takes effect with the commit";
    }
    // The rest of the 100 bytes is cleared, so the commit sees exactly the new text.
    SysParam expected = work;
    ASSERT_TRUE(expected.setPasswordText(forty.left(32)));
    EXPECT_TRUE(expected == work);
}

TEST_F(SettingsModelTest, CounterResetClearsPublishesLogsAndWrites)
{
    gTotalCount[0] = 5;
    gNgCount[1] = 2;
    gCycleCount = 9;
    gNgCycleCount = 3;
    ScopedDialogAnswers dialogs;
    EXPECT_TRUE(model.resetCounters(nullptr));
    EXPECT_EQ(gTotalCount[0], 0);
    EXPECT_EQ(gNgCount[1], 0);
    EXPECT_EQ(gCycleCount, 0);
    EXPECT_EQ(gNgCycleCount, 0);
    EXPECT_EQ(host.calls, QStringList{"publish"});
    EXPECT_EQ(host.records, QStringList{QString::fromUtf8("检测计数已被清零")});
    QFile file(dir.file("count.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Counters::formatCounts());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SettingsModelTest, CounterFileThatCannotBeWrittenIsToldToTheOperator)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("count.txt")); // a folder where the file must go
    ScopedDialogAnswers dialogs;
    EXPECT_FALSE(model.resetCounters(nullptr));
    EXPECT_EQ(dialogs.messages, QStringList{counterFileFailedText(0)});
}

TEST_F(SettingsModelTest, PowerOffSequence)
{
    struct Case
    {
        QList<int> answers;
        bool ran;
        QStringList shutdownArgs;
    };
    const Case cases[] = {
        {{0}, false, {}},
        {{1, 1}, true, {"-r", "now"}},
        {{1, 0}, true, {"-h", "now"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shutdownArgs.join(' ').toStdString());
        SysCmd::ScopedFakeRunner runner;
        ScopedDialogAnswers dialogs(0);
        dialogs.answers = c.answers;
        host.records.clear();
        host.calls.clear();
        host.saves = 0;
        int accepted = 0;
        EXPECT_EQ(model.powerOff([&accepted] { ++accepted; }, nullptr), c.ran);
        EXPECT_EQ(accepted, c.ran ? 1 : 0);
        if (!c.ran) {
            EXPECT_EQ(dialogs.questions, QStringList{uiText(291)});
            EXPECT_TRUE(runner->calls().isEmpty());
            EXPECT_TRUE(host.records.isEmpty());
            continue;
        }
        EXPECT_EQ(dialogs.questions, (QStringList{uiText(291), uiText(293)}));
        EXPECT_EQ(host.saves, 1);
        EXPECT_EQ(host.records, QStringList{uiText(292)});
        EXPECT_EQ(host.calls, QStringList{"flush"});
        ASSERT_EQ(runner->calls().size(), 1);
        EXPECT_EQ(runner->calls()[0].program, QStringLiteral("shutdown"));
        EXPECT_EQ(runner->calls()[0].args, c.shutdownArgs);
    }
}

TEST_F(SettingsModelTest, PowerOffTellsAFailedSave)
{
    SysCmd::ScopedFakeRunner runner;
    ScopedDialogAnswers dialogs(1);
    host.saveOk = false;
    EXPECT_TRUE(model.powerOff({}, nullptr));
    EXPECT_TRUE(dialogs.messages.contains(ownText(OwnText::SettingsSaveFailed, 0)));
}

} // namespace
