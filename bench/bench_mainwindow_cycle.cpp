// One detection run over 1, 4 and 8 cameras of 1920 x 1080 grey frames with
// 50 regions each, without and with alignment and location: the cameras one
// after the other in the GUI thread (serial) and computed on the thread pool
// with their results replayed in camera order (parallel). The goal is a
// parallel run of 8 cameras within one camera's time plus 15 ms on 8 cores.
#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "mainwindow/cycle/cycleports.h"
#include "mainwindow/cycle/detectionrun.h"

#include "../tests/detect/test_scenes.h"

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
    gSysParam = &settings;
    gDetectCount = 2;
    gMaxTemplates = 2;
    gColorConvertMode = 1;
    settings.detectEnable[0] = 1;
    settings.filterSize = 3;
    settings.minSpot = 3;
    settings.alarmArea = 50;
    settings.diffMultiple = 3;
    settings.maxOffset = 40;
    settings.motionCorrection = aligned ? 0 : -1;
    settings.rotationCorrection = aligned ? 10 : 0;
    settings.angleCorrection = aligned ? 1 : 0;
    return settings;
}

// One camera: its view state, regions and detection object.
class BenchCamera : public CycleCamera
{
public:
    explicit BenchCamera(int index)
    {
        view.cameraIndex = index;
        view.allocateBuffers(kWidth, kHeight, false);
        view.templates.assign(2, std::vector<std::vector<uint8_t>>(2));
        view.templatePresent.assign(2, std::vector<int32_t>(2, 0));
        const cv::Mat reference = testscene::sparse(cv::Size(kWidth, kHeight), cv::Point());
        view.templates[0][0].assign(reference.data, reference.data + reference.total());
        view.templatePresent[0][0] = 1;
        view.templateCount[0] = 1;
        for (auto &ignore : view.ignoreMask)
            ignore.assign(size_t(kWidth) * kHeight, 0);
        const RegionFunction cycle[] = {RegionFunction::Defect,    RegionFunction::Spot,
                                        RegionFunction::BlackArea, RegionFunction::WhiteArea,
                                        RegionFunction::WhiteCount, RegionFunction::Similarity};
        for (int i = 0; i < 50; ++i) {
            auto shape = std::make_unique<ClustomRect>();
            shape->setRect(60 + (i % 10) * 180, 60 + (i / 10) * 200, 120, 100);
            view.regionMasks[regionSlot(0, i)] = shape->mask();
            params.addRegion(0, std::move(shape));
            params.func[0][i] = int(cycle[i % 6]);
            params.para1[0][i] = i % 6 == 1 ? (100 | (180 << 8)) : 3;
            params.para2[0][i] = i % 6 == 3 || i % 6 == 4 ? 200 : (i % 6 == 2 ? 40 : 25);
            params.para3[0][i] = 5000;
        }
        params.func[0][49] = int(RegionFunction::Position);
        params.region(0, 49)->setRect(800, 400, 320, 260);
        view.regionMasks[regionSlot(0, 49)] = params.region(0, 49)->mask();
        algorithm = std::make_unique<DetectAlgorithm>(&params, &view, nullptr);
        const cv::Mat live = testscene::sparse(cv::Size(kWidth, kHeight), cv::Point(6, -4));
        std::copy(live.data, live.data + live.total(), view.frame.begin());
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
