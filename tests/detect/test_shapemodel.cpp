#include "detect/shapemodel.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

cv::Mat texturedTemplate(cv::Size size)
{
    cv::Mat img(size, CV_8UC1, cv::Scalar(60));
    cv::rectangle(img, cv::Rect(size.width / 5, size.height / 5, size.width / 2, size.height / 2), cv::Scalar(200),
                  cv::FILLED);
    cv::circle(img, cv::Point(size.width * 3 / 4, size.height * 3 / 4), std::min(size.width, size.height) / 8,
               cv::Scalar(20), cv::FILLED);
    return img;
}

} // namespace

TEST(ShapeModel, LevelCountFollowsTheSmallerSide)
{
    const struct
    {
        cv::Size size;
        int levels;
    } cases[] = {{{29, 100}, 1}, {{30, 100}, 2}, {{60, 61}, 3}, {{240, 500}, 5}, {{100, 29}, 1}, {{2, 2}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        cv::Mat templ = texturedTemplate(c.size);
        ShapeModel model;
        ASSERT_TRUE(model.build(templ, cv::Mat()));
        EXPECT_EQ(model.levelCount, c.levels);
        EXPECT_EQ(shapeLevelCount(std::min(c.size.width, c.size.height)), c.levels);
    }
}

TEST(ShapeModel, LevelsHalveWithIntegerDivision)
{
    cv::Mat templ = texturedTemplate({101, 75});
    ShapeModel model;
    ASSERT_TRUE(model.build(templ, cv::Mat()));
    ASSERT_EQ(model.levelCount, 3);
    EXPECT_EQ(model.levelWidth, (std::vector<int32_t>{101, 50, 25}));
    EXPECT_EQ(model.levelHeight, (std::vector<int32_t>{75, 37, 18}));
}

TEST(ShapeModel, PointsAreRowMajorOffsetsFromTheCentreWithUnitGradients)
{
    cv::Mat templ = texturedTemplate({101, 75});
    ShapeModel model;
    ASSERT_TRUE(model.build(templ, cv::Mat()));
    for (int level = 0; level < model.levelCount; ++level) {
        SCOPED_TRACE(level);
        const size_t n = size_t(model.pointCount[size_t(level)]);
        ASSERT_GT(n, 0u);
        ASSERT_EQ(model.pointX[size_t(level)].size(), n);
        const float halfW = float(model.levelWidth[size_t(level)]) * 0.5f;
        for (size_t k = 0; k < n; ++k) {
            const float x = model.pointX[size_t(level)][k];
            const float y = model.pointY[size_t(level)][k];
            EXPECT_EQ(x + halfW, std::floor(x + halfW)); // column - width * 0.5
            if (k > 0) {
                const float px = model.pointX[size_t(level)][k - 1];
                const float py = model.pointY[size_t(level)][k - 1];
                EXPECT_TRUE(y > py || (y == py && x > px));
            }
            const float gx = model.gradientX[size_t(level)][k];
            const float gy = model.gradientY[size_t(level)][k];
            EXPECT_NEAR(gx * gx + gy * gy, 1.0f, 1e-5f);
        }
    }
}

TEST(ShapeModel, OneLevelUsesHysteresisEdgesAndTheMaskLimitsPoints)
{
    cv::Mat templ = texturedTemplate({28, 28});
    cv::Mat filtered;
    cv::medianBlur(templ, filtered, 3);
    cv::Mat edges;
    hysteresisEdges(filtered, edges, 50.0f, 25.0f);
    ShapeModel model;
    cv::Mat copy = templ.clone();
    ASSERT_TRUE(model.build(copy, cv::Mat()));
    ASSERT_EQ(model.levelCount, 1);
    EXPECT_EQ(model.pointCount[0], cv::countNonZero(edges));

    cv::Mat mask(templ.size(), CV_8UC1, cv::Scalar(0));
    mask.colRange(0, 14).setTo(255);
    copy = templ.clone();
    ASSERT_TRUE(model.build(copy, mask));
    EXPECT_EQ(model.pointCount[0], cv::countNonZero(edges & mask));
    for (float x : model.pointX[0])
        EXPECT_LT(x, 0.0f);
}

namespace {

// A 64 x 64 template (three levels) with a diamond: only diagonal edges, where
// the L1 norm |gx| + |gy| is about 1.4 times the L2 norm. A faint vertical
// step (Sobel magnitude 20) shows only once h has been lowered that far.
cv::Mat diamondTemplate(int contrast, int radius, bool faintStep = false)
{
    cv::Mat img(64, 64, CV_8UC1, cv::Scalar(60));
    if (faintStep)
        img.colRange(54, 64).setTo(65);
    const std::vector<cv::Point> corners = {{32, 32 - radius}, {32 + radius, 32}, {32, 32 + radius}, {32 - radius, 32}};
    cv::fillConvexPoly(img, corners, cv::Scalar(60 + contrast));
    return img;
}

struct CannyRun
{
    int firstCount = 0;
    int finalCount = 0;
    float finalHigh = 0.0f;
};

// Level 0 of a three-level model: thresholds (2h / 3, h) from h = 200, lowered
// by 0.8 only when the first pass finds under 30 pixels, until I = 0.015 x
// width x height pixels are found or h is no longer above 10.
CannyRun levelZeroCanny(const cv::Mat &filtered, bool l2)
{
    CannyRun run;
    cv::Mat edges;
    float h = 200.0f;
    cv::Canny(filtered, edges, double((h + h) / 3.0f), double(h), 3, l2);
    run.firstCount = run.finalCount = cv::countNonZero(edges);
    const float required = 0.015f * float(filtered.total());
    if (run.firstCount < 30)
        while (required > float(run.finalCount) && h > 10.0f) {
            h = h * 0.8f;
            cv::Canny(filtered, edges, double((h + h) / 3.0f), double(h), 3, l2);
            run.finalCount = cv::countNonZero(edges);
        }
    run.finalHigh = h;
    return run;
}

} // namespace

TEST(ShapeModel, FinerLevelsUseL1CannyLoweredOnlyForSparseLevels)
{
    const struct
    {
        const char *name;
        int contrast, radius;
        bool faintStep;
    } cases[] = {
        // With the L2 norm the first pass finds nothing and the faint step joins.
        {"first pass of 30 or more stands though below the required count", 40, 8, true},
        {"sparse level lowered until h is no longer above 10", 20, 8, false},
        {"sparse level lowered until the required count is reached", 20, 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat templ = diamondTemplate(c.contrast, c.radius, c.faintStep);
        cv::Mat filtered;
        cv::medianBlur(templ, filtered, 3);
        const CannyRun l1 = levelZeroCanny(filtered, false);
        if (c.faintStep) {
            ASSERT_NE(levelZeroCanny(filtered, true).finalCount, l1.finalCount);
        }
        ShapeModel model;
        ASSERT_TRUE(model.build(templ, cv::Mat()));
        ASSERT_EQ(model.levelCount, 3);
        EXPECT_EQ(model.pointCount[0], l1.finalCount);
        EXPECT_GT(model.pointCount[0], 0);
    }
    // The three cases do cover the three ways out of the loop.
    cv::Mat filtered;
    cv::medianBlur(diamondTemplate(40, 8, true), filtered, 3);
    CannyRun run = levelZeroCanny(filtered, false);
    EXPECT_GE(run.firstCount, 30);
    EXPECT_LT(run.firstCount, 0.015 * 64 * 64);
    EXPECT_EQ(run.finalHigh, 200.0f);
    cv::medianBlur(diamondTemplate(20, 8), filtered, 3);
    run = levelZeroCanny(filtered, false);
    EXPECT_LT(run.firstCount, 30);
    EXPECT_LE(run.finalHigh, 10.0f);
    cv::medianBlur(diamondTemplate(20, 10), filtered, 3);
    run = levelZeroCanny(filtered, false);
    EXPECT_LT(run.firstCount, 30);
    EXPECT_GT(run.finalHigh, 10.0f);
    EXPECT_GE(run.finalCount, 0.015 * 64 * 64);
}

TEST(ShapeModel, UniformTemplateHasNoPointsAndTinyTemplatesAreRefused)
{
    cv::Mat uniform(80, 80, CV_8UC1, cv::Scalar(128));
    ShapeModel model;
    ASSERT_TRUE(model.build(uniform, cv::Mat()));
    for (int level = 0; level < model.levelCount; ++level)
        EXPECT_EQ(model.pointCount[size_t(level)], 0);

    for (cv::Size size : {cv::Size(1, 40), cv::Size(40, 1), cv::Size(0, 0)}) {
        SCOPED_TRACE(size);
        cv::Mat tiny(size, CV_8UC1, cv::Scalar(9));
        EXPECT_FALSE(model.build(tiny, cv::Mat()));
        EXPECT_TRUE(model.empty());
    }
    cv::Mat templ = texturedTemplate({40, 40});
    EXPECT_FALSE(model.build(templ, cv::Mat(39, 40, CV_8UC1, cv::Scalar(255))));
    EXPECT_TRUE(model.empty());
}

TEST(ShapeModel, HalfSizeMeanTruncates)
{
    cv::Mat src = (cv::Mat_<uchar>(2, 2) << 1, 2, 3, 5);
    cv::Mat dst;
    halfSizeMean(src, dst);
    ASSERT_EQ(dst.size(), cv::Size(1, 1));
    EXPECT_EQ(dst.at<uchar>(0, 0), 2); // 11 * 0.25 = 2.75

    // Wide enough for the vector path, odd sizes drop the last row and column.
    cv::Mat big(7, 69, CV_8UC1);
    cv::randu(big, 0, 256);
    halfSizeMean(big, dst);
    ASSERT_EQ(dst.size(), cv::Size(34, 3));
    for (int y = 0; y < dst.rows; ++y)
        for (int x = 0; x < dst.cols; ++x) {
            const int sum = big.at<uchar>(2 * y, 2 * x) + big.at<uchar>(2 * y, 2 * x + 1) +
                            big.at<uchar>(2 * y + 1, 2 * x) + big.at<uchar>(2 * y + 1, 2 * x + 1);
            ASSERT_EQ(dst.at<uchar>(y, x), sum / 4) << x << "," << y;
        }
}

TEST(ShapeModel, GradientOfAVerticalStepWithMirroredBorder)
{
    cv::Mat img(6, 40, CV_8UC1, cv::Scalar(10));
    img.colRange(20, 40).setTo(90);
    cv::Mat ux, uy, mag;
    gradientImages(img, ux, uy, mag);
    for (int r = 0; r < img.rows; ++r) {
        SCOPED_TRACE(r);
        for (int c = 0; c < img.cols; ++c) {
            EXPECT_EQ(uy.at<float>(r, c), 0.0f);
            const bool nextToStep = c == 19 || c == 20;
            EXPECT_EQ(ux.at<float>(r, c), nextToStep ? 1.0f : 0.0f) << c;
            EXPECT_EQ(mag.at<float>(r, c), nextToStep ? 320.0f : 0.0f) << c;
        }
    }
    // A diagonal texture: border columns have gx 0, border rows gy 0, corners nothing.
    cv::Mat tex(9, 37, CV_8UC1);
    cv::randu(tex, 0, 256);
    gradientImages(tex, ux, uy, mag);
    for (int r = 0; r < tex.rows; ++r) {
        EXPECT_EQ(ux.at<float>(r, 0), 0.0f);
        EXPECT_EQ(ux.at<float>(r, tex.cols - 1), 0.0f);
    }
    for (int c = 0; c < tex.cols; ++c) {
        EXPECT_EQ(uy.at<float>(0, c), 0.0f);
        EXPECT_EQ(uy.at<float>(tex.rows - 1, c), 0.0f);
    }
    for (cv::Point p : {cv::Point(0, 0), cv::Point(36, 0), cv::Point(0, 8), cv::Point(36, 8)})
        EXPECT_EQ(mag.at<float>(p), 0.0f);
    // The vector interior and the scalar border compute the same numbers.
    for (int r = 1; r < tex.rows - 1; ++r)
        for (int c = 1; c < tex.cols - 1; ++c) {
            const auto at = [&](int y, int x) { return int(tex.at<uchar>(y, x)); };
            const float gx = float((at(r - 1, c + 1) + 2 * at(r, c + 1) + at(r + 1, c + 1)) -
                                   (at(r - 1, c - 1) + 2 * at(r, c - 1) + at(r + 1, c - 1)));
            const float gy = float((at(r + 1, c - 1) + 2 * at(r + 1, c) + at(r + 1, c + 1)) -
                                   (at(r - 1, c - 1) + 2 * at(r - 1, c) + at(r - 1, c + 1)));
            const float m = std::sqrt(gx * gx + gy * gy);
            if (m == 0.0f)
                continue;
            ASSERT_EQ(ux.at<float>(r, c), (1.0f / m) * gx);
            ASSERT_EQ(uy.at<float>(r, c), (1.0f / m) * gy);
        }
}

TEST(ShapeModel, DirectionSectorsIncludeTheirUpperBorder)
{
    const struct
    {
        float angle;
        int code;
    } cases[] = {{0.0f, 0},     {22.5f, 0},    {22.6f, 45},   {67.5f, 45},  {67.6f, 90},  {112.5f, 90},
                 {112.6f, 135}, {157.4f, 135}, {157.5f, 0},   {202.5f, 0},  {202.6f, 45}, {247.5f, 45},
                 {292.5f, 90},  {292.6f, 135}, {337.4f, 135}, {337.5f, 0},  {359.9f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(edgeDirectionCode(c.angle), c.code);
    }
}

TEST(ShapeModel, WeakEdgesSurviveOnlyNextToStrongOnes)
{
    cv::Mat marks(8, 12, CV_8UC1, cv::Scalar(0));
    marks.at<uchar>(2, 2) = 255;                  // strong
    marks.at<uchar>(3, 3) = 128;                  // weak, diagonal to the strong pixel
    marks.at<uchar>(4, 4) = 128;                  // weak, chained to it
    marks.at<uchar>(2, 8) = 128;                  // weak segment far from any strong pixel
    marks.at<uchar>(3, 8) = 128;
    linkWeakEdges(marks);
    EXPECT_EQ(marks.at<uchar>(3, 3), 255);
    EXPECT_EQ(marks.at<uchar>(4, 4), 255);
    EXPECT_EQ(marks.at<uchar>(2, 8), 0);
    EXPECT_EQ(marks.at<uchar>(3, 8), 0);
    EXPECT_EQ(cv::countNonZero(marks), 3);
}

TEST(ShapeModel, HysteresisEdgesThinAStepToOneLine)
{
    cv::Mat img(20, 20, CV_8UC1, cv::Scalar(20));
    img.colRange(10, 20).setTo(200);
    cv::Mat edges;
    hysteresisEdges(img, edges, 50.0f, 25.0f);
    // Sobel magnitude is equal on columns 9 and 10: neither is strictly above
    // the other, so a perfect step leaves nothing; a ramp leaves its middle.
    EXPECT_EQ(cv::countNonZero(edges), 0);
    img.col(10).setTo(110);
    hysteresisEdges(img, edges, 50.0f, 25.0f);
    EXPECT_EQ(cv::countNonZero(edges.col(10)), 18); // interior rows only
    EXPECT_EQ(cv::countNonZero(edges), 18);
}
