#include "detect/imagealigner.h"

#include "test_scenes.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Reference-to-frame motion: a turn of a few degrees about the centre, a shift
// and a slight perspective.
cv::Mat knownMotion(cv::Size size, double degrees, double dx, double dy)
{
    const cv::Point2f centre(size.width / 2.0f, size.height / 2.0f);
    cv::Mat rotation = cv::getRotationMatrix2D(centre, degrees, 1.0);
    cv::Mat h = cv::Mat::eye(3, 3, CV_64F);
    rotation.copyTo(h.rowRange(0, 2));
    h.at<double>(0, 2) += dx;
    h.at<double>(1, 2) += dy;
    h.at<double>(2, 0) = 1e-5;
    h.at<double>(2, 1) = -1e-5;
    return h;
}

cv::Point2d apply(const cv::Mat &h, cv::Point2d p)
{
    const double w = h.at<double>(2, 0) * p.x + h.at<double>(2, 1) * p.y + h.at<double>(2, 2);
    return {(h.at<double>(0, 0) * p.x + h.at<double>(0, 1) * p.y + h.at<double>(0, 2)) / w,
            (h.at<double>(1, 0) * p.x + h.at<double>(1, 1) * p.y + h.at<double>(1, 2)) / w};
}

} // namespace

TEST(ImageAligner, ScaleFollowsTheReferenceSize)
{
    const struct { cv::Size size; float scale; cv::Size featureImage; } cases[] = {
        {{640, 480}, 1.0f, {640, 480}},
        {{2448, 2048}, std::sqrt(500000.0f / (2448.0f * 2048.0f)), {773, 647}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        ImageAligner aligner;
        EXPECT_FLOAT_EQ(aligner.currentScale(), 1.0f);
        const cv::Mat reference = testscene::textured(c.size);
        aligner.setReference(reference, cv::Mat(), 300);
        EXPECT_FLOAT_EQ(aligner.currentScale(), c.scale);
        EXPECT_GT(aligner.referenceKeypoints(), 0);
        cv::detail::ImageFeatures features;
        aligner.computeFeatures(reference, features, 1);
        EXPECT_EQ(features.img_size, c.featureImage);
        EXPECT_EQ(features.img_idx, 1);
    }
    EXPECT_NEAR(std::sqrt(500000.0 / (2448.0 * 2048.0)), 0.3158, 1e-4);
}

TEST(ImageAligner, AlignsAKnownMotionWithinOneAndAHalfPixels)
{
    const struct { double degrees, dx, dy; } cases[] = {{3, 8, -5}, {-4, -12, 6}, {0, 3, 3}};
    // 800 x 600 is matched at full size; 1600 x 1200 is shrunk to about half,
    // so its keypoints must be scaled back before the homography.
    for (const cv::Size size : {cv::Size(800, 600), cv::Size(1600, 1200)}) {
        const cv::Mat reference = testscene::textured(size);
        ImageAligner aligner;
        ASSERT_TRUE(aligner.setReference(reference, cv::Mat(), 300));
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << size << ": " << c.degrees << " deg, " << c.dx << ", " << c.dy);
            const cv::Mat motion = knownMotion(size, c.degrees, c.dx, c.dy);
            cv::Mat frame;
            cv::warpPerspective(reference, frame, motion, size);
            cv::Mat aligned;
            ASSERT_TRUE(aligner.align(frame, aligned, 0.4));
            EXPECT_EQ(aligned.size(), frame.size());
            const cv::Mat h = aligner.lastHomography();
            const cv::Point2d corners[] = {
                {0, 0}, {size.width - 1.0, 0}, {0, size.height - 1.0}, {size.width - 1.0, size.height - 1.0}};
            for (const cv::Point2d &corner : corners) {
                const cv::Point2d back = apply(h, apply(motion, corner));
                EXPECT_LT(cv::norm(back - corner), 1.5) << corner;
            }
            // The warped frame lies over the reference away from the filled border.
            const cv::Rect inner(size.width / 8, size.height / 8, size.width * 3 / 4, size.height * 3 / 4);
            cv::Mat difference;
            cv::absdiff(aligned(inner), reference(inner), difference);
            EXPECT_LT(cv::mean(difference)[0], 3.0);
        }
    }
}

TEST(ImageAligner, FeatureMaskRestrictsBothImages)
{
    const cv::Mat reference = testscene::textured({640, 480});
    cv::Mat mask = cv::Mat::zeros(reference.size(), CV_8UC1);
    mask(cv::Rect(160, 120, 480, 360)).setTo(255);
    ImageAligner unrestricted, restricted;
    unrestricted.setReference(reference, cv::Mat(), 1);
    EXPECT_TRUE(restricted.setReference(reference, mask, 1));
    EXPECT_LT(restricted.referenceKeypoints(), unrestricted.referenceKeypoints());

    cv::detail::ImageFeatures frameFeatures;
    restricted.computeFeatures(reference, frameFeatures, 0);
    EXPECT_EQ(frameFeatures.img_idx, 0);
    for (const cv::KeyPoint &k : frameFeatures.keypoints) {
        EXPECT_GE(k.pt.x, 159.0f);
        EXPECT_GE(k.pt.y, 119.0f);
    }

    const cv::Mat motion = knownMotion(reference.size(), 2, 4, 4);
    cv::Mat frame, aligned;
    cv::warpPerspective(reference, frame, motion, reference.size());
    EXPECT_TRUE(restricted.align(frame, aligned, 0.4));
}

