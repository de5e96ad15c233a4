// The detection run on synthetic frames: every region function judged at its
// threshold minus one, at it and plus one, position correction, error
// regions, brightness matching, blob counts, temperature reads and the
// result record hand-over.
#include "detect/regionjudge.h"
#include "test_detectrun_fixture.h"

#include <QDateTime>
#include <functional>

namespace {

const cv::Rect kRegion(80, 80, 60, 60);
// A 6 x 5 blob: contour area (6 - 1) x (5 - 1) = 20.
const cv::Rect kBlob(100, 100, 6, 5);
constexpr int kBlobArea = 20;

// A frame of one grey with kBlob in another, against a plain template of 90.
void blobOnPlainTemplate(DetectScene &s, int frameGrey, int blobGrey)
{
    cv::Mat f = s.frame();
    f.setTo(frameGrey);
    f(kBlob).setTo(blobGrey);
    s.setTemplate(0, 0, cv::Mat(DetectScene::kHeight, DetectScene::kWidth, CV_8UC1, cv::Scalar(90)));
}

struct ThresholdCase
{
    const char *name;
    RegionFunction func;
    int templateIsNg;
    // Draws the frame (and the template), adds the region; returns its index.
    std::function<int(DetectScene &, cv::Mat &frame, cv::Mat &templ)> scene;
    // Measured value the scene must give; -1 when only the run knows it (a score).
    int expectedValue;
    // Puts value + offset into the threshold under test.
    std::function<void(DetectParam &, SysParam &, int i, int threshold)> setThreshold;
    bool passes[3]; // for offsets -1, 0, +1
};

void PrintTo(const ThresholdCase &c, std::ostream *os)
{
    *os << c.name;
}

class ThresholdTest : public DetectScene, public ::testing::WithParamInterface<ThresholdCase>
{
public:
    // DetectScene's helpers for the scene functions of the table.
    int rect(cv::Rect r, RegionFunction f, int p1, int p2, int p3) { return addRect(0, r, f, p1, p2, p3); }
    ThermalViewState &thermal() { return view; }
};

int blobScene(ThresholdTest &t, cv::Mat &frame, cv::Mat &templ, int blobGrey, RegionFunction f, int p1, int p2,
              int p3)
{
    frame.setTo(90);
    templ.setTo(90);
    frame(kBlob).setTo(blobGrey);
    return t.rect(kRegion, f, p1, p2, p3);
}

std::vector<ThresholdCase> thresholdCases()
{
    auto alarmArea = [](DetectParam &, SysParam &s, int, int z) { s.alarmArea = z; };
    auto para2 = [](DetectParam &p, SysParam &, int i, int v) { p.para2[0][i] = v; };
    auto para3 = [](DetectParam &p, SysParam &, int i, int v) { p.para3[0][i] = v; };
    auto showAllPara3 = [](DetectParam &p, SysParam &s, int i, int z) {
        s.showAllParams = 1;
        s.alarmArea = 100000; // must not be the one used
        p.para1[0][i] = 1;
        p.para3[0][i] = z;
    };
    auto defect = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        return blobScene(static_cast<ThresholdTest &>(s), f, t, 255, RegionFunction::Defect, 1, 20, 0);
    };
    auto spotLower = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        // Bytes given high first: the window is 140..160 all the same.
        return blobScene(static_cast<ThresholdTest &>(s), f, t, 150, RegionFunction::Spot, 160 | (140 << 8), 0,
                         100000);
    };
    auto spotUpper = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        return blobScene(static_cast<ThresholdTest &>(s), f, t, 150, RegionFunction::Spot, 140 | (160 << 8), 0, 0);
    };
    auto black = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        return blobScene(static_cast<ThresholdTest &>(s), f, t, 20, RegionFunction::BlackArea, 0, 50, 0);
    };
    auto white = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        return blobScene(static_cast<ThresholdTest &>(s), f, t, 240, RegionFunction::WhiteArea, 0, 200, 0);
    };
    auto whiteCount = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        f.setTo(90);
        t.setTo(90);
        for (int n = 0; n < 4; ++n)
            f(cv::Rect(90 + 10 * n, 90 + 5 * n, 3, 3)).setTo(250);
        return static_cast<ThresholdTest &>(s).rect(kRegion, RegionFunction::WhiteCount, 1, 200, 0);
    };
    auto similarity = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        t = texturedScene(t.cols, t.rows);
        t.copyTo(f);
        f(cv::Rect(150, 100, 25, 30)).setTo(90); // wipes part of the dark disc
        return static_cast<ThresholdTest &>(s).rect(cv::Rect(120, 80, 80, 80), RegionFunction::Similarity, 0, 0, 0);
    };
    auto temperature = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        f.setTo(90);
        t.setTo(90);
        auto &ts = static_cast<ThresholdTest &>(s);
        ts.thermal().temperature = 50;
        return ts.rect(kRegion, RegionFunction::Temperature, 0, 0, 100);
    };
    auto tempHigh = [](DetectScene &s, cv::Mat &f, cv::Mat &t) {
        f.setTo(90);
        t.setTo(90);
        auto &ts = static_cast<ThresholdTest &>(s);
        ts.thermal().temperature = 50;
        return ts.rect(kRegion, RegionFunction::Temperature, 0, -40, 0);
    };

    return {
        {"DefectAlarmArea", RegionFunction::Defect, 0, defect, kBlobArea, alarmArea, {false, true, true}},
        {"DefectAlarmAreaInverted", RegionFunction::Defect, 1, defect, kBlobArea, alarmArea, {true, true, false}},
        {"DefectShowAllParams", RegionFunction::Defect, 0, defect, kBlobArea, showAllPara3, {false, true, true}},
        {"DefectShowAllParamsInverted", RegionFunction::Defect, 1, defect, kBlobArea, showAllPara3, {true, true, false}},
        {"SpotLowerBound", RegionFunction::Spot, 0, spotLower, kBlobArea, para2, {true, true, false}},
        {"SpotUpperBound", RegionFunction::Spot, 0, spotUpper, kBlobArea, para3, {false, true, true}},
        {"BlackArea", RegionFunction::BlackArea, 0, black, kBlobArea, para3, {false, true, true}},
        {"WhiteArea", RegionFunction::WhiteArea, 0, white, kBlobArea, para3, {false, true, true}},
        {"WhiteCount", RegionFunction::WhiteCount, 0, whiteCount, 4, para3, {false, true, true}},
        {"Similarity", RegionFunction::Similarity, 0, similarity, -1, para2, {true, true, false}},
        {"TemperatureLow", RegionFunction::Temperature, 0, temperature, 50, para2, {true, true, false}},
        {"TemperatureHigh", RegionFunction::Temperature, 0, tempHigh, 50, para3, {false, true, true}},
    };
}

