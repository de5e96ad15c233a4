// No path releases the mould without a fresh verdict: the cycle start of the
// ejector-cut modes, a standing NG alarm whatever the clamp settings, the
// simulated camera, an NG alarm raised while the stop question is open; and
// the paths that must not lose a verdict: the re-detection of machine modes
// 1 and 2, the per-region lines of the position that ran, the 1 ms re-run
// after an output change.
#include "test_cycle_fixture.h"

#include "mainwindow/cycle/cyclenotices.h"

namespace {

using CycleReleases = CycleFixture;

TEST_F(CycleReleases, CycleStartOfTheEjectorCutModesKeepsTheClampHeld)
{
    struct Case
    {
        const char *name;
        int productNgEjectorPulse;
        int productAlarmCutsEjector;
        bool linkUp;
    };
    const Case cases[] = {
        {"product NG ejector pulse", 1, 0, true},
        {"ejector cut on product alarm", 0, 1, true},
        {"product NG ejector pulse, board silent", 1, 0, false},
        {"ejector cut on product alarm, board silent", 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.productNgEjectorPulse = c.productNgEjectorPulse;
        settings.productAlarmCutsEjector = c.productAlarmCutsEjector;
        settings.trigInDelay[0] = 10; // nothing judged in the cycle-start tick
        settings.trigInDelay[1] = 10;
        port.setOutput(0, true);
        port.setOutput(5, true);
        port.commitOutputs();
        port.link = c.linkUp;
        setInput(0, true);
        EXPECT_EQ(camera(0).runs, 0);
        EXPECT_TRUE(port.clamp()) << "released at the cycle start before anything was judged";
        EXPECT_FALSE(port.committed[5]) << "the per-region lines start the cycle at rest";
        // Output 1 is the NG pulse line in the pulse mode, the ejector
        // permission in the cut mode: both start the cycle at rest.
        EXPECT_FALSE(port.committed[1]);
    }
}

TEST_F(CycleReleases, AStandingNgAlarmHoldsTheClampWhateverTheClampSettings)
{
    struct Case
    {
        const char *name;
        int preCutTime;
        int cavityAlarmCutsClamp;
        bool productNg; // else the cavity check is NG
    };
    const Case cases[] = {
        {"early cut, product NG", 5, 0, true},
        {"cut on cavity alarm, product NG", 0, 1, true},
        {"early cut, cavity NG", 5, 0, false},
        {"cut on cavity alarm, cavity NG", 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.preCutTime = c.preCutTime;
        settings.cavityAlarmCutsClamp = c.cavityAlarmCutsClamp;
        settings.trigInDelay[1] = 20;
        camera(0).script = c.productNg ? std::deque<bool>{false} : std::deque<bool>{true, false};
        setInput(0, true);
        line.advance(2500);
        ASSERT_EQ(state.viewMode, int(ViewNgAlarm));
        EXPECT_EQ(host.registers.value(1), c.productNg ? 1 : 2);
        EXPECT_TRUE(port.clamp()) << "the alarm stopped the countdown that would have cut the clamp";
        line.advance(5000);
        EXPECT_TRUE(port.clamp());
    }
}

TEST_F(CycleReleases, TheSimulatedCameraIsJudgedButNeverReleases)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    camera(0).isSimulated = true;
    camera(0).streaming = false;
    port.setOutput(1, true);
    port.commitOutputs();
    setInput(0, true);
    EXPECT_EQ(camera(0).runs, 1) << "detection still runs on the stored pictures";
    EXPECT_EQ(state.viewMode, int(ViewResult)) << "and its verdict is shown";
    EXPECT_EQ(host.registers.value(150), 1);
    EXPECT_TRUE(port.clamp());
    EXPECT_TRUE(port.committed[1]) << "the ejector is held too";
    EXPECT_TRUE(state.outputsHeld);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::NoCamera));

    // A good product check and the start of detection release nothing either.
    settings.productCheck = 1;
    settings.detectEnable[0] = 1;
    port.inputs[0] = false;
    line.advance(3000);
    setInput(0, true);
    controller->startDetect();
    EXPECT_TRUE(port.clamp());
    EXPECT_TRUE(port.committed[1]);
}

