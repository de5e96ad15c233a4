#include "detect/imagealigner.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <utility>

namespace {

constexpr int kFrameSet = 0;
constexpr int kReferenceSet = 1;
constexpr int kMinPointPairs = 4;
constexpr double kRansacThreshold = 3.0;
constexpr int kRansacIterations = 2000;
constexpr double kRansacConfidence = 0.995;
constexpr int kMatchCountThreshold = 6;
// Coarse-to-fine: the coarse features come from images shrunk by this much
// more than the feature scale; up to kMaxCorners reference corners are
// followed with kTrackWindow-pixel windows over kTrackLevels extra pyramid
// levels; fewer than kMinFollowed followed pairs, or a fine homography that
// moves the feature area's corners further than kRansacThreshold from where
// the coarse one puts them, and the frame is aligned the plain way.
constexpr float kCoarseFactor = 0.5f;
constexpr int kMaxCorners = 400;
constexpr double kCornerQuality = 0.01;
constexpr double kCornerDistance = 12.0;
constexpr int kTrackWindow = 21;
constexpr int kTrackLevels = 1;
constexpr int kMinFollowed = 24;
constexpr double kFineRansacThreshold = 1.5;
constexpr uint64 kCoarseIndexSeed = 0xffffffff;
// The strongest coarse features of a frame that are described and matched:
// a first homography needs a few hundred, a textured mould gives thousands.
constexpr int kMaxCoarseFrameFeatures = 1500;

cv::Ptr<cv::SIFT> makeDetector(int maxFeatures)
{
    return cv::SIFT::create(maxFeatures, 3, 0.04, 10, 1.6);
}

} // namespace

ImageAligner::ImageAligner() : features(2) {}

ImageAligner::~ImageAligner() = default;

void ImageAligner::computeFeaturesAt(const cv::Mat &image, float scale, const cv::Mat &mask,
                                     cv::detail::ImageFeatures &target, int imageIndex, int maxFeatures)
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
        cv::detail::computeImageFeatures(makeDetector(maxFeatures), small, target, mask);
    else
        cv::detail::computeImageFeatures(makeDetector(maxFeatures), small, target);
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
    // The descriptors are kept once, as the plain matrix the index is built
    // from; the stitching matcher gets a view of it when it is needed.
    referenceFeatures.descriptors.copyTo(referenceDescriptors);
    referenceFeatures.descriptors.release();
    features[kReferenceSet] = referenceFeatures;
    setUpCoarseToFine(reference, featureMask);
    const int found = static_cast<int>(referenceFeatures.keypoints.size());
    if (found < minKeypoints)
        qInfo() << "aligner reference has" << found << "keypoints, fewer than" << minKeypoints;
    return found >= minKeypoints;
}

void ImageAligner::setUpCoarseToFine(const cv::Mat &reference, const cv::Mat &featureMask)
{
    coarseUsable = false;
    coarseReference = cv::detail::ImageFeatures();
    coarseReferenceDescriptors.release();
    coarseMask.release();
    corners.clear();
    greyReference.release();
    coarseIndex.release();
    const double area = mask.empty() ? double(reference.rows) * reference.cols * scale * scale
                                     : double(cv::countNonZero(mask));
    if (area < kCoarseToFinePixels)
        return;
    try {
        coarseScale = scale * kCoarseFactor;
        if (!featureMask.empty())
            cv::resize(featureMask, coarseMask, cv::Size(), coarseScale, coarseScale, cv::INTER_LINEAR_EXACT);
        computeFeaturesAt(reference, coarseScale, coarseMask, coarseReference, kReferenceSet);
        coarseReference.descriptors.copyTo(coarseReferenceDescriptors);
        coarseReference.descriptors.release();
        // The coarse index is built once per reference, from a generator of
        // its own, so that training leaves the caller's generator alone and
        // aligning a frame draws nothing from it.
        if (coarseReferenceDescriptors.rows >= 2 && coarseReferenceDescriptors.type() == CV_32F) {
            const uint64 callerState = cv::theRNG().state;
            cv::theRNG().state = kCoarseIndexSeed;
            coarseIndex = cv::makePtr<cv::flann::Index>(coarseReferenceDescriptors, cv::flann::KDTreeIndexParams());
            cv::theRNG().state = callerState;
        }
        if (reference.channels() == 3)
            cv::cvtColor(reference, greyReference, cv::COLOR_BGR2GRAY);
        else
            greyReference = reference.clone();
        // Corners whose whole window lies inside the feature area.
        cv::Mat cornerArea;
        if (!featureMask.empty())
            cv::erode(featureMask, cornerArea, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kTrackWindow, kTrackWindow)));
        cv::goodFeaturesToTrack(greyReference, corners, kMaxCorners, kCornerQuality, kCornerDistance, cornerArea);
        coarseUsable = int(corners.size()) >= 2 * kMinFollowed && coarseIndex
                       && coarseReference.keypoints.size() >= size_t(kMinPointPairs);
    } catch (const cv::Exception &e) {
        qWarning() << "aligner coarse reference failed; frames are aligned the plain way:" << e.what();
        coarseUsable = false;
    }
    if (!coarseUsable) {
        corners.clear();
        greyReference.release();
        coarseIndex.release();
    }
}

