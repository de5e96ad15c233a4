// The machine cycle through the real control port and IO thread to the board
// simulator on a pseudo-terminal: what the board receives, frame by frame.
// The cycle runs on the fake timeline; the board, the link and its thread run
// in real time. Waits are bounded; nothing here measures speed.
#include "test_cycle_fixture.h"

#include "eventually.h"
#include "foundation/globals.h"
#include "ioboardsim.h"
#include "machine/boardoutputs.h"
#include "machine/controlport.h"
#include "machine/iothread.h"
#include "mainwindow/cameras/cycleadapters.h"
#include "platform/serial/serialportname.h"

#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kComPort = 91; // "COM92"
constexpr int kWaitMs = 8000;

class CycleBoard : public CycleFixture
{
protected:
    void SetUp() override
    {
        gIoMutex = &m_mutex;
        setUartDevicePattern(workDir.file("no-uart/ttyS%1"));
        CycleFixture::SetUp();
        ASSERT_TRUE(sim.start(kComPort + 1, workDir.path().toStdString())) << sim.errorText();
        board = std::make_unique<ControlPort>(kComPort);
        board->startIoThread();
        adapter = std::make_unique<ControlPortOutputs>(*board);
        outputs = adapter.get();
        build();
    }
    void TearDown() override
    {
        controller.reset();
        adapter.reset();
        board.reset();
        sim.stop();
        CycleFixture::TearDown();
        setUartDevicePattern(QString());
        gIoMutex = nullptr;
    }

    int committed() const { return board->outWord & 0x3FF; }
    bool boardHasTheCommittedWord()
    {
        return eventuallyWithEvents([&] { return sim.outputs() == committed(); }, kWaitMs);
    }
    // The board has the committed word and has taken a few frames since, so
    // whatever was sent before is in its record.
    void boardTakesMoreFrames()
    {
        ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
        const size_t seen = sim.outputLog().size();
        ASSERT_TRUE(eventually([&] { return sim.outputLog().size() >= seen + 3; }, kWaitMs));
    }
    // The board takes no more bytes: once frames the link sends stay unread,
    // it has finished the read it was in.
    void boardStopsReading()
    {
        sim.setReading(false);
        for (int round = 0; round < 100; ++round) {
            const long long read = sim.stats().commandFrames;
            const long long sent = board->ioThread->commandsSent();
            ASSERT_TRUE(eventually([&] { return board->ioThread->commandsSent() >= sent + 4; }, kWaitMs));
            if (sim.stats().commandFrames == read)
                return;
        }
        FAIL() << "the board keeps reading";
    }
    // Board level of an output at a logical level (1 on clamp and ejector:
    // not allowed).
    int boardLevel(int output, bool logical) const { return logical != (settings.outputInitial[output] != 0) ? 1 : 0; }
    static bool inputAt(int input, bool level)
    {
        QMutexLocker lock(gIoMutex);
        return ((gInputWord >> input & 1) != 0) == level;
    }
    // Input i at the board until the IO thread has seen it, without a tick.
    void boardSetsInput(int input, bool level)
    {
        sim.setInput(input, level);
        ASSERT_TRUE(eventuallyWithEvents([&] { return inputAt(input, level); }, kWaitMs));
    }
    // The same, then the tick its change signal runs.
    void boardInput(int input, bool level)
    {
        ASSERT_NO_FATAL_FAILURE(boardSetsInput(input, level));
        controller->tick();
        line.deliverPosted();
    }
    // Input 0 on at the board, seen by the IO thread, then the tick its
    // change signal runs; then off again the same way.
    void mouldOpens()
    {
        ASSERT_NO_FATAL_FAILURE(boardInput(0, true));
        ASSERT_NO_FATAL_FAILURE(boardInput(0, false));
    }

    QMutex m_mutex;
    IoBoardSim sim;
    std::unique_ptr<ControlPort> board;
    std::unique_ptr<ControlPortOutputs> adapter;
};

std::string words(const std::vector<int> &log)
{
    std::ostringstream text;
    for (int w : log)
        text << std::hex << (w & 0x3FF) << ' ';
    return text.str();
}

} // namespace

