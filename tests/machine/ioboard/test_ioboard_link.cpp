// The real ControlPort and IOThread talking to the board simulator over a
// pseudo-terminal found through a "COM<n>" link in the test's directory.
// Waits are bounded; nothing here measures speed.
#include "machine/controlport.h"
#include "foundation/globals.h"
#include "ioboardsim.h"
#include "machine/iothread.h"
#include "foundation/sysparam.h"
#include "platform/serial/serialportname.h"
#include "eventually.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSerialPort>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr int kComPort = 90; // "COM91"
constexpr int kPortNumber = kComPort + 1;
constexpr int kWaitMs = 8000;

std::atomic<int32_t> sFakeNow{1000};
int32_t fakeClock()
{
    return sFakeNow.load();
}

// Stands in for the main window's cycle tick: counts the input changes
// delivered to the GUI thread and what the input word was then.
class CycleTick : public QObject
{
    Q_OBJECT
public:
    std::atomic<int> runs{0};
    std::atomic<int> runsOffTheGuiThread{0};
    int32_t lastInputs = 0;
public slots:
    void Run()
    {
        ++runs;
        if (QThread::currentThread() != qApp->thread())
            ++runsOffTheGuiThread;
        QMutexLocker lock(gIoMutex);
        lastInputs = gInputWord;
    }
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kWaitMs)
{
    return eventuallyWithEvents(condition, timeoutMs);
}

int32_t inputWord()
{
    QMutexLocker lock(gIoMutex);
    return gInputWord;
}

class IoBoardLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gIoMutex = &m_mutex;
        gSysParam = &params;
        sFakeNow.store(1000);
        setHeartbeatClock(&fakeClock);
        // No test may reach a real UART of the machine it runs on.
        setUartDevicePattern(work.file("no-uart/ttyS%1"));
    }
    void TearDown() override
    {
        port.reset();
        sim.stop();
        setHeartbeatClock(nullptr);
        setUartDevicePattern(QString());
        gSysParam = nullptr;
        gIoMutex = nullptr;
    }
    void startSim()
    {
        ASSERT_TRUE(sim.start(kPortNumber, work.path().toStdString())) << sim.errorText();
    }
    void startLink()
    {
        port = std::make_unique<ControlPort>(kComPort);
        // Direct, so the tick runs where the control port emits: that must
        // already be the GUI thread.
        QObject::connect(port.get(), &ControlPort::sigInputChange, &tick, &CycleTick::Run, Qt::DirectConnection);
        port->startIoThread();
    }
    long long polls() const { return sim.stats().byCommand[2]; }
    long long setOutputCommands() const { return sim.stats().byCommand[1]; }

    ScopedWorkDir work;
    SysParam params;
    QMutex m_mutex;
    IoBoardSim sim;
    CycleTick tick;
    std::unique_ptr<ControlPort> port;
};

} // namespace

TEST_F(IoBoardLinkTest, InputsReachTheCycleAndCommittedOutputsReachTheBoard)
{
    startSim();
    startLink();

    // The idle word (all outputs at rest level 1) reaches the board.
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() >= 0; }));
    EXPECT_EQ(sim.outputs(), 0x3FF);
    EXPECT_EQ(sim.outputValue(), 0xFFFF);
    std::string why;
    EXPECT_TRUE(sim.hostLineSettingsOk(&why)) << why;

    sim.setInput(2, true);
    ASSERT_TRUE(waitUntil([&] { return tick.runs.load() >= 1; }));
    EXPECT_EQ(tick.lastInputs, 1 << 2);
    EXPECT_TRUE(port->inputEdge(2));
    EXPECT_FALSE(port->inputEdge(2));

    port->setOutput(0, true); // mould closing not allowed: board level 0
    port->setOutput(4, true);
    port->commitOutputs();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == (0x3FF & ~0x11); }));

    sim.setInput(2, false);
    sim.setInput(9, true);
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == (1 << 9); }));
    EXPECT_FALSE(port->inputEdge(2)); // changed into its inactive level
    EXPECT_FALSE(port->testBit(false, 2));
    EXPECT_TRUE(port->testBit(false, 9));
    EXPECT_EQ(sim.stats().checksumErrors, 0);
    EXPECT_EQ(sim.stats().droppedBytes, 0);
    // The hop from the IO thread is queued inside the control port.
    EXPECT_EQ(tick.runsOffTheGuiThread.load(), 0);
}

