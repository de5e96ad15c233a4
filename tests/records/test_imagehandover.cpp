#include "records/imagehandover.h"

#include "foundation/globals.h"

#include <QMutex>
#include <gtest/gtest.h>

namespace {

class ImageHandoverTest : public ::testing::Test
{
protected:
    void TearDown() override { ImageHandover::release(); }
};

TEST_F(ImageHandoverTest, BuffersOnlyForOpenedCamerasAndPositionsInUse)
{
    struct Case
    {
        std::vector<int> pixels;
        int detectCount;
    } cases[] = {
        {{1920 * 1080}, 2},
        {{640 * 480, 320 * 240, 1920 * 1080, 16}, 4},
        {std::vector<int>(8, 1920 * 1080), 2},
        {std::vector<int>(9, 100), 8}, // a ninth camera has no hand-over
        {{}, 2},
        {{100, 100}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixels.size() * 10 + c.detectCount);
        ImageHandover::allocate(c.pixels, c.detectCount);
        std::size_t expectedTotal = 0;
        for (int cam = 0; cam < kHandoverCameras; ++cam) {
            for (int d = 0; d < kHandoverPositions; ++d) {
                for (int s = 0; s < kHandoverSlots; ++s) {
                    const bool used = cam < int(c.pixels.size()) && d < c.detectCount;
                    const std::size_t bytes = used ? std::size_t(c.pixels[cam]) * 4 : 0;
                    expectedTotal += bytes;
                    ASSERT_EQ(gImageBuffer[cam][d][s].size(), bytes) << cam << " " << d << " " << s;
                    ASSERT_EQ(gImageBuffer[cam][d][s].data() != nullptr, bytes > 0);
                    ASSERT_EQ(gImagePending[cam][d][s], 0);
                }
            }
        }
        EXPECT_EQ(ImageHandover::allocatedBytes(), expectedTotal);
    }
}

TEST_F(ImageHandoverTest, AllocationClearsFlagsAndStartsZeroed)
{
    gImagePending[0][1][1] = 1;
    gFirstFailRegion[0][1] = 3;
    QMutex mutex;
    gImageMutex = &mutex;
    ImageHandover::allocate({64}, 2);
    gImageMutex = nullptr;
    EXPECT_EQ(gImagePending[0][1][1], 0);
    EXPECT_EQ(gFirstFailRegion[0][1], 0);
    const ImageHandoverBuffer &buffer = gImageBuffer[0][1][0];
    ASSERT_EQ(buffer.size(), 256u);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer.data()[i], 0);
}

TEST_F(ImageHandoverTest, EightFullHdCamerasInModeZeroTakeTheirShareOnly)
{
    // 8 cameras x 2 positions x 2 slots x 1920 x 1080 x 4 bytes, not the
    // 8 x 8 positions of the full table.
    ImageHandover::allocate(std::vector<int>(8, 1920 * 1080), 2);
    EXPECT_EQ(ImageHandover::allocatedBytes(), std::size_t(8) * 2 * 2 * 1920 * 1080 * 4);
    ImageHandover::release();
    EXPECT_EQ(ImageHandover::allocatedBytes(), 0u);
}

TEST(SaveFialImageThreadTest, StopsCleanlyInEveryState)
{
    {
        SaveFialImageThread neverStarted;
        neverStarted.stop();
        EXPECT_FALSE(neverStarted.isRunning());
    }
    {
        SaveFialImageThread thread;
        thread.start();
        while (thread.passes() == 0)
            QThread::yieldCurrentThread();
        thread.stop();
        EXPECT_TRUE(thread.isFinished());
        thread.stop(); // a second stop is harmless
    }
    {
        // Destroyed while running: the destructor stops and waits.
        auto *thread = new SaveFialImageThread;
        thread->start();
        delete thread;
    }
}

} // namespace
