// Every path that cannot prove the mould clean holds the clamp: a lost
// camera, a stale picture, a detection that throws, an IO link that does not
// answer, the cycle time-out; pulse ends never release it under an alarm;
// region output lines are bounded; modal dialogs do not re-enter the tick.
#include "test_cycle_fixture.h"

#include "foundation/texttable.h"
#include "mainwindow/cycle/cyclenotices.h"

namespace {

class CycleFailSafe : public CycleFixture
{
protected:
    void cavityOnly(int delay = 0)
    {
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        settings.trigInDelay[1] = delay;
        state.curDetect = 1;
    }
};

class TwoCameraFailSafe : public CycleFixture
{
protected:
    TwoCameraFailSafe() : CycleFixture(2) {}
};

TEST_F(CycleFailSafe, CameraLostMidCycleHoldsTheClampAndSlowsTheTick)
{
    cavityOnly();
    pulseInput(0);
    ASSERT_FALSE(port.clamp()) << "a good cycle released the clamp";
    camera(0).isConnected = false;
    line.advance(100);
    EXPECT_TRUE(port.clamp()) << "lost between cycles";
    camera(0).isConnected = true;
    line.advance(600);

    settings.trigInDelay[1] = 20;
    setInput(0, true);
    line.advance(500);
    camera(0).isConnected = false;
    line.advance(100);
    EXPECT_TRUE(port.clamp());
    EXPECT_EQ(host.notice, uiText(39));
    EXPECT_EQ(run.interval, CycleController::kCameraLostTickMs);
    EXPECT_FALSE(inCheckTimer.isActive());
    line.advance(2000); // the countdown ends while the camera is gone
    EXPECT_EQ(camera(0).runs, 1) << "a lost camera is never judged";
    EXPECT_EQ(camera(0).failedWithoutRun, std::vector<int>{1});
    EXPECT_TRUE(port.clamp());
    camera(0).isConnected = true;
    line.advance(600);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::CameraBack))
        << "the lost-camera warning gives way to the reason the clamp stays held";
    EXPECT_TRUE(port.clamp()) << "nothing proved the mould clean since";
}

TEST_F(CycleFailSafe, StalePictureIsJudgedNgWithoutDetection)
{
    struct Case
    {
        const char *name;
        bool streaming;
        bool simulated;
        int externalTrigger;
        bool judged;
        bool released;
    };
    const Case cases[] = {
        {"fresh frames", true, false, 0, true, true},
        {"frames stopped", false, false, 0, false, false},
        // Stored pictures have no age; judged, but no camera looks into the mould.
        {"simulated camera", false, true, 0, true, false},
        {"triggered, no frame since the cycle start", false, false, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        cavityOnly();
        settings.externalTrigger = c.externalTrigger;
        controller->tick(); // one frame arrives
        camera(0).streaming = c.streaming;
        camera(0).isSimulated = c.simulated;
        line.advance(1500);
        setInput(0, true);
        EXPECT_EQ(camera(0).runs, c.judged ? 1 : 0);
        EXPECT_EQ(port.clamp(), !c.released);
        if (!c.judged) {
            EXPECT_EQ(camera(0).failedWithoutRun, std::vector<int>{1});
            EXPECT_EQ(state.viewMode, int(ViewNgAlarm));
        }
    }
}

TEST_F(CycleFailSafe, NoPictureAtAllIsNeverJudged)
{
    cavityOnly();
    camera(0).streaming = false;
    setInput(0, true);
    EXPECT_EQ(camera(0).runs, 0);
    EXPECT_TRUE(port.clamp());
}

TEST_F(TwoCameraFailSafe, DetectionThatThrowsIsNgAndTheOtherCameraStillRuns)
{
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel);
        reset();
        controller->setParallel(parallel);
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        camera(0).throwInDetect = true;
        setInput(0, true);
        EXPECT_EQ(camera(1).runs, 1);
        EXPECT_FALSE(camera(0).current.cameraOk);
        EXPECT_TRUE(port.clamp());
        EXPECT_EQ(host.registers.value(153), 2);
        EXPECT_EQ(host.registers.value(156), 1);
    }
}

TEST_F(CycleFailSafe, IoLinkDownHoldsTheClampEvenAfterAGoodResult)
{
    cavityOnly();
    controller->tick();
    EXPECT_FALSE(port.clamp());
    port.link = false;
    setInput(0, true);
    EXPECT_TRUE(controller->ioLinkDown());
    EXPECT_EQ(camera(0).runs, 1);
    EXPECT_TRUE(port.clamp()) << "a good result cannot release what may not reach the machine";
    port.link = true;
    port.inputs[0] = false;
    line.advance(3000);
    setInput(0, true);
    EXPECT_FALSE(controller->ioLinkDown());
    EXPECT_FALSE(port.clamp());
}