// The cycle start withdraws the clamp permission of the previous cycle; with
// no start delay the check runs in the same tick, yet the board must see the
// withdrawal before this cycle's release, never the old permission standing
// through the check.
TEST_F(CycleBoard, AZeroDelayOkCycleHoldsTheClampAtTheBoardBeforeItsRelease)
{
    for (int k = 0; k < 2; ++k)
        settings.trigInDelay[k] = 0;
    mouldOpens(); // the first cycle releases the clamp
    ASSERT_EQ(totalRuns(), 2);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    const int released = committed();
    int clampHeldBit;
    {
        QMutexLocker lock(gIoMutex);
        clampHeldBit = gHoldOutputWord & 1;
    }
    ASSERT_NE(released & 1, clampHeldBit) << "the first cycle released the clamp";

    sim.clearCommandLog();
    mouldOpens();
    ASSERT_EQ(totalRuns(), 4);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    ASSERT_EQ(committed(), released) << "the second cycle released the clamp again";

    const std::vector<int> log = sim.outputLog();
    const auto held = std::find_if(log.begin(), log.end(), [&](int w) { return (w & 1) == clampHeldBit; });
    ASSERT_NE(held, log.end()) << "set-outputs frames at the board: " << words(log);
    EXPECT_NE(std::find_if(held, log.end(), [&](int w) { return (w & 0x3FF) == released; }), log.end())
        << "the release follows the hold: " << words(log);
}

namespace {

// The board's outputs carry no name for the per-region NG lines: the
// settings map each region to a line.
constexpr int kRegionLine = 5; // a per-region NG line of the product pulse mode

int lines(std::initializer_list<int> outputs)
{
    int mask = 0;
    for (int o : outputs)
        mask |= 1 << o;
    return mask;
}

// Paths that must keep the clamp held at the board from a given moment on.
// Every word the cycle commits is waited for at the board before the cycle
// goes on, so a release that lasts a single commit is in the board's record
// too; while the board is silent nothing reaches it, and what it gets when
// it answers again is judged.
class CycleBoardHolds;

struct HoldCase
{
    const char *name;
    // Runs the cycle; calls holdFromHere() where the hold must start.
    std::function<void(CycleBoardHolds &)> run;
    bool ejectorHeld;
    int restLines; // outputs at rest in the board's last word
};

void PrintTo(const HoldCase &c, std::ostream *out) { *out << c.name; }

class CycleBoardHolds : public CycleBoard, public ::testing::WithParamInterface<HoldCase>
{
public:
    static std::vector<HoldCase> cases();

protected:
    void SetUp() override
    {
        CycleBoard::SetUp();
        QObject::connect(board.get(), &ControlPort::sigIOChange, [this] { followAtTheBoard(); });
    }

    void followAtTheBoard()
    {
        if (m_silent)
            return;
        const int word = committed();
        if (!eventually([&] { return sim.outputs() == word; }, kWaitMs))
            ADD_FAILURE() << "the board never received " << std::hex << word;
    }
    // The board stops answering; returns once the link counts it as gone, so
    // nothing sent before is still on its way.
    void boardFallsSilent()
    {
        sim.setReplying(false);
        m_silent = true;
        adapter->linkUp();
        ASSERT_TRUE(eventually([&] { return !adapter->linkUp(); }, kWaitMs)) << "the link still counts the board as up";
    }
    void boardAnswersAgain()
    {
        sim.setReplying(true);
        m_silent = false;
        ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    }
    void holdFromHere()
    {
        if (!m_silent) {
            ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
        }
        sim.clearCommandLog();
    }