TEST_P(ThresholdTest, JudgedAroundItsThreshold)
{
    const ThresholdCase &c = GetParam();
    settings->templateIsNg = c.templateIsNg;
    cv::Mat templ(kHeight, kWidth, CV_8UC1);
    cv::Mat f = frame();
    const int i = c.scene(*this, f, templ);
    setTemplate(0, 0, templ);
    build();

    run(0);
    const int value = view.regionValue[slot(0, i)];
    if (c.expectedValue >= 0)
        ASSERT_EQ(value, c.expectedValue);
    else
        ASSERT_TRUE(value > 0 && value < 100) << "score " << value;

    for (int offset = -1; offset <= 1; ++offset) {
        SCOPED_TRACE(testing::Message() << "threshold " << value + offset);
        c.setThreshold(params, *settings, i, value + offset);
        run(0);
        EXPECT_EQ(view.regionValue[slot(0, i)], value);
        const bool passes = c.passes[offset + 1];
        EXPECT_EQ(view.regionOk[slot(0, i)], passes ? 1 : 0);
        EXPECT_EQ(view.cameraOk, passes ? 1 : 0);
        if (c.func == RegionFunction::Temperature) {
            EXPECT_EQ(view.temperatureOk, passes ? 1 : 0);
            EXPECT_EQ(view.areaOk, 1);
        } else {
            EXPECT_EQ(view.areaOk, passes ? 1 : 0);
            EXPECT_EQ(view.temperatureOk, 1);
        }
        ASSERT_FALSE(host.stored.empty());
        EXPECT_EQ(host.stored.back().roi_result, QList<int32_t>{passes ? 1 : 0});
    }
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(RegionFunctions, ThresholdTest, ::testing::ValuesIn(thresholdCases()),
                         [](const ::testing::TestParamInfo<ThresholdCase> &info) { return info.param.name; });

using DetectRun = DetectScene;

TEST_F(DetectRun, ShiftedFrameIsNgWithoutPositionCorrectionAndOkWithIt)
{
    settings->alarmArea = 20;
    const cv::Mat reference = texturedScene(kWidth, kHeight);
    setTemplate(0, 0, reference);
    addRect(0, cv::Rect(20, 15, 280, 210), RegionFunction::Defect, 1, 25, 0);
    addRect(0, cv::Rect(30, 20, 130, 110), RegionFunction::Position);
    texturedScene(kWidth, kHeight, cv::Point(9, -4)).copyTo(frame());

    for (const bool correction : {false, true}) {
        SCOPED_TRACE(correction ? "position correction on" : "position correction off");
        settings->motionCorrection = correction ? 0 : -1;
        settings->maxOffset = 30;
        build();
        run(0);
        EXPECT_EQ(view.cameraOk, correction ? 1 : 0) << "defect area " << view.regionValue[slot(0, 0)];
        EXPECT_EQ(view.regionOk[slot(0, 0)], correction ? 1 : 0);
        if (correction) {
            // The part is back where it was learned.
            const cv::Mat corrected = image(view.correctedFrame);
            const cv::Rect inner(40, 30, 240, 180);
            EXPECT_EQ(cv::norm(corrected(inner), reference(inner), cv::NORM_INF), 0.0);
        }
    }
}

TEST_F(DetectRun, RotationCorrectionOffGivesAPlainShift)
{
    settings->motionCorrection = 0;
    settings->rotationCorrection = 0;
    settings->maxOffset = 30;
    setTemplate(0, 0, texturedScene(kWidth, kHeight));
    addRect(0, cv::Rect(30, 20, 130, 110), RegionFunction::Position);
    texturedScene(kWidth, kHeight, cv::Point(-5, 7)).copyTo(frame());
    build();
    ASSERT_TRUE(algorithm->locators[0].isReady());
    EXPECT_EQ(algorithm->locators[0].mode, TemplateLocator::kModeTranslation);
    run(0);
    cv::Mat expected(kHeight, kWidth, CV_8UC1);
    translateImage(frame(), expected, 5, -7);
    EXPECT_EQ(cv::norm(image(view.correctedFrame), expected, cv::NORM_INF), 0.0);
}

TEST_F(DetectRun, RotationCorrectionTurnsTheFrameBackAsShiftRotateImageDoes)
{
    settings->motionCorrection = 0;
    settings->rotationCorrection = 10;
    settings->maxOffset = 30;
    // A plate whose outline carries its angle: no two sides alike or
    // parallel, corners 50 pixels and more from the centre of the region, a
    // dark notch off-centre. (A round part would leave the angle to chance.)
    cv::Mat reference(kHeight, kWidth, CV_8UC1, cv::Scalar(90));
    const cv::Point c(165, 120);
    cv::fillPoly(reference,
                 std::vector<std::vector<cv::Point>>{{c + cv::Point(-58, -44), c + cv::Point(36, -52),
                                                      c + cv::Point(60, 6), c + cv::Point(14, 52),
                                                      c + cv::Point(-34, 38), c + cv::Point(-52, 4)}},
                 cv::Scalar(200), cv::LINE_AA);
    cv::fillConvexPoly(reference, std::vector<cv::Point>{c + cv::Point(8, -30), c + cv::Point(40, -20), c + cv::Point(18, 4)},
                       cv::Scalar(40), cv::LINE_AA);
    cv::GaussianBlur(reference, reference, cv::Size(0, 0), 1.0);
    setTemplate(0, 0, reference);
    addRect(0, cv::Rect(100, 60, 130, 120), RegionFunction::Position);
    build();
    ASSERT_EQ(algorithm->locators[0].mode, TemplateLocator::kModeRotation);
    // The part turned by 4 degrees clockwise about the region's centre and moved by (3, -2).
    const cv::Point2f centre(float(algorithm->centreX[0]), float(algorithm->centreY[0]));
    cv::Mat turn = cv::getRotationMatrix2D(centre, -4.0, 1.0);
    turn.at<double>(0, 2) += 3;
    turn.at<double>(1, 2) -= 2;
    cv::warpAffine(reference, frame(), turn, reference.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(90));
    run(0);

    const std::array<int32_t, 4> &w = algorithm->searchRect[0];
    const cv::Rect window(w[0], w[1], w[2], w[3]);
    int dx = 0, dy = 0;
    double angle = 0.0;
    ASSERT_TRUE(algorithm->locators[0].locate(image(view.alignedFrame)(window).clone(), &dx, &dy, &angle));
    EXPECT_NEAR(angle, 4.0, 0.2);
    cv::Mat expected;
    shiftRotateImage(image(view.alignedFrame), expected, cv::Point(dx - window.x, dy - window.y),
                     cv::Point(algorithm->centreX[0], algorithm->centreY[0]), angle);
    cv::Mat difference;
    cv::absdiff(image(view.correctedFrame), expected, difference);
    double worst = 0.0;
    cv::minMaxLoc(difference, nullptr, &worst);
    // The two differ only in how the warp rounds its sub-pixel positions
    // (1/32 pixel), which shows at high-contrast edges.
    EXPECT_LE(worst, 8.0);
    EXPECT_LT(cv::countNonZero(difference), kWidth * kHeight / 100);
    // And the part is back in place, far closer than a shift alone puts it.
    const cv::Rect part(105, 65, 120, 110);
    cv::absdiff(image(view.correctedFrame)(part), reference(part), difference);
    const double turnedBack = cv::mean(difference)[0];
    cv::Mat shiftedOnly(kHeight, kWidth, CV_8UC1);
    ASSERT_TRUE(translateImage(image(view.alignedFrame), shiftedOnly, dx - window.x, dy - window.y));
    cv::absdiff(shiftedOnly(part), reference(part), difference);
    const double notTurned = cv::mean(difference)[0];
    EXPECT_LT(turnedBack, 1.5);
    EXPECT_LT(turnedBack, 0.3 * notTurned) << "not turned " << notTurned;
}

struct ErrorCase
{
    const char *name;
    int expectedCode;
    std::function<void(DetectScene &, int i)> spoil;
};

TEST_F(DetectRun, UnmeasurableRegionsGiveTheirErrorCodeAndAreNg)
{
    const std::vector<ErrorCase> cases = {
        {"mask empty", -1, [](DetectScene &s, int i) { s.view.regionMasks[regionSlot(0, i)] = cv::Mat(); }},
        {"mask of another size", -1,
         [](DetectScene &s, int i) { s.view.regionMasks[regionSlot(0, i)] = cv::Mat(7, 9, CV_8UC1, cv::Scalar(255)); }},
        {"rectangle past the right edge", -3,
         [](DetectScene &s, int i) {
             s.params.region(0, i)->setRect(300, 50, 40, 40);
             s.view.regionMasks[regionSlot(0, i)] = cv::Mat(40, 40, CV_8UC1, cv::Scalar(255));
         }},
        {"rectangle above the image", -3,
         [](DetectScene &s, int i) {
             s.params.region(0, i)->setRect(50, -10, 40, 40);
             s.view.regionMasks[regionSlot(0, i)] = cv::Mat(40, 40, CV_8UC1, cv::Scalar(255));
         }},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        params.clearRegionList(0);
        host = FakeDetectHost();
        cv::Mat f = frame();
        f.setTo(90);
        f(cv::Rect(20, 20, 4, 4)).setTo(250);
        setTemplate(0, 0, f);
        const int good = addRect(0, cv::Rect(10, 10, 30, 30), RegionFunction::WhiteArea, 0, 200, 100);
        const int bad = addRect(0, cv::Rect(100, 100, 30, 30), RegionFunction::WhiteArea, 0, 200, 100);
        build();
        view.regionValue[slot(0, bad)] = 77;
        view.defectBoxes[slot(0, bad)].count = 3;
        c.spoil(*this, bad);
        run(0);

        EXPECT_EQ(host.log, QStringList{QString("REG RUN ERROR = 0, 0, %1").arg(c.expectedCode)});
        EXPECT_EQ(view.cameraOk, 0);
        EXPECT_EQ(view.regionOk[slot(0, bad)], 0);
        EXPECT_EQ(view.regionValue[slot(0, bad)], 0);
        EXPECT_EQ(view.defectBoxes[slot(0, bad)].count, 0);
        // The other region is measured as usual, and only it is recorded.
        EXPECT_EQ(view.regionOk[slot(0, good)], 1);
        EXPECT_EQ(view.regionValue[slot(0, good)], 9);
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].roi_result, QList<int32_t>{1});
        EXPECT_EQ(host.stored[0].result, 0);
    }
}

