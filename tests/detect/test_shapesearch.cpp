#include "detect/shapesearch.h"

#include "test_shapesearch_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace {

const cv::Size kFrame(640, 480);
const cv::Point kCentre(300, 240);
const cv::Size kTemplate(256, 208);

// The part (about 240 x 200 pixels) moved by shift and turned by degrees.
cv::Mat partFrame(cv::Point shift, double degrees, bool withPart = true)
{
    return scene::frame(kFrame, cv::Point2d(kCentre + shift), degrees, withPart, 2.0);
}

// The template of templSize centred at kCentre + offset of the reference.
ShapeModel modelOf(const cv::Mat &reference, cv::Size templSize, cv::Point offset = cv::Point())
{
    const cv::Point centre = kCentre + offset;
    const cv::Rect rect(centre.x - templSize.width / 2, centre.y - templSize.height / 2, templSize.width,
                        templSize.height);
    cv::Mat templ = reference(rect).clone();
    ShapeModel model;
    EXPECT_TRUE(model.build(templ, cv::Mat()));
    return model;
}

ShapeSearchParams rotationParams(float range)
{
    ShapeSearchParams p;
    p.angleFrom = -range;
    p.angleTo = range;
    return p;
}

const ShapeSearchOptions kReference{false, true, true};
const ShapeSearchOptions kReferenceUnpruned{false, true, false};
const ShapeSearchOptions kSerial{false, false, true};
const ShapeSearchOptions kParallel{true, false, true};
// The fast loops forced to each vector width; 256 runs only on a CPU with AVX2.
const ShapeSearchOptions kSerial128{false, false, true, 128};
const ShapeSearchOptions kParallel128{true, false, true, 128};
const ShapeSearchOptions kSerial256{false, false, true, 256};
const ShapeSearchOptions kParallel256{true, false, true, 256};

} // namespace

TEST(ShapeSearch, TranslationFindsExactShifts)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    for (cv::Size templSize : {kTemplate, cv::Size(127, 103)}) {
        const ShapeModel model = modelOf(reference, templSize);
        for (cv::Point shift : {cv::Point(7, 3), cv::Point(-12, 5), cv::Point(0, 0)}) {
            SCOPED_TRACE(testing::Message() << templSize << " shift " << shift);
            const cv::Mat img = partFrame(shift, 0.0);
            ShapeMatch match;
            ASSERT_TRUE(model.search(img, ShapeSearchParams(), false, &match));
            EXPECT_EQ(match.position, cv::Point2f(kCentre + shift));
            EXPECT_EQ(match.angle, 0.0f);
            EXPECT_GT(match.score, 0.8f);
        }
    }
}

TEST(ShapeSearch, RotationFindsTurnWithinTolerance)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    // Even and odd sizes: 255 x 207 is odd on the finest level, 300 x 250
    // only on coarser ones (150 x 125, 75 x 62), so the turned model must keep
    // its centre on odd levels wherever they lie.
    for (cv::Size templSize : {kTemplate, cv::Size(255, 207), cv::Size(300, 250)}) {
        const ShapeModel model = modelOf(reference, templSize);
        for (cv::Point shift : {cv::Point(-9, 6), cv::Point(7, 3)})
            for (double degrees : {-5.0, 0.0, 2.3, 9.9}) {
                SCOPED_TRACE(testing::Message() << templSize << " shift " << shift << " turned " << degrees);
                const cv::Mat img = partFrame(shift, degrees);
                ShapeMatch match;
                ASSERT_TRUE(model.search(img, rotationParams(10.0f), true, &match));
                EXPECT_NEAR(match.angle, degrees, 0.2);
                EXPECT_NEAR(match.position.x, kCentre.x + shift.x, 1.0);
                EXPECT_NEAR(match.position.y, kCentre.y + shift.y, 1.0);
                if (degrees == 0.0) {
                    // Within one step of the finest level.
                    EXPECT_NEAR(match.angle, 0.0, 0.1 + 1e-4);
                    EXPECT_EQ(match.position, cv::Point2f(kCentre + shift));
                }
            }
    }
}

