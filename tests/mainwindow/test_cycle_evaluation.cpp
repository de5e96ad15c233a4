// The evaluation over all cameras: re-detection budget and the NG alarm,
// registers, counters, the alarm log line, release by a good re-check,
// pictures and keep limits, and the pulse modes.
#include "test_cycle_fixture.h"

#include "foundation/texttable.h"

namespace {

class CycleEvaluation : public CycleFixture
{
protected:
    // Cavity check only, no delay: one edge on input 0 runs position 1 at once.
    void cavityOnly()
    {
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        state.curDetect = 1;
    }
};

class TwoCameras : public CycleFixture
{
protected:
    TwoCameras() : CycleFixture(2) {}
};

class ThreeCameras : public CycleFixture
{
protected:
    ThreeCameras() : CycleFixture(3) {}
};

TEST_F(CycleEvaluation, ReDetectionBudgetOfTwoRunsThreeTimesCountsOnceThenRaisesTheAlarm)
{
    cavityOnly();
    settings.reDetectCount = 2;
    camera(0).script = {false};
    setInput(0, true);
    EXPECT_EQ(state.reDetectPending, 1);
    EXPECT_FALSE(port.committed[2]) << "re-detections left: no alarm output yet";
    EXPECT_EQ(gCycleCount, 0);
    line.advance(300);

    EXPECT_EQ(camera(0).runs, 3);
    EXPECT_EQ(gCycleCount, 1);
    EXPECT_EQ(gNgCycleCount, 1);
    EXPECT_EQ(gTotalCount[0], 1);
    EXPECT_EQ(gNgCount[0], 1);
    EXPECT_EQ(host.registers.value(1), 2);
    EXPECT_EQ(host.registers.value(150), 2);
    EXPECT_EQ(host.registers.value(153), 2);
    EXPECT_TRUE(port.committed[2]) << "alarm output";
    EXPECT_TRUE(port.clamp());
    EXPECT_EQ(state.runState, int(RunStopped));
    EXPECT_EQ(state.viewMode, int(ViewNgAlarm));
    EXPECT_EQ(state.reDetectPending, 0);
    EXPECT_EQ(camera(0).composed, (std::vector<std::pair<int, bool>>{{1, false}})) << "one NG picture, held";
    EXPECT_EQ(state.imageState[0][1], int(ImageNgHeld));
    EXPECT_TRUE(host.handOvers.isEmpty());
    EXPECT_EQ(host.logLines.last(), CycleController::alarmLogLine({0}));
    EXPECT_EQ(host.alarmViews, 1);
}

TEST_F(TwoCameras, SecondCameraNgAtTheCavityCheckSetsItsRegistersAndTheAlarm)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    camera(1).script = {false};
    setInput(0, true);
    EXPECT_EQ(host.registers.value(150), 2);
    EXPECT_EQ(host.registers.value(153), 1);
    EXPECT_EQ(host.registers.value(156), 2);
    EXPECT_EQ(host.registers.value(1), 2);
    EXPECT_EQ(state.runState, int(RunStopped));
    EXPECT_EQ(state.viewMode, int(ViewNgAlarm));
    EXPECT_EQ(state.shownCamera, 2);
    EXPECT_EQ(host.logLines.last(), uiText(151).arg(2).chopped(1) + uiText(152));
    EXPECT_EQ(gNgCount[0], 0);
    EXPECT_EQ(gNgCount[1], 1);
    EXPECT_EQ(gTotalCount[0], 1);
}

TEST_F(ThreeCameras, ThreeNgCamerasGiveOneLogLine)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    for (int c = 0; c < 3; ++c)
        camera(c).script = {false};
    setInput(0, true);
    const QString expected = uiText(151).arg(1) + uiText(151).arg(2) + uiText(151).arg(3).chopped(1) + uiText(152);
    EXPECT_EQ(host.logLines.filter(uiText(152)), QStringList{expected});
}

