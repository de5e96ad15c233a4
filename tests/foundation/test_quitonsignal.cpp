#include "quitonsignal.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

// The loop would never end by itself; only the signal can end it.
TEST(QuitOnSignal, SigtermEndsTheEventLoop)
{
    ASSERT_TRUE(installQuitOnSignals(0));
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(QuitOnSignal, SigintEndsTheEventLoop)
{
    ASSERT_TRUE(installQuitOnSignals(0));
    QTimer::singleShot(0, [] { std::raise(SIGINT); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
