#include "foundation/settingscommit.h"

#include "foundation/dialogseam.h"
#include "foundation/settingsstore.h"
#include "foundation/texttable.h"
#include "foundationfixtures.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

const char *settingName(CameraSetting s)
{
    switch (s) {
    case CameraSetting::Exposure: return "exposure";
    case CameraSetting::Gain: return "gain";
    case CameraSetting::Sharpness: return "sharpness";
    case CameraSetting::Contrast: return "contrast";
    case CameraSetting::Gamma: return "gamma";
    case CameraSetting::Mirror: return "mirror";
    case CameraSetting::Hdr: return "hdr";
    }
    return "?";
}

// Records every call as one text, in order.
class FakeHost : public SettingsCommitHost
{
public:
    int cameraCount() const override { return cameras; }
    void insertRecord(const QString &text) override { records.append(text); }
    void applyCameraSetting(int camera, CameraSetting setting, bool working) override
    {
        calls.append(QStringLiteral("%1 %2 %3").arg(settingName(setting)).arg(camera).arg(working ? "work" : "cur"));
    }
    void setTriggerMode(int camera, bool on) override { calls.append(QStringLiteral("trigger %1 %2").arg(camera).arg(on)); }
    void restartCameras() override { calls.append(QStringLiteral("restart")); }
    bool copyParaAndSave(int camera) override
    {
        calls.append(QStringLiteral("copy %1").arg(camera));
        return regionSaveOk;
    }
    void setupLocator(int camera, int d) override { calls.append(QStringLiteral("locator %1 %2").arg(camera).arg(d)); }
    void setupAligner(int camera, int d) override { calls.append(QStringLiteral("aligner %1 %2").arg(camera).arg(d)); }
    void trainPosition(int camera, int d) override { calls.append(QStringLiteral("train %1 %2").arg(camera).arg(d)); }
    void repaintCamera(int camera) override { repaints.append(camera); }
    void setFirstSideActive(int active) override { firstSide = active; }
    bool saveSettings(const SysParam &current) override
    {
        ++saves;
        savedMode = current.machineMode;
        return useRealSave ? SettingsCommitHost::saveSettings(current) : saveOk;
    }

    int cameras = 2;
    bool regionSaveOk = true;
    bool saveOk = true;
    bool useRealSave = false;
    int saves = 0;
    int savedMode = -1;
    int firstSide = -1;
    QStringList records;
    QStringList calls;
    QList<int> repaints;
};

class SettingsCommitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }

    void SetUp() override
    {
        CurrentLanguage = 1;
        gDetectCount = 2;
        cur.enableDefect = 1;
        cur.motionCorrection = -1;
        cur.maxOffset = 8000;
        for (int c = 0; c < SysParam::kCameras; ++c)
            cur.exposeTime[c] = 30;
        work = cur;
        previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { warnings.append(text); });
        previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            questions.append(text);
            return answer;
        });
    }

    void TearDown() override
    {
        DialogSeam::setWarnHandler(previousWarn);
        DialogSeam::setAskHandler(previousAsk);
        CurrentLanguage = 0;
    }

    SysParam cur;
    SysParam work;
    FakeHost host;
    int answer = 1;
    QStringList warnings;
    QStringList questions;
    DialogSeam::WarnHandler previousWarn;
    DialogSeam::AskHandler previousAsk;
};

TEST_F(SettingsCommitTest, NoChangeAsksNothingLogsNothingSavesNothingButRepaints)
{
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Unchanged);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(host.records.isEmpty());
    EXPECT_EQ(host.saves, 0);
    EXPECT_EQ(host.repaints, (QList<int>{0, 1}));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SettingsCommitTest, UnlistedChangeLogsTheHeadingAlone)
{
    work.trigInDelay[3] = 7;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], uiText(234));
    EXPECT_EQ(host.records, QStringList{QStringLiteral("Modify the system parameters")});
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(cur.trigInDelay[3], 7);
}

TEST_F(SettingsCommitTest, SeveralChangesMakeOneLineInTheFixedOrder)
{
    work.trigInDelay[0] = 25;          // clause 1
    work.exposeTime[1] = 45;           // clause 11, camera 2
    work.motionCorrection = 0;         // clause 8, inverted
    work.noClampWhenStopped = 1;       // clause 43
    work.filterSize = 5;               // clause 4 (cur 0)
    work.angleCorrection = 1;          // clause 23, fixed label
    work.sideMode = 2;                 // clause 41
    work.screenOffTime = 30;           // clause 56
    ASSERT_TRUE(work.setPasswordText(QStringLiteral("1234"))); // clause 62
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    ASSERT_EQ(host.records.size(), 1);
    // Labels come from the text table: compare against its slots, not guesses.
    QString built = uiText(235) + uiText(236).arg(uiText(263), "0", "25") + uiText(245).arg(uiText(22), "0", "5")
                    + uiText(240).arg(uiText(176)) + uiText(250) + uiText(237).arg("2", "30", "45")
                    + uiText(240).arg(QString::fromUtf8("角度矫正")) + uiText(250)
                    + uiText(245).arg(ownText(OwnText::DetectionSide, 1), "0", "2") + uiText(240).arg(uiText(179)) + uiText(252)
                    + uiText(245).arg(uiText(243), "0", "30") + uiText(249);
    EXPECT_EQ(host.records[0], built);
}

