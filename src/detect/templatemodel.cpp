#include "detect/templatemodel.h"

#include <opencv2/imgproc.hpp>

#include <QDebug>
#include <algorithm>

namespace {

constexpr int kNoBestCount = 99999999;

uchar toByte(double value)
{
    return static_cast<uchar>(std::clamp(value, 0.0, 255.0));
}

// Divides every pixel by n in float. OpenCV's scalar division multiplies by
// the rounded reciprocal instead, which puts the mean of 41 identical samples
// of 1 at 0.99999994: truncated, the band would exclude the sample itself.
cv::Mat dividedBy(const cv::Mat &source, int n)
{
    cv::Mat result(source.size(), CV_32FC1);
    const float divisor = float(n);
    for (int y = 0; y < source.rows; ++y) {
        const float *in = source.ptr<float>(y);
        float *out = result.ptr<float>(y);
        for (int x = 0; x < source.cols; ++x)
            out[x] = in[x] / divisor;
    }
    return result;
}

} // namespace

void TemplateModel::init(int width, int height, const cv::Mat &regionMask, int newMode)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    sum = cv::Mat::zeros(height, width, CV_32FC1);
    mean = cv::Mat::zeros(height, width, CV_32FC1);
    deviation = cv::Mat::zeros(height, width, CV_32FC1);
    upper = cv::Mat::zeros(height, width, CV_8UC1);
    lower = cv::Mat::zeros(height, width, CV_8UC1);
    if (regionMask.type() == CV_8UC1 && regionMask.rows == height && regionMask.cols == width) {
        mask = regionMask.clone();
    } else {
        qWarning() << "template model mask does not fit the region; nothing will be inspected";
        mask = cv::Mat::zeros(height, width, CV_8UC1);
    }
    mode = newMode;
    // The sum restarts here, so the samples it sums must restart too.
    samples.clear();
    // A model still ready from its last learning now compares against the
    // cleared limits of the new size, never against limits of another size.
    foldLimits();
}

void TemplateModel::foldLimits()
{
    foldedLower = cv::Mat::zeros(mask.size(), CV_8UC1);
    foldedUpper = cv::Mat(mask.size(), CV_8UC1, cv::Scalar(255));
    lower.copyTo(foldedLower, mask);
    upper.copyTo(foldedUpper, mask);
}

void TemplateModel::addSample(const cv::Mat &sample)
{
    if (sample.empty() || sample.type() != CV_8UC1 || sample.size() != sum.size()) {
        qWarning() << "template model sample of another size or type ignored";
        return;
    }
    samples.push_back(sample.clone());
    cv::accumulate(samples.back(), sum);
}

void TemplateModel::learn(int newTolerance, int k, int newCannyLow, int newCannyHigh)
{
    cannyLow = newCannyLow;
    cannyHigh = newCannyHigh;
    tolerance = newTolerance;
    if (samples.empty()) {
        qWarning() << "template model has no sample to learn from; stays not ready";
        ready = false;
        return;
    }
    if (k == kMultiTemplateMultiple) {
        mode = MultiTemplateMode;
        differenceMasks.clear();
        for (size_t i = 0; i < samples.size(); ++i)
            differenceMasks.emplace_back(samples.front().size(), CV_8UC1, cv::Scalar(0));
        cv::compare(mask, cv::Scalar(0), maskBinary, cv::CMP_NE);
        absoluteDifference.create(mask.size(), CV_8UC1);
        ready = true;
        return;
    }
    mode = BandMode;
    learnBand(k);
    ready = true;
    samples.clear();
}

void TemplateModel::learnBand(int k)
{
    const int n = static_cast<int>(samples.size());
    if (n == 1) {
        cv::Mat edges;
        cv::Canny(samples.front(), edges, cannyLow, cannyHigh, 3, false);
        k = std::max(k, 1);
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
        cv::dilate(edges, edges, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        edges.convertTo(deviation, CV_32F);
        mean = sum.clone();
    } else {
        mean = dividedBy(sum, n);
        cv::Mat sampleFloat, difference;
        for (const cv::Mat &sample : samples) {
            sample.convertTo(sampleFloat, CV_32F);
            cv::subtract(mean, sampleFloat, difference);
            cv::accumulateSquare(difference, deviation);
        }
        deviation = dividedBy(deviation, n);
        cv::sqrt(deviation, deviation);
    }

    cv::Mat lowest, highest;
    const bool sampleRange = (k == 0 && n >= 2);
    if (sampleRange) {
        lowest = samples.front().clone();
        highest = samples.front().clone();
        for (const cv::Mat &sample : samples) {
            cv::min(lowest, sample, lowest);
            cv::max(highest, sample, highest);
        }
    }
    for (int y = 0; y < mask.rows; ++y) {
        const uchar *m = mask.ptr<uchar>(y);
        const float *mu = mean.ptr<float>(y);
        const float *dev = deviation.ptr<float>(y);
        uchar *up = upper.ptr<uchar>(y);
        uchar *lo = lower.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x) {
            if (m[x] == 0)
                continue;
            if (sampleRange) {
                up[x] = toByte(std::min(double(highest.at<uchar>(y, x)) + tolerance, 255.0));
                lo[x] = toByte(std::max(double(lowest.at<uchar>(y, x)) - tolerance, 0.0));
            } else {
                const float spread = float(k) * dev[x];
                const double d = std::max(double(spread), double(tolerance));
                const double m0 = mu[x];
                up[x] = toByte(std::min(m0 + d, 255.0));
                lo[x] = toByte(std::max(m0 - d, 0.0));
            }
        }
    }
    foldLimits();
}

void TemplateModel::compare(const cv::Mat &image, cv::Mat &out)
{
    if (!ready || image.type() != CV_8UC1 || image.size() != mask.size() || image.empty())
        return;
    if (mode == MultiTemplateMode) {
        compareMultiple(image, out);
        return;
    }
    // Inside the band (limits inclusive) is normal; everything else deviates.
    // Unmasked pixels carry the band 0..255 and never deviate.
    cv::inRange(image, foldedLower, foldedUpper, out);
    cv::bitwise_not(out, out);
}

void TemplateModel::compareMultiple(const cv::Mat &image, cv::Mat &out)
{
    const int n = static_cast<int>(samples.size());
    if (n == 0 || int(differenceMasks.size()) != n)
        return;
    int best = kNoBestCount;
    int winner = -1;
    for (int i = 0; i < n; ++i) {
        cv::Mat &marks = differenceMasks[i];
        // p < s - tolerance or p > s + tolerance is |p - s| > tolerance; a
        // negative tolerance marks every masked pixel.
        if (tolerance < 0) {
            maskBinary.copyTo(marks);
        } else {
            cv::absdiff(image, samples[i], absoluteDifference);
            cv::compare(absoluteDifference, cv::Scalar(std::min(tolerance, 255)), marks, cv::CMP_GT);
            cv::bitwise_and(marks, maskBinary, marks);
        }
        const int count = cv::countNonZero(marks);
        // Strictly fewer: on a tie the earlier sample stays.
        if (count < best) {
            best = count;
            winner = i;
        }
    }
    if (winner >= 0)
        differenceMasks[winner].copyTo(out);
}

void TemplateModel::reset()
{
    ready = false;
    if (mode == MultiTemplateMode) {
        samples.clear();
        differenceMasks.clear();
    }
}
