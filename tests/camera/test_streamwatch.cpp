#include "camera/streamwatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

TEST(LogRateLimit, FirstPassesThenOncePerIntervalAndAfterReset)
{
    LogRateLimit limit(1000);
    const struct
    {
        int64_t now;
        bool passes;
    } steps[] = {{-5000, true}, {-4001, false}, {-4000, true}, {-3001, false}, {10000, true}, {10999, false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_EQ(limit.allow(step.now), step.passes);
    }
    limit.reset();
    EXPECT_TRUE(limit.allow(11000));
}

class StreamWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto now = clockMs;
        watch.setClock([now] { return now->load(); });
    }
    StreamWatch::Health check()
    {
        bool becameLost = false;
        return watch.check(becameLost);
    }

    std::shared_ptr<std::atomic<int64_t>> clockMs = std::make_shared<std::atomic<int64_t>>(0);
    StreamWatch watch;
};

TEST_F(StreamWatchTest, LossIsFoundOnceAndKeptUntilTheNextStart)
{
    watch.started();
    *clockMs += StreamWatch::kStallMs;
    bool becameLost = false;
    EXPECT_EQ(watch.check(becameLost), StreamWatch::Health::Silent);
    EXPECT_TRUE(becameLost);
    watch.frameUsed();
    EXPECT_EQ(watch.check(becameLost), StreamWatch::Health::Silent);
    EXPECT_FALSE(becameLost);
    watch.stopped();
    EXPECT_EQ(check(), StreamWatch::Health::Silent);
    watch.started();
    EXPECT_EQ(check(), StreamWatch::Health::Healthy);
    *clockMs += StreamWatch::kStallMs;
    EXPECT_EQ(check(), StreamWatch::Health::Silent);
    watch.started(); // a start without a stop, after a loss
    EXPECT_EQ(check(), StreamWatch::Health::Healthy);
}

TEST_F(StreamWatchTest, AUsableFrameEndsTheRunOfDrops)
{
    watch.started();
    for (int i = 0; i < StreamWatch::kDropRun - 1; ++i)
        watch.frameDropped(FrameDrop::WrongSize);
    watch.frameUsed();
    for (int i = 0; i < StreamWatch::kDropRun - 1; ++i)
        watch.frameDropped(FrameDrop::ShortFrame);
    EXPECT_EQ(check(), StreamWatch::Health::Healthy);
    watch.frameDropped(FrameDrop::ShortFrame);
    EXPECT_EQ(check(), StreamWatch::Health::Unusable);
    EXPECT_EQ(watch.droppedFrames(), 2 * StreamWatch::kDropRun - 1);
}

TEST_F(StreamWatchTest, SkippedFramesKeepTheStreamAlive)
{
    watch.started();
    for (int i = 0; i < 5; ++i) {
        *clockMs += StreamWatch::kStallMs - 1;
        watch.frameSkipped();
    }
    EXPECT_EQ(check(), StreamWatch::Health::Healthy);
}

TEST_F(StreamWatchTest, FirstDropOfEachReasonIsLoggedThenOncePerInterval)
{
    watch.started();
    EXPECT_TRUE(watch.frameDropped(FrameDrop::WrongSize));
    EXPECT_FALSE(watch.frameDropped(FrameDrop::WrongSize));
    EXPECT_TRUE(watch.frameDropped(FrameDrop::WrongFormat));
    *clockMs += StreamWatch::kRepeatLogMs;
    EXPECT_TRUE(watch.frameDropped(FrameDrop::WrongSize));
}

TEST_F(StreamWatchTest, AFailedStartIsLostAtOnceUntilAStartSucceeds)
{
    watch.startFailed();
    EXPECT_EQ(check(), StreamWatch::Health::NotStarted);
    watch.started();
    EXPECT_EQ(check(), StreamWatch::Health::Healthy);
    *clockMs += StreamWatch::kStallMs;
    EXPECT_EQ(check(), StreamWatch::Health::Silent);
}

} // namespace