TEST_F(DetectRun, UntrainedPositionIsErrorMinusTwo)
{
    settings->detectEnable[1] = 0;
    setTemplate(1, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    const int i = addRect(1, kRegion, RegionFunction::WhiteArea, 0, 200, 100);
    addRect(1, cv::Rect(0, 0, 10, 10), RegionFunction::Position);
    build();
    run(1);
    EXPECT_EQ(host.log, QStringList{"REG RUN ERROR = 0, 1, -2"});
    EXPECT_EQ(view.cameraOk, 0);
    EXPECT_EQ(view.areaOk, 0);
    EXPECT_EQ(view.regionOk[slot(1, i)], 0);
    EXPECT_TRUE(host.stored.empty());
}

TEST_F(DetectRun, ZeroHeightShapeIsErrorMinusOne)
{
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    addRect(0, cv::Rect(10, 10, 30, 0), RegionFunction::Spot, 0, 0, 100);
    build();
    run(0);
    EXPECT_EQ(host.log, QStringList{"REG RUN ERROR = 0, 0, -1"});
    EXPECT_EQ(view.cameraOk, 0);
    EXPECT_TRUE(host.stored.empty());
}

TEST_F(DetectRun, OnlyPositionsInUseAreTrainedAndRun)
{
    for (int d = 0; d < kDetectPositions; ++d)
        settings->detectEnable[d] = 1;
    settings->angleCorrection = 1;
    settings->motionCorrection = 0;
    setTemplate(0, 0, texturedScene(kWidth, kHeight));
    for (int d = 0; d < kDetectPositions; ++d)
        addRect(d, cv::Rect(10, 10, 30, 30), RegionFunction::Defect, 1, 20, 0);
    build(); // templates exist for positions 0 and 1 only

    EXPECT_FALSE(algorithm->posMask[0].empty());
    for (int d = gDetectCount; d < kDetectPositions; ++d) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(algorithm->posMask[d].empty());
        EXPECT_FALSE(algorithm->locators[d].isReady());
        EXPECT_FALSE(algorithm->models[regionSlot(d, 0)].isReady());
        algorithm->setupAligner(d);
        algorithm->setupLocator(d);
        algorithm->trainPosition(d);
        view.cameraOk = 1;
        run(d);
        EXPECT_EQ(view.cameraOk, 0) << "a position that is not run is not OK";
    }
    EXPECT_TRUE(host.stored.empty());
    EXPECT_TRUE(host.log.isEmpty());
    // The frame still reaches the corrected buffer.
    frame().setTo(33);
    run(5);
    EXPECT_EQ(view.correctedFrame[0], 33);
}

