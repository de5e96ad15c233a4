#pragma once
// Brings a camera frame into the geometry of a reference image: SIFT features
// of both (restricted to a feature area), matched, a homography from frame to
// reference by RANSAC, and a perspective warp. The reference features are
// computed once, in setReference; align computes only the frame's.
//
// The matching is BestOf2NearestMatcher's two-way k-d tree matching with its
// work spread over threads: the reference's index is built while the frame's
// features are detected, the frame's while the frame is searched in the
// reference. The trees are randomised from the calling thread's cv::theRNG();
// each build is handed the generator state the serial matcher would have had,
// and align leaves the caller's generator where the matcher would, so the
// matches, the homography and the warp are those of the serial sequence.
#include <opencv2/core.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <vector>

class ImageAligner
{
public:
    // Feature detection runs on images of at most this many pixels.
    static constexpr double kMaxFeaturePixels = 500000.0;

    ImageAligner();
    ~ImageAligner();

    // True when the reference yields at least minKeypoints keypoints; with
    // fewer it is kept and used all the same. On any other failure (empty
    // reference, feature mask of another type or size) the aligner keeps its
    // previous reference, scale and mask unchanged.
    bool setReference(const cv::Mat &reference, const cv::Mat &featureMask, int minKeypoints);
    // Warps frame into output; false (output untouched) when the frame is
    // empty, fewer than 4 matched pairs are found or no homography results.
    bool align(const cv::Mat &frame, cv::Mat &output, double matchConfidence);
    // Detects the image's features at the current scale and mask.
    void computeFeatures(const cv::Mat &image, cv::detail::ImageFeatures &target, int imageIndex) const;

    float currentScale() const { return scale; }
    bool hasReference() const { return !features[1].keypoints.empty(); }
    int referenceKeypoints() const { return static_cast<int>(features[1].keypoints.size()); }
    // Keypoints found in the frame of the last alignment.
    int frameKeypoints() const { return static_cast<int>(features[0].keypoints.size()); }
    // The frame-to-reference homography of the last successful align.
    const cv::Mat &lastHomography() const { return homography; }

private:
    static void computeFeaturesAt(const cv::Mat &image, float scale, const cv::Mat &mask,
                                  cv::detail::ImageFeatures &target, int imageIndex);

    cv::Mat mask;
    std::vector<cv::detail::ImageFeatures> features;
    float scale = 1.0f;
    // The reference's descriptors as a plain matrix, for building its index.
    cv::Mat referenceDescriptors;
    cv::Mat homography;
};
