// Correlation scores of 50 Similarity regions of 180 x 200 pixels with three
// learned templates each, the work of one detection position.
#include "detect/correlationscorer.h"

#include "../tests/detect/test_scenes.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

using testscene::kRegion;
using testscene::kRegions;

cv::Mat crop(uint64_t seed)
{
    return testscene::noise(kRegion, seed);
}

void scoreFiftyRegions(benchmark::State &state)
{
    const cv::Mat mask = testscene::regionMask();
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