TEST_F(DetectRun, BrightnessMatchingWaitsForALearnedNorm)
{
    settings->matchBrightness = 1;
    blobOnPlainTemplate(*this, 60, 120);
    const int i = addRect(0, kRegion, RegionFunction::WhiteArea, 0, 80, 1000);
    build();
    EXPECT_EQ(algorithm->templNorm[0], 0.0);
    run(0);
    EXPECT_EQ(view.regionValue[slot(0, i)], kBlobArea);

    // A Defect region elsewhere learns the template's norm; the frame is then
    // scaled to it, which lifts the blob and the ground into the window.
    settings->alarmArea = 1000000;
    addRect(0, cv::Rect(200, 10, 20, 20), RegionFunction::Defect, 1, 20, 0);
    algorithm->trainPosition(0);
    const double norm = cv::norm(cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)), cv::NORM_L2);
    EXPECT_DOUBLE_EQ(algorithm->templNorm[0], norm);
    run(0);
    cv::Mat scaled;
    cv::normalize(frame(), scaled, norm, 0.0, cv::NORM_L2, -1);
    ASSERT_GE(scaled.at<uchar>(0, 0), 80);
    EXPECT_EQ(view.regionValue[slot(0, i)], (kRegion.width - 1) * (kRegion.height - 1));
}