TEST_F(IoBoardLinkTest, OutputsAreSentAfterEveryStatusReplyOnly)
{
    startSim();
    startLink();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() >= 0; }));

    // A board that restarts and forgets its outputs gets them back at once.
    sim.resetOutputs();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));

    // A silent board gets polls but no outputs. The board handles frames
    // one at a time, so once it has counted a later poll its last reply is
    // written; a pass that starts after that has read it; and a frame sent
    // after that pass arrives after every set-outputs command it caused.
    sim.setReplying(false);
    const long long muted = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() > muted; }));
    const long long passes = port->ioThread->passes();
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->passes() >= passes + 2; }));
    const long long sent = port->ioThread->commandsSent();
    ASSERT_TRUE(waitUntil([&] { return sim.stats().commandFrames > sent; }));
    const long long setOutputsWhileSilent = setOutputCommands();
    const long long mark = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= mark + 20; }));
    EXPECT_EQ(setOutputCommands(), setOutputsWhileSilent);

    sim.setReplying(true);
    ASSERT_TRUE(waitUntil([&] { return setOutputCommands() >= setOutputsWhileSilent + 10; }));
}

TEST_F(IoBoardLinkTest, TwoStatusRepliesInOnePassGiveTwoChangesAndOneOutputCommand)
{
    startSim();
    sim.setReplying(false); // only the replies written here reach the link
    startLink();
    ASSERT_TRUE(waitUntil([&] { return polls() >= 3; }));
    const long long setOutputsBefore = setOutputCommands();

    uint8_t replies[2 * ioframe::kReplyFrameSize];
    IoReplyFrame::status(1 << 0, 0).encode(replies);
    IoReplyFrame::status(1 << 1, 0).encode(replies + ioframe::kReplyFrameSize);
    ASSERT_TRUE(sim.injectRaw(std::vector<uint8_t>(replies, replies + sizeof replies)));

    ASSERT_TRUE(waitUntil([&] { return tick.runs.load() >= 2; }));
    const long long mark = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= mark + 5; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tick.runs.load(), 2);
    EXPECT_EQ(inputWord(), 1 << 1);
    EXPECT_EQ(setOutputCommands(), setOutputsBefore + 1);
}

TEST_F(IoBoardLinkTest, ExtraDataRequestsGoOutEvery210Passes)
{
    sim.setExtraValue(3, 0x3FF); // values that would look like inputs if misread
    sim.setExtraValue(4, -1);
    startSim();
    startLink();
    auto passEnds = [&] {
        std::vector<uint8_t> commands;
        for (uint8_t c : sim.commandLog())
            if (c != 1)
                commands.push_back(c);
        return commands;
    };
    ASSERT_TRUE(waitUntil([&] { return passEnds().size() >= 430; }, 20000));
    const std::vector<uint8_t> commands = passEnds();
    ASSERT_EQ(commands[199], 3);
    ASSERT_EQ(commands[209], 4);
    for (size_t i = 0; i < 430; ++i) {
        const size_t pass = i + 1;
        const int expected = (pass == 200 || pass == 410) ? 3 : (pass == 210 || pass == 420) ? 4 : 2;
        ASSERT_EQ(commands[i], expected) << "pass " << pass;
    }
    EXPECT_EQ(tick.runs.load(), 0) << "value replies are not status replies";
    EXPECT_EQ(inputWord(), 0);
}

