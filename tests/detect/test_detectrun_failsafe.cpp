// What the detection run does when it cannot measure a region or align a
// frame: the camera fails with a reason in the operation log, never passes on
// a measurement that did not happen. And the judging of a position on its own,
// apart from the images.
#include "detect/regionjudge.h"
#include "test_detectrun_fixture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using DetectFailSafe = DetectScene;

const cv::Rect kGoodRegion(10, 10, 30, 30);

// A plain template and frame of 90: every region below passes when measured.
void plainScene(DetectScene &s)
{
    s.frame().setTo(90);
    s.setTemplate(0, 0, cv::Mat(DetectScene::kHeight, DetectScene::kWidth, CV_8UC1, cv::Scalar(90)));
}

} // namespace

TEST_F(DetectFailSafe, DefectCropOfAnotherSizeThanItsModelIsAnError)
{
    struct Case
    {
        const char *name;
        cv::Size size; // the region's size at run time; the model learned 30 x 30
        bool error;
    };
    const Case cases[] = {{"same size", {30, 30}, false}, {"wider", {40, 30}, true}, {"lower", {30, 20}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeView(kWidth, kHeight, false);
        host = FakeDetectHost();
        plainScene(*this);
        settings->alarmArea = 10;
        const int good = addRect(0, kGoodRegion, RegionFunction::WhiteArea, 0, 200, 100);
        const int defect = addRect(0, cv::Rect(100, 100, 30, 30), RegionFunction::Defect, 1, 10, 0);
        build();
        ASSERT_TRUE(algorithm->models[slot(0, defect)].isReady());
        // The editor changed the region after training; nobody retrained.
        params.region(0, defect)->setRect(100, 100, c.size.width, c.size.height);
        view.regionMasks[slot(0, defect)] = params.region(0, defect)->mask();
        run(0);

        ASSERT_EQ(host.stored.size(), 1u);
        if (!c.error) {
            EXPECT_TRUE(host.log.isEmpty());
            EXPECT_EQ(view.cameraOk, 1);
            EXPECT_EQ(host.stored[0].roi_result, (QList<int32_t>{1, 1}));
            continue;
        }
        EXPECT_EQ(host.log, QStringList{"REG RUN ERROR = 0, 0, -5"});
        EXPECT_EQ(view.cameraOk, 0);
        EXPECT_EQ(view.areaOk, 0);
        EXPECT_EQ(view.regionOk[slot(0, defect)], 0);
        EXPECT_EQ(view.regionOk[slot(0, good)], 1);
        EXPECT_EQ(host.stored[0].roi_result, QList<int32_t>{1});
        EXPECT_EQ(host.stored[0].result, 0);
    }
}

TEST_F(DetectFailSafe, CountedRegionWithoutShapeIsAnError)
{
    struct Case
    {
        const char *name;
        RegionFunction func;
        bool temperature;
    };
    const Case cases[] = {{"Defect", RegionFunction::Defect, false},
                          {"WhiteArea", RegionFunction::WhiteArea, false},
                          {"Ignore", RegionFunction::Ignore, false},
                          {"Temperature", RegionFunction::Temperature, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeView(kWidth, kHeight, false);
        host = FakeDetectHost();
        plainScene(*this);
        settings->tempAlarmNoStop = 1; // not even this lets a missing region pass
        const int good = addRect(0, kGoodRegion, RegionFunction::WhiteArea, 0, 200, 100);
        build();
        // A count beyond the shapes, as a corrupt set or a careless caller leaves it.
        const int missing = params.regionCount[0]++;
        params.func[0][missing] = int(c.func);
        view.regionMasks[slot(0, missing)] = cv::Mat(20, 20, CV_8UC1, cv::Scalar(255));
        view.regionOk[slot(0, missing)] = 1;
        view.regionValue[slot(0, missing)] = 33;
        run(0);

        EXPECT_EQ(host.log, QStringList{"REG RUN ERROR = 0, 0, -4"});
        EXPECT_EQ(view.cameraOk, 0);
        EXPECT_EQ(view.regionOk[slot(0, missing)], 0);
        EXPECT_EQ(view.regionValue[slot(0, missing)], 0);
        EXPECT_EQ(view.temperatureOk, c.temperature ? 0 : 1);
        EXPECT_EQ(view.areaOk, c.temperature ? 1 : 0);
        EXPECT_EQ(view.reads, 0);
        EXPECT_EQ(view.regionOk[slot(0, good)], 1);
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].roi_result, QList<int32_t>{1});
        EXPECT_EQ(host.stored[0].result, 0);
    }
}