TEST_F(DetectRun, WhiteCountJudgesEveryBlobAndBoxesNinetyNine)
{
    cv::Mat f = frame();
    f.setTo(0);
    for (int n = 0; n < 150; ++n)
        f(cv::Rect(12 + (n % 15) * 20, 12 + (n / 15) * 20, 4, 4)).setTo(255);
    setTemplate(0, 0, f);
    const int i = addRect(0, cv::Rect(5, 5, 310, 220), RegionFunction::WhiteCount, 1, 128, 149);
    build();
    run(0);
    EXPECT_EQ(view.regionValue[slot(0, i)], 150);
    EXPECT_EQ(view.defectBoxes[slot(0, i)].count, kMaxDefectBoxes);
    EXPECT_EQ(view.regionOk[slot(0, i)], 0);
    params.para3[0][i] = 150;
    run(0);
    EXPECT_EQ(view.regionOk[slot(0, i)], 1);

    // The preview counts the same blobs on the shown template.
    view.editRegionMasks = view.regionMasks;
    algorithm->previewRegion(0, i, params);
    EXPECT_EQ(view.regionValue[slot(0, i)], 150);
    EXPECT_EQ(view.previewShown, 1);
}

TEST_F(DetectRun, WhiteCountPreviewOpensWithTheRunsKernel)
{
    // Four 8 x 8 blobs and three 2 x 2 specks, all far apart. A WhiteCount
    // region closes and opens with para1, so the preview must count what the
    // run counts whatever the minimum spot is.
    cv::Mat f = frame();
    f.setTo(0);
    for (int n = 0; n < 4; ++n)
        f(cv::Rect(30 + 60 * n, 40, 8, 8)).setTo(255);
    for (int n = 0; n < 3; ++n)
        f(cv::Rect(40 + 60 * n, 150, 2, 2)).setTo(255);
    // And two 8 x 8 blobs 2 pixels apart, which a closing of 3 or more joins.
    f(cv::Rect(60, 100, 8, 8)).setTo(255);
    f(cv::Rect(70, 100, 8, 8)).setTo(255);
    setTemplate(0, 0, f);
    const int i = addRect(0, cv::Rect(10, 10, 290, 200), RegionFunction::WhiteCount, 1, 128, 1000);
    build();
    view.editRegionMasks = view.regionMasks;
    const struct
    {
        int para1;
        int minSpot;
        int blobs;
    } cases[] = {{1, 5, 9}, {5, 1, 5}, {3, 3, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "para1 " << c.para1 << " minimum spot " << c.minSpot);
        params.para1[0][i] = c.para1;
        settings->minSpot = c.minSpot;
        run(0);
        EXPECT_EQ(view.regionValue[slot(0, i)], c.blobs);
        const int runPixels = cv::countNonZero(defectImage());
        algorithm->previewRegion(0, i, params);
        EXPECT_EQ(view.regionValue[slot(0, i)], c.blobs);
        EXPECT_EQ(cv::countNonZero(defectImage()), runPixels);
    }
}

TEST_F(DetectRun, DefectKernelAndLimitFollowTheShowAllParamsSwitch)
{
    // A 6 x 5 deviation: a 9 x 9 opening wipes it, a 1 x 1 keeps its area 20.
    blobOnPlainTemplate(*this, 90, 255);
    const int i = addRect(0, kRegion, RegionFunction::Defect, 1, 20, 0);
    build();
    const struct
    {
        int showAll, filterSize, para1;
        int value;
    } cases[] = {{0, 1, 9, kBlobArea}, {0, 9, 1, 0}, {1, 9, 1, kBlobArea}, {1, 1, 9, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "show all " << c.showAll << " filter " << c.filterSize << " para1 "
                                        << c.para1);
        settings->showAllParams = c.showAll;
        settings->filterSize = c.filterSize;
        settings->alarmArea = 15;
        params.para1[0][i] = c.para1;
        params.para3[0][i] = 25;
        host = FakeDetectHost();
        run(0);
        EXPECT_EQ(view.regionValue[slot(0, i)], c.value);
        const int limit = c.showAll ? 25 : 15;
        EXPECT_EQ(view.regionOk[slot(0, i)], c.value > limit ? 0 : 1);
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].roi_detail[0], (QList<int32_t>{0, c.value, 20, limit, c.para1}));
    }
}