TEST_F(CycleEvaluation, GoodReCheckThroughTheDoorReleasesTheAlarmWithoutCounting)
{
    cavityOnly();
    camera(0).script = {false};
    pulseInput(0);
    ASSERT_EQ(state.viewMode, int(ViewNgAlarm));
    ASSERT_EQ(gCycleCount, 1);
    camera(0).script = {true};
    setInput(1, true);
    EXPECT_EQ(camera(0).runs, 2);
    EXPECT_EQ(gCycleCount, 1) << "a re-check never counts";
    EXPECT_EQ(gTotalCount[0], 1);
    EXPECT_EQ(host.registers.value(1), 0);
    EXPECT_FALSE(port.clamp()) << "the good re-check releases the clamp";
    EXPECT_FALSE(port.committed[2]);
    EXPECT_EQ(state.runState, int(RunDetecting));
    EXPECT_EQ(host.alarmLeaves, 1);
    EXPECT_TRUE(host.handOvers.contains(QStringLiteral("0/1/NGOK"))) << host.handOvers.join(',').toStdString();
    EXPECT_EQ(state.imageState[0][1], int(ImageNothing));
}

TEST_F(CycleEvaluation, BadReCheckKeepsTheAlarmAndTheHeldPicture)
{
    cavityOnly();
    camera(0).script = {false};
    pulseInput(0);
    setInput(1, true);
    EXPECT_EQ(camera(0).runs, 2);
    EXPECT_EQ(state.viewMode, int(ViewNgAlarm));
    EXPECT_TRUE(port.clamp());
    EXPECT_EQ(state.imageState[0][1], int(ImageNgHeld));
    EXPECT_EQ(gCycleCount, 1);
}

TEST_F(CycleEvaluation, GoodProductCheckReleasesAProductAlarmAndRunsTheCavityCheckNext)
{
    camera(0).script = {false};
    setInput(0, true);
    ASSERT_EQ(state.viewMode, int(ViewNgAlarm));
    EXPECT_EQ(host.registers.value(1), 1);
    EXPECT_EQ(camera(0).runs, 1) << "the alarm stopped the cycle before the cavity check";
    EXPECT_TRUE(port.committed[1]) << "ejector held";
    camera(0).script = {true};
    port.inputs[0] = false;
    setInput(1, true);
    EXPECT_EQ(host.registers.value(1), 0);
    EXPECT_EQ(state.forcedDetect, 1);
    line.advance(150);
    EXPECT_EQ(camera(0).runPositions, (std::vector<int>{0, 0, 1}));
}

TEST_F(CycleEvaluation, ManualTriggerNeverCounts)
{
    controller->manualTrigger(1);
    controller->tick();
    EXPECT_EQ(camera(0).runs, 1);
    EXPECT_EQ(gCycleCount, 0);
    EXPECT_EQ(gTotalCount[0], 0);
    EXPECT_FALSE(state.manualRun);
    settings.productCheck = 0;
    controller->manualTrigger(0);
    EXPECT_EQ(host.warnings, QStringList{QStringLiteral("警告：成品检测没有启用！")});
}

TEST_F(CycleEvaluation, KeepLimitsOfZeroOrBelowComposeNothing)
{
    struct Case
    {
        int keep;
        bool ok;
    };
    for (const Case &c : {Case{0, true}, Case{-5, true}, Case{0, false}, Case{-1, false}, Case{3, true}}) {
        SCOPED_TRACE(QStringLiteral("keep %1 ok %2").arg(c.keep).arg(c.ok).toStdString());
        reset();
        cavityOnly();
        gOkImageKeep = c.ok ? c.keep : 10;
        gNgImageKeep = c.ok ? 10 : c.keep;
        camera(0).script = {c.ok};
        setInput(0, true);
        EXPECT_EQ(camera(0).composed.size(), c.keep > 0 ? 1u : 0u);
        EXPECT_EQ(state.imageState[0][1], int(ImageNothing));
    }
}

TEST_F(CycleEvaluation, OkNgPulseModeDrivesAPulseThatTheClampTimerTakesBack)
{
    cavityOnly();
    settings.okNgPulse = 1;
    settings.clampPulse = 5;
    settings.reDetectCount = 3;
    struct Case
    {
        bool ok;
        std::array<bool, 3> during;
    };
    for (const Case &c : {Case{false, {true, false, true}}, Case{true, {false, true, false}}}) {
        SCOPED_TRACE(c.ok);
        camera(0).script = {c.ok};
        pulseInput(0);
        for (int o = 0; o < 3; ++o)
            EXPECT_EQ(port.committed[size_t(o)], c.during[size_t(o)]) << "output " << o;
        EXPECT_EQ(state.reDetectPending, 0) << "no re-detection in pulse mode";
        EXPECT_NE(state.viewMode, int(ViewNgAlarm)) << "pulse mode raises no alarm";
        line.advance(500);
        for (int o = 0; o < 3; ++o)
            EXPECT_FALSE(port.committed[size_t(o)]) << "output " << o << " after the pulse";
        EXPECT_EQ(host.countWrites, c.ok ? 2 : 1);
        line.advance(2500);
    }
    EXPECT_EQ(gCycleCount, 2);
}

