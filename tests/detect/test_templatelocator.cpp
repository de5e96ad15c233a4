#include "detect/templatelocator.h"

#include "test_shapesearch_scene.h"

#include <gtest/gtest.h>

namespace {

const cv::Size kFrame(640, 480);
const cv::Point kCentre(300, 240);
const cv::Rect kRect(kCentre.x - 128, kCentre.y - 104, 256, 208); // centre (300, 240)

cv::Mat partFrame(cv::Point shift, double degrees, bool withPart = true)
{
    return scene::frame(kFrame, cv::Point2d(kCentre + shift), degrees, withPart, 2.0);
}

} // namespace

TEST(TemplateLocator, SetupChoosesTheMode)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    TemplateLocator locator;
    EXPECT_FALSE(locator.isReady());
    EXPECT_TRUE(locator.setupFromRegion(reference, kRect, cv::Mat(), 0));
    EXPECT_TRUE(locator.isReady());
    EXPECT_EQ(locator.mode, TemplateLocator::kModeTranslation);
    EXPECT_EQ(cv::Point(locator.centreX, locator.centreY), kCentre);
    EXPECT_TRUE(locator.setupFromRegion(reference, kRect, cv::Mat(), 10));
    EXPECT_EQ(locator.mode, TemplateLocator::kModeRotation);
    EXPECT_FALSE(locator.setupFromRegion(reference, kRect, cv::Mat(), -1));
    EXPECT_FALSE(locator.isReady());
    int dx = 1, dy = 1;
    double angle = 1;
    EXPECT_FALSE(locator.locate(reference, &dx, &dy, &angle));
}

TEST(TemplateLocator, SetupKeepsTheCallersImages)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const cv::Mat before = reference.clone();
    const cv::Mat mask(kRect.size(), CV_8UC1, cv::Scalar(255));
    TemplateLocator locator;
    ASSERT_TRUE(locator.setup(reference(kRect), mask, kCentre.x, kCentre.y, 5));
    EXPECT_EQ(cv::norm(reference, before, cv::NORM_INF), 0.0);
}

TEST(TemplateLocator, ShiftsComeBackAsOffsetsThatUndoThem)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    // An even and an odd rectangle, both centred on the part, with and
    // without the rotation search: an unturned target comes back at 0
    // degrees (within the finest angle step) and the exact shift either way.
    const cv::Rect oddRect(kCentre.x - 127, kCentre.y - 103, 255, 207);
    const struct
    {
        cv::Rect rect;
        int maxAngle;
    } setups[] = {{kRect, 0}, {kRect, 10}, {oddRect, 0}, {oddRect, 10}};
    for (const auto &setup : setups) {
        TemplateLocator locator;
        ASSERT_TRUE(locator.setupFromRegion(reference, setup.rect, cv::Mat(), setup.maxAngle));
        ASSERT_EQ(cv::Point(locator.centreX, locator.centreY), kCentre);
        for (cv::Point shift : {cv::Point(7, 3), cv::Point(-12, 5), cv::Point(0, 0)}) {
            SCOPED_TRACE(testing::Message() << setup.rect << " max angle " << setup.maxAngle << " shift " << shift);
            const cv::Mat frame = partFrame(shift, 0.0);
            int dx = 0, dy = 0;
            double angle = 1;
            ASSERT_TRUE(locator.locate(frame, &dx, &dy, &angle));
            EXPECT_EQ(cv::Point(dx, dy), -shift);
            EXPECT_NEAR(angle, 0.0, setup.maxAngle ? 0.1 + 1e-4 : 0.0);
            cv::Mat back(frame.size(), CV_8UC1);
            ASSERT_TRUE(translateImage(frame, back, dx, dy));
            EXPECT_LE(cv::norm(back(setup.rect), reference(setup.rect), cv::NORM_INF), 0.0);
        }
    }
}

TEST(TemplateLocator, OffsetsMixTheSetUpCentreAndTheSearchImage)
{
    // A small part found with its centre at (40, 25) of the search image, the
    // centre set up as (52, 30): dx = 12, dy = 5.
    const cv::Mat img = scene::frame({200, 150}, {40, 25}, 0.0, true, 0.4);
    TemplateLocator locator;
    ASSERT_TRUE(locator.setup(img(cv::Rect(8, 1, 64, 48)), cv::Mat(), 52, 30, 0));
    int dx = 0, dy = 0;
    double angle = 1;
    ASSERT_TRUE(locator.locate(img, &dx, &dy, &angle));
    EXPECT_EQ(cv::Point(dx, dy), cv::Point(12, 5));
    EXPECT_EQ(angle, 0.0);
}

TEST(TemplateLocator, TurnsAreClockwisePositiveAndShiftRotateUndoesThem)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const cv::Rect oddRect(kCentre.x - 127, kCentre.y - 103, 255, 207);
    for (const cv::Rect &rect : {kRect, oddRect}) {
        TemplateLocator locator;
        ASSERT_TRUE(locator.setupFromRegion(reference, rect, cv::Mat(), 10));
        const cv::Point shift(-9, 6);
        for (double degrees : {-5.0, 2.3, 9.9}) {
            SCOPED_TRACE(testing::Message() << rect << " turned " << degrees << " clockwise");
            const cv::Mat frame = partFrame(shift, degrees);
            int dx = 0, dy = 0;
            double angle = 0;
            ASSERT_TRUE(locator.locate(frame, &dx, &dy, &angle));
            EXPECT_NEAR(angle, degrees, 0.2);
            EXPECT_NEAR(dx, -shift.x, 1);
            EXPECT_NEAR(dy, -shift.y, 1);
            cv::Mat corrected;
            ASSERT_TRUE(shiftRotateImage(frame, corrected, {dx, dy}, kCentre, angle));
            // Turning back by the reported angle fits the reference better than
            // not turning or turning the other way.
            auto misfit = [&](double turn) {
                cv::Mat corrected, diff;
                EXPECT_TRUE(shiftRotateImage(frame, corrected, {dx, dy}, kCentre, turn));
                cv::absdiff(corrected(kRect), reference(kRect), diff);
                return cv::mean(diff)[0];
            };
            const double fit = misfit(angle);
            EXPECT_LT(fit, 1.5);
            EXPECT_LT(fit, 0.7 * misfit(0.0));
            EXPECT_LT(fit, 0.7 * misfit(-angle));
        }
    }
}

