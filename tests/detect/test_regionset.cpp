// The region set owns its shapes: add, remove, replace and clear keep each
// position's count equal to its shapes, shift the per-region arrays on
// removal as the region editor's delete does, and destroy every shape that
// leaves the set.
#include "detect/detectparam.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// A rectangle that counts its destructions.
class CountedRect : public ClustomRect
{
public:
    explicit CountedRect(int *destroyed) : destroyed(destroyed) {}
    ~CountedRect() override { ++*destroyed; }

private:
    int *destroyed;
};

std::unique_ptr<ROIInterface> rectAt(int x, int *destroyed = nullptr)
{
    std::unique_ptr<ClustomRect> r = destroyed ? std::make_unique<CountedRect>(destroyed) : std::make_unique<ClustomRect>();
    r->setRect(x, 10, 20, 20);
    return r;
}

// Position d gets regions whose para1 is 100 + i, func i % 8, output 10 + i
// and rectangle left 10 * i; masks marked by size (i + 1 rows).
void fill(DetectParam &set, int d, int count, RegionMasks *masks = nullptr)
{
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(set.addRegion(d, rectAt(10 * i)), i);
        set.para1[d][i] = 100 + i;
        set.para2[d][i] = 200 + i;
        set.para3[d][i] = 300 + i;
        set.func[d][i] = i % 8;
        set.output[i] = 10 + i;
        if (masks)
            (*masks)[size_t(regionSlot(d, i))] = cv::Mat(i + 1, 1, CV_8UC1, cv::Scalar(255));
    }
}

} // namespace

TEST(RegionSet, AddKeepsTheCountAndTakesTheShapeType)
{
    DetectParam set(0);
    auto circle = std::make_unique<Circle>();
    EXPECT_EQ(set.addRegion(3, rectAt(0)), 0);
    EXPECT_EQ(set.addRegion(3, std::move(circle)), 1);
    EXPECT_EQ(set.regionCount[3], 2);
    EXPECT_EQ(set.regions(3).size(), 2u);
    EXPECT_EQ(set.shapeType[3][0], kShapeRectangle);
    EXPECT_EQ(set.shapeType[3][1], kShapeCircle);
    EXPECT_EQ(set.region(3, 1)->shapeType(), kShapeCircle);
    EXPECT_EQ(set.region(3, 2), nullptr);
    EXPECT_EQ(set.region(8, 0), nullptr);
    EXPECT_TRUE(set.regions(-1).empty());
}

TEST(RegionSet, AddRefusesAFullPositionANullShapeAndABadPosition)
{
    DetectParam set(0);
    fill(set, 0, kRegionsPerPosition);
    int destroyed = 0;
    EXPECT_EQ(set.addRegion(0, rectAt(0, &destroyed)), -1);
    EXPECT_EQ(destroyed, 1); // the refused shape does not leak
    EXPECT_EQ(set.regionCount[0], kRegionsPerPosition);
    EXPECT_EQ(set.addRegion(1, nullptr), -1);
    EXPECT_EQ(set.addRegion(8, rectAt(0)), -1);
    EXPECT_EQ(set.addRegion(-1, rectAt(0)), -1);
    EXPECT_EQ(set.regionCount[1], 0);
}

TEST(RegionSet, RemoveShiftsTheLaterRegionsDown)
{
    struct Case
    {
        int position;
        int removed;
        bool outputsMove;
    };
    const Case cases[] = {{0, 1, true}, {0, 3, true}, {2, 0, false}, {2, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " region " << c.removed);
        DetectParam set(0);
        RegionMasks masks;
        fill(set, c.position, 4, &masks);
        ASSERT_TRUE(set.removeRegion(c.position, c.removed, &masks));
        EXPECT_EQ(set.regionCount[c.position], 3);
        ASSERT_EQ(set.regions(c.position).size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const int from = i < c.removed ? i : i + 1; // where region i was before
            EXPECT_EQ(set.para1[c.position][i], 100 + from);
            EXPECT_EQ(set.para2[c.position][i], 200 + from);
            EXPECT_EQ(set.para3[c.position][i], 300 + from);
            EXPECT_EQ(set.func[c.position][i], from % 8);
            EXPECT_EQ(set.output[i], c.outputsMove ? 10 + from : 10 + i);
            EXPECT_EQ(set.region(c.position, i)->x(), 10 * from);
            EXPECT_EQ(masks[size_t(regionSlot(c.position, i))].rows, from + 1);
        }
        EXPECT_TRUE(masks[size_t(regionSlot(c.position, 3))].empty());
    }
}

TEST(RegionSet, RemoveDestroysTheShapeAndRefusesMissingRegions)
{
    DetectParam set(0);
    int destroyed = 0;
    set.addRegion(1, rectAt(0, &destroyed));
    set.addRegion(1, rectAt(10));
    EXPECT_FALSE(set.removeRegion(1, 2));
    EXPECT_FALSE(set.removeRegion(1, -1));
    EXPECT_FALSE(set.removeRegion(9, 0));
    EXPECT_EQ(set.regionCount[1], 2);
    ASSERT_TRUE(set.removeRegion(1, 0)); // without masks
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(set.region(1, 0)->x(), 10);
}

TEST(RegionSet, ReplaceDestroysTheOldShapeAndFollowsTheNewType)
{
    DetectParam set(0);
    int destroyed = 0;
    set.addRegion(0, rectAt(0, &destroyed));
    set.para1[0][0] = 7;
    EXPECT_FALSE(set.replaceRegion(0, 0, nullptr));
    EXPECT_FALSE(set.replaceRegion(0, 1, std::make_unique<Circle>()));
    EXPECT_EQ(destroyed, 0);
    ASSERT_TRUE(set.replaceRegion(0, 0, std::make_unique<Circle>()));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(set.shapeType[0][0], kShapeCircle);
    EXPECT_EQ(set.region(0, 0)->shapeType(), kShapeCircle);
    EXPECT_EQ(set.para1[0][0], 7);
    EXPECT_EQ(set.regionCount[0], 1);
}

TEST(RegionSet, ClearAndDestructionDestroyEveryShape)
{
    int destroyed = 0;
    {
        DetectParam set(0);
        for (int i = 0; i < 3; ++i)
            set.addRegion(4, rectAt(i, &destroyed));
        set.addRegion(5, rectAt(0, &destroyed));
        set.clearRegionList(4);
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(set.regionCount[4], 0);
        EXPECT_TRUE(set.regions(4).empty());
        EXPECT_EQ(set.regionCount[5], 1);
    }
    EXPECT_EQ(destroyed, 4);
}

TEST(RegionSet, AssignReplacesShapesAndKeepsCountsInStep)
{
    DetectParam source(0);
    fill(source, 1, 3);
    DetectParam copy(0);
    int destroyed = 0;
    copy.addRegion(1, rectAt(0, &destroyed));
    copy.addRegion(6, rectAt(0, &destroyed));
    copy.assign(source);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(copy.equals(source));
    for (int d = 0; d < kDetectPositions; ++d)
        EXPECT_EQ(copy.regionCount[d], int(copy.regions(d).size()));
    EXPECT_NE(copy.region(1, 0), source.region(1, 0));
}