TEST(ShapeSearch, TurnedModelAtZeroDegreesIsThePlainModel)
{
    // Whatever the parity of a level, the model turned by 0 degrees puts
    // every point where the plain search puts it: round(x + offset) for a
    // candidate x inside the image is x + floor(offset + 0.5).
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    for (cv::Size templSize : {kTemplate, cv::Size(255, 207), cv::Size(300, 250), cv::Size(127, 104)}) {
        const ShapeModel model = modelOf(reference, templSize);
        for (int level = 0; level < model.levelCount; ++level) {
            SCOPED_TRACE(testing::Message() << templSize << " level " << level << " of "
                                            << model.levelWidth[size_t(level)] << " x "
                                            << model.levelHeight[size_t(level)]);
            const RotatedPoints rp = rotateShapeLevel(model, level, 0.0f);
            const size_t n = size_t(model.pointCount[size_t(level)]);
            ASSERT_EQ(rp.offsetX.size(), n);
            int mismatches = 0;
            for (size_t k = 0; k < n; ++k) {
                mismatches += rp.offsetX[k] != int(std::floor(model.pointX[size_t(level)][k] + 0.5f));
                mismatches += rp.offsetY[k] != int(std::floor(model.pointY[size_t(level)][k] + 0.5f));
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(ShapeSearch, InvertedUniformOrAbsentTargetIsNotFound)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const ShapeModel model = modelOf(reference, kTemplate);
    cv::Mat inverted = 255 - partFrame({5, -4}, 0.0);
    const cv::Mat uniform(kFrame, CV_8UC1, cv::Scalar(128));
    const cv::Mat absent = partFrame({0, 0}, 0.0, false);
    const struct
    {
        const char *name;
        const cv::Mat &img;
    } cases[] = {{"inverted", inverted}, {"uniform", uniform}, {"absent", absent}};
    for (const auto &c : cases)
        for (bool rotate : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (rotate ? " with rotation" : ""));
            ShapeMatch match;
            EXPECT_FALSE(model.search(c.img, rotationParams(10.0f), rotate, &match));
            EXPECT_LT(match.score, 0.1f);
            EXPECT_EQ(match.position, cv::Point2f(0, 0));
            EXPECT_EQ(match.angle, 0.0f);
        }
}

TEST(ShapeSearch, FastSerialParallelAndPlainLoopsAgree)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const struct
    {
        cv::Point shift;
        double degrees;
        cv::Size templ;
        cv::Point templOffset;
    } scenes[] = {{{0, 0}, 0.0, {256, 208}, {}},
                  {{13, -7}, 3.3, {255, 207}, {}},
                  {{5, -3}, 0.0, {255, 207}, {}},
                  {{-40, 30}, -8.6, {256, 208}, {}},
                  {{25, 45}, 6.1, {180, 150}, {}},
                  // A large template with the part well off its centre, as
                  // with the default rectangle.
                  {{21, -12}, 3.7, {400, 300}, {100, 60}}};
    if (!shapeSearchHasAvx2())
        std::cout << "[ NOTE     ] this CPU has no AVX2: the 256-bit loops were not exercised\n";
    for (const auto &s : scenes) {
        const ShapeModel model = modelOf(reference, s.templ, s.templOffset);
        cv::Mat img = partFrame(s.shift, s.degrees);
        cv::Mat noise(img.size(), CV_8UC1);
        cv::randu(noise, 0, 6);
        img += noise;
        for (bool rotate : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.shift << " " << s.degrees << (rotate ? " rotation" : " translation"));
            const ShapeSearchParams params = rotationParams(10.0f);
            ShapeMatch ref;
            ASSERT_TRUE(model.search(img, params, rotate, &ref, kReference));
            const struct
            {
                const char *name;
                ShapeSearchOptions options;
            } variants[] = {{"plain unpruned", kReferenceUnpruned}, {"serial", kSerial},
                            {"parallel", kParallel},            {"serial 128", kSerial128},
                            {"parallel 128", kParallel128},      {"serial 256", kSerial256},
                            {"parallel 256", kParallel256}};
            for (const auto &v : variants) {
                SCOPED_TRACE(v.name);
                ShapeMatch m;
                ASSERT_TRUE(model.search(img, params, rotate, &m, v.options));
                EXPECT_EQ(m.position, ref.position);
                EXPECT_EQ(m.angle, ref.angle);
                EXPECT_EQ(m.score, ref.score);
            }
        }
    }
}