TEST_F(DetectFailSafe, AlignFrameReportsWhetherTheFrameWasAligned)
{
    struct Case
    {
        const char *name;
        int angleCorrection;
        bool color;
        bool sized;
        bool expected;
        bool copied;
    };
    const Case cases[] = {
        {"alignment off", 0, false, true, true, true},
        {"nothing to match", 1, false, true, false, true},
        {"colour camera", 1, true, true, true, true},
        {"buffers not sized", 1, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings->angleCorrection = c.angleCorrection;
        makeView(kWidth, kHeight, c.color);
        cv::Mat reference = texturedScene(kWidth, kHeight);
        if (c.color)
            cv::cvtColor(reference, reference, cv::COLOR_GRAY2BGRA);
        setTemplate(0, 0, reference);
        build();
        std::fill(view.frame.begin(), view.frame.end(), uint8_t(77)); // featureless
        std::fill(view.alignedFrame.begin(), view.alignedFrame.end(), uint8_t(5));
        if (!c.sized)
            view.correctedFrame.clear();
        EXPECT_EQ(algorithm->alignFrame(0), c.expected);
        const uint8_t expectedByte = c.copied ? 77 : 5;
        EXPECT_EQ(std::count(view.alignedFrame.begin(), view.alignedFrame.end(), expectedByte),
                  std::ptrdiff_t(view.alignedFrame.size()));
    }
}

TEST(PositionVerdict, CombinesRegionsIntoFlagsAndEntries)
{
    using Kind = RegionMeasurement::Kind;
    auto region = [](Kind kind, RegionFunction func, bool passes, int value = 0) {
        RegionMeasurement m;
        m.kind = kind;
        m.func = int(func);
        m.passes = passes;
        m.value = value;
        if (kind == Kind::Measured)
            m.detail = {int(func), value};
        return m;
    };
    const RegionMeasurement placement = region(Kind::Placement, RegionFunction::Position, true);
    const RegionMeasurement areaOk = region(Kind::Measured, RegionFunction::Spot, true, 5);
    const RegionMeasurement areaNg = region(Kind::Measured, RegionFunction::WhiteArea, false, 6);
    const RegionMeasurement hotOk = region(Kind::Measured, RegionFunction::Temperature, true, 40);
    const RegionMeasurement hotNg = region(Kind::Measured, RegionFunction::Temperature, false, 90);
    const RegionMeasurement areaError = region(Kind::Error, RegionFunction::Defect, false);
    const RegionMeasurement hotError = region(Kind::Error, RegionFunction::Temperature, false);

    struct Case
    {
        const char *name;
        std::vector<RegionMeasurement> regions;
        int tempAlarmNoStop;
        uint8_t cameraOk, areaOk, temperatureOk;
        QList<int32_t> results;
    };
    const Case cases[] = {
        {"nothing measured", {placement}, 0, 1, 1, 1, {}},
        {"all pass", {areaOk, placement, hotOk}, 0, 1, 1, 1, {1, 1}},
        {"area NG", {areaOk, areaNg}, 0, 0, 0, 1, {1, 0}},
        {"hot NG stops", {hotNg, areaOk}, 0, 0, 1, 0, {0, 1}},
        {"hot NG without stop", {hotNg, areaOk}, 1, 1, 1, 0, {0, 1}},
        {"area error", {areaError, areaOk}, 0, 0, 0, 1, {1}},
        {"hot error stops even without temperature stop", {hotError, areaOk}, 1, 0, 1, 0, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SysParam settings;
        settings.tempAlarmNoStop = c.tempAlarmNoStop;
        const PositionVerdict v = judgePosition(c.regions, settings);
        EXPECT_EQ(v.cameraOk, c.cameraOk);
        EXPECT_EQ(v.areaOk, c.areaOk);
        EXPECT_EQ(v.temperatureOk, c.temperatureOk);
        EXPECT_EQ(v.results, c.results);
        ASSERT_EQ(v.details.size(), c.results.size());
        int entry = 0;
        for (const RegionMeasurement &m : c.regions) {
            if (m.kind == Kind::Measured) {
                EXPECT_EQ(v.details[entry++], m.detail);
            }
        }
    }
}
