// The operator's access level, manual capture, region-editing gate and the
// touch that restarts the timers or wakes a dark screen.
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/operator/operatoractions.h"

#include <gtest/gtest.h>

using namespace OperatorActions;

TEST(OperatorLevel, TableOfPasswordSettingAndLevel)
{
    const struct { bool passwordEnabled; int level; int boxAnswer; int expected; bool asked; } cases[] = {
        {false, 0, 1, 2, false}, {false, 1, 1, 2, false}, {true, 1, 0, 1, false},
        {true, 2, 0, 2, false},  {true, 0, 1, 1, true},   {true, 0, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.passwordEnabled << " " << c.level << " " << c.boxAnswer);
        bool asked = false;
        EXPECT_EQ(checkOperatorLevel(c.passwordEnabled, c.level, [&] { asked = true; return c.boxAnswer; }),
                  c.expected);
        EXPECT_EQ(asked, c.asked);
    }
    EXPECT_EQ(checkOperatorLevel(true, 0, nullptr), 0);
}

TEST(OperatorLevel, ServiceLoginDropsBeforeSettings)
{
    EXPECT_EQ(levelBeforeSettings(2, true), 1);
    EXPECT_EQ(levelBeforeSettings(2, false), 0);
    EXPECT_EQ(levelBeforeSettings(1, true), 1);
    EXPECT_EQ(levelBeforeSettings(0, true), 0);
}

TEST(OperatorActions, ManualCaptureAndRegionEditingGates)
{
    EXPECT_EQ(manualTrigDecision(0, false, false), ManualTrig::ProductCheckOff);
    EXPECT_EQ(manualTrigDecision(0, false, true), ManualTrig::Run);
    EXPECT_EQ(manualTrigDecision(1, false, false), ManualTrig::Run);
    EXPECT_EQ(manualTrigDecision(1, true, true), ManualTrig::Ignored);
    EXPECT_TRUE(adjustAreaAllowed(false, ViewNormal));
    EXPECT_TRUE(adjustAreaAllowed(false, ViewResult));
    EXPECT_FALSE(adjustAreaAllowed(false, ViewNgAlarm));
    EXPECT_FALSE(adjustAreaAllowed(true, ViewNormal));
}

TEST(OperatorTouch, TimersLoggingAndScreenWake)
{
    TouchWatch watch;
    TouchDecision first = watch.onPress(10'000, 300, 600, false);
    EXPECT_EQ(first.logoutMs, 300'000);
    EXPECT_EQ(first.screenOffMs, 600'000);
    EXPECT_TRUE(first.logLine);
    EXPECT_FALSE(first.wakeAndConsume);
    // Within a second: not logged again; a zero setting leaves the timer alone.
    TouchDecision second = watch.onPress(10'500, 0, 0, false);
    EXPECT_FALSE(second.logLine);
    EXPECT_EQ(second.logoutMs, 0);
    EXPECT_EQ(second.screenOffMs, 0);
    // A dark screen: the press only wakes it.
    TouchDecision dark = watch.onPress(12'000, 300, 600, true);
    EXPECT_TRUE(dark.wakeAndConsume);
    EXPECT_TRUE(dark.logLine);
    EXPECT_EQ(watch.onPress(20'000, 3'000'000, 0, false).logoutMs, 2147483 * 1000);
}
