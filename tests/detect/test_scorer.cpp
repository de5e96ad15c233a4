#include "detect/correlationscorer.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

const cv::Size kSize(30, 20);

cv::Mat texture(uint64_t seed, int low = 20, int high = 200)
{
    cv::Mat m(kSize, CV_8UC1);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, low, high);
    return m;
}

cv::Mat fullMask()
{
    return cv::Mat(kSize, CV_8UC1, cv::Scalar(255));
}

CorrelationScorer trained(const std::vector<cv::Mat> &templates, const cv::Mat &mask = fullMask())
{
    CorrelationScorer scorer;
    scorer.reset();
    scorer.setMask(mask.cols, mask.rows, mask);
    for (const cv::Mat &t : templates)
        scorer.addTemplate(t);
    scorer.learnTemplates();
    return scorer;
}

float score(CorrelationScorer &scorer, const cv::Mat &image)
{
    cv::Mat out(kSize, CV_8UC1, cv::Scalar(255));
    const float s = scorer.scoreImage(image, out);
    EXPECT_EQ(cv::countNonZero(out), 0);
    return s;
}

// b = a * r + noise chosen so that the correlation is exactly r.
cv::Mat withCorrelation(const cv::Mat &a, double r, uint64_t seed)
{
    cv::Mat af, noise(a.size(), CV_32F);
    a.convertTo(af, CV_32F);
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0, 1);
    cv::Scalar ma, sa, mn, sn;
    cv::meanStdDev(af, ma, sa);
    // Remove from the noise its part along a.
    cv::Mat centred = af - ma[0];
    noise -= centred * (centred.dot(noise) / centred.dot(centred));
    cv::meanStdDev(noise, mn, sn);
    noise = (noise - mn[0]) / sn[0];
    cv::Mat b = centred / sa[0] * r + noise * std::sqrt(1 - r * r);
    return b; // float; correlation with a is r
}

} // namespace

TEST(CorrelationScorer, KnownAnswers)
{
    const cv::Mat t = texture(1);
    cv::Mat negative, brighter;
    cv::subtract(cv::Scalar(255), t, negative);
    cv::add(t, cv::Scalar(40), brighter);
    const cv::Mat flat(kSize, CV_8UC1, cv::Scalar(90));
    const struct { const char *name; std::vector<cv::Mat> templates; cv::Mat live; float expected; } cases[] = {
        {"itself", {t}, t, 100.0f},
        {"negative", {t}, negative, 0.0f},
        {"brightened", {t}, brighter, 100.0f},
        {"uniform against texture", {t}, flat, 0.0f},
        {"uniform against uniform", {cv::Mat(kSize, CV_8UC1, cv::Scalar(200))}, flat, 100.0f},
        {"nothing learned", {}, t, 0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CorrelationScorer scorer = trained(c.templates);
        EXPECT_FLOAT_EQ(score(scorer, c.live), c.expected);
    }
}

TEST(CorrelationScorer, BestTemplateWins)
{
    // Templates at correlations 0.2, 0.9 and 0.5 with the live crop.
    cv::Mat live(kSize, CV_8UC1);
    cv::RNG(5).fill(live, cv::RNG::UNIFORM, 60, 190);
    std::vector<cv::Mat> templates;
    std::vector<double> expected;
    for (double r : {0.2, 0.9, 0.5}) {
        const cv::Mat f = withCorrelation(live, r, uint64_t(r * 100));
        cv::Mat t;
        f.convertTo(t, CV_8U, 25, 128); // rounding moves the correlation a little
        templates.push_back(t);
        std::vector<float> a(t.begin<uchar>(), t.end<uchar>()), b(live.begin<uchar>(), live.end<uchar>());
        expected.push_back(pearsonCorrelation(a, b));
    }
    EXPECT_NEAR(expected[1], 0.9, 0.02);
    CorrelationScorer scorer = trained(templates);
    EXPECT_FLOAT_EQ(score(scorer, live), float(expected[1] * 100.0));
}

TEST(CorrelationScorer, ScoreMatchesPearsonOfTheMaskedPixels)
{
    cv::Mat mask = fullMask();
    cv::circle(mask, {15, 10}, 6, cv::Scalar(0), cv::FILLED);
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const cv::Mat t = texture(seed, 0, 256), live = texture(seed + 100, 0, 256);
        cv::Mat mixed;
        cv::addWeighted(t, 0.7, live, 0.3, 0, mixed);
        std::vector<float> a, b;
        for (int y = 0; y < kSize.height; ++y)
            for (int x = 0; x < kSize.width; ++x)
                if (mask.at<uchar>(y, x)) {
                    a.push_back(t.at<uchar>(y, x));
                    b.push_back(mixed.at<uchar>(y, x));
                }
        CorrelationScorer scorer = trained({t}, mask);
        ASSERT_EQ(scorer.learnedVectors.size(), 1u);
        EXPECT_EQ(scorer.learnedVectors[0], a);
        EXPECT_EQ(score(scorer, mixed), float(std::max(0.0, pearsonCorrelation(a, b)) * 100.0));
    }
}

TEST(CorrelationScorer, EmptyMaskResetAndWrongSizesScoreZero)
{
    const cv::Mat t = texture(3);
    CorrelationScorer emptyMask = trained({t}, cv::Mat::zeros(kSize, CV_8UC1));
    EXPECT_EQ(score(emptyMask, t), 0.0f);

    CorrelationScorer scorer = trained({t});
    EXPECT_EQ(score(scorer, t), 100.0f);
    scorer.reset();
    EXPECT_EQ(score(scorer, t), 0.0f);

    CorrelationScorer wrong = trained({t});
    cv::Mat out;
    EXPECT_EQ(wrong.scoreImage(cv::Mat(5, 5, CV_8UC1, cv::Scalar(1)), out), 0.0f);
    EXPECT_EQ(wrong.scoreImage(cv::Mat(), out), 0.0f);

    // A template of another size is skipped at learning, not read past its end.
    CorrelationScorer skipped = trained({cv::Mat(5, 5, CV_8UC1, cv::Scalar(1)), t});
    EXPECT_EQ(skipped.learnedVectors.size(), 1u);
    EXPECT_EQ(score(skipped, t), 100.0f);
    EXPECT_TRUE(skipped.templates.empty());
}

TEST(CorrelationScorer, TemplatesAreCopiedAndLearningAppends)
{
    cv::Mat buffer = texture(8);
    const cv::Mat original = buffer.clone();
    CorrelationScorer scorer;
    scorer.setMask(kSize.width, kSize.height, fullMask());
    scorer.addTemplate(buffer);
    buffer.setTo(0);
    scorer.learnTemplates();
    scorer.addTemplate(texture(9));
    scorer.learnTemplates();
    EXPECT_EQ(scorer.learnedVectors.size(), 2u);
    EXPECT_EQ(score(scorer, original), 100.0f);
}

TEST(PearsonCorrelation, EdgeCases)
{
    const std::vector<float> ramp = {1, 2, 3, 4}, down = {4, 3, 2, 1}, flat = {5, 5, 5, 5};
    const struct { const char *name; std::vector<float> a, b; double expected; } cases[] = {
        {"identical", ramp, ramp, 1.0},
        {"reversed", ramp, down, -1.0},
        {"two constants", flat, {7, 7, 7, 7}, 1.0},
        {"constant against ramp", flat, ramp, 0.0},
        {"empty", {}, {}, 0.0},
        {"shorter second", ramp, {1, 2, 3}, 0.0},
        {"longer second", {1, 2, 3}, ramp, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(pearsonCorrelation(c.a, c.b), c.expected, 1e-12);
    }
}