namespace {

// One side of the two-way nearest-neighbour matching: a randomised k-d tree
// index over one feature set, as the stitching matcher builds it.
struct DescriptorIndex
{
    cv::Ptr<cv::flann::Index> index;
    // The calling thread's random state after the build, which the next
    // build must start from.
    uint64 rngAfter = 0;
};

DescriptorIndex buildIndex(const cv::Mat &descriptors, uint64 rngState)
{
    // The tree draws from the thread's generator; a helper thread is given
    // the state the calling thread would have had at this point.
    cv::theRNG().state = rngState;
    DescriptorIndex built;
    built.index = cv::makePtr<cv::flann::Index>(descriptors, cv::flann::KDTreeIndexParams());
    built.rngAfter = cv::theRNG().state;
    return built;
}

// Builds the index on a helper thread; where no thread can be had, the build
// runs on the calling thread when its result is first asked for, which is
// the order the serial matcher uses anyway.
std::future<DescriptorIndex> startBuild(const cv::Mat &descriptors, uint64 rngState)
{
    try {
        return std::async(std::launch::async, buildIndex, std::cref(descriptors), rngState);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, buildIndex, std::cref(descriptors), rngState);
    }
}

// The two nearest neighbours of every query row. Each query is searched on
// its own, so splitting the rows over threads gives the serial result.
void twoNearest(cv::flann::Index &index, const cv::Mat &queries, cv::Mat &indices, cv::Mat &squaredDistances)
{
    indices.create(queries.rows, 2, CV_32S);
    squaredDistances.create(queries.rows, 2, CV_32F);
    const int stripes = std::max(1, std::min(queries.rows / 64, 4 * cv::getNumThreads()));
    cv::parallel_for_(
        cv::Range(0, queries.rows),
        [&](const cv::Range &rows) {
            cv::Mat rowIndices = indices.rowRange(rows.start, rows.end);
            cv::Mat rowDistances = squaredDistances.rowRange(rows.start, rows.end);
            index.knnSearch(queries.rowRange(rows.start, rows.end), rowIndices, rowDistances, 2,
                            cv::flann::SearchParams());
        },
        stripes);
}

// Lowe's ratio test on one direction's neighbours, as the stitching matcher
// applies it (distances are the square roots of the index's squared ones).
template<typename Accept>
void ratioTest(const cv::Mat &indices, const cv::Mat &squaredDistances, float matchConfidence, Accept accept)
{
    for (int i = 0; i < indices.rows; ++i) {
        const int *idx = indices.ptr<int>(i);
        const float *d2 = squaredDistances.ptr<float>(i);
        if (idx[0] < 0 || idx[1] < 0)
            continue;
        const float nearest = std::sqrt(d2[0]);
        const float second = std::sqrt(d2[1]);
        if (nearest < (1.f - matchConfidence) * second)
            accept(i, idx[0]);
    }
}


// The stitching matcher's two-way matching, step for step: frame to reference
// with the reference's index, then reference to frame with the frame's index,
// adding the pairs not found the first way.
void matchBothWays(const DescriptorIndex &referenceIndex, const cv::Mat &referenceDescriptors,
                   const cv::Mat &frameDescriptors, float matchConfidence, std::vector<cv::DMatch> &matches)
{
    // The frame's index continues the generator where the reference's index
    // left it; it is built while the frame is searched in the reference.
    std::future<DescriptorIndex> frameIndex = startBuild(frameDescriptors, referenceIndex.rngAfter);

    cv::Mat indices, distances;
    matches.clear();
    std::vector<std::pair<int, int>> forward;
    twoNearest(*referenceIndex.index, frameDescriptors, indices, distances);
    ratioTest(indices, distances, matchConfidence, [&](int frameRow, int referenceRow) {
        matches.emplace_back(frameRow, referenceRow, 0, std::sqrt(distances.at<float>(frameRow, 0)));
        forward.emplace_back(frameRow, referenceRow);
    });
    std::sort(forward.begin(), forward.end());

    DescriptorIndex framed = frameIndex.get();
    // This thread's generator ends where the serial matcher would leave it.
    cv::theRNG().state = framed.rngAfter;
    twoNearest(*framed.index, referenceDescriptors, indices, distances);
    ratioTest(indices, distances, matchConfidence, [&](int referenceRow, int frameRow) {
        if (!std::binary_search(forward.begin(), forward.end(), std::make_pair(frameRow, referenceRow)))
            matches.emplace_back(frameRow, referenceRow, std::sqrt(distances.at<float>(referenceRow, 0)));
    });
}

