#include "detect/templatemodel.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

const cv::Size kSize(12, 8);

cv::Mat fullMask()
{
    return cv::Mat(kSize, CV_8UC1, cv::Scalar(255));
}

cv::Mat uniform(int value)
{
    return cv::Mat(kSize, CV_8UC1, cv::Scalar(value));
}

cv::Mat noise(uint64_t seed)
{
    cv::Mat m(kSize, CV_8UC1);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

void train(TemplateModel &model, const std::vector<cv::Mat> &samples, int tolerance, int k,
           const cv::Mat &mask = fullMask())
{
    if (model.isReady())
        model.reset();
    model.init(kSize.width, kSize.height, mask, 0);
    for (const cv::Mat &s : samples)
        model.addSample(s);
    model.learn(tolerance, k, 100, 150);
}

bool sameImage(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

} // namespace

TEST(TemplateModel, BandLimitsAreInclusive)
{
    TemplateModel model;
    train(model, {uniform(40), uniform(60)}, 5, 0);
    ASSERT_TRUE(model.isReady());
    EXPECT_EQ(model.lower.at<uchar>(0, 0), 35);
    EXPECT_EQ(model.upper.at<uchar>(0, 0), 65);
    const struct { int value; int marked; } cases[] = {{34, 255}, {35, 0}, {50, 0}, {65, 0}, {66, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        cv::Mat out = cv::Mat::zeros(kSize, CV_8UC1);
        model.compare(uniform(c.value), out);
        EXPECT_EQ(cv::countNonZero(out == c.marked), kSize.area());
    }
}

TEST(TemplateModel, BandFromMeanAndSpread)
{
    const struct {
        std::vector<int> samples;
        int tolerance, k, lower, upper;
    } cases[] = {
        {{100, 100}, 0, 2, 100, 100},  // identical samples, no tolerance: the value itself
        {{240, 250}, 3, 3, 230, 255},  // mean 245, spread 5: upper clipped
        {{240, 250}, 20, 1, 225, 255}, // tolerance above the spread wins
        {{10, 20, 30}, 0, 1, 11, 28},  // spread 8.16: 11.8 and 28.2 truncated
        {{40, 60}, 5, 0, 35, 65},      // k 0: sample range widened by the tolerance
        {{5, 250}, 10, 0, 0, 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " k " << c.k);
        std::vector<cv::Mat> samples;
        for (int v : c.samples)
            samples.push_back(uniform(v));
        TemplateModel model;
        train(model, samples, c.tolerance, c.k);
        EXPECT_EQ(model.lower.at<uchar>(3, 3), c.lower);
        EXPECT_EQ(model.upper.at<uchar>(3, 3), c.upper);
    }
}

TEST(TemplateModel, ManyIdenticalSamplesKeepTheirExactValue)
{
    // Up to 100 templates per position; a mean computed through a rounded
    // reciprocal lands just below the value for some counts (41 among them).
    for (int n : {3, 7, 41, 49, 100}) {
        for (int value : {1, 2, 26, 255}) {
            SCOPED_TRACE(testing::Message() << n << " samples of " << value);
            TemplateModel model;
            train(model, std::vector<cv::Mat>(n, uniform(value)), 0, 2);
            ASSERT_EQ(model.lower.at<uchar>(4, 4), value);
            ASSERT_EQ(model.upper.at<uchar>(4, 4), value);
            cv::Mat out = cv::Mat::zeros(kSize, CV_8UC1);
            model.compare(uniform(value), out);
            ASSERT_EQ(cv::countNonZero(out), 0);
        }
    }
}

TEST(TemplateModel, SingleSampleOpensTheBandOnEdges)
{
    cv::Mat sample(40, 40, CV_8UC1, cv::Scalar(50));
    sample.colRange(20, 40).setTo(200);
    cv::Mat edges;
    cv::Canny(sample, edges, 100, 150, 3, false);
    ASSERT_GT(cv::countNonZero(edges), 0);
    for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        TemplateModel model;
        model.init(40, 40, cv::Mat(40, 40, CV_8UC1, cv::Scalar(255)), 0);
        model.addSample(sample);
        model.learn(60, k, 100, 150);
        ASSERT_TRUE(model.isReady());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int v = sample.at<uchar>(y, x);
                const bool edge = edges.at<uchar>(y, x) != 0;
                ASSERT_EQ(model.lower.at<uchar>(y, x), edge ? 0 : std::max(v - 60, 0)) << x << "," << y;
                ASSERT_EQ(model.upper.at<uchar>(y, x), edge ? 255 : std::min(v + 60, 255)) << x << "," << y;
            }
        }
    }
}