    // The scenarios of the table.
    void cycleStartOfACutMode(int productNgEjectorPulse, int productAlarmCutsEjector, bool silent)
    {
        settings.productNgEjectorPulse = productNgEjectorPulse;
        settings.productAlarmCutsEjector = productAlarmCutsEjector;
        settings.trigInDelay[0] = 10; // nothing judged in the cycle-start tick
        settings.trigInDelay[1] = 10;
        for (int o : {ioout::Clamp, ioout::Ejector, kRegionLine})
            board->setOutput(o, true);
        board->commitOutputs();
        ASSERT_NO_FATAL_FAILURE(boardSetsInput(0, true));
        if (silent) {
            ASSERT_NO_FATAL_FAILURE(boardFallsSilent());
        }
        holdFromHere();
        controller->tick();
        line.deliverPosted();
        ASSERT_EQ(camera(0).runs, 0);
        ASSERT_EQ(controller->ioLinkDown(), silent);
    }
    void standingNgAlarm(int preCutTime, int cavityAlarmCutsClamp, bool productNg)
    {
        settings.preCutTime = preCutTime;
        settings.cavityAlarmCutsClamp = cavityAlarmCutsClamp;
        settings.trigInDelay[1] = 20;
        camera(0).script = productNg ? std::deque<bool>{false} : std::deque<bool>{true, false};
        ASSERT_NO_FATAL_FAILURE(boardInput(0, true));
        line.advance(2500);
        ASSERT_EQ(state.viewMode, int(ViewNgAlarm));
        ASSERT_EQ(host.registers.value(1), productNg ? 1 : 2);
        holdFromHere();
        line.advance(5000);
    }
    void stopWhileAFaultStands(bool simulatedCamera, int missingCameras, bool silent)
    {
        settings.noClampWhenStopped = 0; // rest levels allow closing once stopped
        camera(0).isSimulated = simulatedCamera;
        controller->setMissingCameras(missingCameras);
        if (silent) {
            ASSERT_NO_FATAL_FAILURE(boardFallsSilent());
        }
        controller->tick();
        controller->startDetect();
        holdFromHere();
        controller->stopDetect();
        ASSERT_EQ(state.runState, int(RunStopped));
        // Back before the next tick, the board gets what the stop committed.
        if (silent) {
            ASSERT_NO_FATAL_FAILURE(boardAnswersAgain());
        }
        line.advance(500);
    }
    void stopWithAReDetectionPending()
    {
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        state.curDetect = 1;
        settings.reDetectCount = 1;
        settings.noClampWhenStopped = 1; // the stop holds the clamp
        camera(0).script = {false, true}; // the re-run would pass
        ASSERT_NO_FATAL_FAILURE(boardInput(0, true));
        ASSERT_EQ(state.reDetectPending, 1);
        holdFromHere();
        controller->stopDetect();
        line.advance(500);
        ASSERT_EQ(camera(0).runs, 1) << "the re-detection ran after the stop";
    }
    void cyclesWithACameraThatDidNotOpen()
    {
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        state.curDetect = 1;
        controller->setMissingCameras(1);
        controller->tick();
        holdFromHere();
        for (int cycle = 0; cycle < 3; ++cycle) {
            ASSERT_NO_FATAL_FAILURE(boardInput(0, true));
            line.advance(600);
            ASSERT_NO_FATAL_FAILURE(boardInput(0, false));
            line.advance(600);
        }
        ASSERT_EQ(camera(0).runs, 0);
    }

private:
    bool m_silent = false;
};

std::vector<HoldCase> CycleBoardHolds::cases()
{
    using T = CycleBoardHolds;
    const int cutModeRest = lines({ioout::Ejector, kRegionLine});
    return {
        {"CutModeStartWithProductNgEjectorPulse",
         [](T &t) { t.cycleStartOfACutMode(1, 0, false); }, false, cutModeRest},
        {"CutModeStartWithEjectorCutOnProductAlarm",
         [](T &t) { t.cycleStartOfACutMode(0, 1, false); }, false, cutModeRest},
        {"CutModeStartWithProductNgEjectorPulseBoardSilent",
         [](T &t) { t.cycleStartOfACutMode(1, 0, true); }, false, cutModeRest},
        {"CutModeStartWithEjectorCutOnProductAlarmBoardSilent",
         [](T &t) { t.cycleStartOfACutMode(0, 1, true); }, false, cutModeRest},
        {"ProductNgAlarmWithEarlyCut", [](T &t) { t.standingNgAlarm(5, 0, true); }, true, 0},
        {"ProductNgAlarmWithCutOnCavityAlarm", [](T &t) { t.standingNgAlarm(0, 1, true); }, true, 0},
        {"CavityNgAlarmWithEarlyCut", [](T &t) { t.standingNgAlarm(5, 0, false); }, false, 0},
        {"CavityNgAlarmWithCutOnCavityAlarm", [](T &t) { t.standingNgAlarm(0, 1, false); }, false, 0},
        {"StopWithTheSimulatedCamera", [](T &t) { t.stopWhileAFaultStands(true, 0, false); }, true, 0},
        {"StopWithACameraThatDidNotOpen", [](T &t) { t.stopWhileAFaultStands(false, 1, false); }, true, 0},
        {"StopWithTheBoardSilent", [](T &t) { t.stopWhileAFaultStands(false, 0, true); }, false, 0},
        {"StopEndsAPendingReDetection", [](T &t) { t.stopWithAReDetectionPending(); }, false, 0},
        {"CameraThatDidNotOpenHoldsForTheWholeRun", [](T &t) { t.cyclesWithACameraThatDidNotOpen(); }, true, 0},
    };
}

TEST_P(CycleBoardHolds, TheBoardReceivesOnlyTheHold)
{
    const HoldCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.run(*this));
    ASSERT_NO_FATAL_FAILURE(boardAnswersAgain());
    ASSERT_NO_FATAL_FAILURE(boardTakesMoreFrames());

