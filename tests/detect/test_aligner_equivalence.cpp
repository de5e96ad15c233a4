// The aligner splits the stitching matcher's work over threads; its result
// must stay the one the plain OpenCV sequence gives: SIFT features, the
// BestOf2NearestMatcher, a RANSAC homography and the warp, all on one thread.
// This holds for the plain alignment; the coarse-to-fine one of large feature
// areas is held to known motions in test_aligner.cpp.
#include "detect/imagealigner.h"

#include "test_scenes.h"

#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

constexpr double kConfidence = 0.4;

cv::Mat moved(const cv::Mat &reference, double degrees, double dx, double dy)
{
    cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(reference.cols / 2.0f, reference.rows / 2.0f), degrees, 1.0);
    motion.at<double>(0, 2) += dx;
    motion.at<double>(1, 2) += dy;
    cv::Mat frame;
    cv::warpAffine(reference, frame, motion, reference.size());
    return frame;
}

cv::Mat cornerMask(cv::Size size)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    mask(cv::Rect(size.width / 4, size.height / 4, size.width - size.width / 4, size.height - size.height / 4))
        .setTo(255);
    return mask;
}

struct Expected
{
    bool ok = false;
    size_t frameKeypoints = 0;
    cv::Mat homography;
    cv::Mat warped;
};

