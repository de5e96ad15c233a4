// One detection run over 1, 4 and 8 cameras of 1920 x 1080 grey frames with
// 50 regions each, without and with alignment and location: the cameras one
// after the other in the GUI thread (serial) and computed on the thread pool
// with their results replayed in camera order (parallel). The goal is a
// parallel run of 8 cameras within one camera's time plus 15 ms on 8 cores.
#include "benchmain.h"

#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "mainwindow/cycle/cycleports.h"
#include "mainwindow/cycle/detectionrun.h"

#include "detectbenchscene.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class CountingHost : public DetectHost
{
public:
    void InsertRecord(const QString &) override { ++lines; }
    void AppendModbusValue(int) override {}
    int currentDetect() const override { return 0; }
    ResultRecord currentRecord() override { return ResultRecord(); }
    void handOverResult(const ResultRecord &) override { ++records; }
    int lines = 0;
    int records = 0;
};

SysParam &benchSettings(bool aligned)
{
    static SysParam settings;
    benchscene::useSettings(settings, aligned, aligned);
    return settings;
}

// One camera: its view state, regions and detection object.
class BenchCamera : public CycleCamera
{
public:
    explicit BenchCamera(int index)
    {
        view.cameraIndex = index;
        benchscene::buildFiftyRegionCamera(view, params, kWidth, kHeight);
        algorithm = std::make_unique<DetectAlgorithm>(&params, &view, nullptr);
        benchscene::feedShiftedFrame(view, kWidth, kHeight);
    }

    void detect(int position, DetectHost &host) override
    {
        algorithm->host = &host;
        algorithm->alignFrame(position);
        algorithm->correctPosition(position);
        algorithm->detectRegions(position);
        algorithm->host = nullptr;
    }
    bool grabFrame() override { return true; }
    bool connected() const override { return true; }
    bool simulated() const override { return false; }
    bool needsGuiThread() const override { return false; }
    void whiteBalanceOnce() override {}
    void manualTrigger() override {}
    CameraVerdict verdict() const override { return CameraVerdict(); }
    void setVerdict(const CameraVerdict &) override {}
    void markFailed(int) override {}
    void resetRegions(int) override {}
    QVector<int> failedRegionOutputs(int) const override { return {}; }
    void showReport(int) override {}
    bool detectDone(int) const override { return false; }
    void setDetectDone(int, bool) override {}
    bool samplePending(int) const override { return false; }
    void setSamplePending(int, bool) override {}
    void saveReTrainImage(int) override {}
    void clearIgnoreMask(int) override {}
    void retrain(int) override {}
    void pushRawRing(int) override {}
    void saveRawFrame(int, const QString &) override {}
    void composePicture(int, bool, bool) override {}
    void updatePicture(int, bool, int &) override {}
    void startAlarmBlink() override {}
    void repaint() override {}
    void repaintCountdown() override {}

    CameraViewState view;
    DetectParam params;
    std::unique_ptr<DetectAlgorithm> algorithm;
};

// Arguments: cameras, parallel (0/1), aligned (0/1).
void BM_DetectionRun(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool parallel = state.range(1) != 0;
    benchSettings(state.range(2) != 0);
    std::vector<std::unique_ptr<BenchCamera>> owned;
    std::vector<CycleCamera *> cameras;
    for (int c = 0; c < count; ++c) {
        owned.push_back(std::make_unique<BenchCamera>(c));
        cameras.push_back(owned.back().get());
    }
    const std::vector<bool> run(size_t(count), true);
    CountingHost host;
    DetectionRun detection(parallel);
    auto record = [](int c) {
        ResultRecord r;
        r.cameraIndex = c;
        return r;
    };
    for (auto _ : state)
        detection.run(cameras, run, 0, host, record, {}, {});
    state.counters["records"] = benchmark::Counter(double(host.records) / double(state.iterations()));
}

BENCHMARK(BM_DetectionRun)
    ->ArgNames({"cameras", "parallel", "aligned"})
    ->ArgsProduct({{1, 4, 8}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    tuneMemoryForFrames();
    return runBenchmarks<QCoreApplication>(argc, argv);
}
