#pragma once
// Correlation scorer of one Similarity region: the masked pixels of each
// stored template are learned once; a live crop scores its best Pearson
// correlation with them, times 100 (0 when it correlates negatively or
// nothing is learned).
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Correlation of a and b; 0 when their lengths differ or they are empty.
double pearsonCorrelation(const std::vector<float> &a, const std::vector<float> &b);

class CorrelationScorer
{
public:
    CorrelationScorer() = default;

    void setMask(int width, int height, const cv::Mat &regionMask);
    // Keeps a copy; learnTemplates skips one that does not have the mask's size.
    void addTemplate(const cv::Mat &templ);
    void learnTemplates();
    void reset();
    // Score 0..100; sets every pixel of out to 0. An image of another size
    // than the mask scores 0.
    float scoreImage(const cv::Mat &image, cv::Mat &out);

    cv::Mat mask;
    std::vector<cv::Mat> templates;
    std::vector<std::vector<float>> learnedVectors;

private:
    // Per learned vector, its values as bytes and its sums: the grey values
    // are whole numbers, so integer sums equal the double sums exactly and
    // the score is the one pearsonCorrelation gives.
    struct LearnedSums
    {
        std::vector<uint8_t> bytes;
        int64_t sum = 0;
        int64_t sumSquares = 0;
    };
    // One stretch of masked pixels within a row, [begin, end) columns.
    struct MaskRun
    {
        int row, begin, end;
    };
    bool gatherMasked(const cv::Mat &image, std::vector<uint8_t> &values) const;

    std::vector<MaskRun> maskRuns; // from setMask: the masked pixels in row-major order
    size_t maskedCount = 0;
    std::vector<LearnedSums> learnedSums;
    std::vector<uint8_t> liveValues; // reused by every score
};
