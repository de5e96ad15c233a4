// ControlPort's logic in the GUI thread: output composition by logical level,
// input edges, the spare input and output, and the safety-door effect. The
// port never opens here: a dangling "COM<n>" link stands for a missing board.
#include "machine/controlport.h"
#include "foundation/globals.h"
#include "machine/iothread.h"
#include "foundation/sysparam.h"
#include "workdir.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr int kComPort = 90; // "COM91"

class ControlPortTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gIoMutex = &m_mutex;
        gSysParam = &params;
        gDoorOpened = 0;
        ASSERT_TRUE(QFile::link(work.file("nowhere/tty"), work.file("COM91")));
    }
    void TearDown() override
    {
        gSysParam = nullptr;
        gIoMutex = nullptr;
    }
    void setInputs(int32_t word)
    {
        QMutexLocker lock(gIoMutex);
        gInputWord = word;
    }
    int32_t committed()
    {
        QMutexLocker lock(gIoMutex);
        return gOutputWord;
    }
    static bool bit(int32_t word, int k) { return (static_cast<uint32_t>(word) >> k) & 1u; }

    ScopedWorkDir work;
    SysParam params;
    QMutex m_mutex;
};

} // namespace

TEST_F(ControlPortTest, ConstructionCommitsTheIdleWordWithHighBitsSet)
{
    for (int rest : {0, 1}) {
        SCOPED_TRACE(rest);
        for (int &v : params.outputInitial)
            v = rest;
        ControlPort port(kComPort);
        const int32_t expected = rest ? -1 : static_cast<int32_t>(0xFFFFFC00u);
        EXPECT_EQ(port.outWord, expected);
        EXPECT_EQ(committed(), expected);
        EXPECT_EQ(port.inWord, 0);
        EXPECT_TRUE(port.ioThread.isNull());
        EXPECT_EQ(gIoPort != nullptr, true);
        EXPECT_FALSE(port.inputEdge(0)); // no board: inputs read 0
    }
}

TEST_F(ControlPortTest, SetOutputAppliesTheRestLevelAndTheSpareOutput)
{
    struct Case
    {
        const char *name;
        int spareOutputUse;
        int restOfOutput; // outputInitial[output]
        int output;
        bool active;
        int expectedBit;   // bit output afterwards
        int expectedSpare; // bit 3 afterwards, -1: untouched
    };
    const Case cases[] = {
        {"rest 1, active clears the bit", 0, 1, 0, true, 0, -1},
        {"rest 1, inactive sets it", 0, 1, 0, false, 1, -1},
        {"rest 0, active sets it", 0, 0, 4, true, 1, -1},
        {"spare follows ejector: both cleared", 2, 1, 1, true, 0, 0},
        {"spare follows alarm", 3, 0, 2, true, 1, 1},
        {"spare follows output 9", 10, 0, 9, true, 1, 1},
        {"spare set for another output: bit 3 untouched", 1, 1, 2, true, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int &v : params.outputInitial)
            v = 1;
        params.outputInitial[3] = 1;
        params.spareOutputUse = c.spareOutputUse;
        params.outputInitial[c.output] = c.restOfOutput;
        ControlPort port(kComPort);
        port.outWord = -1;
        port.setOutput(c.output, c.active);
        EXPECT_EQ(bit(port.outWord, c.output), c.expectedBit != 0);
        EXPECT_EQ(bit(port.outWord, 3), c.expectedSpare < 0 ? true : c.expectedSpare != 0);
        EXPECT_EQ(static_cast<uint32_t>(port.outWord) >> 10, 0x3FFFFFu);
    }
}

TEST_F(ControlPortTest, OutputThreeIsAlwaysDrivenAsItself)
{
    params.spareOutputUse = 1; // follows the clamp
    params.outputInitial[3] = 0;
    ControlPort port(kComPort);
    port.setOutput(3, true);
    EXPECT_TRUE(bit(port.outWord, 3));
    port.setOutput(3, false);
    EXPECT_FALSE(bit(port.outWord, 3));
}

