#include "correlationscorer.h"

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

// Exact sum of products of two byte sequences of equal length.
int64_t byteDot(const uint8_t *a, const uint8_t *b, size_t n)
{
    // 32768 products of at most 255 x 255 still fit 32 bits.
    constexpr size_t kChunk = 32768;
    uint64_t total = 0;
    for (size_t start = 0; start < n; start += kChunk) {
        const size_t end = std::min(n, start + kChunk);
        uint32_t chunk = 0;
        for (size_t i = start; i < end; ++i)
            chunk += uint32_t(a[i]) * uint32_t(b[i]);
        total += chunk;
    }
    return static_cast<int64_t>(total);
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
    for (int y = 0; y < mask.rows; ++y) {
        const uchar *m = mask.ptr<uchar>(y);
        const uchar *p = image.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x) {
            if (m[x] != 0)
                values.push_back(p[x]);
        }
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
        for (uint8_t v : learned.bytes) {
            learned.sum += v;
            learned.sumSquares += int64_t(v) * v;
        }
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
        int64_t sb = 0, sbb = 0;
        for (uint8_t v : liveValues) {
            sb += v;
            sbb += int64_t(v) * v;
        }
        for (const LearnedSums &t : learnedSums) {
            if (t.bytes.size() != liveValues.size())
                continue;
            const int64_t sab = byteDot(t.bytes.data(), liveValues.data(), liveValues.size());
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