TEST(ShapeSearch, PreparedAnglesGiveTheSameResult)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    ShapeModel model = modelOf(reference, kTemplate);
    const cv::Mat img = partFrame(cv::Point(4, 9), -3.7);
    ShapeMatch plain, prepared;
    ASSERT_TRUE(model.search(img, rotationParams(10.0f), true, &plain));
    model.prepareAngles(rotationParams(10.0f));
    EXPECT_EQ(model.preparedAngles().size(), 26u); // four levels: the coarsest steps by 0.8
    ASSERT_TRUE(model.search(img, rotationParams(10.0f), true, &prepared));
    EXPECT_EQ(prepared.position, plain.position);
    EXPECT_EQ(prepared.angle, plain.angle);
    EXPECT_EQ(prepared.score, plain.score);
}

TEST(ShapeSearch, ZeroAngleRangeStillRefinesAroundZero)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const ShapeModel model = modelOf(reference, kTemplate);
    const cv::Mat img = partFrame(cv::Point(3, 2), 0.3);
    ShapeMatch match;
    ASSERT_TRUE(model.search(img, rotationParams(0.0f), true, &match));
    EXPECT_NEAR(match.angle, 0.3, 0.2);
    EXPECT_NEAR(match.position.x, kCentre.x + 3, 1.0);
    EXPECT_NEAR(match.position.y, kCentre.y + 2, 1.0);
}

TEST(ShapeSearch, AngleListsFollowTheLevelSteps)
{
    // Three levels, step 0.1, range +-10: the coarsest level steps by 0.4.
    const std::vector<float> coarse = shapeSearchAngles(-10.0f, 10.0f, 0.4f);
    ASSERT_EQ(coarse.size(), 51u);
    EXPECT_FLOAT_EQ(coarse.front(), -10.0f);
    EXPECT_NEAR(coarse.back(), 10.0f, 1e-4);
    EXPECT_NEAR(coarse[1] - coarse[0], 0.4f, 1e-6);
    // Finer levels: +-2 steps of the level above in steps of this level.
    for (float prev : {-10.0f, -3.6f, 0.0f, 2.8f, 7.2f}) {
        SCOPED_TRACE(prev);
        const std::vector<float> l1 = shapeSearchAngles(prev - 2 * 0.4f, prev + 2 * 0.4f, 0.2f);
        EXPECT_TRUE(l1.size() == 8 || l1.size() == 9);
        EXPECT_FLOAT_EQ(l1.front(), prev - 0.8f);
    }
    EXPECT_EQ(shapeSearchAngles(0.0f, 0.0f, 0.4f).size(), 1u);
    EXPECT_TRUE(shapeSearchAngles(-1.0f, 1.0f, 0.0f).empty());
}

namespace {

// One level of 10 points in a row, 10 columns apart, all with gradient +x,
// in a 100 x 2 template: over a single vertical step edge at most one point
// can sit on the edge, so the best score is exactly 1 / 10.
ShapeModel combModel()
{
    ShapeModel m;
    m.levelCount = 1;
    m.levelWidth = {100};
    m.levelHeight = {2};
    m.pointCount = {10};
    m.pointX.resize(1);
    m.pointY.resize(1);
    m.gradientX.resize(1);
    m.gradientY.resize(1);
    for (int k = 0; k < 10; ++k) {
        m.pointX[0].push_back(float(k * 10) - 50.0f);
        m.pointY[0].push_back(0.0f - 1.0f);
        m.gradientX[0].push_back(1.0f);
        m.gradientY[0].push_back(0.0f);
    }
    return m;
}

} // namespace

TEST(ShapeSearch, ExactMinimumScoreSucceedsAndTiesKeepTheFirstCandidate)
{
    const ShapeModel model = combModel();
    cv::Mat img(40, 160, CV_8UC1, cv::Scalar(50));
    img.colRange(85, 160).setTo(200); // unit x = 1 on columns 84 and 85
    for (const ShapeSearchOptions &options : {kReference, kSerial, kParallel, kSerial128, kSerial256}) {
        ShapeMatch match;
        ShapeSearchParams params;
        params.minScore = 0.1f;
        ASSERT_TRUE(model.search(img, params, false, &match, options));
        EXPECT_EQ(match.score, 0.1f);
        // Window x 50..110, y 1..39, every row alike: the first row wins, and
        // in it the first x that puts a point (column x - 50 + 10k) on 84.
        EXPECT_EQ(match.position, cv::Point2f(54, 1));
        params.minScore = 0.10001f;
        EXPECT_FALSE(model.search(img, params, false, &match, options));
        EXPECT_EQ(match.position, cv::Point2f(0, 0));
    }
}

