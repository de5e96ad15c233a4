#include "foundation/quitonsignal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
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

// A handler that runs while a full pipe makes its write fail must leave errno
// as the interrupted code had it.
TEST(QuitOnSignal, HandlerLeavesErrnoAlone)
{
    ASSERT_TRUE(installQuitOnSignals(0));
    // Far more bytes than any pipe buffer holds: the last writes fail.
    for (int i = 0; i < 140000; ++i) {
        errno = EDOM;
        std::raise(SIGINT);
        ASSERT_EQ(errno, EDOM) << "after " << i << " signals";
    }
    QTimer::singleShot(0, [] {});
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the queued signals still end the loop";
}

// A stop during a start-up dialog ends that dialog and every loop after it,
// the main loop included.
TEST(QuitOnSignal, StopDuringANestedLoopEndsTheLoopsThatFollow)
{
    ASSERT_TRUE(installQuitOnSignals(0));
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QEventLoop startUpDialog;
    EXPECT_EQ(startUpDialog.exec(), 0);
    QEventLoop laterDialog;
    laterDialog.exec(); // returns at once

    // Only a safety net, so that a fault fails instead of hanging.
    QTimer neverEnding;
    neverEnding.setSingleShot(true);
    QObject::connect(&neverEnding, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    neverEnding.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the main loop started after the stop ran on";
}

// Every stop request (Ctrl-C, a service stop, a restart asked for inside the
// program) runs the action installed for it, once per request, before the
// loops are told to end: the program holds the IO board there, before the
// teardown that follows.
TEST(QuitOnSignal, EveryStopRequestRunsTheBeforeQuitAction)
{
    ASSERT_TRUE(installQuitOnSignals(0));
    struct Case
    {
        const char *name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
        {"requestQuit", [] { requestQuit(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        setBeforeQuit([&] { ++runs; });
        c.stop();
        for (int i = 0; i < 100 && runs == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
    }
    setBeforeQuit({});
}
