// Training of the detection object: aligner feature area, locator rectangle,
// centre and search window, position mask, and which template slots the
// region models learn from.
#include "test_detectrun_fixture.h"

#include "foundation/imageconvert.h"
#include "test_scenes.h"

#include <opencv2/features2d.hpp>

namespace {

using DetectTraining = DetectScene;

// Blurred noise: keypoints all over the picture.
cv::Mat blurredNoise(cv::Size size, uint64_t seed, double sigma)
{
    cv::Mat texture = testscene::noise(size, seed);
    cv::GaussianBlur(texture, texture, cv::Size(5, 5), sigma);
    return texture;
}

TEST_F(DetectTraining, FeatureAreaDefaultsToTheLowerRightOfTheImage)
{
    // 1000 x 800 without AngleCorrection regions: features only from x 250..999, y 200..799.
    makeView(1000, 800, false);
    settings->angleCorrection = 1;
    cv::Mat texture = blurredNoise(cv::Size(1000, 800), 7, 1.5);
    setTemplate(0, 0, texture);
    build();
    ImageAligner &aligner = algorithm->aligners[0];
    ASSERT_TRUE(aligner.hasReference());
    cv::detail::ImageFeatures features;
    aligner.computeFeatures(texture, features, 0);
    ASSERT_GT(features.keypoints.size(), 10u);
    const float scale = aligner.currentScale();
    for (const cv::KeyPoint &k : features.keypoints) {
        EXPECT_GE(k.pt.x / scale, 250.0f - 2.0f);
        EXPECT_GE(k.pt.y / scale, 200.0f - 2.0f);
    }
}

TEST_F(DetectTraining, AngleCorrectionRegionGivesTheFeatureArea)
{
    settings->angleCorrection = 1;
    cv::Mat texture = blurredNoise(cv::Size(kWidth, kHeight), 3, 1.2);
    setTemplate(0, 0, texture);
    addRect(0, cv::Rect(10, 10, 100, 80), RegionFunction::AngleCorrection);
    build();
    cv::detail::ImageFeatures features;
    algorithm->aligners[0].computeFeatures(texture, features, 0);
    ASSERT_FALSE(features.keypoints.empty());
    for (const cv::KeyPoint &k : features.keypoints) {
        EXPECT_LE(k.pt.x, 112.0f);
        EXPECT_LE(k.pt.y, 92.0f);
    }
}

TEST_F(DetectTraining, FailedAlignmentIsReportedWithACopyAndATexturedFrameAligns)
{
    settings->angleCorrection = 1;
    cv::Mat texture = blurredNoise(cv::Size(kWidth, kHeight), 11, 1.2);
    setTemplate(0, 0, texture);
    addRect(0, cv::Rect(0, 0, kWidth, kHeight), RegionFunction::AngleCorrection);
    build();

    frame().setTo(77); // nothing to match: reported, and a plain copy
    EXPECT_FALSE(algorithm->alignFrame(0));
    EXPECT_EQ(cv::countNonZero(image(view.alignedFrame) != 77), 0);

    cv::Mat shifted(kHeight, kWidth, CV_8UC1);
    translateImage(texture, shifted, 6, -3);
    shifted.copyTo(frame());
    EXPECT_TRUE(algorithm->alignFrame(0));
    const cv::Rect inner(30, 30, kWidth - 60, kHeight - 60);
    cv::Mat difference;
    cv::absdiff(image(view.alignedFrame)(inner), texture(inner), difference);
    EXPECT_LT(cv::mean(difference)[0], 3.0);
}

struct LocatorCase
{
    cv::Rect region;
    int maxOffset;
    cv::Point centre;
    std::array<int32_t, 4> window;
};

TEST_F(DetectTraining, LocatorCentreAndSearchWindow)
{
    makeView(1000, 800, false);
    settings->motionCorrection = 0;
    const std::vector<LocatorCase> cases = {
        {cv::Rect(100, 100, 200, 100), 50, {200, 150}, {50, 50, 300, 200}},
        {cv::Rect(10, 10, 50, 50), 20, {35, 35}, {0, 0, 80, 80}},
        {cv::Rect(900, 700, 100, 100), 40, {950, 750}, {860, 660, 140, 140}},
        // No usable region: the default rectangle x 250, y 200, 750 x 600.
        {cv::Rect(10, 10, 0, 50), 0, {625, 500}, {250, 200, 750, 600}},
    };
    cv::Mat scene(800, 1000, CV_8UC1, cv::Scalar(60));
    for (int n = 0; n < 30; ++n)
        cv::circle(scene, cv::Point(20 + 33 * n, 30 + 25 * n), 12, cv::Scalar(200), cv::FILLED);
    setTemplate(0, 0, scene);
    for (const LocatorCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.region);
        params.clearRegionList(0);
        settings->maxOffset = c.maxOffset;
        addRect(0, c.region, RegionFunction::Position);
        build();
        EXPECT_TRUE(algorithm->locators[0].isReady());
        EXPECT_EQ(algorithm->centreX[0], c.centre.x);
        EXPECT_EQ(algorithm->centreY[0], c.centre.y);
        EXPECT_EQ(algorithm->searchRect[0], c.window);
    }
}

