#include "imagealigner.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kFrameSet = 0;
constexpr int kReferenceSet = 1;
constexpr int kMinPointPairs = 4;
constexpr double kRansacThreshold = 3.0;
constexpr int kRansacIterations = 2000;
constexpr double kRansacConfidence = 0.995;
constexpr int kMatchCountThreshold = 6;

cv::Ptr<cv::SIFT> makeDetector()
{
    return cv::SIFT::create(0, 3, 0.04, 10, 1.6);
}

} // namespace

ImageAligner::ImageAligner() : features(2) {}

ImageAligner::~ImageAligner() = default;

void ImageAligner::computeFeaturesAt(const cv::Mat &image, float scale, const cv::Mat &mask,
                                     cv::detail::ImageFeatures &target, int imageIndex)
{
    if (image.empty())
        return;
    cv::Mat grey = image;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat small = grey;
    // A factor of 1 would reproduce the image exactly; skip the copy.
    if (scale != 1.0f)
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
    const bool useMask = !mask.empty() && mask.type() == CV_8UC1 && mask.size() == small.size();
    if (useMask)
        cv::detail::computeImageFeatures(makeDetector(), small, target, mask);
    else
        cv::detail::computeImageFeatures(makeDetector(), small, target);
    target.img_idx = imageIndex;
}

void ImageAligner::computeFeatures(const cv::Mat &image, cv::detail::ImageFeatures &target,
                                   int imageIndex) const
{
    computeFeaturesAt(image, scale, mask, target, imageIndex);
}

bool ImageAligner::setReference(const cv::Mat &reference, const cv::Mat &featureMask,
                                int minKeypoints)
{
    if (features.size() != 2)
        features.assign(2, cv::detail::ImageFeatures());
    const float pixels = float(reference.rows) * float(reference.cols);
    if (pixels == 0.0f || reference.depth() != CV_8U) {
        qWarning() << "aligner reference is empty or not 8-bit; previous reference kept";
        return false;
    }
    // Scale, mask and features change together or not at all: features of
    // one scale divided by another would put every match in the wrong place.
    const float newScale = std::min(1.0f, std::sqrt(float(kMaxFeaturePixels) / pixels));
    cv::Mat newMask;
    if (!featureMask.empty()) {
        if (featureMask.type() != CV_8UC1 || featureMask.size() != reference.size()) {
            qWarning() << "aligner feature mask does not fit the reference; previous reference kept";
            return false;
        }
        if (newScale != 1.0f)
            cv::resize(featureMask, newMask, cv::Size(), newScale, newScale, cv::INTER_LINEAR_EXACT);
        else
            newMask = featureMask.clone();
    }
    cv::detail::ImageFeatures referenceFeatures;
    try {
        computeFeaturesAt(reference, newScale, newMask, referenceFeatures, kReferenceSet);
    } catch (const cv::Exception &e) {
        qWarning() << "aligner reference features failed:" << e.what();
        return false;
    }
    scale = newScale;
    mask = newMask;
    features[kReferenceSet] = referenceFeatures;
    const int found = static_cast<int>(referenceFeatures.keypoints.size());
    if (found < minKeypoints)
        qInfo() << "aligner reference has" << found << "keypoints, fewer than" << minKeypoints;
    return found >= minKeypoints;
}

bool ImageAligner::align(const cv::Mat &frame, cv::Mat &output, double matchConfidence)
{
    if (frame.empty() || frame.depth() != CV_8U)
        return false;
    if (features.size() != 2)
        features.assign(2, cv::detail::ImageFeatures());
    std::vector<cv::Point2f> framePoints, referencePoints;
    try {
        computeFeaturesAt(frame, scale, mask, features[kFrameSet], kFrameSet);
        // The matcher cannot compare an empty descriptor set with a filled one.
        if (features[kFrameSet].keypoints.empty() || features[kReferenceSet].keypoints.empty())
            return false;
        cv::detail::BestOf2NearestMatcher matcher(false, float(matchConfidence),
                                                  kMatchCountThreshold, kMatchCountThreshold);
        std::vector<cv::detail::MatchesInfo> pairwise;
        matcher(features, pairwise);
        matcher.collectGarbage();

        const auto &frameKeys = features[kFrameSet].keypoints;
        const auto &referenceKeys = features[kReferenceSet].keypoints;
        // Pairs (0, 0) and (0, 1): only frame to reference holds matches.
        for (size_t pair = 0; pair < std::min<size_t>(2, pairwise.size()); ++pair) {
            for (const cv::DMatch &m : pairwise[pair].matches) {
                if (m.queryIdx < 0 || m.queryIdx >= int(frameKeys.size()) || m.trainIdx < 0
                    || m.trainIdx >= int(referenceKeys.size()))
                    continue;
                framePoints.push_back(frameKeys[m.queryIdx].pt / scale);
                referencePoints.push_back(referenceKeys[m.trainIdx].pt / scale);
            }
        }
        if (framePoints.size() < size_t(kMinPointPairs))
            return false;
        cv::Mat h = cv::findHomography(framePoints, referencePoints, cv::RANSAC, kRansacThreshold,
                                       cv::noArray(), kRansacIterations, kRansacConfidence);
        if (h.empty())
            return false;
        if (output.data == frame.data) {
            cv::Mat warped;
            cv::warpPerspective(frame, warped, h, frame.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, cv::Scalar(0));
            warped.copyTo(output);
        } else {
            cv::warpPerspective(frame, output, h, frame.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, cv::Scalar(0));
        }
        homography = h;
        return true;
    } catch (const cv::Exception &e) {
        qWarning() << "alignment failed:" << e.what();
        return false;
    }
}