TEST_F(DetectRun, TemperatureAlarmWithoutStopKeepsTheCameraOkForTemperatureOnly)
{
    blobOnPlainTemplate(*this, 90, 250);
    const int temperature = addRect(0, kRegion, RegionFunction::Temperature, 0, 0, 100);
    const int white = addRect(0, kRegion, RegionFunction::WhiteArea, 0, 200, 1000);
    build();
    settings->tempAlarmNoStop = 1;
    const struct
    {
        int reading;
        int whiteLimit;
        bool temperatureOk, areaOk, cameraOk;
    } cases[] = {{101, 1000, false, true, true}, {50, 5, true, false, false}, {101, 5, false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "reading " << c.reading << " white limit " << c.whiteLimit);
        view.temperature = c.reading;
        params.para3[0][white] = c.whiteLimit;
        host = FakeDetectHost();
        run(0);
        EXPECT_EQ(view.regionOk[slot(0, temperature)], c.temperatureOk ? 1 : 0);
        EXPECT_EQ(view.temperatureOk, c.temperatureOk ? 1 : 0);
        EXPECT_EQ(view.areaOk, c.areaOk ? 1 : 0);
        EXPECT_EQ(view.cameraOk, c.cameraOk ? 1 : 0);
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].result, c.cameraOk ? 1 : 0);
    }
}

TEST_F(DetectRun, BoxesAreMovedIntoTheImageAndEndOnePast)
{
    cv::Mat f = frame();
    f.setTo(0);
    f(cv::Rect(30, 40, 5, 3)).setTo(255);
    setTemplate(0, 0, f);
    const int i = addRect(0, cv::Rect(20, 20, 50, 50), RegionFunction::WhiteArea, 0, 128, 100);
    build();
    run(0);
    const DefectBoxes &boxes = view.defectBoxes[slot(0, i)];
    ASSERT_EQ(boxes.count, 1);
    EXPECT_EQ(boxes.boxes[0], (std::array<int, 4>{30, 40, 35, 43}));
    EXPECT_EQ(cv::countNonZero(defectImage()), 15);
    EXPECT_EQ(cv::countNonZero(defectImage()(cv::Rect(30, 40, 5, 3))), 15);
}

TEST_F(DetectRun, ContourAreasAreTruncatedAfterEveryAddition)
{
    // Two blobs of 4 + 3 pixels, contour area 2.5 each: 2, then int(2.5 + 2) = 4.
    cv::Mat f = frame();
    f.setTo(0);
    for (const cv::Point o : {cv::Point(30, 30), cv::Point(50, 30)}) {
        f(cv::Rect(o.x, o.y, 4, 1)).setTo(255);
        f(cv::Rect(o.x, o.y + 1, 3, 1)).setTo(255);
    }
    setTemplate(0, 0, f);
    const int i = addRect(0, cv::Rect(20, 20, 50, 50), RegionFunction::WhiteArea, 0, 128, 100);
    build();
    run(0);
    EXPECT_EQ(view.regionValue[slot(0, i)], 4);
}

TEST_F(DetectRun, OpeningRemovesSpecksBelowTheMinimumSpot)
{
    settings->minSpot = 5;
    cv::Mat f = frame();
    f.setTo(0);
    f(cv::Rect(30, 30, 2, 2)).setTo(255);   // speck
    f(cv::Rect(50, 50, 10, 10)).setTo(255); // kept
    setTemplate(0, 0, f);
    const int i = addRect(0, cv::Rect(20, 20, 60, 60), RegionFunction::WhiteArea, 0, 128, 1000);
    build();
    run(0);
    EXPECT_EQ(view.defectBoxes[slot(0, i)].count, 1);
    EXPECT_EQ(cv::countNonZero(defectImage()(cv::Rect(28, 28, 6, 6))), 0);
}

TEST_F(DetectRun, FailedTemperatureReadIsNgAndNeverPassesAsZero)
{
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    // A band that holds 0: a made-up 0 would pass.
    const int i = addRect(0, kRegion, RegionFunction::Temperature, 0, -20, 20);
    build();
    for (const int noStop : {0, 1}) {
        SCOPED_TRACE(noStop);
        settings->tempAlarmNoStop = noStop;
        host = FakeDetectHost();
        view.readable = false;
        run(0);
        EXPECT_EQ(view.regionOk[slot(0, i)], 0);
        EXPECT_EQ(view.temperatureOk, 0);
        EXPECT_EQ(view.cameraOk, noStop ? 1 : 0);
        EXPECT_EQ(host.log, QStringList{"TEMPERATURE READ ERROR = 0, 0, 0"});
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].roi_result, QList<int32_t>{0});
        // No temperature point of 0 for the curve.
        EXPECT_TRUE(host.stored[0].roi_detail[0].isEmpty());
        EXPECT_EQ(host.modbus, std::vector<int>{0});
    }
    // A plain camera view cannot measure temperature at all.
    CameraViewState plain;
    EXPECT_FALSE(plain.readTemperature(0, 0).has_value());
    EXPECT_EQ(plain.QueryCamera(0, 0), 0);
}