TEST_F(DetectTraining, FirstPositionRegionGivesBothMaskAndRectangle)
{
    settings->motionCorrection = 0;
    setTemplate(0, 0, texturedScene(kWidth, kHeight));
    // A ring first: its mask is 80 x 80, and the later rectangle must not be
    // paired with it.
    auto ownedRing = std::make_unique<Circle>();
    Circle *ring = ownedRing.get();
    ring->centreX = 80;
    ring->centreY = 70;
    ring->radius = 40;
    ring->innerRadius = 10;
    ring->applyCircleRule();
    addShape(0, std::move(ownedRing), RegionFunction::Position);
    addRect(0, cv::Rect(150, 100, 120, 90), RegionFunction::Position);
    build();
    ASSERT_TRUE(algorithm->locators[0].isReady());
    EXPECT_EQ(algorithm->centreX[0], ring->x() + ring->width() / 2);
    EXPECT_EQ(algorithm->centreY[0], ring->y() + ring->height() / 2);
}

TEST_F(DetectTraining, LocatorAngleFromRotationOrMotionCorrection)
{
    setTemplate(0, 0, texturedScene(kWidth, kHeight));
    addRect(0, cv::Rect(30, 20, 130, 110), RegionFunction::Position);
    struct Case
    {
        int motion, rotation;
        bool ready;
        int mode, maxAngle;
    };
    const std::vector<Case> cases = {
        {0, 30, true, TemplateLocator::kModeRotation, 30},
        {0, 0, true, TemplateLocator::kModeTranslation, 0},
        {0, 181, true, TemplateLocator::kModeTranslation, 0},
        {-1, 30, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion << " " << c.rotation);
        settings->motionCorrection = c.motion;
        settings->rotationCorrection = c.rotation;
        build();
        EXPECT_EQ(algorithm->locators[0].isReady(), c.ready);
        if (c.ready) {
            EXPECT_EQ(algorithm->locators[0].mode, c.mode);
            EXPECT_EQ(algorithm->locators[0].maxAngle, c.maxAngle);
        }
    }
}

TEST_F(DetectTraining, IgnoreCircleOverridesTheIgnorePointImageInItsRectangle)
{
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    auto ownedCircle = std::make_unique<Circle>();
    Circle *circle = ownedCircle.get();
    circle->centreX = 100;
    circle->centreY = 100;
    circle->radius = 30;
    circle->applyCircleRule();
    const cv::Rect r(circle->x(), circle->y(), circle->width(), circle->height());
    cv::Mat ignore(kHeight, kWidth, CV_8UC1, view.ignoreMask[0].data());
    ignore(r).setTo(255);
    ignore(cv::Rect(250, 10, 5, 5)).setTo(255);
    addShape(0, std::move(ownedCircle), RegionFunction::Ignore);
    build();
    const cv::Mat &mask = algorithm->posMask[0];
    ASSERT_EQ(mask.size(), cv::Size(kWidth, kHeight));
    EXPECT_EQ(mask.at<uchar>(100, 100), 0);                // inside the circle: ignored
    EXPECT_EQ(mask.at<uchar>(r.y, r.x), 255);              // corner of its rectangle: inspected
    EXPECT_EQ(mask.at<uchar>(r.y + r.height - 1, r.x), 255);
    EXPECT_EQ(mask.at<uchar>(12, 252), 0);                 // the ignore-point image elsewhere
    EXPECT_EQ(mask.at<uchar>(200, 200), 255);
}

