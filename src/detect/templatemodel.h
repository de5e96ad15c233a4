#pragma once
// Learned-template model of one Defect region: from the region crops of the
// stored templates it learns per pixel which grey values are normal, and marks
// (255) the pixels of a live crop that deviate. Band mode (0) learns a lower
// and an upper limit per pixel; multi-template mode (2) keeps every template
// and lets the best-matching one decide.
#include <opencv2/core.hpp>

#include <vector>

class TemplateModel
{
public:
    enum Mode { BandMode = 0, MultiTemplateMode = 2 };
    // learn's multiple that selects multi-template mode.
    static constexpr int kMultiTemplateMultiple = 4;

    TemplateModel() = default;

    // Sizes and clears the learned images, copies the mask (same size, 8-bit)
    // and forgets samples added since the previous init.
    void init(int width, int height, const cv::Mat &regionMask, int mode);
    // Keeps a copy; a sample of another size or type than init gave is ignored.
    void addSample(const cv::Mat &sample);
    // Stays not ready when no sample was added since init.
    void learn(int tolerance, int k, int cannyLow, int cannyHigh);
    // out: 255 where the image deviates, 0 elsewhere. Does nothing while not
    // ready or when the image is not an 8-bit image of the learned size.
    void compare(const cv::Mat &image, cv::Mat &out);
    void reset();
    bool isReady() const { return ready; }

    bool ready = false;
    cv::Mat sum;
    cv::Mat mean;
    cv::Mat deviation;
    cv::Mat upper;
    cv::Mat lower;
    cv::Mat mask;
    std::vector<cv::Mat> samples;
    std::vector<cv::Mat> differenceMasks;
    double cannyHigh = 0;
    double cannyLow = 0;
    int mode = BandMode;
    int tolerance = 0;

private:
    void learnBand(int k);
    void compareMultiple(const cv::Mat &image, cv::Mat &out);
    void foldLimits();

    // Band limits with the mask folded in (0..255 outside the mask), so that
    // the band comparison is one range test per pixel.
    cv::Mat foldedLower;
    cv::Mat foldedUpper;
    // Multi-template mode: the mask as 0/255 and a buffer for |image - sample|,
    // both sized at learn time.
    cv::Mat maskBinary;
    cv::Mat absoluteDifference;
};
