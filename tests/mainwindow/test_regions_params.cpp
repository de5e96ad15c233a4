#include "mainwindow/regions/regionparams.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "workdir.h"

#include <gtest/gtest.h>

using namespace RegionParamRules;

namespace {

class RegionParamsTest : public ::testing::Test
{
protected:
    void SetUp() override { fillTextTable(); }
    ScopedWorkDir dir;
};

FunctionChoice only(std::initializer_list<int> functions)
{
    FunctionChoice c;
    c.filterSize = 4;
    c.alarmArea = 300;
    for (int f : functions) {
        switch (f) {
        case 0: c.defect = true; break;
        case 1: c.spot = true; break;
        case 2: c.ignore = true; break;
        case 3: c.position = true; break;
        case 4: c.blackArea = true; break;
        case 5: c.whiteArea = true; break;
        case 6: c.similarity = true; break;
        case 7: c.whiteCount = true; break;
        case 9: c.temperature = true; break;
        case 10: c.angleCorrection = true; break;
        }
    }
    return c;
}

TEST_F(RegionParamsTest, ChoiceFollowsTheSettingsAndTheCameraKind)
{
    SysParam param;
    param.temperatureAlarm = 1;
    param.enableSpot = 1;
    param.filterSize = 6;
    EXPECT_FALSE(FunctionChoice::fromSettings(param, false).temperature);
    EXPECT_TRUE(FunctionChoice::fromSettings(param, true).temperature);
    EXPECT_TRUE(FunctionChoice::fromSettings(param, false).spot);
    EXPECT_EQ(6, FunctionChoice::fromSettings(param, false).filterSize);
}

TEST_F(RegionParamsTest, FirstRegionDefaults)
{
    struct Case
    {
        const char *name;
        FunctionChoice choice;
        RegionParams expected;
    };
    const RegionParams slot{111, 222, 333, 8};
    const Case cases[] = {
        {"spot before defect", only({0, 1}), {12800, 80, 500, 1}},
        {"defect only", only({0}), {4, 25, 300, 0}},
        {"black area keeps para1", only({4, 5}), {111, 50, 100, 4}},
        {"similarity keeps para1 and para3", only({6}), {111, 80, 333, 6}},
        {"white count", only({7, 9}), {5, 128, 1, 7}},
        {"temperature", only({9}), {90, 65616, 1310840, 9}},
        {"nothing enabled", only({}), {4, 25, 300, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, firstRegion(c.choice, slot));
    }
}

TEST_F(RegionParamsTest, ChangeFunctionCyclesThroughSelectableFunctions)
{
    struct Case
    {
        const char *name;
        FunctionChoice choice;
        int current;
        int next;
    };
    const Case cases[] = {
        {"defect to spot", only({0, 1}), 0, 1},
        {"wraps to defect", only({0, 1}), 1, 0},
        {"skips 8 to temperature", only({7, 9}), 7, 9},
        {"from an unknown code", only({3}), 8, 3},
        {"only the current one", only({2}), 2, 2},
        {"none selectable ends the search", only({}), 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.next, nextFunction(c.choice, c.current));
    }
    // Temperature alarm on a visible-light camera: nothing to choose.
    SysParam param;
    param.temperatureAlarm = 1;
    const FunctionChoice visible = FunctionChoice::fromSettings(param, false);
    EXPECT_FALSE(visible.anySelectable());
    EXPECT_EQ(-1, nextFunction(visible, 9));
}

TEST_F(RegionParamsTest, ChangedFunctionParameters)
{
    const FunctionChoice choice = only({0});
    const RegionParams region{1, 2, 3, 0};
    struct Case
    {
        int function;
        RegionParams expected;
    };
    const Case cases[] = {
        {1, {12800, 80, 500, 1}}, {3, {10, 10, 10, 3}},     {4, {1, 50, 100, 4}},
        {5, {1, 200, 100, 5}},    {6, {1, 80, 3, 6}},       {7, {1, 128, 100, 7}},
        {9, {90, 65616, 1310840, 9}}, {10, {1, 1, 1, 10}},  {2, {4, 25, 300, 2}},
        {0, {4, 25, 300, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.expected, withFunction(choice, region, c.function));
    }
}

TEST_F(RegionParamsTest, PackingAndUnpackingRoundTrip)
{
    struct Case
    {
        const char *name;
        int function;
        Slider slider;
        bool page;
        int32_t before;
        int value;
        int32_t after;
    };
    const Case cases[] = {
        {"spot min grey in byte 0", 1, SliderPara1, false, 12800, 30, 12830},
        {"spot max grey in byte 1", 1, SliderPara1, true, 12800, 200, 51200},
        {"spot area is plain", 1, SliderPara2, false, 80, 1234, 1234},
        {"temperature low alarm -20 keeps the type", 9, SliderPara2, false, 65616, -20, int32_t(0x0001FFEC)},
        {"temperature type in the high half", 9, SliderPara2, true, 65616, 3, int32_t(0x00030050)},
        {"temperature compensation -100", 9, SliderPara1, true, 90, -100, int32_t(0xFF9C005A)},
        {"defect plain", 0, SliderPara3, false, 5000, 700, 700},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionParams r{0, 0, 0, c.function};
        (c.slider == SliderPara1 ? r.para1 : c.slider == SliderPara2 ? r.para2 : r.para3) = c.before;
        const int32_t packed = applySlider(r, c.slider, c.page, c.value);
        EXPECT_EQ(c.after, packed);
        (c.slider == SliderPara1 ? r.para1 : c.slider == SliderPara2 ? r.para2 : r.para3) = packed;
        EXPECT_EQ(c.value, sliderSetup(r, c.slider, c.page).value);
    }
}

TEST_F(RegionParamsTest, SliderSetupByFunction)
{
    struct Case
    {
        const char *name;
        RegionParams region;
        Slider slider;
        bool page;
        int minimum, maximum, value, entry;
        bool used;
    };
    const Case cases[] = {
        {"defect filter", {5, 25, 300, 0}, SliderPara1, false, 1, 10, 5, 22, true},
        {"spot max grey", {12800, 80, 500, 1}, SliderPara1, true, 0, 255, 50, 11, true},
        {"temperature low alarm", {90, 65616, 1310840, 9}, SliderPara2, false, -40, 600, 80, 569, true},
        {"temperature reflection", {90, 65616, 1310840, 9}, SliderPara3, true, -100, 100, 20, 574, true},
        {"black area has no para1", {1, 50, 100, 4}, SliderPara1, false, 0, 0, 0, -1, false},
        {"similarity has no para3", {1, 80, 3, 6}, SliderPara3, false, 0, 0, 0, -1, false},
        {"white count alarm count", {5, 128, 1, 7}, SliderPara3, false, 0, 100, 1, 522, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SliderSetup s = sliderSetup(c.region, c.slider, c.page);
        EXPECT_EQ(c.used, s.used);
        if (!c.used)
            continue;
        EXPECT_EQ(c.minimum, s.minimum);
        EXPECT_EQ(c.maximum, s.maximum);
        EXPECT_EQ(c.value, s.value);
        EXPECT_EQ(c.entry, s.textEntry);
    }
}

TEST_F(RegionParamsTest, ShowingARegionNeverWritesItsParameters)
{
    // An alarm area beyond the slider's range is shown at the limit; the
    // stored value stays until the operator moves the slider.
    const RegionParams region{5, 25, 5000, 0};
    const RegionParams copy = region;
    for (int s = SliderPara1; s <= SliderPara3; ++s)
        sliderSetup(region, Slider(s), false);
    EXPECT_EQ(copy, region);
    EXPECT_EQ(1000, sliderSetup(region, SliderPara3, false).value);
}

TEST_F(RegionParamsTest, FunctionButtonTexts)
{
    EXPECT_EQ(uiText(25), functionButtonText(0));
    EXPECT_EQ(uiText(570), functionButtonText(9));
    EXPECT_TRUE(functionButtonText(8).isEmpty());
}

} // namespace
