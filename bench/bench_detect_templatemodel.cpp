// Template-model compare of 50 regions of 180 x 200 pixels, the work of one
// detection position full of Defect regions: band mode (multiples 0 to 3) and
// multi-template mode (multiple 4) with three kept templates.
#include "detect/templatemodel.h"

#include "../tests/detect/test_scenes.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

using testscene::kRegion;
using testscene::kRegions;

cv::Mat sampleImage(uint64_t seed)
{
    cv::Mat m = testscene::noise(kRegion, seed, 40, 200);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.5);
    return m;
}

void compareFiftyRegions(benchmark::State &state)
{
    const int multiple = int(state.range(0));
    const cv::Mat mask = testscene::regionMask();
    std::vector<TemplateModel> models(kRegions);
    std::vector<cv::Mat> live(kRegions), out(kRegions);
    for (int r = 0; r < kRegions; ++r) {
        models[r].init(kRegion.width, kRegion.height, mask, 0);
        for (int t = 0; t < 3; ++t)
            models[r].addSample(sampleImage(r * 10 + t));
        models[r].learn(25, multiple, 100, 150);
        live[r] = sampleImage(r * 10 + 5);
        out[r] = cv::Mat::zeros(kRegion, CV_8UC1);
    }
    for (auto _ : state) {
        for (int r = 0; r < kRegions; ++r)
            models[r].compare(live[r], out[r]);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(compareFiftyRegions)->Arg(1)->Arg(4)->ArgName("multiple")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