TEST(TemplateModel, UnmaskedPixelsNeverDeviate)
{
    cv::Mat mask = fullMask();
    mask.colRange(0, 6).setTo(0);
    for (int k : {0, 2, TemplateModel::kMultiTemplateMultiple}) {
        SCOPED_TRACE(k);
        TemplateModel model;
        train(model, {uniform(100), uniform(110)}, 2, k, mask);
        cv::Mat out = cv::Mat::zeros(kSize, CV_8UC1);
        model.compare(uniform(250), out);
        EXPECT_EQ(cv::countNonZero(out.colRange(0, 6)), 0);
        EXPECT_EQ(cv::countNonZero(out.colRange(6, 12)), 6 * kSize.height);
        if (k != TemplateModel::kMultiTemplateMultiple) {
            EXPECT_EQ(model.lower.at<uchar>(0, 0), 0);
            EXPECT_EQ(model.upper.at<uchar>(0, 0), 0);
        }
    }
}

TEST(TemplateModel, MultiTemplateModeTakesTheClosestSample)
{
    const cv::Mat a = uniform(50), b = uniform(100), c = uniform(150);
    TemplateModel model;
    train(model, {a, b, c}, 10, TemplateModel::kMultiTemplateMultiple);
    ASSERT_TRUE(model.isReady());
    EXPECT_EQ(model.mode, TemplateModel::MultiTemplateMode);
    ASSERT_EQ(model.samples.size(), 3u);

    // Close to b except for one pixel that only c allows.
    cv::Mat live = uniform(105);
    live.at<uchar>(2, 2) = 150;
    cv::Mat out;
    model.compare(live, out);
    EXPECT_EQ(cv::countNonZero(out), 1);
    EXPECT_EQ(out.at<uchar>(2, 2), 255);

    // Exactly between a and b: equal counts, the earlier sample wins.
    cv::Mat tie = uniform(75);
    tie.rowRange(0, 4).setTo(50);
    tie.rowRange(4, 8).setTo(100);
    model.compare(tie, out);
    EXPECT_EQ(cv::countNonZero(out.rowRange(0, 4)), 0);
    EXPECT_EQ(cv::countNonZero(out.rowRange(4, 8)), 4 * kSize.width);

    // Limits inclusive: sample +- tolerance does not deviate.
    model.compare(uniform(110), out);
    EXPECT_EQ(cv::countNonZero(out), 0);
    model.compare(uniform(111), out);
    EXPECT_EQ(cv::countNonZero(out), kSize.area());
}

TEST(TemplateModel, LearningTwiceGivesTheSameBand)
{
    const std::vector<cv::Mat> samples = {noise(1), noise(2), noise(3)};
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        TemplateModel once, twice;
        train(once, samples, 4, k);
        train(twice, {noise(10), noise(11)}, 9, k);
        train(twice, samples, 4, k);
        EXPECT_TRUE(sameImage(once.lower, twice.lower));
        EXPECT_TRUE(sameImage(once.upper, twice.upper));
        EXPECT_TRUE(twice.samples.empty());
    }
    // Samples added but never learned do not leak into the next training.
    TemplateModel leaky, clean;
    leaky.init(kSize.width, kSize.height, fullMask(), 0);
    leaky.addSample(noise(20));
    train(leaky, samples, 4, 1);
    train(clean, samples, 4, 1);
    EXPECT_TRUE(sameImage(leaky.lower, clean.lower));
    EXPECT_TRUE(sameImage(leaky.upper, clean.upper));
}

TEST(TemplateModel, ResetLeavesTheOutputUntouched)
{
    for (int k : {1, TemplateModel::kMultiTemplateMultiple}) {
        SCOPED_TRACE(k);
        TemplateModel model;
        train(model, {uniform(100), uniform(100)}, 0, k);
        model.reset();
        EXPECT_FALSE(model.isReady());
        cv::Mat out(kSize, CV_8UC1, cv::Scalar(9));
        model.compare(uniform(0), out);
        EXPECT_EQ(cv::countNonZero(out != 9), 0);
        train(model, {uniform(100), uniform(100)}, 0, k);
        model.compare(uniform(0), out);
        EXPECT_EQ(cv::countNonZero(out), kSize.area());
        EXPECT_EQ(cv::countNonZero(out != 255), 0);
    }
}