TEST_F(IoBoardLinkTest, WatchdogStopsTheTrafficWhileTheHeartbeatIsStaleAndResumes)
{
    startSim();
    startLink();
    ASSERT_TRUE(waitUntil([&] { return polls() >= 5; }));

    sFakeNow.store(1010); // 10 s old: still fresh
    long long mark = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= mark + 10; }));
    EXPECT_EQ(port->ioThread->stalePasses(), 0);

    sFakeNow.store(1011); // 11 s old: stale
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->stalePasses() >= 1; }));
    const long long sentWhenStale = port->ioThread->commandsSent();
    sim.setInput(5, true); // not reported while stale
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->stalePasses() >= 2; }));
    EXPECT_EQ(port->ioThread->commandsSent(), sentWhenStale);
    // Everything sent before the heartbeat went stale arrives, and no more.
    ASSERT_TRUE(waitUntil([&] { return sim.stats().commandFrames >= sentWhenStale; }));
    EXPECT_EQ(sim.stats().commandFrames, sentWhenStale);
    EXPECT_EQ(tick.runs.load(), 0);

    port->heartbeat(); // the GUI thread shows life again
    ASSERT_TRUE(waitUntil([&] { return tick.runs.load() >= 1; }));
    EXPECT_EQ(tick.lastInputs, 1 << 5);

    // At the wrap of the seconds counter the difference is negative: fresh.
    // The heartbeat moves first, so no moment in between looks stale.
    port->ioThread->heartbeat.store(999999995);
    sFakeNow.store(3);
    const long long stale = port->ioThread->stalePasses();
    mark = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= mark + 10; }));
    EXPECT_EQ(port->ioThread->stalePasses(), stale);
}

TEST_F(IoBoardLinkTest, AStaleHeartbeatHoldsClampAndEjectorAtTheBoardUntilItIsFresh)
{
    struct Case
    {
        const char *name;
        int clampRest;  // outputInitial[0]
        int ejectorRest; // outputInitial[1]
        int spareOutputUse;
        int okNgPulse = 0; // output 1 is the OK pulse line, caught mid-pulse
    };
    const Case cases[] = {
        {"rest level 1", 1, 1, 0},
        {"rest level 0", 0, 0, 0},
        {"mixed, spare follows the clamp", 0, 1, 1},
        {"spare follows the ejector", 1, 0, 2},
        {"OK/NG pulse: the OK pulse ends at the board", 1, 1, 0, 1},
    };
    startSim();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params = SysParam();
        params.outputInitial[0] = c.clampRest;
        params.outputInitial[1] = c.ejectorRest;
        params.spareOutputUse = c.spareOutputUse;
        params.okNgPulse = c.okNgPulse;
        sFakeNow.store(1000);
        startLink();
        // The cycle allows closing and ejection (or sends its OK pulse) and
        // raises the product signal.
        port->setOutput(0, false);
        port->setOutput(1, c.okNgPulse != 0);
        port->setOutput(4, true);
        port->commitOutputs();
        const int committed = port->outWord & 0x3FF;
        ASSERT_TRUE(waitUntil([&] { return sim.outputs() == committed; })) << sim.outputs();

        int held = committed;
        auto setBit = [&](int bit, bool on) { held = on ? (held | (1 << bit)) : (held & ~(1 << bit)); };
        setBit(0, c.clampRest == 0);
        setBit(1, (c.ejectorRest == 0) != (c.okNgPulse != 0));
        if (c.spareOutputUse == 1)
            setBit(3, c.clampRest == 0);
        if (c.spareOutputUse == 2)
            setBit(3, c.ejectorRest == 0);
        ASSERT_NE(held, committed);

        sFakeNow.store(1011); // the GUI thread hangs
        ASSERT_TRUE(waitUntil([&] { return sim.outputs() == held; })) << sim.outputs();
        ASSERT_TRUE(waitUntil([&] { return port->ioThread->stalePasses() >= 2; }));
        EXPECT_EQ(port->ioThread->holds(), 1) << "one hold frame, then silence";
        EXPECT_EQ(sim.outputs(), held);

        port->heartbeat();
        ASSERT_TRUE(waitUntil([&] { return sim.outputs() == committed; })) << sim.outputs();
        port.reset();
        // The stop left the hold word, which may be the next case's
        // committed word: the next case waits for a word of its own link.
        sim.resetOutputs();
    }
}

