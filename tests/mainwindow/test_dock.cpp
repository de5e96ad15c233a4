// The bottom dock: lamp states and captions, hidden lamps, the cycle time,
// the start/stop button.
#include "foundation/sysparam.h"
#include "machine/controlport.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/dock/iolamps.h"
#include "workdir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(DockLamps, StatesFollowTheReaderAndOnlyChangesAreReported)
{
    int inputWord = 0b101;
    int outputWord = 0b10;
    const IoBitReader reader = [&](bool output, int i) { return ((output ? outputWord : inputWord) >> i) & 1; };
    const IoLampStates first = IoLampStates::read(reader);
    EXPECT_TRUE(first.inputs[0]);
    EXPECT_FALSE(first.inputs[1]);
    EXPECT_TRUE(first.inputs[2]);
    EXPECT_TRUE(first.outputs[1]);
    inputWord = 0b100;
    outputWord = 0b1000000010;
    EXPECT_EQ(IoLampStates::read(reader).changedMask(first), (1 << 0) | (1 << (16 + 9)));
    EXPECT_EQ(IoLampStates::read(IoBitReader()).changedMask(IoLampStates()), 0);
}

// With the factory inversion of the clamp output, "合模" is dark while
// closing is not allowed: the lamp shows the line, not the logical level.
TEST(DockLamps, OutputLampsShowTheBoardLevel)
{
    ScopedWorkDir dir;
    SysParam settings;
    SysParam *saved = gSysParam;
    gSysParam = &settings;
    const struct { int initial; bool logical; bool lit; } cases[] = {
        {0, true, true}, {0, false, false}, {1, true, false}, {1, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << c.logical);
        settings.outputInitial[0] = c.initial;
        ControlPort port(250); // a COM port that does not exist
        port.setOutput(0, c.logical);
        const IoBitReader reader = controlPortReader(&port);
        EXPECT_EQ(reader(true, 0), c.lit);
        EXPECT_EQ(reader(true, 0), port.testBit(true, 0)) << "bit 0 of the word as sent to the board";
    }
    gSysParam = saved;
}

TEST(DockLamps, CaptionsVisibilityAndCycleTime)
{
    gInputNames[0] = "开模终";
    gOutputNames[4] = "保留";
    EXPECT_EQ(ioLampCaption(false, 0), "开模终");
    EXPECT_EQ(ioLampCaption(true, 4), "保留");
    EXPECT_EQ(ioLampCaption(false, 5), "I-6");
    EXPECT_EQ(ioLampCaption(true, 9), "O-10");
    for (int i = 0; i < kIoLamps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ioLampVisible(false, i, true), i < 5);
        EXPECT_EQ(ioLampVisible(true, i, false), i < 5);
        EXPECT_TRUE(ioLampVisible(true, i, true));
    }
    EXPECT_EQ(cycleTimeText(123), "周期12.3秒");
    EXPECT_EQ(cycleTimeText(5), "周期 0.5秒");
}

TEST(DockWidget, LampsRefreshAndStartStopFollowsTheRunState)
{
    ScopedWorkDir dir;
    int outputWord = 0;
    bool running = false;
    DottomDockWidget dock([&](bool output, int i) { return output && ((outputWord >> i) & 1); },
                          [] { return 123; }, [&] { return running; }, false);
    EXPECT_FALSE(dock.lamps()->outputLamps[7]->isVisible());
    outputWord = 1 << 7 | 1;
    dock.lamps()->refresh();
    EXPECT_TRUE(dock.lamps()->outputLamps[0]->on);
    EXPECT_TRUE(dock.lamps()->outputLamps[7]->on);
    EXPECT_FALSE(dock.lamps()->outputLamps[7]->isVisible());
    EXPECT_EQ(dock.startStopButton()->text(), "开始检测");
    QSignalSpy clicks(&dock, &DottomDockWidget::startStopClicked);
    running = true;
    dock.startStopButton()->click();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(dock.startStopButton()->text(), "停止检测");
    EXPECT_TRUE(dock.startStopButton()->property("is_running").toBool());
    EXPECT_EQ(dock.objectName(), "pWgtDottomDock");
    EXPECT_NE(dock.findChild<QWidget *>("DottomDock_Describe_part1"), nullptr);
}