TEST_F(DetectRun, TemperatureBandAndDetailUseSignedLowHalves)
{
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    const int32_t para2 = int32_t(0x1234FFF6); // low half -10
    const int i = addRect(0, kRegion, RegionFunction::Temperature, int32_t(0x0001FFFE), para2, 100);
    view.regionValue[slot(0, i)] = 0;
    view.defectBoxes[slot(0, i)].count = 2; // kept: temperature regions have no boxes of their own
    build();
    const std::vector<std::pair<int, bool>> readings = {{-11, false}, {-10, true}, {100, true}, {101, false}};
    for (const auto &reading : readings) {
        SCOPED_TRACE(reading.first);
        view.temperature = reading.first;
        host = FakeDetectHost();
        run(0);
        EXPECT_EQ(view.regionOk[slot(0, i)], reading.second ? 1 : 0);
        EXPECT_EQ(view.regionValue[slot(0, i)], reading.first);
        EXPECT_EQ(view.lastPosition, 0);
        EXPECT_EQ(view.lastRegion, i);
        EXPECT_EQ(host.modbus, std::vector<int>{reading.first});
        ASSERT_EQ(host.stored.size(), 1u);
        EXPECT_EQ(host.stored[0].roi_detail[0], (QList<int32_t>{9, reading.first, -10, 100, -2}));
    }
    EXPECT_EQ(view.defectBoxes[slot(0, i)].count, 2);
}

TEST_F(DetectRun, RecordIsHandedOverInRegionOrder)
{
    settings->showAllParams = 0;
    settings->alarmArea = 50;
    blobOnPlainTemplate(*this, 90, 250);
    addRect(0, cv::Rect(0, 0, 20, 20), RegionFunction::Ignore);
    addRect(1, cv::Rect(0, 0, 20, 20), RegionFunction::Spot); // another position: not run
    const int defect = addRect(0, kRegion, RegionFunction::Defect, 3, 20, 7);
    addRect(0, cv::Rect(30, 30, 40, 40), RegionFunction::Position);
    const int spot = addRect(0, kRegion, RegionFunction::Spot, 200, 1, 1000);
    addRect(0, cv::Rect(200, 100, 40, 40), RegionFunction::AngleCorrection);
    const int white = addRect(0, kRegion, RegionFunction::WhiteArea, 0, 200, 5);
    build();

    host.current.cameraIndex = 3;
    host.current.roundstart = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    host.current.description = "cycle";
    const QDateTime before = QDateTime::currentDateTime();
    run(0);

    EXPECT_EQ(host.calls, QStringList{"handOverResult"});
    ASSERT_EQ(host.stored.size(), 1u);
    const ResultRecord &r = host.stored[0];
    EXPECT_EQ(r.cameraIndex, 3);
    EXPECT_EQ(r.detectIndex, 0);
    EXPECT_EQ(r.roundstart, host.current.roundstart);
    EXPECT_EQ(r.description, "cycle");
    EXPECT_GE(r.detectstart, before);
    // The Spot window 0..200 takes the whole ground around the blob: one
    // external contour along the region's border.
    EXPECT_EQ(r.roi_result, (QList<int32_t>{1, 0, 0}));
    ASSERT_EQ(r.roi_detail.size(), 3);
    EXPECT_EQ(r.roi_detail[0], (QList<int32_t>{0, kBlobArea, 20, 50, 3}));
    EXPECT_EQ(r.roi_detail[1], (QList<int32_t>{1, 59 * 59, 1, 1000, 200, 0}));
    EXPECT_TRUE(r.roi_detail[2].isEmpty());
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(view.regionOk[slot(0, defect)], 1);
    EXPECT_EQ(view.regionOk[slot(0, white)], 0);
    EXPECT_EQ(view.regionOk[slot(0, spot)], 0);
    EXPECT_EQ(view.regionValue[slot(0, white)], kBlobArea);
}

TEST_F(DetectRun, PositionWithoutMeasuredRegionsStoresNothing)
{
    setTemplate(0, 0, texturedScene(kWidth, kHeight));
    addRect(0, cv::Rect(0, 0, 20, 20), RegionFunction::Ignore);
    addRect(0, cv::Rect(30, 30, 60, 60), RegionFunction::Position);
    addRect(0, cv::Rect(100, 100, 40, 40), RegionFunction::AngleCorrection);
    build();
    run(0);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(view.cameraOk, 1);
}

TEST_F(DetectRun, ColourFramesAreMeasuredOnTheirGreyConversion)
{
    makeView(kWidth, kHeight, true);
    gColorConvertMode = 1;
    cv::Mat f = frame(); // 4 bytes per pixel: blue, green, red, 0 ... read as RGB32
    f.setTo(cv::Scalar(0, 0, 0, 0));
    f(kBlob).setTo(cv::Scalar(255, 255, 255, 0));
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC4, cv::Scalar(0, 0, 0, 0)));
    const int i = addRect(0, kRegion, RegionFunction::WhiteArea, 0, 200, 100);
    build();
    run(0);
    EXPECT_EQ(view.regionValue[slot(0, i)], kBlobArea);
    EXPECT_GE(view.channelFrame[size_t(kBlob.y) * kWidth + kBlob.x], 250);
    EXPECT_EQ(view.channelFrame[0], 0);
}