TEST_F(DetectTraining, ModelsLearnFromThePresentSlotsUpToTheTemplateCount)
{
    gMaxTemplates = 10;
    settings->diffMultiple = TemplateModel::kMultiTemplateMultiple; // keeps its samples
    makeView(kWidth, kHeight, false);
    cv::Mat two(kHeight, kWidth, CV_8UC1, cv::Scalar(40));
    cv::Mat five(kHeight, kWidth, CV_8UC1, cv::Scalar(70));
    setTemplate(0, 2, two);
    setTemplate(0, 5, five);
    const int defect = addRect(0, cv::Rect(10, 10, 30, 20), RegionFunction::Defect, 1, 10, 0);
    const int similar = addRect(0, cv::Rect(50, 50, 30, 20), RegionFunction::Similarity, 0, 0, 0);
    build();
    const TemplateModel &model = algorithm->models[regionSlot(0, defect)];
    ASSERT_TRUE(model.isReady());
    ASSERT_EQ(model.samples.size(), 2u);
    EXPECT_EQ(model.samples[0].at<uchar>(0, 0), 40);
    EXPECT_EQ(model.samples[1].at<uchar>(0, 0), 70);
    EXPECT_EQ(algorithm->scorers[regionSlot(0, similar)].learnedVectors.size(), 2u);
    EXPECT_DOUBLE_EQ(algorithm->templNorm[0], cv::norm(five, cv::NORM_L2));

    // A count of 1: only the first present slot.
    view.templateCount[0] = 1;
    algorithm->trainPosition(0);
    ASSERT_EQ(algorithm->models[regionSlot(0, defect)].samples.size(), 1u);
    EXPECT_EQ(algorithm->models[regionSlot(0, defect)].samples[0].at<uchar>(0, 0), 40);
    EXPECT_DOUBLE_EQ(algorithm->templNorm[0], cv::norm(two, cv::NORM_L2));

    // A count of 0 still hands the first present template over.
    view.templateCount[0] = 0;
    algorithm->trainPosition(0);
    EXPECT_EQ(algorithm->models[regionSlot(0, defect)].samples.size(), 1u);
}

TEST_F(DetectTraining, RegionsThatCannotBeLearnedStayReset)
{
    setTemplate(0, 0, cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(90)));
    const int outside = addRect(0, cv::Rect(300, 200, 40, 60), RegionFunction::Defect, 1, 10, 0);
    const int wrongMask = addRect(0, cv::Rect(10, 10, 40, 40), RegionFunction::Defect, 1, 10, 0);
    view.regionMasks[regionSlot(0, wrongMask)] = cv::Mat(5, 5, CV_8UC1, cv::Scalar(255));
    const int good = addRect(0, cv::Rect(60, 10, 40, 40), RegionFunction::Defect, 1, 10, 0);
    view.ignoreMask[0].clear(); // no ignore-point image: nothing ignored
    build();
    EXPECT_FALSE(algorithm->models[regionSlot(0, outside)].isReady());
    EXPECT_FALSE(algorithm->models[regionSlot(0, wrongMask)].isReady());
    EXPECT_TRUE(algorithm->models[regionSlot(0, good)].isReady());
    EXPECT_EQ(cv::countNonZero(algorithm->posMask[0]), kWidth * kHeight);
}

TEST_F(DetectTraining, NormStartsAtZeroAndKeepsItsValueWithoutTemplates)
{
    build();
    for (double norm : algorithm->templNorm)
        EXPECT_EQ(norm, 0.0);
    EXPECT_TRUE(algorithm->posMask[0].empty() == false);
    for (int d = 0; d < kDetectPositions; ++d)
        EXPECT_EQ(algorithm->searchRect[d], (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(DetectTraining, ColourTemplatesAreLearnedThroughTheChannelConversion)
{
    makeView(kWidth, kHeight, true);
    settings->angleCorrection = 1; // a colour camera never aligns nor locates
    settings->motionCorrection = 0;
    settings->diffMultiple = TemplateModel::kMultiTemplateMultiple; // keeps its samples
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        gColorConvertMode = mode;
        params.clearRegionList(0);
        cv::Mat colour(kHeight, kWidth, CV_8UC4, cv::Scalar(0, 0, 255, 0)); // pure in byte 2
        setTemplate(0, 0, colour);
        const int i = addRect(0, cv::Rect(10, 10, 20, 20), RegionFunction::Defect, 1, 10, 0);
        build();
        std::vector<uint8_t> expected(size_t(kWidth) * kHeight);
        if (mode)
            rgb32ToGray(expected.data(), reinterpret_cast<const uint32_t *>(colour.data), kWidth, kHeight);
        else
            rgb32ToHue(expected.data(), reinterpret_cast<const uint32_t *>(colour.data), kWidth, kHeight);
        ASSERT_TRUE(algorithm->models[regionSlot(0, i)].isReady());
        ASSERT_EQ(algorithm->models[regionSlot(0, i)].samples.size(), 1u);
        EXPECT_EQ(algorithm->models[regionSlot(0, i)].samples[0].at<uchar>(0, 0), expected[0]);
        EXPECT_EQ(view.channelFrame, expected);
        EXPECT_FALSE(algorithm->aligners[0].hasReference());
        EXPECT_FALSE(algorithm->locators[0].isReady());
    }
}

} // namespace