TEST_F(CycleEvaluation, ProductNgEjectorPulseDrivesTheRegionLinesForThePulse)
{
    settings.productNgEjectorPulse = 1;
    settings.ejectorPulse = 4;
    settings.trigInDelay[1] = 10; // the cavity check comes a second later
    camera(0).script = {false, true};
    camera(0).ngOutputs = {1, 3};
    setInput(0, true);
    EXPECT_TRUE(state.roiOutputLatch[1]);
    EXPECT_TRUE(state.roiOutputLatch[3]);
    EXPECT_TRUE(port.committed[size_t(gRoiOutputMap[1])]);
    EXPECT_TRUE(port.committed[size_t(gRoiOutputMap[3])]);
    EXPECT_TRUE(port.committed[1]) << "ejector pulse";
    EXPECT_FALSE(port.committed[2]) << "a product NG in pulse mode raises no alarm";
    EXPECT_NE(state.viewMode, int(ViewNgAlarm));
    EXPECT_EQ(state.imageState[0][0], int(ImageNgReady)) << "ready, handed over with the next good evaluation";
    line.advance(400);
    EXPECT_FALSE(port.committed[1]);
    EXPECT_FALSE(port.committed[size_t(gRoiOutputMap[3])]);
    EXPECT_TRUE(state.roiOutputLatch[3]) << "latches stay until the next cycle start";
    line.advance(1000);
    EXPECT_TRUE(host.handOvers.contains(QStringLiteral("0/0/NG")));
}

TEST_F(CycleEvaluation, TimedClampCutAfterAGoodCavityCheck)
{
    cavityOnly();
    settings.timedClampCut = 1;
    settings.clampPulse = 3;
    setInput(0, true);
    EXPECT_FALSE(port.clamp());
    line.advance(300);
    EXPECT_TRUE(port.clamp()) << "OutTimerNotAllowClose withdraws the permission";
    EXPECT_FALSE(notAllowClose.isActive());
}

TEST_F(CycleEvaluation, TemperatureAlarmWithoutStopPulsesTheAlarmOutput)
{
    cavityOnly();
    settings.tempAlarmNoStop = 1;
    settings.ngPulseTime = 2;
    camera(0).temperatureOk = false; // the camera passes, its temperature region does not
    setInput(0, true);
    EXPECT_TRUE(port.committed[2]);
    EXPECT_EQ(host.registers.value(152), 2);
    line.advance(200);
    EXPECT_FALSE(port.committed[2]);
}

TEST_F(CycleEvaluation, GoodCycleCountsOnceAndHandsOverTheOkPicture)
{
    pulseInput(0);
    EXPECT_EQ(camera(0).runs, 2);
    EXPECT_EQ(gCycleCount, 1);
    EXPECT_EQ(gNgCycleCount, 0);
    EXPECT_FALSE(port.clamp());
    EXPECT_FALSE(port.committed[1]);
    EXPECT_EQ(host.handOvers, (QStringList{QStringLiteral("0/0/OK"), QStringLiteral("0/1/OK")}));
    EXPECT_EQ(host.countWrites, 1);
    EXPECT_EQ(host.results.size(), 2u);
    EXPECT_EQ(state.viewMode, int(ViewResult));
    line.advance(2000);
    EXPECT_EQ(state.viewMode, int(ViewNormal));
}

TEST_F(CycleEvaluation, ReTrainingSamplesEveryPositionThenStartsDetecting)
{
    controller->reTrain();
    EXPECT_EQ(state.runState, int(RunSampling));
    EXPECT_TRUE(camera(0).pending[0]);
    EXPECT_TRUE(camera(0).pending[1]);
    EXPECT_EQ(host.logLines.last(), uiText(139));
    host.operatorLevel = 0; // refused after sampling: back to detecting
    setInput(0, true);
    EXPECT_EQ(camera(0).retrainImages, (std::vector<int>{0, 1}));
    EXPECT_EQ(camera(0).runs, 0) << "sampling takes pictures, it does not judge";
    EXPECT_EQ(state.runState, int(RunDetecting));
    EXPECT_FALSE(state.regionEditing);
}

} // namespace