TEST_F(CycleReleases, AnNgAlarmRaisedDuringTheStopQuestionStandsAfterTheStop)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    camera(0).script = {false};
    host.duringAsk = [&] { setInput(0, true); }; // the mould opens meanwhile
    controller->startStop();
    EXPECT_EQ(state.viewMode, int(ViewNgAlarm));
    EXPECT_EQ(state.runState, int(RunStopped));
    EXPECT_EQ(host.registers.value(1), 2);
    EXPECT_TRUE(port.committed[2]) << "the alarm output was cleared by the stop";
    EXPECT_TRUE(port.clamp());
    EXPECT_FALSE(host.logLines.contains(QStringLiteral("手动设置停止检测")));
}

// Machine modes 1 and 2 run a side's product check (position 0 or 2) and
// cavity check (1 or 3) on their own delays: a step or the end of the
// product countdown may come between an NG cavity check and its re-run.
TEST_F(CycleReleases, TheReDetectionOfModesOneAndTwoRunsThePositionThatAskedForIt)
{
    struct Case
    {
        const char *name;
        int machineMode;
        float productRemaining; // 0: the product countdown ends in between
    };
    const Case cases[] = {
        {"two-colour, product countdown step", 1, 0.5f},
        {"two-colour, product check ends", 1, 0.0f},
        {"turntable, product countdown step", 2, 0.5f},
        {"turntable, product check ends", 2, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        gDetectCount = 4;
        settings.machineMode = c.machineMode;
        settings.sideMode = 2;
        settings.reDetectCount = 1;
        for (int d = 0; d < 4; ++d) {
            settings.detectEnable[d] = 1;
            settings.detectInput[d] = 0;
            settings.trigInDelay[d] = 0;
        }
        state.side = 1;
        state.manualDetect = gDetectCount;
        // Cavity NG, the product check meanwhile OK, the cavity re-run NG.
        camera(0).script = c.productRemaining > 0 ? std::deque<bool>{false} : std::deque<bool>{false, true, false};
        settings.trigInDelay[0] = 50;
        const int cyclesBefore = gCycleCount;
        setInput(0, true);
        ASSERT_EQ(state.reDetectPending, 1) << "the cavity check asked for a re-run";
        ASSERT_EQ(state.curDetect, 1);
        state.remaining[0] = c.productRemaining;
        controller->timerUp(0);
        line.advance(100);
        EXPECT_EQ(state.viewMode, int(ViewNgAlarm)) << "the NG cavity check was forgotten";
        EXPECT_EQ(host.registers.value(1), 2);
        EXPECT_EQ(state.reDetectPending, 0);
        EXPECT_EQ(gCycleCount, cyclesBefore + 1);
        EXPECT_EQ(std::count(camera(0).runPositions.begin(), camera(0).runPositions.end(), 1), 2);
        EXPECT_TRUE(port.clamp());
    }
}

TEST_F(CycleReleases, PerRegionLinesOfModesOneAndTwoComeFromThePositionThatRan)
{
    struct Case
    {
        const char *name;
        int machineMode;
        int startInput;
    };
    for (const Case &c : {Case{"two-colour, second side", 1, 0}, Case{"turntable, second side", 2, 3}}) {
        SCOPED_TRACE(c.name);
        reset();
        gDetectCount = 4;
        settings.machineMode = c.machineMode;
        settings.sideMode = 2;
        settings.productNgEjectorPulse = 1;
        for (int d = 0; d < 4; ++d) {
            settings.detectEnable[d] = 1;
            settings.detectInput[d] = 255;
        }
        settings.detectInput[0] = c.startInput;
        settings.detectInput[1] = c.startInput;
        state.side = 0;
        state.manualDetect = gDetectCount;
        camera(0).script = {false, true};
        camera(0).ngOutputs = {4};
        camera(0).ngOutputsPosition = 2;
        setInput(c.startInput, true);
        ASSERT_FALSE(camera(0).runPositions.empty());
        EXPECT_EQ(camera(0).runPositions.front(), 2);
        EXPECT_EQ(camera(0).outputQueries.front(), 2);
        EXPECT_TRUE(state.roiOutputLatch[4]) << "the regions of position 2 drive the lines";
        EXPECT_TRUE(port.committed[size_t(gRoiOutputMap[4])]);
    }
}

TEST_F(CycleReleases, AnOutputChangeInsideATickRunsTheTickAgainAfterOneMillisecond)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    controller->tick();
    line.advance(100);
    const long long before = controller->ticks();
    setInput(0, true); // the good cavity check releases the clamp in this tick
    ASSERT_FALSE(port.clamp());
    EXPECT_EQ(run.interval, CycleController::kDeferredTickMs);
    line.advance(1);
    EXPECT_EQ(controller->ticks(), before + 2);
    EXPECT_EQ(run.interval, CycleController::kTickMs) << "a tick that changes nothing re-arms as usual";
}