TEST_F(SettingsCommitTest, SwitchClausesNameTheNewState)
{
    struct Case
    {
        const char *name;
        void (*change)(SysParam &);
        QString tail;
    };
    const Case cases[] = {
        {"clamp on", [](SysParam &p) { p.noClampWhenStopped = 1; }, uiText(240).arg(uiText(179)) + uiText(252)},
        {"motion on", [](SysParam &p) { p.motionCorrection = 0; }, uiText(240).arg(uiText(176)) + uiText(250)},
        {"password switch", [](SysParam &p) { p.passwordEnabled = 1; }, uiText(240).arg(uiText(170)) + uiText(250)},
        {"port", [](SysParam &p) { p.ioComPort = 2; }, uiText(245).arg(uiText(269), "0", "2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SysParam from = cur;
        SysParam to = cur;
        c.change(to);
        EXPECT_EQ(settingsChangeLog(from, to), uiText(235) + c.tail);
        // and back again
        SysParam back = to;
        c.change(back);
        EXPECT_EQ(settingsChangeLog(back, back), uiText(235));
    }
    SysParam on = cur;
    on.noClampWhenStopped = 1;
    EXPECT_EQ(settingsChangeLog(on, cur), uiText(235) + uiText(240).arg(uiText(179)) + uiText(253));
}

TEST_F(SettingsCommitTest, DeclinedPutsChangedCameraValuesBackFromTheCurrentSettings)
{
    work.exposeTime[1] = 45;
    work.mirrorV[0] = 1;
    work.autoShading = 1;
    answer = 0;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Declined);
    EXPECT_EQ(host.calls, (QStringList{"hdr 0 cur", "mirror 0 cur", "exposure 1 cur", "hdr 1 cur"}));
    EXPECT_TRUE(work == cur);
    EXPECT_EQ(cur.exposeTime[1], 30);
    EXPECT_TRUE(host.records.isEmpty());
    EXPECT_EQ(host.saves, 0);
}

TEST_F(SettingsCommitTest, RefusedCommitWarnsAndPutsTheDriversBackAsOnCancel)
{
    work.enableDefect = 0;
    work.gamma[0] = 90;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Refused);
    EXPECT_EQ(warnings, QStringList{uiText(232)});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(host.calls, QStringList{"gamma 0 cur"});
    EXPECT_TRUE(work == cur);
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.records.isEmpty());

    // Even with equal records the check comes first.
    cur.enableDefect = 0;
    work = cur;
    warnings.clear();
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Refused);
    EXPECT_EQ(warnings, QStringList{uiText(232)});
}

TEST_F(SettingsCommitTest, AnyOneDetectionFunctionIsEnough)
{
    int SysParam::*const functions[] = {&SysParam::enableDefect,     &SysParam::enableSpot,
                                        &SysParam::enableWhiteArea,  &SysParam::enableWhiteCount,
                                        &SysParam::enableBlackArea,  &SysParam::enableSimilarity,
                                        &SysParam::temperatureAlarm};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        int SysParam::*const member = functions[i];
        SysParam a;
        a.*member = 1;
        SysParam b = a;
        EXPECT_EQ(commitSysParam(a, b, host, nullptr), CommitOutcome::Unchanged);
    }
    SysParam onlyIgnore;
    onlyIgnore.enableIgnore = 1;
    onlyIgnore.enablePosition = 1;
    SysParam b = onlyIgnore;
    EXPECT_EQ(commitSysParam(onlyIgnore, b, host, nullptr), CommitOutcome::Refused);
}

TEST_F(SettingsCommitTest, MotionCorrectionOnSetsUpLocatorAndAlignerOfEveryEnabledPosition)
{
    cur.detectEnable[0] = 0;
    cur.detectEnable[1] = 1;
    cur.productCheck = 1; // the derivation enables position 0 in the new record
    work = cur;
    work.motionCorrection = 0;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    EXPECT_EQ(host.calls, (QStringList{"locator 0 0", "aligner 0 0", "locator 0 1", "aligner 0 1", "locator 1 0",
                                       "aligner 1 0", "locator 1 1", "aligner 1 1"}));
}