TEST(ImageAligner, FailedReferenceKeepsThePreviousState)
{
    ImageAligner aligner;
    ASSERT_TRUE(aligner.setReference(testscene::textured({2448, 2048}), cv::Mat(), 300));
    const float scale = aligner.currentScale();
    const int keypoints = aligner.referenceKeypoints();

    const cv::Mat small = testscene::textured({640, 480}, 3);
    const cv::Mat wrongSize = cv::Mat(100, 100, CV_8UC1, cv::Scalar(255));
    const cv::Mat wrongType = cv::Mat(480, 640, CV_32FC1, cv::Scalar(1));
    EXPECT_FALSE(aligner.setReference(small, wrongSize, 300));
    EXPECT_FALSE(aligner.setReference(small, wrongType, 300));
    EXPECT_FALSE(aligner.setReference(cv::Mat(), cv::Mat(), 300));
    EXPECT_FLOAT_EQ(aligner.currentScale(), scale);
    EXPECT_EQ(aligner.referenceKeypoints(), keypoints);

    // Too few keypoints: false, but the new reference is in place and used.
    EXPECT_FALSE(aligner.setReference(small, cv::Mat(), 1000000));
    EXPECT_FLOAT_EQ(aligner.currentScale(), 1.0f);
    EXPECT_NE(aligner.referenceKeypoints(), keypoints);
    cv::Mat frame, aligned;
    cv::warpPerspective(small, frame, knownMotion(small.size(), 1, 2, 2), small.size());
    EXPECT_TRUE(aligner.align(frame, aligned, 0.4));
}

TEST(ImageAligner, FeaturelessOrMissingImagesFailCleanly)
{
    const cv::Mat reference = testscene::textured({640, 480});
    const cv::Mat flat(480, 640, CV_8UC1, cv::Scalar(128));
    cv::Mat output(480, 640, CV_8UC1, cv::Scalar(7));

    ImageAligner noReference;
    EXPECT_FALSE(noReference.align(reference, output, 0.4));

    ImageAligner aligner;
    ASSERT_TRUE(aligner.setReference(reference, cv::Mat(), 300));
    EXPECT_FALSE(aligner.align(flat, output, 0.4));
    EXPECT_FALSE(aligner.align(cv::Mat(), output, 0.4));
    EXPECT_EQ(cv::countNonZero(output != 7), 0);

    ImageAligner flatReference;
    EXPECT_FALSE(flatReference.setReference(flat, cv::Mat(), 300));
    EXPECT_FALSE(flatReference.align(reference, output, 0.4));
}

// A large feature area is aligned coarse-to-fine. On full-size frames moved by
// a known motion, the homography found carries every point of the feature
// area back within 0.5 px and leaves no turn above 0.1 degree, on a dense and
// a sparse scene and a sub-pixel shift; and it is not less exact than the
// plain alignment of the same frame.
TEST(ImageAligner, CoarseToFineAlignsAKnownMotionWithinHalfAPixel)
{
    const cv::Size size(1920, 1080);
    const cv::Rect middle(size.width / 10, size.height / 10, size.width * 8 / 10, size.height * 8 / 10);
    const cv::Rect corner(size.width / 4, size.height / 4, size.width - size.width / 4, size.height - size.height / 4);
    const struct {
        const char *scene;
        cv::Rect area;
        double degrees, dx, dy;
    } cases[] = {{"dense", middle, 2, 6, -4},
                 {"dense", middle, -7, -15, 9},
                 {"dense", corner, 0.4, 1.3, -2.7},
                 {"sparse", middle, 1, 6, -4}};
    const cv::Mat dense = testscene::textured(size);
    const cv::Mat sparse = testscene::sparse(size, cv::Point());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " " << c.area << ": " << c.degrees << " deg, " << c.dx << ", "
                                        << c.dy);
        const cv::Mat &reference = std::string(c.scene) == "dense" ? dense : sparse;
        cv::Mat featureMask = cv::Mat::zeros(size, CV_8UC1);
        featureMask(c.area).setTo(255);
        ImageAligner fast, plain;
        fast.setReference(reference, featureMask, 1);
        plain.setReference(reference, featureMask, 1);
        plain.setCoarseToFine(false);
        ASSERT_TRUE(fast.coarseToFine());
        ASSERT_FALSE(plain.coarseToFine());

        const cv::Mat motion = knownMotion(size, c.degrees, c.dx, c.dy);
        cv::Mat frame;
        cv::warpPerspective(reference, frame, motion, size);
        cv::Mat fastAligned, plainAligned;
        cv::theRNG().state = 0xffffffff;
        ASSERT_TRUE(fast.align(frame, fastAligned, 0.4));
        cv::theRNG().state = 0xffffffff;
        ASSERT_TRUE(plain.align(frame, plainAligned, 0.4));

        // Points of the feature area that stay inside the frame.
        auto worstError = [&](const cv::Mat &h) {
            double worst = 0;
            for (int y = c.area.y + 40; y < c.area.br().y - 40; y += 50) {
                for (int x = c.area.x + 40; x < c.area.br().x - 40; x += 50) {
                    const cv::Point2d p(x, y);
                    worst = std::max(worst, cv::norm(apply(h, apply(motion, p)) - p));
                }
            }
            return worst;
        };
        const double fastError = worstError(fast.lastHomography());
        const double plainError = worstError(plain.lastHomography());
        EXPECT_LT(fastError, 0.5);
        EXPECT_LE(fastError, plainError + 0.05) << "plain " << plainError;
        cv::Mat both = fast.lastHomography() * motion;
        both /= both.at<double>(2, 2);
        EXPECT_LT(std::abs(std::atan2(both.at<double>(1, 0), both.at<double>(0, 0)) * 180.0 / CV_PI), 0.1);
    }
}
