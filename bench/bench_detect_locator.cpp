// The position locator on a full 1920 x 1080 grey frame: the search window
// covers the whole frame, as with the default maximum offset.
#include "detect/templatelocator.h"

#include "../tests/detect/test_shapesearch_scene.h"

#include <benchmark/benchmark.h>

namespace {

const cv::Size kFrame(1920, 1080);
const cv::Point kCentre(760, 520);

cv::Mat noisyFrame(cv::Point shift, double degrees)
{
    cv::Mat img = scene::frame(kFrame, cv::Point2d(kCentre + shift), degrees, true, 2.0);
    cv::Mat noise(img.size(), CV_8UC1);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 6);
    return img + noise;
}

void runLocator(benchmark::State &state, const cv::Rect &rect, int maxAngle, bool parallel)
{
    const cv::Mat reference = noisyFrame({0, 0}, 0.0);
    const cv::Mat frame = noisyFrame({37, -21}, maxAngle > 0 ? 3.7 : 0.0);
    TemplateLocator locator;
    ShapeSearchOptions options;
    options.parallel = parallel;
    locator.setSearchOptions(options);
    if (!locator.setupFromRegion(reference, rect, cv::Mat(), maxAngle)) {
        state.SkipWithError("set-up failed");
        return;
    }
    int dx = 0, dy = 0;
    double angle = 0;
    bool found = false;
    for (auto _ : state) {
        found = locator.locate(frame, &dx, &dy, &angle);
        benchmark::DoNotOptimize(found);
    }
    if (!found)
        state.SkipWithError("target not found");
    state.counters["dx"] = dx;
    state.counters["dy"] = dy;
    state.counters["angle"] = angle;
}

// A Position region of 256 x 208 pixels around the part.
const cv::Rect kPositionRect(kCentre.x - 128, kCentre.y - 104, 256, 208);
// No Position region: the default rectangle (W/4, H/4, 3W/4, 3H/4). The part
// lies about 470 pixels from its centre, so at the coarse levels a small turn about
// that centre looks like a sub-pixel shift of the part, and the angle window
// narrows before the finer levels can tell: the search ends at 5.3 degrees
// (part centre right, turn 1.6 degrees off) although 3.7 scores higher at
// level 0. The plain loops end at the same place; a rigid shift and turn of
// the whole frame is found exactly.
const cv::Rect kDefaultRect(1920 / 4, 1080 / 4, 3 * 1920 / 4, 3 * 1080 / 4);

void BM_LocateRotation10(benchmark::State &state) { runLocator(state, kPositionRect, 10, true); }
void BM_LocateRotation10Serial(benchmark::State &state) { runLocator(state, kPositionRect, 10, false); }
void BM_LocateTranslation(benchmark::State &state) { runLocator(state, kPositionRect, 0, true); }
void BM_LocateTranslationSerial(benchmark::State &state) { runLocator(state, kPositionRect, 0, false); }
void BM_LocateDefaultRectRotation10(benchmark::State &state) { runLocator(state, kDefaultRect, 10, true); }

} // namespace

BENCHMARK(BM_LocateRotation10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocateRotation10Serial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocateTranslation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocateTranslationSerial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocateDefaultRectRotation10)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