    const std::vector<int> log = sim.outputLog();
    ASSERT_FALSE(log.empty());
    const int clampHeld = boardLevel(ioout::Clamp, true);
    const int ejectorHeld = boardLevel(ioout::Ejector, true);
    const auto released = std::find_if(log.begin(), log.end(), [&](int w) {
        return (w >> ioout::Clamp & 1) != clampHeld || (c.ejectorHeld && (w >> ioout::Ejector & 1) != ejectorHeld);
    });
    EXPECT_EQ(released, log.end()) << "set-outputs frames at the board: " << words(log);
    for (int o = 0; o < ControlPort::kOutputs; ++o) {
        if (c.restLines >> o & 1) {
            EXPECT_EQ(log.back() >> o & 1, boardLevel(o, false)) << "output " << o << " at rest: " << words(log);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CycleBoardHolds, ::testing::ValuesIn(CycleBoardHolds::cases()),
                         [](const ::testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

// Fills the line from the host to the board, so nothing the host writes gets
// through while the board takes no bytes: a stuck adapter. Smaller and
// smaller writes, down to one byte, until the terminal takes nothing more
// even after it has moved what it holds on to the board's side.
bool fillTheLine(const std::string &device)
{
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::vector<char> zeros(4096, 0); // no frame starts with 0
    auto fill = [&] {
        size_t taken = 0;
        for (size_t size = zeros.size(); size > 0;) {
            const ssize_t w = ::write(fd, zeros.data(), size);
            if (w > 0)
                taken += size_t(w);
            else if (errno == EAGAIN)
                size /= 2;
            else if (errno != EINTR)
                return taken;
        }
        return taken;
    };
    bool full = false;
    for (int round = 0; round < 100 && !full; ++round) {
        full = fill() == 0 && round > 0;
        if (!full)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
    return full;
}

} // namespace

// The board answers, but the line takes nothing when the cycle start
// withdraws the previous cycle's permission: the zero-delay check waits one
// step, and once the line moves again the board gets the hold before this
// cycle's release.
TEST_F(CycleBoard, AZeroDelayCheckWaitsForAStuckLineAndTheBoardGetsTheHoldFirst)
{
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    settings.trigInDelay[0] = 0;
    settings.trigInDelay[1] = 0;
    mouldOpens(); // the first cycle releases the clamp
    ASSERT_EQ(camera(0).runs, 1);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    const int released = committed();
    const int clampHeld = boardLevel(0, true);
    ASSERT_NE(released & 1, clampHeld) << "the first cycle released the clamp";

    ASSERT_NO_FATAL_FAILURE(boardSetsInput(0, true));
    ASSERT_NO_FATAL_FAILURE(boardStopsReading());
    ASSERT_TRUE(fillTheLine(sim.devicePath()));
    sim.clearCommandLog();
    controller->tick();
    line.deliverPosted();
    ASSERT_FALSE(controller->ioLinkDown()) << "the board still counts as answering";
    EXPECT_EQ(camera(0).runs, 1) << "judged in the tick whose hold the board never saw";
    EXPECT_EQ(committed() & 1, clampHeld);

    sim.setReading(true);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    line.advance(300);
    EXPECT_EQ(camera(0).runs, 2) << "the check runs at the next countdown step";
    ASSERT_EQ(committed(), released) << "a good check then releases as before";
    ASSERT_NO_FATAL_FAILURE(boardTakesMoreFrames());

    const std::vector<int> log = sim.outputLog();
    const auto held = std::find_if(log.begin(), log.end(), [&](int w) { return (w & 1) == clampHeld; });
    ASSERT_NE(held, log.end()) << "set-outputs frames at the board: " << words(log);
    EXPECT_NE(std::find_if(held, log.end(), [&](int w) { return (w & 0x3FF) == released; }), log.end())
        << "the release follows the hold: " << words(log);
}

namespace {

class CycleBoardStuckLine : public CycleBoard, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Whatever the start delay, a check that could release runs only once the
// board has taken the cycle start's hold: while the board still answers but
// the line takes nothing, the check waits step by step past the end of its
// delay, and once the line moves again the board gets the hold before this
// cycle's release.
TEST_P(CycleBoardStuckLine, TheCheckWaitsStepByStepAndTheBoardGetsTheHoldFirst)
{
    const int delay = GetParam();
    const int endOfDelayMs = std::max(delay, 1) * CycleController::kTickMs;
    constexpr int kStepsPastTheDelay = 4; // a few steps, well inside the link's silence limit
    settings.productCheck = 0;
    settings.detectEnable[0] = 0;
    state.curDetect = 1;
    settings.trigInDelay[0] = delay;
    settings.trigInDelay[1] = delay;
    ASSERT_NO_FATAL_FAILURE(boardInput(0, true)); // the first cycle releases the clamp
    line.advance(endOfDelayMs);
    ASSERT_NO_FATAL_FAILURE(boardInput(0, false));
    ASSERT_EQ(camera(0).runs, 1);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    const int released = committed();
    const int clampHeld = boardLevel(ioout::Clamp, true);
    ASSERT_NE(released >> ioout::Clamp & 1, clampHeld) << "the first cycle released the clamp";

    ASSERT_NO_FATAL_FAILURE(boardSetsInput(0, true));
    ASSERT_NO_FATAL_FAILURE(boardStopsReading());
    ASSERT_TRUE(fillTheLine(sim.devicePath()));
    sim.clearCommandLog();
    controller->tick();
    line.deliverPosted();
    for (int step = 0; step < std::max(delay, 1) + kStepsPastTheDelay; ++step) {
        SCOPED_TRACE(step);
        line.advance(CycleController::kTickMs);
        ASSERT_EQ(camera(0).runs, 1) << "judged while the board still had the last cycle's release";
        ASSERT_EQ(committed() >> ioout::Clamp & 1, clampHeld);
    }
    ASSERT_FALSE(controller->ioLinkDown()) << "the board still counts as answering";

    sim.setReading(true);
    ASSERT_TRUE(boardHasTheCommittedWord()) << sim.outputs();
    line.advance(CycleController::kTickMs);
    EXPECT_EQ(camera(0).runs, 2) << "the check runs at the step after the board took the hold";
    ASSERT_EQ(committed(), released) << "a good check then releases as before";
    ASSERT_NO_FATAL_FAILURE(boardTakesMoreFrames());

    const std::vector<int> log = sim.outputLog();
    const auto held = std::find_if(log.begin(), log.end(), [&](int w) { return (w >> ioout::Clamp & 1) == clampHeld; });
    ASSERT_NE(held, log.end()) << "set-outputs frames at the board: " << words(log);
    EXPECT_NE(std::find_if(held, log.end(), [&](int w) { return (w & 0x3FF) == released; }), log.end())
        << "the release follows the hold: " << words(log);
}

INSTANTIATE_TEST_SUITE_P(StartDelay, CycleBoardStuckLine, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "Delay" + std::to_string(info.param); });