TEST_F(ControlPortTest, SetOutputOutsideTheBoardChangesNothing)
{
    ControlPort port(kComPort);
    const int32_t before = port.outWord;
    for (int output : {-1, 10, 31, 1000}) {
        port.setOutput(output, true);
        EXPECT_EQ(port.outWord, before) << output;
    }
}

TEST_F(ControlPortTest, IdleWordOfTheSpareOutput)
{
    struct Case { int spareOutputUse; int expectedBit3; };
    // Output 3's own step comes after outputs 0-2 but before 4-9.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 1}, {10, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spareOutputUse);
        for (int k = 0; k < 10; ++k)
            params.outputInitial[k] = k == 3 ? 0 : 1;
        params.spareOutputUse = c.spareOutputUse;
        ControlPort port(kComPort);
        port.loadIdleOutputs();
        EXPECT_EQ(bit(port.outWord, 3), c.expectedBit3 != 0);
        EXPECT_TRUE(bit(port.outWord, 0));
    }
}

TEST_F(ControlPortTest, CommitAnnouncesOnlyChanges)
{
    ControlPort port(kComPort);
    QSignalSpy spy(&port, &ControlPort::sigIOChange);
    port.commitOutputs();
    EXPECT_EQ(spy.count(), 0);
    port.setOutput(0, true);
    EXPECT_EQ(committed(), -1) << "nothing is published before the commit";
    port.commitOutputs();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(committed(), port.outWord);
    port.commitOutputs();
    EXPECT_EQ(spy.count(), 1);
    port.setOutput(0, false);
    port.commitOutputs();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ControlPortTest, InputEdgesFollowThePolarity)
{
    struct Case
    {
        const char *name;
        int invert;
        std::vector<int> boardLevels;
        std::vector<bool> edges;
    };
    const Case cases[] = {
        {"normal: rising edge once", 0, {0, 1, 1, 0, 1}, {false, true, false, false, true}},
        {"normal: on from the start counts once", 0, {1, 1}, {true, false}},
        {"inverted: falling edge", 1, {0, 1, 1, 0, 0}, {false, false, false, true, false}},
    };
    for (const Case &c : cases) {
        for (int input = 0; input < 8; ++input) {
            SCOPED_TRACE(testing::Message() << c.name << ", input " << input);
            params.inputInvert[input] = c.invert;
            params.machineMode = 1; // no safety-door effect here
            ControlPort port(kComPort);
            for (size_t i = 0; i < c.boardLevels.size(); ++i) {
                setInputs(c.boardLevels[i] << input);
                EXPECT_EQ(port.inputEdge(input), c.edges[i]) << "step " << i;
                EXPECT_EQ(port.testBit(false, input), (c.boardLevels[i] != 0) != (c.invert != 0));
            }
            params.inputInvert[input] = 0;
        }
    }
}

TEST_F(ControlPortTest, SpareInputStandsInForTheFirstThree)
{
    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE(use);
        params.spareInputUse = use;
        params.machineMode = 1;
        ControlPort port(kComPort);
        setInputs(1 << 3); // the stood-in input off, the spare on
        EXPECT_TRUE(port.inputEdge(use - 1));
        EXPECT_TRUE(port.testBit(false, use - 1));
    }
    params.spareInputUse = 7; // not offered: no substitution
    ControlPort port(kComPort);
    setInputs(1 << 3);
    EXPECT_FALSE(port.inputEdge(0));
    EXPECT_TRUE(port.inputEdge(3));
}

TEST_F(ControlPortTest, InputsOutsideTheEdgeRangeAreRefused)
{
    ControlPort port(kComPort);
    setInputs(0x3FF);
    for (int input : {-1, 8, 9, 16, 100})
        EXPECT_FALSE(port.inputEdge(input)) << input;
    port.inputEdge(0);
    // Inputs 8 and 9 have no polarity setting; indices beyond are false.
    params.inputInvert[7] = 1;
    EXPECT_TRUE(port.testBit(false, 8));
    EXPECT_TRUE(port.testBit(false, 9));
    EXPECT_FALSE(port.testBit(false, 7));
    EXPECT_FALSE(port.testBit(false, 10));
    EXPECT_FALSE(port.testBit(true, -1));
    EXPECT_FALSE(port.testBit(true, 10));
}