TEST_F(DetectRun, PreviewMeasuresTheShownTemplateWithoutJudging)
{
    cv::Mat shown(kHeight, kWidth, CV_8UC1, cv::Scalar(90));
    shown(kBlob).setTo(250);
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    setTemplate(0, 1, shown);
    view.shownTemplate = 1;
    const int white = addRect(0, kRegion, RegionFunction::WhiteArea, 0, 200, 0);
    const int defect = addRect(0, kRegion, RegionFunction::Defect, 1, 20, 0);
    build();
    view.editRegionMasks = view.regionMasks;
    view.regionOk[slot(0, white)] = 1;

    algorithm->previewRegion(0, white, params);
    EXPECT_EQ(view.regionValue[slot(0, white)], kBlobArea);
    EXPECT_EQ(view.regionOk[slot(0, white)], 1);
    EXPECT_EQ(view.previewShown, 1);
    EXPECT_EQ(cv::countNonZero(defectImage()), 30);
    EXPECT_TRUE(host.calls.isEmpty());

    const int repaints = view.repaints;
    view.previewShown = 0;
    algorithm->previewRegion(0, defect, params);
    EXPECT_EQ(view.repaints, repaints + 1);
    EXPECT_EQ(view.previewShown, 0);
    EXPECT_EQ(cv::countNonZero(defectImage()), 0);

    // Code 8 and Temperature measure nothing, though a grey window 0..255
    // would mark the whole region.
    for (const int code : {8, int(RegionFunction::Temperature)}) {
        SCOPED_TRACE(code);
        const int other = addRect(0, kRegion, RegionFunction(code), 0, 0, 0);
        view.editRegionMasks[slot(0, other)] = view.regionMasks[slot(0, other)];
        view.regionValue[slot(0, other)] = 5;
        view.previewShown = 0;
        view.reads = 0;
        algorithm->previewRegion(0, other, params);
        EXPECT_EQ(view.regionValue[slot(0, other)], 0);
        EXPECT_EQ(view.previewShown, 1);
        EXPECT_EQ(cv::countNonZero(defectImage()), 0);
        EXPECT_EQ(view.reads, 0);
    }

    // Beyond the region count or the slots: nothing, and no crash.
    algorithm->previewRegion(0, 49, params);
    algorithm->previewRegion(7, 0, params);
    view.shownTemplate = 99;
    algorithm->previewRegion(0, white, params);
    EXPECT_EQ(view.regionValue[slot(0, white)], 0);
}

TEST(RegionJudge, GreyWindowMatchesTheTwoInverseThresholds)
{
    cv::Mat ramp(1, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x)
        ramp.at<uchar>(0, x) = uchar(x);
    const std::vector<std::pair<int, int>> bands = {{0, 255}, {0, 50}, {200, 255}, {100, 100}, {120, 80}};
    for (const auto &band : bands) {
        SCOPED_TRACE(testing::Message() << band.first << ".." << band.second);
        cv::Mat out;
        grayWindowMask(ramp, out, band.first, band.second);
        cv::Mat a, b, expected;
        cv::threshold(255 - ramp, a, 255 - band.first, 255, cv::THRESH_BINARY_INV);
        cv::threshold(ramp, b, band.second, 255, cv::THRESH_BINARY_INV);
        cv::bitwise_and(a, b, expected);
        EXPECT_EQ(cv::norm(out, expected, cv::NORM_INF), 0.0);
    }
}

TEST(RegionJudge, SpotWindowFromEitherByteOrder)
{
    const GreyBand band = greyBandOf(int(RegionFunction::Spot), 200, 0);
    EXPECT_EQ(band.lo, 0);
    EXPECT_EQ(band.hi, 200);
    const GreyBand other = greyBandOf(11, 0, 0x1234);
    EXPECT_EQ(other.lo, 0x34);
    EXPECT_EQ(other.hi, 255);
}

TEST(RegionJudge, DefectLimitIsNeverNgAtItsValue)
{
    SysParam s;
    s.alarmArea = 50;
    for (const int inverted : {0, 1}) {
        s.templateIsNg = inverted;
        EXPECT_TRUE(regionPasses(0, 50, 0, 0, 0, s));
        EXPECT_EQ(regionPasses(0, 49, 0, 0, 0, s), inverted == 0);
        EXPECT_EQ(regionPasses(0, 51, 0, 0, 0, s), inverted != 0);
        // Code 8 and unknown codes follow the Defect rule.
        EXPECT_EQ(regionPasses(8, 51, 0, 0, 0, s), inverted != 0);
        EXPECT_EQ(regionPasses(12, 49, 0, 0, 0, s), inverted == 0);
    }
}

} // namespace
