// The REST thermal camera's frame work per raw frame, at its 640 x 480 and
// at 1920 x 1080: false colour (colour mode), and false colour, grey, 3 x 3
// median and bilateral filters (grey mode), into buffers made once.
#include "camera/thermal/camerafotric.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint16_t> rawFrame(int w, int h)
{
    std::vector<uint16_t> raw(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raw[size_t(y) * w + x] = uint16_t(1200 + (x * 7 + y * 3) % 400 + ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < 900 ? 600 : 0));
    return raw;
}

void BM_FalseColour(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint16_t> raw = rawFrame(w, h);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (auto _ : state) {
        CameraFotric::falseColour(raw.data(), w * h, CameraFotric::falseColourTable(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_GreyPath(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint16_t> raw = rawFrame(w, h);
    std::vector<uint8_t> scratch(size_t(w) * h * 4), out(size_t(w) * h);
    for (auto _ : state) {
        CameraFotric::greyFrame(raw.data(), w, h, CameraFotric::falseColourTable(), scratch.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

} // namespace

BENCHMARK(BM_FalseColour)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreyPath)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