TEST(TemplateModel, NoSamplesOrWrongSizesStayNotReady)
{
    for (int k : {0, 1, TemplateModel::kMultiTemplateMultiple}) {
        SCOPED_TRACE(k);
        TemplateModel model;
        model.init(kSize.width, kSize.height, fullMask(), 0);
        model.addSample(cv::Mat(3, 3, CV_8UC1, cv::Scalar(1)));   // another size
        model.addSample(cv::Mat(kSize, CV_16UC1, cv::Scalar(1))); // another type
        model.learn(5, k, 100, 150);
        EXPECT_FALSE(model.isReady());
        cv::Mat out(kSize, CV_8UC1, cv::Scalar(9));
        model.compare(uniform(0), out);
        EXPECT_EQ(cv::countNonZero(out != 9), 0);
    }

    TemplateModel model;
    train(model, {uniform(100), uniform(100)}, 0, 1);
    ASSERT_TRUE(model.isReady());
    cv::Mat out(kSize, CV_8UC1, cv::Scalar(9));
    model.compare(cv::Mat(kSize.height + 1, kSize.width, CV_8UC1, cv::Scalar(0)), out);
    model.compare(cv::Mat(), out);
    EXPECT_EQ(cv::countNonZero(out != 9), 0);

    TemplateModel empty;
    empty.init(-4, 10, cv::Mat(), 0); // never a negative-size image
    EXPECT_TRUE(empty.sum.empty());
    empty.learn(0, 1, 100, 150);
    EXPECT_FALSE(empty.isReady());
}

TEST(TemplateModel, SamplesAreCopied)
{
    TemplateModel model;
    model.init(kSize.width, kSize.height, fullMask(), 0);
    cv::Mat buffer = uniform(100);
    model.addSample(buffer);
    buffer.setTo(0);
    model.addSample(uniform(100));
    model.learn(0, 0, 100, 150);
    EXPECT_EQ(model.lower.at<uchar>(1, 1), 100);
    EXPECT_EQ(model.upper.at<uchar>(1, 1), 100);
}

TEST(TemplateModel, MultiTemplateToleranceBeyondTheGreyRange)
{
    const struct { int tolerance; int marked; } cases[] = {{-1, 96}, {0, 96}, {255, 0}, {300, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tolerance);
        TemplateModel model;
        train(model, {uniform(0)}, c.tolerance, TemplateModel::kMultiTemplateMultiple);
        cv::Mat out;
        model.compare(uniform(255), out);
        EXPECT_EQ(cv::countNonZero(out), c.marked);
        model.compare(uniform(0), out);
        EXPECT_EQ(cv::countNonZero(out), c.tolerance < 0 ? 96 : 0);
    }
}

TEST(TemplateModel, InitWhileReadyUsesTheClearedLimitsOfTheNewSize)
{
    // init leaves ready alone; a model re-initialised without reset must not
    // compare a crop of the new size against the limits of the old one.
    for (int k : {1, TemplateModel::kMultiTemplateMultiple}) {
        SCOPED_TRACE(k);
        TemplateModel model;
        train(model, {uniform(100), uniform(100)}, 0, k);
        const cv::Size bigger(20, 10);
        cv::Mat mask(bigger, CV_8UC1, cv::Scalar(255));
        mask.colRange(0, 5).setTo(0);
        model.init(bigger.width, bigger.height, mask, 0);
        ASSERT_TRUE(model.isReady());
        cv::Mat out = cv::Mat::zeros(bigger, CV_8UC1);
        model.compare(cv::Mat(bigger, CV_8UC1, cv::Scalar(100)), out);
        EXPECT_EQ(cv::countNonZero(out.colRange(0, 5)), 0);
        EXPECT_EQ(cv::countNonZero(out.colRange(5, 20)), 15 * bigger.height);
        model.compare(cv::Mat::zeros(bigger, CV_8UC1), out);
        EXPECT_EQ(cv::countNonZero(out), 0);
    }
}