// Every orderly way out (a stop signal, the settings' exit, a restart, the
// power-off flows) holds the board before the IO thread stops: a released
// word left standing would let the machine close over a mould nobody
// watches any longer.
TEST_F(IoBoardLinkTest, EveryOrderlyStopLeavesTheHoldWordAtTheBoard)
{
    enum class Way { HoldThenStop, StopOnly, NeverStarted };
    struct Case
    {
        const char *name;
        Way way;
    };
    const Case cases[] = {
        {"hold, then the link goes", Way::HoldThenStop},
        {"the link goes without a hold first", Way::StopOnly},
        {"the IO thread never started", Way::NeverStarted},
    };
    startSim();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params = SysParam(); // rest level 1: board level 0 is "not allowed"
        if (c.way == Way::NeverStarted) {
            port = std::make_unique<ControlPort>(kComPort);
        } else {
            startLink();
        }
        // A good result allows closing and ejection.
        port->setOutput(0, false);
        port->setOutput(1, false);
        port->setOutput(4, true);
        port->commitOutputs();
        const int released = port->outWord & 0x3FF;
        const int held = released & ~0x3;
        if (c.way != Way::NeverStarted) {
            ASSERT_TRUE(waitUntil([&] { return sim.outputs() == released; })) << sim.outputs();
        }

        if (c.way == Way::HoldThenStop) {
            EXPECT_TRUE(port->holdOutputs());
            ASSERT_TRUE(waitUntil([&] { return sim.outputs() == held; })) << sim.outputs();
            // Held for good: neither the next status replies nor a cycle
            // that commits a release meanwhile bring the released word back.
            port->commitOutputs();
            const long long before = setOutputCommands();
            ASSERT_TRUE(waitUntil([&] { return setOutputCommands() >= before + 5; }));
            EXPECT_EQ(sim.outputs(), held);
        }
        port.reset();
        ASSERT_TRUE(waitUntil([&] { return sim.outputs() == held; })) << sim.outputs();
        sim.resetOutputs();
    }
}

// The power-off and clock flows hold the board before their command; when
// the command does not run the program goes on, and so does the cycle's word.
TEST_F(IoBoardLinkTest, AReleasedHoldGivesTheBoardTheCommittedWordAgain)
{
    startSim();
    startLink();
    port->setOutput(0, false);
    port->commitOutputs();
    const int released = port->outWord & 0x3FF;
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == released; })) << sim.outputs();
    EXPECT_TRUE(port->holdOutputs());
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == (released & ~0x3); })) << sim.outputs();
    port->releaseHold();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == released; })) << sim.outputs();
}

// Without a board the hold cannot be written; the stop goes on all the same.
TEST_F(IoBoardLinkTest, AHoldWithoutABoardSaysItWasNotWritten)
{
    startLink();
    EXPECT_FALSE(port->holdOutputs());
    port.reset();
}

TEST_F(IoBoardLinkTest, ALineThatTakesNothingDoesNotGrowTheWriteBuffer)
{
    startSim();
    sim.setReading(false);
    sim.setReplying(false); // this thread reads no replies
    port = std::make_unique<ControlPort>(kComPort); // no IO thread: this thread writes
    ASSERT_TRUE(gIoPort && gIoPort->isOpen());
    long long handed = 0;
    int refused = 0;
    for (int i = 0; i < 200000 && refused < 100; ++i) {
        if (sendIoCommand(ioframe::CommandStatusPoll, 0))
            ++handed;
        else
            ++refused;
        ASSERT_LE(gIoPort->bytesToWrite(), kMaxPendingWrite + ioframe::kCommandFrameSize);
    }
    EXPECT_EQ(refused, 100) << "the terminal never filled";

    // Only whole frames were dropped: what was handed over arrives intact.
    sim.setReading(true);
    ASSERT_TRUE(waitUntil([&] {
        gIoPort->flush();
        return sim.stats().commandFrames >= handed;
    })) << sim.stats().commandFrames << " of " << handed << " frames arrived";
    EXPECT_EQ(sim.stats().commandFrames, handed);
    EXPECT_EQ(sim.stats().checksumErrors, 0);
    EXPECT_EQ(sim.stats().droppedBytes, 0);
}