TEST_F(CycleFailSafe, PulseEndsNeverReleaseUnderAnAlarm)
{
    struct Case
    {
        bool alarm;
        int slot; // region output slot latched
    };
    for (const Case &c : {Case{false, 0}, Case{true, 0}, Case{true, 9}, Case{false, 9}, Case{true, 3}}) {
        SCOPED_TRACE(QStringLiteral("alarm %1 slot %2").arg(c.alarm).arg(c.slot).toStdString());
        reset();
        settings.productNgEjectorPulse = 1;
        state.viewMode = c.alarm ? ViewNgAlarm : ViewNormal;
        state.roiOutputLatch[c.slot] = true;
        for (int o = 0; o < 10; ++o)
            port.setOutput(o, true);
        port.commitOutputs();
        controller->outTimerOutNG();
        const int line = gRoiOutputMap[c.slot];
        const bool held = line == 0 && c.alarm;
        EXPECT_EQ(port.committed[size_t(line)], held);
        EXPECT_FALSE(port.committed[1]) << "the ejector pulse ends";

        controller->ngPulseEnd();
        EXPECT_EQ(port.committed[2], c.alarm) << "a standing alarm keeps its output";
    }
}

TEST_F(CycleFailSafe, OkNgPulseClampEndKeepsTheClampWhileACameraIsLost)
{
    settings.okNgPulse = 1;
    port.setOutput(0, true);
    port.commitOutputs();
    state.camerasOkShown = false;
    controller->outTimerNotAllowClose();
    EXPECT_TRUE(port.clamp());
    state.camerasOkShown = true;
    controller->outTimerNotAllowClose();
    EXPECT_FALSE(port.clamp());
}

TEST_F(CycleFailSafe, RegionOutputLinesOutsideTheLatchesAreIgnored)
{
    settings.productNgEjectorPulse = 1;
    settings.trigInDelay[1] = 10;
    camera(0).script = {false, true};
    camera(0).ngOutputs = {-1, 10, 99, 2};
    setInput(0, true);
    for (int i = 0; i < kRoiOutputSlots; ++i)
        EXPECT_EQ(state.roiOutputLatch[i], i == 2) << i;
}

TEST_F(CycleFailSafe, CycleTimeOutHoldsTheClampUntilTheNextCycleStart)
{
    settings.inputTimeout = 2;
    pulseInput(0);
    EXPECT_FALSE(port.clamp());
    EXPECT_TRUE(inCheckTimer.isActive());
    line.advance(2000);
    EXPECT_TRUE(port.clamp());
    EXPECT_TRUE(state.timeoutShown);
    EXPECT_EQ(host.logLines.last(), uiText(335));
    EXPECT_EQ(host.notice, uiText(335));
    // A pulse end does not release it either.
    settings.okNgPulse = 1;
    controller->outTimerNotAllowThimble();
    EXPECT_TRUE(port.clamp());
    settings.okNgPulse = 0;
    pulseInput(0);
    EXPECT_FALSE(state.timeoutShown);
    EXPECT_TRUE(host.notice.isEmpty());
    EXPECT_FALSE(port.clamp());
}

TEST_F(CycleFailSafe, ModalDialogInsideATickCannotReEnterTheTickOrTheCountdowns)
{
    // Sampling ends in the cavity check and asks for the operator's level:
    // the box runs a nested event loop in which the timers keep firing.
    settings.trigInDelay[0] = 0;
    settings.trigInDelay[1] = 0;
    state.runState = RunSampling;
    camera(0).pending[1] = true;
    long long ticksInside = -1;
    float remainingInside = -1;
    host.duringModal = [&] {
        const long long before = controller->ticks();
        state.remaining[0] = 1.0f;
        controller->tick();
        controller->timerUp(0);
        line.advance(1000); // the run and countdown timers fire meanwhile
        ticksInside = controller->ticks() - before;
        remainingInside = state.remaining[0];
        state.remaining[0] = 0;
    };
    setInput(0, true);
    ASSERT_EQ(host.levelChecks, 1);
    EXPECT_EQ(ticksInside, 0);
    EXPECT_FLOAT_EQ(remainingInside, 1.0f) << "no countdown step inside the dialog";
    EXPECT_TRUE(run.isActive());
    EXPECT_EQ(run.interval, CycleController::kDeferredTickMs) << "the tick asked for meanwhile runs right after";
    const long long before = controller->ticks();
    line.advance(1);
    EXPECT_EQ(controller->ticks(), before + 1);
}

} // namespace