TEST_F(ControlPortTest, OpeningTheSafetyDoorClearsTheAlarmByItsLogicalLevel)
{
    struct Case
    {
        const char *name;
        int machineMode;
        int doorInvert;
        int alarmRest;       // outputInitial[2]
        bool alarmActive;    // logical level before the door opens
        int spareOutputUse;
        bool expectEffect;   // commit + flag
    };
    const Case cases[] = {
        {"alarm rest 0, active: cleared", 0, 0, 0, true, 0, true},
        {"alarm rest 0, inactive: unchanged, still flagged", 0, 0, 0, false, 0, true},
        {"alarm rest 1, inactive: unchanged, still flagged", 0, 0, 1, false, 0, true},
        {"inverted alarm output, active: cleared", 0, 0, 1, true, 0, true},
        {"spare output follows the alarm: cleared too", 0, 0, 1, true, 3, true},
        {"door input inverted", 0, 1, 0, true, 0, true},
        {"two-colour machine: no effect", 1, 0, 0, true, 0, false},
        {"turntable machine: no effect", 2, 0, 0, true, 0, false},
        {"unknown mode counts as standard", 5, 0, 0, true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params = SysParam();
        params.machineMode = c.machineMode;
        params.inputInvert[1] = c.doorInvert;
        params.outputInitial[2] = c.alarmRest;
        params.outputInitial[3] = 1;
        params.spareOutputUse = c.spareOutputUse;
        gDoorOpened = 0;
        ControlPort port(kComPort);
        QSignalSpy spy(&port, &ControlPort::sigIOChange);

        const int closed = c.doorInvert ? 0 : 1; // door input at its active level
        setInputs(closed << 1);
        port.inputEdge(0);
        port.inputEdge(1); // stores the closed door
        port.setOutput(2, c.alarmActive);
        port.commitOutputs();
        const int32_t before = port.outWord;
        spy.clear();
        gDoorOpened = 0;

        setInputs((1 - closed) << 1); // the door opens
        port.inputEdge(0);            // acts here, at the first call of the tick
        const bool alarmBit = bit(port.outWord, 2);
        port.inputEdge(1);

        if (c.expectEffect) {
            EXPECT_EQ(gDoorOpened, 1);
            EXPECT_EQ(alarmBit, c.alarmRest != 0) << "alarm logically off";
            EXPECT_EQ(committed(), port.outWord);
            if (c.spareOutputUse == 3) {
                EXPECT_EQ(bit(port.outWord, 3), c.alarmRest != 0);
            }
            EXPECT_EQ(spy.count(), before != port.outWord ? 1 : 0);
        } else {
            EXPECT_EQ(gDoorOpened, 0);
            EXPECT_EQ(port.outWord, before);
        }
        // Nothing further happens while the door stays open.
        const int32_t after = port.outWord;
        gDoorOpened = 0;
        port.inputEdge(0);
        port.inputEdge(1);
        EXPECT_EQ(gDoorOpened, 0);
        EXPECT_EQ(port.outWord, after);
    }
}

TEST_F(ControlPortTest, HeartbeatWithoutThreadDoesNothing)
{
    ControlPort port(kComPort);
    port.heartbeat();
    EXPECT_TRUE(port.ioThread.isNull());
}

// The word the board keeps when the program stops or the GUI thread hangs:
// clamp and ejector at "not allowed", every line the mode pulses at its rest
// level. In the two pulse modes output 1 is a pulse line (the OK pulse, the
// product-NG ejector pulse): holding it at its active level would send the
// machine a pulse that never ends.
TEST_F(ControlPortTest, TheHoldWordHoldsClampAndEjectorAndRestsEveryPulseLine)
{
    struct Case
    {
        const char *name;
        int okNgPulse;
        int productNgEjectorPulse;
        int rest; // every output's outputInitial
        int spareOutputUse;
        bool ejectorHeld; // output 1 at logical 1; else at rest
        bool regionLinesRest; // outputs 3-9 at rest; else as composed
    };
    const Case cases[] = {
        {"standard, rest 0", 0, 0, 0, 0, true, false},
        {"standard, rest 1", 0, 0, 1, 0, true, false},
        {"standard, spare follows the ejector", 0, 0, 0, 2, true, false},
        {"OK/NG pulse, rest 0", 1, 0, 0, 0, false, false},
        {"OK/NG pulse, rest 1", 1, 0, 1, 0, false, false},
        {"OK/NG pulse, spare follows output 1", 1, 0, 0, 2, false, false},
        {"product-NG ejector pulse, rest 0", 0, 1, 0, 0, false, true},
        {"product-NG ejector pulse, rest 1", 0, 1, 1, 0, false, true},
        {"product-NG ejector pulse, spare follows the clamp", 0, 1, 0, 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params = SysParam();
        params.okNgPulse = c.okNgPulse;
        params.productNgEjectorPulse = c.productNgEjectorPulse;
        params.spareOutputUse = c.spareOutputUse;
        for (int &v : params.outputInitial)
            v = c.rest;
        ControlPort port(kComPort);
        // Every output at its active level: the middle of a pulse, clamp and
        // ejector allowed by a good result, alarm and region lines raised.
        for (int k = 0; k < ControlPort::kOutputs; ++k)
            port.setOutput(k, true);
        port.setOutput(0, false);
        if (c.okNgPulse == 0 && c.productNgEjectorPulse == 0)
            port.setOutput(1, false);
        port.commitOutputs();
        const int32_t composed = port.outWord;
        int32_t hold;
        {
            QMutexLocker lock(gIoMutex);
            hold = gHoldOutputWord;
        }
        const bool active = c.rest == 0; // board level of logical 1
        EXPECT_EQ(bit(hold, 0), active) << "clamp not allowed";
        EXPECT_EQ(bit(hold, 1), c.ejectorHeld ? active : !active) << "output 1";
        EXPECT_EQ(bit(hold, 2), bit(composed, 2)) << "the alarm stays as it stands";
        for (int k = 4; k < ControlPort::kOutputs; ++k)
            EXPECT_EQ(bit(hold, k), c.regionLinesRest ? !active : bit(composed, k)) << "output " << k;
        const bool spare = c.spareOutputUse == 1 ? bit(hold, 0)
                           : c.spareOutputUse == 2 ? bit(hold, 1)
                           : c.regionLinesRest ? !active
                                                : bit(composed, 3);
        EXPECT_EQ(bit(hold, 3), spare) << "output 3";
        EXPECT_EQ(static_cast<uint32_t>(hold) >> 10, 0x3FFFFFu) << "bits 10-31 stay set";
    }
}

// A settings commit can change the rest levels or the mode without any
// output being committed afterwards; the next tick's heartbeat brings the
// hold word up to date, so a GUI thread that hangs after the commit still
// leaves the right word at the board.
TEST_F(ControlPortTest, TheHeartbeatKeepsTheHoldWordOnTheSettingsInForce)
{
    ControlPort port(kComPort);
    port.setOutput(1, true); // the OK pulse of a pulse mode, or a held ejector
    port.commitOutputs();
    auto hold = [] {
        QMutexLocker lock(gIoMutex);
        return gHoldOutputWord;
    };
    const int32_t standard = hold();
    params.okNgPulse = 1; // committed in the settings dialog
    port.heartbeat();
    EXPECT_NE(hold(), standard);
    EXPECT_EQ(bit(hold(), 1), params.outputInitial[1] != 0) << "output 1 at rest in the pulse mode";
    params.okNgPulse = 0;
    port.heartbeat();
    EXPECT_EQ(hold(), standard);
}