TEST_F(IoBoardLinkTest, HeartbeatUsesTheMonotonicClock)
{
    setHeartbeatClock(nullptr);
    using namespace std::chrono;
    auto steadySeconds = [] {
        return static_cast<int32_t>(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count()
                                    % 1000000000);
    };
    // Bracketed by two readings, so a slow moment between them cannot fail it.
    const int32_t before = steadySeconds();
    const int32_t heartbeat = heartbeatSeconds();
    const int32_t after = steadySeconds();
    EXPECT_LE(before, heartbeat);
    EXPECT_LE(heartbeat, after);
    const auto wall = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() % 1000000000;
    EXPECT_GT(std::abs(heartbeat - static_cast<int32_t>(wall)), 1000) << "must not follow the wall clock";
}

TEST_F(IoBoardLinkTest, APortThatFailsToOpenIsRetriedAndAReplugComesBack)
{
    // No board yet: the link must not crash, the inputs read 0.
    startLink();
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->reopenAttempts() >= 2; }));
    EXPECT_EQ(port->ioThread->passes(), 0);
    EXPECT_EQ(inputWord(), 0);
    EXPECT_FALSE(port->inputEdge(0));

    // The adapter is plugged in.
    sim.setInput(1, true);
    startSim();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == 2; }));

    // Pulled, and plugged in again.
    sim.stop();
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->lineDrops() >= 1; }));
    sim.setInputs(1 << 6);
    startSim();
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == (1 << 6); }));
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));
}

namespace {

// A pseudo-terminal standing in for an unrelated on-board UART: it opens,
// and whatever the link writes to it can be counted at its far end.
class StandInUart
{
public:
    bool open()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slave = QString::fromLocal8Bit(::ptsname(m_master));
        return !m_slave.isEmpty();
    }
    ~StandInUart()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString slavePath() const { return m_slave; }
    // Bytes the link has written since the last call.
    long long drain()
    {
        char buffer[4096];
        long long total = 0;
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            total += n;
        return total;
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace

TEST_F(IoBoardLinkTest, WhenTheBoardsLinkReturnsTheLinkLeavesTheStandInUartForIt)
{
    StandInUart uart;
    ASSERT_TRUE(uart.open());
    ASSERT_TRUE(QDir().mkpath(work.file("uart")));
    setUartDevicePattern(work.file("uart/ttyS%1"));
    ASSERT_TRUE(QFile::link(uart.slavePath(), work.file("uart/ttyS90")));

    startSim();
    startLink();
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));

    // The simulator restarts: its link is gone for a moment, and the link
    // falls back to the UART, which opens.
    sim.stop();
    ASSERT_TRUE(waitUntil([&] { return uart.drain() > 0; })) << "the fallback was never opened";

    sim.setInputs(1 << 3);
    startSim();
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == (1 << 3); })) << "the board was not found again";
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));
    EXPECT_GE(port->ioThread->remaps(), 1);

    // From now on the polls go to the board only.
    uart.drain();
    const long long mark = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= mark + 30; }));
    EXPECT_EQ(uart.drain(), 0);
}

TEST_F(IoBoardLinkTest, NoiseOnTheLineNeverChangesTheInputs)
{
    startSim();
    sim.setInputs(0x005);
    startLink();
    ASSERT_TRUE(waitUntil([&] { return tick.runs.load() >= 1 && tick.lastInputs == 5; }));
    // Idle outputs 0x3FF: the board's replies then hold no 0xF5 that a
    // truncated frame could borrow as its end byte.
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == 0x3FF; }));
    const int runsBefore = tick.runs.load();

    std::mt19937 random(99);
    auto dataByte = [&] {
        uint8_t b;
        do
            b = static_cast<uint8_t>(random());
        while (b == 0x5F || b == 0xF5);
        return b;
    };
    for (int burst = 0; burst < 60; ++burst) {
        std::vector<uint8_t> bytes;
        switch (burst % 3) {
        case 0: // random bytes
            for (int i = 0, n = 1 + random() % 200; i < n; ++i)
                bytes.push_back(dataByte());
            break;
        case 1: { // a status reply cut short
            bytes = {0x5F, 0x02};
            for (int i = 0, n = random() % 5; i < n; ++i)
                bytes.push_back(dataByte());
            break;
        }
        case 2: { // a status reply with a wrong checksum
            uint8_t frame[8];
            IoReplyFrame::status(dataByte() & 0x3FF, 0).encode(frame);
            frame[2] = dataByte();
            frame[3] = dataByte() & 3;
            uint8_t wrong;
            do
                wrong = dataByte();
            while (wrong == ioframe::checksum(frame, 6));
            frame[6] = wrong;
            bytes.assign(frame, frame + 8);
            break;
        }
        }
        ASSERT_TRUE(sim.injectRaw(bytes));
        QThread::msleep(3);
        QCoreApplication::processEvents();
    }
    // Let every byte be scanned: the board's replies keep coming after it.
    const long long replies = port->ioThread->statusReplies();
    ASSERT_TRUE(waitUntil([&] { return port->ioThread->statusReplies() >= replies + 20; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tick.runs.load(), runsBefore);
    EXPECT_EQ(inputWord(), 5);

    // The link is still in step: a real change arrives.
    sim.setInput(7, true);
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == (5 | (1 << 7)); }));
}

