// The tick of the machine cycle: input filter, cycle start, delays and
// countdowns, dropped edges, the early clamp cut, the result display and
// the alarm re-check triggers.
#include "test_cycle_fixture.h"

namespace {

class CycleTick : public CycleFixture
{
};

TEST_F(CycleTick, InputFilterLatchesOnlyInputsStillActiveWhenItEnds)
{
    struct Case
    {
        int filter;      // tenths of a second
        qint64 holdMs;   // how long input 0 stays on
        qint64 checkAt;  // ms after the edge
        int runsExpected;
    };
    const Case cases[] = {
        {0, 50, 0, 2},    // no filter: both checks run in the tick that saw the edge
        {3, 400, 250, 0}, // filter 300 ms: nothing yet at 250 ms
        {3, 400, 450, 2}, // latched at 300 ms, taken by the next tick
        {3, 200, 800, 0}, // released before the filter ended: never latched
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("filter %1 hold %2 at %3").arg(c.filter).arg(c.holdMs).arg(c.checkAt).toStdString());
        reset();
        settings.inputFilter = c.filter;
        setInput(0, true);
        if (c.holdMs <= c.checkAt) {
            line.advance(c.holdMs);
            port.inputs[0] = false;
            line.advance(c.checkAt - c.holdMs);
        } else {
            line.advance(c.checkAt);
        }
        EXPECT_EQ(camera(0).runs, c.runsExpected);
    }
}

TEST_F(CycleTick, ProductAndCavityDelaysAddUpInAutomaticStandardMode)
{
    settings.trigInDelay[0] = 15;
    settings.trigInDelay[1] = 20;
    setInput(0, true);
    line.advance(5000);
    ASSERT_EQ(camera(0).runTimes.size(), 2u);
    EXPECT_EQ(camera(0).runPositions, (std::vector<int>{0, 1}));
    EXPECT_EQ(camera(0).runTimes[0], 1500);
    EXPECT_EQ(camera(0).runTimes[1], 3500);
}

TEST_F(CycleTick, CountdownRunsOnItsLastStepAndZeroRunsInsideTheTick)
{
    struct Case
    {
        int delay;
        qint64 runAt;
    };
    for (const Case &c : {Case{3, 300}, Case{15, 1500}, Case{0, 0}}) {
        SCOPED_TRACE(c.delay);
        reset();
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        settings.trigInDelay[1] = c.delay;
        setInput(0, true);
        if (c.delay == 0) {
            EXPECT_EQ(camera(0).runs, 1) << "a delay of 0 runs inside the tick that took the input";
        }
        line.advance(3000);
        ASSERT_EQ(camera(0).runTimes.size(), 1u);
        EXPECT_EQ(camera(0).runTimes[0], c.runAt);
        EXPECT_EQ(camera(0).runPositions[0], 1);
    }
}

TEST_F(CycleTick, EdgeDuringACountdownIsDroppedNotQueued)
{
    settings.trigInDelay[0] = 15;
    settings.trigInDelay[1] = 20;
    setInput(0, true);
    const int startsBefore = host.dayChecks;
    line.advance(500);
    setInput(0, false);
    line.advance(100);
    setInput(0, true); // a second cycle-start edge while counting
    line.advance(6000);
    EXPECT_EQ(host.dayChecks, startsBefore) << "no second cycle start";
    EXPECT_EQ(camera(0).runs, 2) << "the dropped edge is not remembered";
    EXPECT_FALSE(state.inputLatch[0]);
}

TEST_F(CycleTick, EarlyClampCutComesWhenThePreCutTimeRemains)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    settings.trigInDelay[1] = 20;
    settings.preCutTime = 5;
    setInput(0, true);
    EXPECT_FALSE(port.clamp()) << "with a pre-cut time the cycle start leaves the clamp alone";
    line.advance(3000);
    EXPECT_EQ(port.firstTime(0, true), 1600);
    ASSERT_EQ(camera(0).runTimes.size(), 1u);
    EXPECT_EQ(camera(0).runTimes[0], 2000);
}