// The stitching matcher itself, for the cases the split matching does not
// cover (fewer than two features on a side, non-float descriptors).
void matchWithStitchingMatcher(const std::vector<cv::detail::ImageFeatures> &features, double matchConfidence,
                               std::vector<cv::DMatch> &matches)
{
    cv::detail::BestOf2NearestMatcher matcher(false, float(matchConfidence), kMatchCountThreshold,
                                              kMatchCountThreshold);
    std::vector<cv::detail::MatchesInfo> pairwise;
    matcher(features, pairwise);
    matcher.collectGarbage();
    matches.clear();
    // Pairs (0, 0) and (0, 1): only frame to reference holds matches.
    for (size_t pair = 0; pair < std::min<size_t>(2, pairwise.size()); ++pair)
        matches.insert(matches.end(), pairwise[pair].matches.begin(), pairwise[pair].matches.end());
}

} // namespace

bool ImageAligner::matchedPairs(const cv::Mat &frame, float featureScale, const cv::Mat &featureMask,
                                const cv::detail::ImageFeatures &referenceSet, const cv::Mat &referenceMatrix,
                                double matchConfidence, std::vector<cv::Point2f> &framePoints,
                                std::vector<cv::Point2f> &referencePoints)
{
    framePoints.clear();
    referencePoints.clear();
    // The matcher seeds its first index from this thread's generator as
    // it stands now (nothing before it draws from it), so the reference's
    // index can be built while the frame's features are detected.
    cv::RNG entry(cv::theRNG().state);
    const uint64 entryState = entry.state;
    std::future<DescriptorIndex> referenceIndex;
    if (referenceMatrix.rows >= 2 && referenceMatrix.type() == CV_32F)
        referenceIndex = startBuild(referenceMatrix, entryState);

    computeFeaturesAt(frame, featureScale, featureMask, features[kFrameSet], kFrameSet);
    // The matcher cannot compare an empty descriptor set with a filled one.
    if (features[kFrameSet].keypoints.empty() || referenceSet.keypoints.empty())
        return false;

    std::vector<cv::DMatch> matches;
    cv::Mat frameDescriptors;
    features[kFrameSet].descriptors.copyTo(frameDescriptors);
    if (referenceIndex.valid() && frameDescriptors.rows >= 2 && frameDescriptors.type() == CV_32F
        && cv::theRNG().state == entryState) {
        matchBothWays(referenceIndex.get(), referenceMatrix, frameDescriptors, float(matchConfidence), matches);
    } else {
        // An unused helper build is joined when the future goes; one left
        // to run on this thread is dropped, so the generator stays as it is.
        cv::detail::ImageFeatures withDescriptors = referenceSet;
        withDescriptors.descriptors = referenceMatrix.getUMat(cv::ACCESS_READ);
        matchWithStitchingMatcher({features[kFrameSet], withDescriptors}, matchConfidence, matches);
    }

    const auto &frameKeys = features[kFrameSet].keypoints;
    const auto &referenceKeys = referenceSet.keypoints;
    for (const cv::DMatch &m : matches) {
        if (m.queryIdx < 0 || m.queryIdx >= int(frameKeys.size()) || m.trainIdx < 0
            || m.trainIdx >= int(referenceKeys.size()))
            continue;
        framePoints.push_back(frameKeys[m.queryIdx].pt / featureScale);
        referencePoints.push_back(referenceKeys[m.trainIdx].pt / featureScale);
    }
    return framePoints.size() >= size_t(kMinPointPairs);
}

