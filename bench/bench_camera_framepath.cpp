// One full-size frame from the SDK callback into the camera view's buffer:
// the driver's conversion and copy into its output buffer on the device
// thread, then grabFrame's copy out on this thread.
#include "camera/hikcamera.h"

#include <benchmark/benchmark.h>
#include "platform/mvsdk/mvstandin.h"

namespace {

void framePath(benchmark::State &state, bool color)
{
    mvsim::bus().clear();
    auto device = mvsim::bus().plug({"HK900000001", color ? "MV-GC" : "MV-GM", "Hikrobot", 1920, 1080, color});
    HikCamera prototype;
    const QList<CameraInfo> found = prototype.enumerate();
    std::unique_ptr<CameraInterface> camera(prototype.create(found.front()));
    camera->setColorMode(color);
    if (!camera->open() || !camera->startGrabbing()) {
        state.SkipWithError("camera did not open");
        return;
    }
    const camsim::Frame frame =
        camsim::makePatternFrame(1, 1920, 1080, color ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8);
    std::vector<uint8_t> view(size_t(1920) * 1080 * (color ? 4 : 1));
    for (auto _ : state) {
        device->feedFrame(frame);
        benchmark::DoNotOptimize(camera->grabFrame(view.data()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(view.size()));
    camera.reset();
    mvsim::bus().clear();
}

void BM_GreyFrame1080p(benchmark::State &state) { framePath(state, false); }
void BM_ColourFrame1080p(benchmark::State &state) { framePath(state, true); }

} // namespace

BENCHMARK(BM_GreyFrame1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourFrame1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