TEST_F(CycleTick, CycleStartArmsOutputsUnlessOkNgPulse)
{
    for (int pulse : {0, 1}) {
        SCOPED_TRACE(pulse);
        reset();
        settings.okNgPulse = pulse;
        settings.reDetectCount = 2;
        settings.trigInDelay[0] = 10;
        settings.trigInDelay[1] = 10;
        setInput(0, true);
        EXPECT_EQ(port.committed[0], pulse == 0) << "clamp held from the cycle start";
        EXPECT_EQ(port.committed[1], pulse == 0) << "ejector held from the cycle start";
        EXPECT_EQ(state.reDetectBudget[1], pulse == 0 ? 2 : 0);
        EXPECT_EQ(state.armedMask[0], 1);
        EXPECT_EQ(state.armedMask[1], 1);
        EXPECT_EQ(state.detectPhase, int(PhaseCounting));
    }
}

TEST_F(CycleTick, ResultDisplaySkipsADisabledProductCheck)
{
    struct Case
    {
        int productCheck;
        int from;
        int to;
    };
    for (const Case &c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.from);
        settings.productCheck = c.productCheck;
        state.curDetect = state.shownDetect = c.from;
        state.viewMode = ViewResult;
        controller->timerShow();
        EXPECT_EQ(state.curDetect, c.to);
        EXPECT_EQ(state.viewMode, int(ViewNormal));
        EXPECT_EQ(state.detectPhase, int(PhaseWaiting));
    }
}

TEST_F(CycleTick, AlarmIsReCheckedByTheDoorOrInSemiAutoByTheEjectorInput)
{
    struct Case
    {
        int semiAuto;
        int curDetect;
        int input;
        bool rechecks;
    };
    const Case cases[] = {
        {0, 1, 1, true}, {0, 1, 2, false}, {1, 1, 2, true}, {1, 0, 2, false}, {0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("semi %1 pos %2 input %3").arg(c.semiAuto).arg(c.curDetect).arg(c.input).toStdString());
        reset();
        settings.semiAuto = c.semiAuto;
        state.viewMode = ViewNgAlarm;
        state.runState = RunStopped;
        state.curDetect = c.curDetect;
        camera(0).done[c.curDetect] = true;
        setInput(c.input, true);
        EXPECT_EQ(camera(0).runs, c.rechecks ? 1 : 0);
        EXPECT_FALSE(inCheckTimer.isActive());
    }
}

TEST_F(CycleTick, StoppedCycleStartsNothingButKeepsTheLatch)
{
    state.runState = RunStopped;
    setInput(0, true);
    line.advance(1000);
    EXPECT_EQ(camera(0).runs, 0);
    EXPECT_TRUE(state.inputLatch[0]);
    EXPECT_GT(port.heartbeats, 5) << "every tick refreshes the IO heartbeat";
}

TEST_F(CycleTick, WhiteBalanceRunsOnceAtTheFiftiethTick)
{
    controller->tick();
    line.advance(6000);
    EXPECT_EQ(camera(0).whiteBalances, 1);
}

TEST_F(CycleTick, ProductSignalFollowsInputThreeWithItsDelay)
{
    settings.productSignalPulse[0] = 5;
    state.runState = RunDetecting;
    state.inputLatch[3] = true;
    controller->tick();
    EXPECT_FALSE(port.committed[4]);
    line.advance(500);
    EXPECT_TRUE(port.committed[4]);
    EXPECT_FALSE(productSignal[0]->isActive());
}

} // namespace

namespace {

TEST_F(CycleTick, TurntableRunsTheSideOfTheInputThatStartedTheCycle)
{
    struct Case
    {
        int input;
        std::vector<int> positions;
        int side;
    };
    for (const Case &c : {Case{0, {0, 1}, 1}, Case{3, {2, 3}, 0}}) {
        SCOPED_TRACE(c.input);
        reset();
        gDetectCount = 4;
        state.manualDetect = 4;
        settings.machineMode = 2;
        settings.sideMode = 2;
        for (int d = 0; d < 4; ++d) {
            settings.detectEnable[d] = 1;
            settings.detectInput[d] = 255;
        }
        setInput(c.input, true);
        EXPECT_EQ(camera(0).runPositions, c.positions);
        EXPECT_EQ(state.side, c.side);
        EXPECT_EQ(gCycleCount, 1) << "the odd position ends the cycle";
    }
}

TEST(CycleHalves, HalfIsThePositionInStandardModeAndItsParityOtherwise)
{
    for (int mode : {0, 1, 2}) {
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(QStringLiteral("mode %1 position %2").arg(mode).arg(d).toStdString());
            EXPECT_EQ(CycleController::halfOf(d, mode), mode == 0 ? d : (d & 1));
        }
    }
}

} // namespace