TEST_F(IoBoardLinkTest, TheSimulatorProgramIsDrivenByLinesOnItsInput)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(IOBOARDSIM_PROGRAM),
                  {QStringLiteral("--port"), QString::number(kPortNumber), QStringLiteral("--dir"), work.path()});
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    QByteArray output;
    auto readLine = [&](const QByteArray &prefix) {
        QByteArray line;
        const bool found = waitUntil([&] {
            program.waitForReadyRead(5);
            output += program.readAll();
            const int end = output.indexOf('\n');
            if (end < 0)
                return false;
            line = output.left(end);
            output.remove(0, end + 1);
            return line.startsWith(prefix);
        });
        return found ? line : QByteArray();
    };
    const QByteArray banner = readLine("ioboardsim:");
    ASSERT_FALSE(banner.isEmpty());
    EXPECT_TRUE(banner.contains("COM91 -> /dev/"));

    startLink();
    program.write("in 4 1\n");
    ASSERT_TRUE(waitUntil([&] { return tick.lastInputs == (1 << 4); }));
    port->setOutput(1, true);
    port->commitOutputs();
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        program.write("out?\n");
        out = readLine("out ");
        return out == "out 1021 bits 1011111111";
    })) << out.constData();
    program.write("line?\n");
    EXPECT_EQ(readLine("line"), QByteArray("line 115200 8N1"));
    program.write("quit\n");
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(work.file("COM91")).isSymLink()) << "the link goes with the simulator";
}

#include "test_ioboard_link.moc"

// A withdrawn permission is written to the board when the cycle asks, not only
// at the next pass after a status reply: even a board that has stopped
// replying gets it. Without a port there is nothing to wait for.
TEST_F(IoBoardLinkTest, AWithdrawalIsWrittenToTheBoardOnRequest)
{
    startLink();
    port->setOutput(0, false);
    port->commitOutputs();
    port->setOutput(0, true);
    port->commitOutputs();
    EXPECT_FALSE(port->writeWithdrawals(60000)) << "no port: no wait";

    startSim();
    port->setOutput(0, false);
    port->commitOutputs();
    const int released = port->outWord & 0x3FF;
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == released; })) << sim.outputs();
    EXPECT_TRUE(port->writeWithdrawals(kWaitMs)) << "nothing withdrawn since";

    sim.setReplying(false);
    const long long pollsThen = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() > pollsThen + 2; })); // replies in flight are taken
    sim.clearCommandLog();
    port->setOutput(0, true); // mould closing not allowed
    port->commitOutputs();
    const int held = port->outWord & 0x3FF;
    ASSERT_NE(held, released);
    EXPECT_TRUE(port->writeWithdrawals(kWaitMs));
    EXPECT_TRUE(port->writeWithdrawals(0)) << "written: at once";
    ASSERT_TRUE(waitUntil([&] { return sim.outputs() == held; })) << sim.outputs();
    // The silent board got the withdrawal only (once per request served).
    for (int word : sim.outputLog())
        EXPECT_EQ(word & 0x3FF, held);
}