TEST_F(SettingsCommitTest, ProductCheckChangeCopiesRegionsWhenSyncedAndRetrains)
{
    work.productCheck = 1;
    work.syncCavityToProduct = 1;
    host.cameras = 1;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    EXPECT_EQ(host.calls, (QStringList{"copy 0", "locator 0 0", "train 0 0", "locator 0 1", "train 0 1"}));
}

TEST_F(SettingsCommitTest, SpeedAndTriggerChangesRestartAndResetTrigger)
{
    work.grabSpeed = 5;
    work.externalTrigger = 1;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    EXPECT_EQ(host.calls, (QStringList{"trigger 0 0", "trigger 1 0", "restart"}));
}

TEST_F(SettingsCommitTest, NoticesForRestartInTheirOrder)
{
    work.maxTemplateCount = 20;
    work.colorCamera[3] = 1;
    work.machineModeNext = 1;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    EXPECT_EQ(warnings, (QStringList{uiText(276), uiText(309), uiText(277)}));
    EXPECT_EQ(cur.machineMode, 1);
    EXPECT_EQ(work.machineMode, 1);
    EXPECT_EQ(host.savedMode, 1);
    EXPECT_EQ(host.firstSide, 1);
    EXPECT_EQ(gDetectCount, 2) << "the position count changes only at the next start";
}

TEST_F(SettingsCommitTest, CommitDerivesTheMachineModeValues)
{
    struct Case
    {
        int mode, side, semiAuto, productCheck, productNgPulse;
        int enable[4];
        int input0, input1;
        int firstSide;
        int idle567;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0, {1, 1, 0, 0}, 0, 2, -1, 1},
        {0, 0, 0, 0, 1, {0, 1, 0, 0}, 0, 0, -1, 0},
        {1, 1, 0, 1, 0, {0, 0, 1, 1}, 0, 3, 0, 1},
        {2, 2, 1, 1, 0, {1, 1, 1, 1}, 255, 2, -1, 1},
        {2, 7, 0, 0, 0, {0, 1, 0, 1}, 255, 255, -1, 1}, // other sides take the line of 2 and 3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 side %2").arg(c.mode).arg(c.side).toStdString());
        SysParam a = cur;
        a.outputInitial[5] = a.outputInitial[6] = a.outputInitial[7] = 1;
        SysParam b = a;
        b.machineModeNext = c.mode;
        b.sideMode = c.side;
        b.semiAuto = c.semiAuto;
        b.productCheck = c.productCheck;
        b.productNgEjectorPulse = c.productNgPulse;
        host.firstSide = -1;
        ASSERT_EQ(commitSysParam(a, b, host, nullptr), CommitOutcome::Saved);
        EXPECT_EQ(a.machineMode, c.mode);
        EXPECT_EQ(a.sideMode, c.side) << "the commit keeps the side";
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(a.detectEnable[d], c.enable[d]) << d;
        EXPECT_EQ(a.detectInput[0], c.input0);
        EXPECT_EQ(a.detectInput[1], c.input1);
        EXPECT_EQ(host.firstSide, c.firstSide);
        EXPECT_EQ(a.outputInitial[5], c.idle567);
    }
}

TEST_F(SettingsCommitTest, FailedSaveIsToldToTheOperator)
{
    work.alarmArea = 500;
    host.saveOk = false;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::SaveFailed);
    EXPECT_EQ(warnings, QStringList{ownText(OwnText::SettingsSaveFailed, 1)});
    EXPECT_EQ(host.records.size(), 1);
}

TEST_F(SettingsCommitTest, FailedRegionSaveIsToldToTheOperator)
{
    work.syncCavityToProduct = 1;
    work.productCheck = 1;
    host.regionSaveOk = false;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    EXPECT_EQ(warnings, QStringList{uiText(1)});
}

TEST_F(SettingsCommitTest, ConfirmedChangeReachesParamDb)
{
    ScopedWorkDir dir;
    const QString factory = factoryDir();
    ASSERT_FALSE(factory.isEmpty());
    ASSERT_TRUE(QFile::copy(factory + "/PARAM.db", dir.file("PARAM.db")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName(dir.file("PARAM.db"));
        ASSERT_TRUE(db.open());
    }
    host.useRealSave = true;
    work.trigInDelay[0] = 42;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::Saved);
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        ASSERT_TRUE(q.exec("select value from sysparam where name='trigInDelay'"));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toString().startsWith("42 "));
    }
    QSqlDatabase::database("dbIn", false).close();
    QSqlDatabase::removeDatabase("dbIn");

    // Without the database the save fails and the operator hears of it.
    host.saves = 0;
    work.trigInDelay[0] = 43;
    EXPECT_EQ(commitSysParam(cur, work, host, nullptr), CommitOutcome::SaveFailed);
    EXPECT_EQ(warnings.last(), ownText(OwnText::SettingsSaveFailed, 1));
}

} // namespace
