// Correlation scores of 50 Similarity regions of 180 x 200 pixels with three
// learned templates each, the work of one detection position.
#include "correlationscorer.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

constexpr int kRegions = 50;
const cv::Size kRegion(180, 200);

cv::Mat crop(uint64_t seed)
{
    cv::Mat m(kRegion, CV_8UC1);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

void scoreFiftyRegions(benchmark::State &state)
{
    cv::Mat mask(kRegion, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(90, 100), cv::Size(88, 98), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    std::vector<CorrelationScorer> scorers(kRegions);
    std::vector<cv::Mat> live(kRegions), out(kRegions);
    for (int r = 0; r < kRegions; ++r) {
        scorers[r].setMask(kRegion.width, kRegion.height, mask);
        for (int t = 0; t < 3; ++t)
            scorers[r].addTemplate(crop(r * 10 + t));
        scorers[r].learnTemplates();
        live[r] = crop(r * 10 + 7);
        out[r] = cv::Mat::zeros(kRegion, CV_8UC1);
    }
    for (auto _ : state) {
        float total = 0;
        for (int r = 0; r < kRegions; ++r)
            total += scorers[r].scoreImage(live[r], out[r]);
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(scoreFiftyRegions)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
