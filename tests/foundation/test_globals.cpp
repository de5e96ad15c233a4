#include "foundation/globals.h"

#include <gtest/gtest.h>

TEST(Globals, FrameRateFactorsHoldTheSixLevels)
{
    const std::vector<float> expected = {1.0f, 0.66f, 0.5f, 0.33f, 0.25f, 0.125f};
    EXPECT_EQ(gFrameRateFactors, expected);
}

TEST(Globals, StaticContainersStartEmpty)
{
    EXPECT_TRUE(gTemplateTime.isEmpty());
    EXPECT_EQ(gIoMutex, nullptr);
    EXPECT_EQ(gImageMutex, nullptr);
}