TEST_F(CycleReleases, StoppingDetectionKeepsAFaultsHold)
{
    struct Case
    {
        const char *name;
        bool simulated;
        int missing;
        bool linkUp;
        bool ejectorHeld;
    };
    const Case cases[] = {
        {"simulated camera", true, 0, true, true},
        {"a camera that did not open", false, 1, true, true},
        {"board silent", false, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.noClampWhenStopped = 0; // rest levels allow closing once stopped
        camera(0).isSimulated = c.simulated;
        controller->setMissingCameras(c.missing);
        port.link = c.linkUp;
        controller->tick();
        controller->startDetect();
        ASSERT_TRUE(port.clamp());
        controller->stopDetect();
        EXPECT_EQ(state.runState, int(RunStopped));
        EXPECT_TRUE(port.clamp()) << "the stop released the clamp the fault holds";
        if (c.ejectorHeld) {
            EXPECT_TRUE(port.committed[1]) << "the stop released the ejector the fault holds";
        }
        line.advance(500);
        EXPECT_TRUE(port.clamp());
    }
}

TEST_F(CycleReleases, AStopEndsAPendingReDetection)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    settings.reDetectCount = 1;
    settings.noClampWhenStopped = 1; // the stop holds the clamp
    camera(0).script = {false, true};
    setInput(0, true);
    ASSERT_EQ(state.reDetectPending, 1);
    controller->stopDetect();
    line.advance(500);
    EXPECT_EQ(state.runState, int(RunStopped));
    EXPECT_EQ(camera(0).runs, 1) << "the re-detection ran after the stop";
    EXPECT_EQ(state.reDetectPending, 0);
    EXPECT_TRUE(port.clamp()) << "a re-run after the stop released the clamp the stop holds";
}

// The board answers but the withdrawal of the cycle start did not reach it
// in time: a zero-delay check waits for the next countdown step instead of
// releasing a board that never saw the hold.
TEST_F(CycleReleases, AZeroDelayCheckWaitsWhenTheWithdrawalDidNotReachTheBoard)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    settings.trigInDelay[0] = 0;
    settings.trigInDelay[1] = 0;
    port.withdrawalsWritten = false;
    setInput(0, true);
    EXPECT_EQ(port.withdrawalWrites, 1);
    EXPECT_EQ(camera(0).runs, 0) << "judged in the tick whose hold the board never saw";
    EXPECT_TRUE(port.clamp());
    port.withdrawalsWritten = true;
    line.advance(300);
    EXPECT_EQ(camera(0).runs, 1) << "the check runs at the next countdown step";
    EXPECT_FALSE(port.clamp()) << "a good check then releases as before";
}

// However long the delay, a check that could release runs only once the
// board has taken the cycle start's hold: while the board answers but the
// hold has not reached it, the check waits step by step.
TEST_F(CycleReleases, ACheckWaitsStepByStepUntilTheBoardHasTheHold)
{
    for (const int delay : {0, 3}) {
        SCOPED_TRACE(delay);
        reset();
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        state.curDetect = 1;
        settings.trigInDelay[0] = delay;
        settings.trigInDelay[1] = delay;
        port.withdrawalsWritten = false;
        setInput(0, true);
        line.advance(1000);
        EXPECT_EQ(camera(0).runs, 0) << "judged while the board still had the last cycle's release";
        EXPECT_TRUE(port.clamp());
        port.withdrawalsWritten = true;
        line.advance(200);
        EXPECT_EQ(camera(0).runs, 1) << "the check runs at the step after the board took the hold";
        EXPECT_FALSE(port.clamp()) << "a good check then releases as before";
    }
}

} // namespace
