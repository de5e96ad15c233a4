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
//
// A large feature area is aligned coarse-to-fine: the features of both
// images at half the feature scale, matched frame to reference with an index
// built once per reference, give a first homography, and corners of
// the reference, found once per reference, are followed into the full-size
// frame from where that homography puts them (pyramidal Lucas-Kanade); the
// homography of those full-size pairs is the one that warps. Where the
// corners cannot be followed, the frame is aligned the plain way instead.
#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <vector>

class ImageAligner
{
public:
    // Feature detection runs on images of at most this many pixels.
    static constexpr double kMaxFeaturePixels = 500000.0;
    // Feature areas of at least this many pixels at the feature scale are
    // aligned coarse-to-fine.
    static constexpr double kCoarseToFinePixels = 150000.0;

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
    // Whether align goes coarse-to-fine with the current reference; off, it
    // always aligns the plain way.
    bool coarseToFine() const { return coarseUsable && coarseAllowed; }
    void setCoarseToFine(bool allowed) { coarseAllowed = allowed; }
    bool hasReference() const { return !features[1].keypoints.empty(); }
    int referenceKeypoints() const { return static_cast<int>(features[1].keypoints.size()); }
    // Keypoints found in the frame of the last alignment.
    int frameKeypoints() const { return static_cast<int>(features[0].keypoints.size()); }
    // The frame-to-reference homography of the last successful align.
    const cv::Mat &lastHomography() const { return homography; }

private:
    bool alignPlain(const cv::Mat &frame, cv::Mat &output, double matchConfidence);
    bool alignCoarseToFine(const cv::Mat &frame, cv::Mat &output, double matchConfidence);
    // Detects the frame's features at featureScale within featureMask, matches
    // them with a reference set as the stitching matcher does and gives the
    // matched point pairs in full-size pixels; false below four pairs.
    bool matchedPairs(const cv::Mat &frame, float featureScale, const cv::Mat &featureMask,
                      const cv::detail::ImageFeatures &referenceSet, const cv::Mat &referenceMatrix,
                      double matchConfidence, std::vector<cv::Point2f> &framePoints,
                      std::vector<cv::Point2f> &referencePoints);
    void warpInto(const cv::Mat &frame, cv::Mat &output, const cv::Mat &h);
    void setUpCoarseToFine(const cv::Mat &reference, const cv::Mat &featureMask);
    // maxFeatures 0 keeps every feature, else the strongest so many.
    static void computeFeaturesAt(const cv::Mat &image, float scale, const cv::Mat &mask,
                                  cv::detail::ImageFeatures &target, int imageIndex, int maxFeatures = 0);

    cv::Mat mask;
    std::vector<cv::detail::ImageFeatures> features;
    float scale = 1.0f;
    // The reference's descriptors as a plain matrix, for building its index.
    cv::Mat referenceDescriptors;
    cv::Mat homography;

    // Coarse-to-fine: the reference's features at coarseScale (half of
    // scale) within coarseMask, its corners at full size and its grey image
    // to follow them from.
    bool coarseUsable = false;
    bool coarseAllowed = true;
    float coarseScale = 1.0f;
    cv::Mat coarseMask;
    cv::detail::ImageFeatures coarseReference;
    cv::Mat coarseReferenceDescriptors;
    cv::Ptr<cv::flann::Index> coarseIndex;
    std::vector<cv::Point2f> corners;
    cv::Mat greyReference;
};
