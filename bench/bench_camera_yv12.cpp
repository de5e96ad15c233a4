// YV12 to grey and to BGRA at the network thermal camera's 640 x 512 and at
// 1920 x 1080: the converters (chroma terms shared by the two pixels of a
// row that use them) against the formulas evaluated pixel by pixel.
#include "camera/thermal/yv12convert.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> randomFrame(int w, int h)
{
    std::vector<uint8_t> frame(size_t(w) * h * 3 / 2);
    uint32_t state = 1;
    for (uint8_t &b : frame) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return frame;
}

inline int clampByte(double value)
{
    const int t = static_cast<int>(value);
    return t < 0 ? 0 : (t > 255 ? 255 : t);
}

// The plain loop: every pixel computes its own chroma index and terms.
void plainLoop(const uint8_t *src, uint8_t *dst, int w, int h, bool colour)
{
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t c = size_t(i / 2) * (w / 2) + j / 2;
            const double y = src[size_t(i) * w + j];
            const double v = src[size_t(w) * h + c] - 128.0;
            const double u = src[size_t(w) * h + size_t(w) * h / 4 + c] - 128.0;
            const int b = clampByte(y + 1.732446 * u);
            const int g = clampByte(y - 0.698001 * u - 0.703125 * v);
            const int r = clampByte(y + 1.370705 * v);
            if (colour) {
                uint8_t *p = dst + (size_t(i) * w + j) * 4;
                p[0] = uint8_t(b);
                p[1] = uint8_t(g);
                p[2] = uint8_t(r);
                p[3] = 0;
            } else {
                dst[size_t(i) * w + j] = uint8_t(0.587 * g + 0.299 * r + 0.114 * b);
            }
        }
}

void run(benchmark::State &state, bool colour, bool plain)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t> frame = randomFrame(w, h);
    std::vector<uint8_t> out(size_t(w) * h * (colour ? 4 : 1));
    for (auto _ : state) {
        if (plain)
            plainLoop(frame.data(), out.data(), w, h, colour);
        else if (colour)
            yuv420ToBgra(frame.data(), out.data(), w, h, false);
        else
            yuv420ToGray(frame.data(), out.data(), w, h, false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_Yv12ToGrey(benchmark::State &state) { run(state, false, false); }
void BM_Yv12ToGreyPlainLoop(benchmark::State &state) { run(state, false, true); }
void BM_Yv12ToBgra(benchmark::State &state) { run(state, true, false); }
void BM_Yv12ToBgraPlainLoop(benchmark::State &state) { run(state, true, true); }

} // namespace

BENCHMARK(BM_Yv12ToGrey)->Args({640, 512})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yv12ToGreyPlainLoop)->Args({640, 512})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yv12ToBgra)->Args({640, 512})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yv12ToBgraPlainLoop)->Args({640, 512})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