TEST(ShapeSearch, PointsOutsideTheImageCountButAddNothing)
{
    const ShapeModel model = combModel();
    cv::Mat img(10, 100, CV_8UC1, cv::Scalar(50));
    img.colRange(50, 100).setTo(200);
    cv::Mat ux, uy, mag;
    gradientImages(img, ux, uy, mag);
    int x = -1, y = -1;
    float score = -1;
    // Centre 9: points 0 to 4 fall left of the image, point 9 on column 49.
    shapeScoreMap(model.pointX[0].data(), model.pointY[0].data(), model.gradientX[0].data(),
                  model.gradientY[0].data(), 10, img.cols, img.rows, ux.ptr<float>(), uy.ptr<float>(), 9, 5, 9, 5, &x,
                  &y, &score);
    EXPECT_EQ(score, 0.1f);
    EXPECT_EQ(cv::Point(x, y), cv::Point(9, 5));
    // Whole-pixel form at centre 99: point 0 on column 49, points 6 to 9
    // beyond the right edge. Pruning against 0.9 gives up after point 3
    // (9 > (10 - 3) + 1); against 0.5 it never does.
    std::vector<int> ox, oy;
    for (int k = 0; k < 10; ++k) {
        ox.push_back(k * 10 - 50);
        oy.push_back(-1);
    }
    shapeScoreMapRotated(ox.data(), oy.data(), model.gradientX[0].data(), model.gradientY[0].data(), 10, img.cols,
                         img.rows, ux.ptr<float>(), uy.ptr<float>(), 99, 5, 99, 5, 0.5f, true, &x, &y, &score);
    EXPECT_EQ(score, 0.1f);
    shapeScoreMapRotated(ox.data(), oy.data(), model.gradientX[0].data(), model.gradientY[0].data(), 10, img.cols,
                         img.rows, ux.ptr<float>(), uy.ptr<float>(), 99, 5, 99, 5, 0.9f, true, &x, &y, &score);
    EXPECT_EQ(score, 0.0f);
    EXPECT_EQ(cv::Point(x, y), cv::Point(0, 0));
}

TEST(ShapeSearch, UnsearchableInputsFailCleanly)
{
    const cv::Mat reference = partFrame({0, 0}, 0.0);
    const ShapeModel model = modelOf(reference, kTemplate);
    ShapeMatch match;
    for (bool rotate : {false, true}) {
        SCOPED_TRACE(rotate);
        // Search window smaller than the template in either direction.
        EXPECT_FALSE(model.search(reference(cv::Rect(100, 100, 255, 300)), rotationParams(5), rotate, &match));
        EXPECT_FALSE(model.search(reference(cv::Rect(100, 100, 300, 207)), rotationParams(5), rotate, &match));
        EXPECT_EQ(match.position, cv::Point2f(0, 0));
        // Not 8-bit grey.
        cv::Mat wide;
        reference.convertTo(wide, CV_16U);
        EXPECT_FALSE(model.search(wide, rotationParams(5), rotate, &match));
        // No model at all.
        EXPECT_FALSE(ShapeModel().search(reference, rotationParams(5), rotate, &match));
    }
    // A level without points: nothing to score, even with a minimum score of 0.
    ShapeModel holed = model;
    holed.pointCount[1] = 0;
    holed.pointX[1].clear();
    holed.pointY[1].clear();
    holed.gradientX[1].clear();
    holed.gradientY[1].clear();
    ShapeSearchParams anything;
    anything.minScore = 0.0f;
    EXPECT_FALSE(holed.search(reference, anything, false, &match));
    EXPECT_FALSE(holed.search(reference, anything, true, &match));
    // A zero angle step cannot enumerate angles.
    ShapeSearchParams noStep;
    noStep.angleStep = 0.0f;
    EXPECT_FALSE(model.search(reference, noStep, true, &match));
}
