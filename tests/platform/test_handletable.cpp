// The handle table the Do3think and MindCamera SDK stand-ins share.
#include "platform/camerasim/internal/handletable.h"
#include "platform/camerasim/camerasim.h"

#include <gtest/gtest.h>

namespace {

constexpr camsim::StatusCodes kCodes{1, -3, -2};

struct Region
{
    int width = 0;
};

class HandleTableTest : public ::testing::Test
{
protected:
    camsim::Bus bus{[](camsim::Device &device) { device.defineFeature("Gain", 4, 1, 16); }};

    // Opens a session of a newly plugged device and enters it.
    int openNew(camsim::HandleTable<int, Region> &table, const char *serial, int width = 64)
    {
        auto device = bus.plug({serial, "M", "V", width, 48, false});
        return table.add(device, device->openSession(), Region{width});
    }
};

TEST_F(HandleTableTest, NumberingReusesTheLowestFreeOrNeverRepeats)
{
    const struct { camsim::HandleNumbering numbering; int afterClosingTheFirst; } cases[] = {
        {camsim::HandleNumbering::ReuseLowest, 1}, {camsim::HandleNumbering::Increasing, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.afterClosingTheFirst);
        bus.clear();
        camsim::HandleTable<int, Region> table(c.numbering, kCodes);
        EXPECT_EQ(openNew(table, "A"), 1);
        EXPECT_EQ(openNew(table, "B"), 2);
        EXPECT_TRUE(table.close(1));
        EXPECT_FALSE(table.close(1));
        EXPECT_EQ(openNew(table, "C"), c.afterClosingTheFirst);
        EXPECT_EQ(table.size(), 2);
    }
}

TEST_F(HandleTableTest, CloseEndsTheSession)
{
    camsim::HandleTable<int, Region> table(camsim::HandleNumbering::Increasing, kCodes);
    const int handle = openNew(table, "A");
    auto device = bus.find("A");
    ASSERT_TRUE(device->isOpen());
    EXPECT_TRUE(table.close(handle));
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(table.device(handle), nullptr);
    EXPECT_EQ(table.size(), 0);
}

TEST_F(HandleTableTest, AHandleFromBeforeAnUnplugReachesNothing)
{
    camsim::HandleTable<int, Region> table(camsim::HandleNumbering::ReuseLowest, kCodes);
    const int handle = openNew(table, "A", 32);
    Region region;
    ASSERT_NE(table.device(handle, &region), nullptr);
    EXPECT_EQ(region.width, 32);
    EXPECT_TRUE(table.setState(handle, Region{16}));
    ASSERT_NE(table.device(handle, &region), nullptr);
    EXPECT_EQ(region.width, 16);

    auto device = bus.find("A");
    device->unplug();
    device->replug();
    region = Region{};
    EXPECT_EQ(table.device(handle, &region), nullptr);
    EXPECT_EQ(region.width, 0);
    EXPECT_FALSE(table.setState(handle, Region{8}));
    EXPECT_EQ(table.setFeature(handle, "Gain", 8), kCodes.invalidHandle);
    double gain = 0;
    EXPECT_EQ(table.getFeature(handle, "Gain", &gain), kCodes.invalidHandle);
    // Still counted until closed, as an SDK counts an unclosed handle.
    EXPECT_EQ(table.size(), 1);
    EXPECT_TRUE(table.close(handle));
}

TEST_F(HandleTableTest, FeaturesAnswerInTheSdksCodes)
{
    camsim::HandleTable<int, Region> table(camsim::HandleNumbering::ReuseLowest, kCodes);
    const int handle = openNew(table, "A");
    EXPECT_EQ(table.setFeature(handle, "Gain", 40), kCodes.ok); // clamped by the device
    int gain = 0;
    EXPECT_EQ(table.getFeature(handle, "Gain", &gain), kCodes.ok);
    EXPECT_EQ(gain, 16);
    EXPECT_EQ(table.getFeature<int>(handle, "Gain", nullptr), kCodes.invalidParameter);
    EXPECT_EQ(table.setFeature(handle + 1, "Gain", 2), kCodes.invalidHandle);
}

} // namespace
