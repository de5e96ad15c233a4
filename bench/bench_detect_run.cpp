// One detection run of one camera and position on a 1920 x 1080 grey frame
// with 50 regions of mixed functions: (a) plain, (b) with the locator over
// +-10 degrees, (c) with alignment as well; and a plain loop over the same
// region pixels for comparison. The operator cases align a turned textured
// mould with a feature region over 80 % of the frame and locate a Position
// region of 1/6 x 1/6, with and without rotation correction. Counters:
// resident memory after the runs and its peak during the case, in MB.
#include "benchmain.h"

#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"

#include "detectbenchscene.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <memory>
#include <utility>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class NullHost : public DetectHost
{
public:
    void InsertRecord(const QString &) override {}
    void AppendModbusValue(int) override {}
    int currentDetect() const override { return 0; }
    ResultRecord currentRecord() override { return ResultRecord(); }
    void handOverResult(const ResultRecord &) override {}
};

struct Rig
{
    enum Level { Plain, Locator, Aligned, OperatorShift, OperatorTurn };

    explicit Rig(Level level)
    {
        const bool operatorSetUp = level >= OperatorShift;
        benchscene::useSettings(settings, level >= Locator, level >= Aligned, level != OperatorShift);
        if (operatorSetUp)
            benchscene::buildOperatorCamera(view, params, kWidth, kHeight);
        else
            benchscene::buildFiftyRegionCamera(view, params, kWidth, kHeight);
        algorithm = std::make_unique<DetectAlgorithm>(&params, &view, &host);
        if (operatorSetUp)
            benchscene::feedTurnedFrame(view, kWidth, kHeight);
        else
            benchscene::feedShiftedFrame(view, kWidth, kHeight);
    }

    void run()
    {
        algorithm->alignFrame(0);
        algorithm->correctPosition();
        algorithm->detectRegions(0);
    }

    SysParam settings;
    CameraViewState view;
    DetectParam params;
    NullHost host;
    std::unique_ptr<DetectAlgorithm> algorithm;
};

void runLevel(benchmark::State &state, Rig::Level level)
{
    resetPeakResident();
    Rig rig(level);
    for (auto _ : state) {
        rig.run();
        benchmark::DoNotOptimize(rig.view.cameraOk);
    }
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["peak_MB"] = residentMegabytes("VmHWM");
}

void BM_DetectRun_Regions(benchmark::State &state)
{
    runLevel(state, Rig::Plain);
}
void BM_DetectRun_RegionsLocator(benchmark::State &state)
{
    runLevel(state, Rig::Locator);
}
void BM_DetectRun_RegionsLocatorAligner(benchmark::State &state)
{
    runLevel(state, Rig::Aligned);
}
// The operator's set-up: feature region 80 %, Position region 1/6 x 1/6.
void BM_DetectRun_OperatorAlignedShift(benchmark::State &state)
{
    runLevel(state, Rig::OperatorShift);
}
void BM_DetectRun_OperatorAlignedRotation(benchmark::State &state)
{
    runLevel(state, Rig::OperatorTurn);
}

// The floor: copy the frame twice, clear the defect image and count the
// window pixels of every region in a plain loop.
void BM_DetectRun_PlainLoop(benchmark::State &state)
{
    Rig rig(Rig::Plain);
    CameraViewState &v = rig.view;
    for (auto _ : state) {
        std::copy(v.frame.begin(), v.frame.end(), v.alignedFrame.begin());
        std::copy(v.alignedFrame.begin(), v.alignedFrame.end(), v.correctedFrame.begin());
        std::fill(v.defectImage.begin(), v.defectImage.end(), uint8_t(0));
        for (int i = 0; i < 49; ++i) {
            const QRect r = *rig.params.region(0, i);
            int count = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const uint8_t *row = v.correctedFrame.data() + size_t(y) * kWidth;
                for (int x = r.left(); x <= r.right(); ++x)
                    count += row[x] >= 100 && row[x] <= 180;
            }
            v.regionValue[i] = count;
        }
        benchmark::DoNotOptimize(v.regionValue.data());
    }
}

BENCHMARK(BM_DetectRun_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectRun_Regions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectRun_RegionsLocator)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectRun_RegionsLocatorAligner)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectRun_OperatorAlignedShift)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectRun_OperatorAlignedRotation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    tuneMemoryForFrames(); // as the application does
    return runBenchmarks<QCoreApplication>(argc, argv);
}
