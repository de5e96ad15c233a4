// The shape-model search alone, fast against plain: the same model and frame
// searched by the plain per-candidate loops (with and without the pruning
// bound) and by the vectorised search (serial and parallel). Every variant
// returns the same match; the counters show it.
#include "detect/shapesearch.h"

#include "../tests/detect/test_shapesearch_scene.h"

#include <benchmark/benchmark.h>

namespace {

struct Case
{
    cv::Size frame;
    cv::Point centre;
};

// 0: a reduced 640 x 480 frame; 1: the full 1920 x 1080 frame.
const Case kCases[] = {{{640, 480}, {300, 240}}, {{1920, 1080}, {760, 520}}};

void runSearch(benchmark::State &state, ShapeSearchOptions options, bool rotate)
{
    const Case &c = kCases[state.range(0)];
    const cv::Mat reference = scene::frame(c.frame, cv::Point2d(c.centre), 0.0, true, 2.0);
    cv::Mat frame = scene::frame(c.frame, cv::Point2d(c.centre + cv::Point(23, -11)), rotate ? -6.3 : 0.0, true, 2.0);
    cv::Mat noise(frame.size(), CV_8UC1);
    cv::RNG rng(11);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 6);
    frame += noise;
    cv::Mat templ = reference(cv::Rect(c.centre.x - 128, c.centre.y - 104, 256, 208)).clone();
    ShapeModel model;
    model.build(templ, cv::Mat());
    ShapeSearchParams params;
    params.angleFrom = -10.0f;
    params.angleTo = 10.0f;
    model.prepareAngles(params);
    ShapeMatch match;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.search(frame, params, rotate, &match, options));
    state.counters["x"] = match.position.x;
    state.counters["y"] = match.position.y;
    state.counters["angle"] = match.angle;
    state.counters["score"] = match.score;
}

const ShapeSearchOptions kPlainUnpruned{false, true, false};
const ShapeSearchOptions kPlainPruned{false, true, true};
const ShapeSearchOptions kFastSerialUnpruned{false, false, false};
const ShapeSearchOptions kFastSerial{false, false, true};
const ShapeSearchOptions kFastParallel{true, false, true};
const ShapeSearchOptions kFastSerial128{false, false, true, 128}; // SSE width even where AVX2 is there

void BM_RotationPlainUnpruned(benchmark::State &s) { runSearch(s, kPlainUnpruned, true); }
void BM_RotationPlainPruned(benchmark::State &s) { runSearch(s, kPlainPruned, true); }
void BM_RotationFastSerialUnpruned(benchmark::State &s) { runSearch(s, kFastSerialUnpruned, true); }
void BM_RotationFastSerial(benchmark::State &s) { runSearch(s, kFastSerial, true); }
void BM_RotationFastParallel(benchmark::State &s) { runSearch(s, kFastParallel, true); }
void BM_RotationFastSerial128(benchmark::State &s) { runSearch(s, kFastSerial128, true); }
void BM_TranslationPlain(benchmark::State &s) { runSearch(s, kPlainUnpruned, false); }
void BM_TranslationFastSerial(benchmark::State &s) { runSearch(s, kFastSerial, false); }
void BM_TranslationFastParallel(benchmark::State &s) { runSearch(s, kFastParallel, false); }
void BM_TranslationFastSerial128(benchmark::State &s) { runSearch(s, kFastSerial128, false); }

} // namespace

BENCHMARK(BM_RotationPlainUnpruned)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationPlainPruned)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationFastSerialUnpruned)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationFastSerial)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationFastParallel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationFastSerial128)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationPlain)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationFastSerial)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationFastParallel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationFastSerial128)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
