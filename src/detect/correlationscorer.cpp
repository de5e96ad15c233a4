#include "detect/correlationscorer.h"

#include <QDebug>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The correlation from the five sums over n value pairs.
double pearsonFromSums(size_t n, double sa, double sb, double saa, double sbb, double sab)
{
    if (n == 0)
        return 0.0;
    const double c = 1.0 / double(n);
    const double qa = saa - sa * sa * c;
    const double qb = sbb - sb * sb * c;
    const double d = qa * qb;
    if (std::fabs(d) > DBL_EPSILON)
        return (sab - sb * sa * c) / std::sqrt(d);
    // Two constant sequences match perfectly; one constant against a varying
    // one has no correlation.
    return (std::fabs(qa) < DBL_EPSILON && std::fabs(qb) < DBL_EPSILON) ? 1.0 : 0.0;
}

// Exact sum of products of two byte sequences of equal length: OpenCV sums
// 8-bit products in integers, so no rounding enters.
int64_t byteDot(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    if (a.empty())
        return 0;
    const cv::Mat ma(1, int(a.size()), CV_8UC1, const_cast<uint8_t *>(a.data()));
    const cv::Mat mb(1, int(b.size()), CV_8UC1, const_cast<uint8_t *>(b.data()));
    return static_cast<int64_t>(ma.dot(mb));
}

int64_t byteSum(const std::vector<uint8_t> &a)
{
    if (a.empty())
        return 0;
    const cv::Mat ma(1, int(a.size()), CV_8UC1, const_cast<uint8_t *>(a.data()));
    return static_cast<int64_t>(cv::sum(ma)[0]);
}

} // namespace

double pearsonCorrelation(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size())
        return 0.0;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double x = a[i], y = b[i];
        sa += x;
        sb += y;
        saa += x * x;
        sbb += y * y;
        sab += x * y;
    }
    return pearsonFromSums(a.size(), sa, sb, saa, sbb, sab);
}

void CorrelationScorer::setMask(int width, int height, const cv::Mat &regionMask)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (regionMask.type() == CV_8UC1 && regionMask.rows == height && regionMask.cols == width) {
        mask = regionMask.clone();
    } else {
        qWarning() << "correlation scorer mask does not fit the region; nothing will be scored";
        mask = cv::Mat::zeros(height, width, CV_8UC1);
    }
    maskRuns.clear();
    maskedCount = 0;
    for (int y = 0; y < mask.rows; ++y) {
        const uchar *m = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols;) {
            if (m[x] == 0) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < mask.cols && m[x] != 0)
                ++x;
            maskRuns.push_back({y, begin, x});
            maskedCount += size_t(x - begin);
        }
    }
}

void CorrelationScorer::addTemplate(const cv::Mat &templ)
{
    templates.push_back(templ.clone());
}

bool CorrelationScorer::gatherMasked(const cv::Mat &image, std::vector<uint8_t> &values) const
{
    values.clear();
    if (image.type() != CV_8UC1 || image.size() != mask.size())
        return false;
    values.resize(maskedCount);
    uint8_t *out = values.data();
    for (const MaskRun &run : maskRuns) {
        const uchar *row = image.ptr<uchar>(run.row);
        std::copy(row + run.begin, row + run.end, out);
        out += run.end - run.begin;
    }
    return true;
}

void CorrelationScorer::learnTemplates()
{
    for (const cv::Mat &templ : templates) {
        LearnedSums learned;
        if (!gatherMasked(templ, learned.bytes)) {
            qWarning() << "correlation template of another size or type than the mask skipped";
            continue;
        }
        std::vector<float> vector(learned.bytes.begin(), learned.bytes.end());
        learned.sum = byteSum(learned.bytes);
        learned.sumSquares = byteDot(learned.bytes, learned.bytes);
        learnedVectors.push_back(std::move(vector));
        learnedSums.push_back(std::move(learned));
    }
    templates.clear();
}

void CorrelationScorer::reset()
{
    learnedVectors.clear();
    learnedSums.clear();
}

float CorrelationScorer::scoreImage(const cv::Mat &image, cv::Mat &out)
{
    double best = 0.0;
    if (gatherMasked(image, liveValues) && !liveValues.empty()) {
        const int64_t sb = byteSum(liveValues);
        const int64_t sbb = byteDot(liveValues, liveValues);
        for (const LearnedSums &t : learnedSums) {
            if (t.bytes.size() != liveValues.size())
                continue;
            const int64_t sab = byteDot(t.bytes, liveValues);
            const double r = pearsonFromSums(liveValues.size(), double(t.sum), double(sb),
                                             double(t.sumSquares), double(sbb), double(sab));
            if (r > best) // a NaN never wins
                best = r;
        }
    }
    if (!out.empty())
        out.setTo(0);
    return static_cast<float>(best * 100.0);
}