void ImageAligner::warpInto(const cv::Mat &frame, cv::Mat &output, const cv::Mat &h)
{
    if (output.data == frame.data) {
        cv::Mat warped;
        cv::warpPerspective(frame, warped, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        warped.copyTo(output);
    } else {
        cv::warpPerspective(frame, output, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    homography = h;
}

bool ImageAligner::alignPlain(const cv::Mat &frame, cv::Mat &output, double matchConfidence)
{
    std::vector<cv::Point2f> framePoints, referencePoints;
    if (!matchedPairs(frame, scale, mask, features[kReferenceSet], referenceDescriptors, matchConfidence, framePoints,
                      referencePoints))
        return false;
    const cv::Mat h = cv::findHomography(framePoints, referencePoints, cv::RANSAC, kRansacThreshold, cv::noArray(),
                                         kRansacIterations, kRansacConfidence);
    if (h.empty())
        return false;
    warpInto(frame, output, h);
    return true;
}

bool ImageAligner::alignCoarseToFine(const cv::Mat &frame, cv::Mat &output, double matchConfidence)
{
    // Coarse: the frame's features at coarseScale matched one way, frame to
    // reference, with the ratio test of the plain matching; RANSAC takes
    // care of what the missing way back would have removed.
    std::vector<cv::Point2f> framePoints, referencePoints;
    cv::Mat coarse;
    computeFeaturesAt(frame, coarseScale, coarseMask, features[kFrameSet], kFrameSet, kMaxCoarseFrameFeatures);
    cv::Mat frameDescriptors;
    features[kFrameSet].descriptors.copyTo(frameDescriptors);
    if (frameDescriptors.rows >= 1 && frameDescriptors.type() == CV_32F) {
        cv::Mat indices, distances;
        twoNearest(*coarseIndex, frameDescriptors, indices, distances);
        const auto &frameKeys = features[kFrameSet].keypoints;
        const auto &referenceKeys = coarseReference.keypoints;
        ratioTest(indices, distances, float(matchConfidence), [&](int frameRow, int referenceRow) {
            framePoints.push_back(frameKeys[size_t(frameRow)].pt / coarseScale);
            referencePoints.push_back(referenceKeys[size_t(referenceRow)].pt / coarseScale);
        });
    }
    if (framePoints.size() >= size_t(kMinPointPairs))
        coarse = cv::findHomography(framePoints, referencePoints, cv::RANSAC, kRansacThreshold, cv::noArray(),
                                    kRansacIterations, kRansacConfidence);
    if (coarse.empty())
        return alignPlain(frame, output, matchConfidence);

    // Each reference corner is looked for in the frame where the coarse
    // homography puts it, and followed there at full size.
    cv::Mat grey = frame;
    if (frame.channels() == 3)
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    std::vector<cv::Point2f> found;
    cv::perspectiveTransform(corners, found, coarse.inv());
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(greyReference, grey, corners, found, status, error, cv::Size(kTrackWindow, kTrackWindow),
                             kTrackLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    const cv::Rect inside(0, 0, grey.cols, grey.rows);
    framePoints.clear();
    referencePoints.clear();
    for (size_t i = 0; i < corners.size(); ++i) {
        if (!status[i] || !inside.contains(cv::Point(cvRound(found[i].x), cvRound(found[i].y))))
            continue;
        framePoints.push_back(found[i]);
        referencePoints.push_back(corners[i]);
    }
    cv::Mat inliers;
    cv::Mat fine;
    if (framePoints.size() >= size_t(kMinFollowed))
        fine = cv::findHomography(framePoints, referencePoints, cv::RANSAC, kFineRansacThreshold, inliers,
                                  kRansacIterations, kRansacConfidence);
    if (fine.empty() || cv::countNonZero(inliers) < kMinFollowed)
        return alignPlain(frame, output, matchConfidence);

    // The fine homography must agree with the coarse one over the feature
    // area; where it does not, a corner was followed onto something else.
    const cv::Rect area = coarseMask.empty() ? inside : cv::boundingRect(coarseMask);
    const float back = coarseMask.empty() ? 1.0f : 1.0f / coarseScale;
    const std::vector<cv::Point2f> frameCorners = {
        cv::Point2f(area.x, area.y) * back, cv::Point2f(area.br().x, area.y) * back,
        cv::Point2f(area.x, area.br().y) * back, cv::Point2f(area.br().x, area.br().y) * back};
    std::vector<cv::Point2f> byCoarse, byFine;
    cv::perspectiveTransform(frameCorners, byCoarse, coarse);
    cv::perspectiveTransform(frameCorners, byFine, fine);
    for (size_t i = 0; i < frameCorners.size(); ++i) {
        if (cv::norm(byCoarse[i] - byFine[i]) > kRansacThreshold)
            return alignPlain(frame, output, matchConfidence);
    }
    warpInto(frame, output, fine);
    return true;
}

bool ImageAligner::align(const cv::Mat &frame, cv::Mat &output, double matchConfidence)
{
    if (frame.empty() || frame.depth() != CV_8U)
        return false;
    if (features.size() != 2)
        features.assign(2, cv::detail::ImageFeatures());
    try {
        if (coarseToFine())
            return alignCoarseToFine(frame, output, matchConfidence);
        return alignPlain(frame, output, matchConfidence);
    } catch (const cv::Exception &e) {
        qWarning() << "alignment failed:" << e.what();
        return false;
    }
}