// The alignment done the plain way, on the features the aligner detects.
Expected plainAlignment(const ImageAligner &aligner, const cv::Mat &reference, const cv::Mat &frame)
{
    Expected e;
    std::vector<cv::detail::ImageFeatures> features(2);
    aligner.computeFeatures(frame, features[0], 0);
    aligner.computeFeatures(reference, features[1], 1);
    e.frameKeypoints = features[0].keypoints.size();
    if (features[0].keypoints.empty() || features[1].keypoints.empty())
        return e;
    cv::detail::BestOf2NearestMatcher matcher(false, float(kConfidence), 6, 6);
    std::vector<cv::detail::MatchesInfo> pairwise;
    try {
        matcher(features, pairwise);
    } catch (const cv::Exception &) {
        // Two neighbours cannot be found among fewer than two features.
        return e;
    }
    std::vector<cv::Point2f> framePoints, referencePoints;
    const float scale = aligner.currentScale();
    for (size_t pair = 0; pair < 2; ++pair) {
        for (const cv::DMatch &m : pairwise[pair].matches) {
            framePoints.push_back(features[0].keypoints[m.queryIdx].pt / scale);
            referencePoints.push_back(features[1].keypoints[m.trainIdx].pt / scale);
        }
    }
    if (framePoints.size() < 4)
        return e;
    e.homography = cv::findHomography(framePoints, referencePoints, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
    if (e.homography.empty())
        return e;
    cv::warpPerspective(frame, e.warped, e.homography, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    e.ok = true;
    return e;
}

bool sameBits(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && a.isContinuous() && b.isContinuous()
           && std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

struct Scene
{
    const char *name;
    cv::Mat reference;
    cv::Mat mask;
    std::vector<cv::Mat> frames;
};

std::vector<Scene> scenes()
{
    std::vector<Scene> list;
    const cv::Size fullHd(1920, 1080);
    const cv::Mat dense = testscene::textured(fullHd, 7);
    list.push_back({"dense full HD, feature area", dense, cornerMask(fullHd),
                    {moved(dense, 2, 6, -4), moved(dense, -7, -15, 9)}});
    list.push_back({"dense full HD, whole image", dense, cv::Mat(), {moved(dense, 2, 6, -4)}});
    list.push_back({"sparse full HD, feature area", testscene::sparse(fullHd, {}), cornerMask(fullHd),
                    {testscene::sparse(fullHd, {6, -4}), moved(testscene::sparse(fullHd, {}), 3, 2, 2)}});
    const cv::Mat small = testscene::textured({640, 480}, 11);
    list.push_back({"dense 640 x 480", small, cv::Mat(), {moved(small, 4, -8, 5)}});
    return list;
}

} // namespace

// From the same generator state, the aligner ends where the plain sequence
// does: the same homography to the bit, the same warped image and the same
// generator state left behind (so the next frame starts alike too).
TEST(ImageAlignerEquivalence, MatchesThePlainSingleThreadedSequence)
{
    for (const Scene &scene : scenes()) {
        ImageAligner aligner;
        aligner.setReference(scene.reference, scene.mask, 1);
        aligner.setCoarseToFine(false);
        for (uint64 seed : {uint64(0xffffffff), uint64(12345), uint64(0x9e3779b97f4a7c15ULL)}) {
            for (size_t f = 0; f < scene.frames.size(); ++f) {
                SCOPED_TRACE(testing::Message() << scene.name << ", frame " << f << ", seed " << seed);
                const cv::Mat &frame = scene.frames[f];
                cv::theRNG().state = seed;
                const Expected expected = plainAlignment(aligner, scene.reference, frame);
                const uint64 expectedState = cv::theRNG().state;
                ASSERT_TRUE(expected.ok);

                cv::theRNG().state = seed;
                cv::Mat output(frame.size(), CV_8UC1, cv::Scalar(1));
                ASSERT_TRUE(aligner.align(frame, output, kConfidence));
                EXPECT_EQ(cv::theRNG().state, expectedState);
                EXPECT_EQ(aligner.frameKeypoints(), int(expected.frameKeypoints));
                EXPECT_TRUE(sameBits(aligner.lastHomography(), expected.homography))
                    << aligner.lastHomography() << "\n" << expected.homography;
                EXPECT_LE(cv::norm(aligner.lastHomography(), expected.homography, cv::NORM_INF), 1e-9);
                EXPECT_TRUE(sameBits(output, expected.warped));
            }
        }
    }
}

// Frames aligned one after another without reseeding draw from the generator
// in the same order as the plain sequence.
TEST(ImageAlignerEquivalence, ConsecutiveFramesFollowTheSameSequence)
{
    const cv::Size size(1280, 720);
    const cv::Mat reference = testscene::textured(size, 3);
    const cv::Mat mask = cornerMask(size);
    const cv::Mat frames[] = {moved(reference, 1, 3, 3), moved(reference, -2, -5, 4), moved(reference, 5, 10, -8)};
    ImageAligner aligner;
    aligner.setReference(reference, mask, 1);
    aligner.setCoarseToFine(false);

    cv::theRNG().state = 777;
    std::vector<Expected> expected;
    for (const cv::Mat &frame : frames)
        expected.push_back(plainAlignment(aligner, reference, frame));
    const uint64 expectedState = cv::theRNG().state;

    cv::theRNG().state = 777;
    for (size_t f = 0; f < expected.size(); ++f) {
        SCOPED_TRACE(f);
        cv::Mat output;
        ASSERT_TRUE(aligner.align(frames[f], output, kConfidence));
        EXPECT_TRUE(sameBits(aligner.lastHomography(), expected[f].homography));
        EXPECT_TRUE(sameBits(output, expected[f].warped));
    }
    EXPECT_EQ(cv::theRNG().state, expectedState);
}

// A handful of features inside a small feature area (down to one in the
// frame, where the matcher cannot find two neighbours): the same outcome as
// the plain sequence, success or not.
TEST(ImageAlignerEquivalence, FewFeaturesGiveThePlainOutcome)
{
    const cv::Mat reference = testscene::textured({640, 480}, 21);
    const cv::Mat frame = moved(reference, 0.5, 1, 1);
    for (int side : {34, 36, 40, 42, 46, 60}) {
        SCOPED_TRACE(side);
        cv::Mat mask = cv::Mat::zeros(reference.size(), CV_8UC1);
        mask(cv::Rect(320 - side / 2, 240 - side / 2, side, side)).setTo(255);
        ImageAligner aligner;
        aligner.setReference(reference, mask, 1);

        cv::theRNG().state = 99;
        const Expected expected = plainAlignment(aligner, reference, frame);
        cv::theRNG().state = 99;
        cv::Mat output(reference.size(), CV_8UC1, cv::Scalar(3));
        EXPECT_EQ(aligner.align(frame, output, kConfidence), expected.ok);
        if (expected.ok) {
            EXPECT_TRUE(sameBits(aligner.lastHomography(), expected.homography));
            EXPECT_TRUE(sameBits(output, expected.warped));
        } else {
            EXPECT_EQ(cv::countNonZero(output != 3), 0);
        }
    }
}
