// The machine cycle through the real control port and IO thread to the board
// simulator on a pseudo-terminal: what the board receives, frame by frame.
// Waits are bounded; nothing here measures speed.
#include "test_cycle_fixture.h"

#include "eventually.h"
#include "foundation/globals.h"
#include "ioboardsim.h"
#include "machine/controlport.h"
#include "machine/iothread.h"
#include "mainwindow/cameras/cycleadapters.h"
#include "platform/serial/serialportname.h"

#include <QMutex>

#include <algorithm>
#include <sstream>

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
    // Input 0 on at the board, seen by the IO thread, then the tick its
    // change signal runs; then off again the same way.
    static bool inputZeroAt(bool level)
    {
        QMutexLocker lock(gIoMutex);
        return ((gInputWord & 1) != 0) == level;
    }
    void mouldOpens()
    {
        sim.setInput(0, true);
        ASSERT_TRUE(eventuallyWithEvents([&] { return inputZeroAt(true); }, kWaitMs));
        controller->tick();
        line.deliverPosted();
        sim.setInput(0, false);
        ASSERT_TRUE(eventuallyWithEvents([&] { return inputZeroAt(false); }, kWaitMs));
        controller->tick();
        line.deliverPosted();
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