TEST(TemplateLocator, InvertedUniformOrAbsentTargetIsNotFound)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const cv::Mat inverted = 255 - partFrame({5, -4}, 0.0);
    const cv::Mat uniform(kFrame, CV_8UC1, cv::Scalar(90));
    const cv::Mat absent = partFrame({0, 0}, 0.0, false);
    for (int maxAngle : {0, 10}) {
        TemplateLocator locator;
        ASSERT_TRUE(locator.setupFromRegion(reference, kRect, cv::Mat(), maxAngle));
        const std::pair<const char *, const cv::Mat *> cases[] = {
            {"inverted", &inverted}, {"uniform", &uniform}, {"absent", &absent}};
        for (const auto &[name, img] : cases) {
            SCOPED_TRACE(testing::Message() << "max angle " << maxAngle << " " << name);
            int dx = 0, dy = 0;
            double angle = 1;
            EXPECT_FALSE(locator.locate(*img, &dx, &dy, &angle));
            // The found centre counts as (0, 0).
            EXPECT_EQ(cv::Point(dx, dy), kCentre);
            EXPECT_EQ(angle, 0.0);
        }
    }
}

TEST(TemplateLocator, MismatchedRegionsAndSmallInputsFailCleanly)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    TemplateLocator locator;
    // Mask of another region's size than the rectangle.
    EXPECT_FALSE(locator.setupFromRegion(reference, kRect, cv::Mat(100, 80, CV_8UC1, cv::Scalar(255)), 0));
    EXPECT_FALSE(locator.isReady());
    EXPECT_FALSE(locator.setup(reference(kRect), cv::Mat(100, 80, CV_8UC1, cv::Scalar(255)), 0, 0, 0));
    // Rectangles outside the frame or empty; a template under 2 pixels.
    EXPECT_FALSE(locator.setupFromRegion(reference, cv::Rect(600, 400, 100, 100), cv::Mat(), 0));
    EXPECT_FALSE(locator.setupFromRegion(reference, cv::Rect(10, 10, 0, 20), cv::Mat(), 0));
    EXPECT_FALSE(locator.setupFromRegion(reference, cv::Rect(10, 10, 1, 20), cv::Mat(), 0));
    EXPECT_FALSE(locator.isReady());
    // A search window smaller than the template.
    ASSERT_TRUE(locator.setupFromRegion(reference, kRect, cv::Mat(kRect.size(), CV_8UC1, cv::Scalar(255)), 0));
    int dx = 0, dy = 0;
    double angle = 0;
    EXPECT_FALSE(locator.locate(reference(cv::Rect(0, 0, 255, 400)).clone(), &dx, &dy, &angle));
    EXPECT_EQ(cv::Point(dx, dy), kCentre);
    // A window that is not continuous in memory is searched all the same.
    EXPECT_TRUE(locator.locate(reference(cv::Rect(20, 20, 600, 440)), &dx, &dy, &angle));
    EXPECT_EQ(cv::Point(dx, dy), cv::Point(20, 20));
}

TEST(TranslateImage, MovesAndZeroFills)
{
    cv::Mat src(6, 10, CV_8UC1);
    cv::randu(src, 1, 256);
    cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(7));
    const struct
    {
        int dx, dy;
    } cases[] = {{5, 0}, {-3, 2}, {0, -6}, {10, 0}, {-1000000, 3}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        ASSERT_TRUE(translateImage(src, dst, c.dx, c.dy));
        for (int r = 0; r < src.rows; ++r)
            for (int col = 0; col < src.cols; ++col) {
                const long long sr = (long long)r - c.dy, sc = (long long)col - c.dx;
                const int expected = (sr >= 0 && sr < src.rows && sc >= 0 && sc < src.cols)
                                         ? src.at<uchar>(int(sr), int(sc))
                                         : 0;
                ASSERT_EQ(dst.at<uchar>(r, col), expected) << r << "," << col;
            }
    }
    cv::Mat other(5, 10, CV_8UC1);
    EXPECT_FALSE(translateImage(src, other, 1, 1));
    // In place works too.
    cv::Mat same = src.clone();
    ASSERT_TRUE(translateImage(same, same, 2, 0));
    EXPECT_EQ(same.at<uchar>(0, 2), src.at<uchar>(0, 0));
}

TEST(ShiftRotateImage, ZeroShiftAndAngleReproduceTheSource)
{
    cv::Mat src(37, 53, CV_8UC1);
    cv::randu(src, 0, 256);
    cv::Mat dst;
    ASSERT_TRUE(shiftRotateImage(src, dst, {0, 0}, {26, 18}, 0.0));
    EXPECT_EQ(cv::norm(src, dst, cv::NORM_INF), 0.0);
    // A shift alone is a translation that keeps what a plain one would lose.
    ASSERT_TRUE(shiftRotateImage(src, dst, {4, -3}, {26, 18}, 0.0));
    cv::Mat moved(src.size(), CV_8UC1);
    translateImage(src, moved, 4, -3);
    EXPECT_EQ(cv::norm(moved, dst, cv::NORM_INF), 0.0);
}
