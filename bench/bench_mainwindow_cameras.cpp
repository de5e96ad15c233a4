// The camera views' hot paths on 1920 x 1080 grey cameras whose driver has a
// new frame at every call (a block copy from its own buffer, as the SDK
// drivers' grabFrame does):
//  - BM_GrabFrameTick: one cycle tick's GrabFrame over 1, 4 and 8 cameras
//    (newest frame into frame, then into the shown picture);
//  - BM_PaintLiveFrame: the view drawing a new live frame into 960 x 540
//    (grey to 32-bit once, then the scaled drawing);
//  - BM_LoadTemplateStore: the start-up load of 3 templates and the ignore
//    mask for each of 2 positions from their bitmaps;
//  - BM_SlotBuffers: what one camera's state holds, by kind of buffer, in
//    machine mode 0 with 3 of 10 template slots used ("... MB" counters).
#include "benchmain.h"

#include "camera/camerainterface.h"
#include "detect/detectalgorithm.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/templatestore.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kMB = 1024.0 * 1024.0;

// Always has a new frame; every other operation does nothing.
class StreamingStub : public CameraInterface
{
public:
    StreamingStub()
        : pixels(size_t(kWidth) * kHeight)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7);
    }
    bool open() override { return true; }
    void close() override {}
    bool startGrabbing() override { return true; }
    void stopGrabbing() override {}
    void release() override {}
    bool reconnect() override { return true; }
    QJsonObject autoAdjust(bool) override { return {}; }
    void setExposure(int) override {}
    void setGain(int) override {}
    void setSharpness(int) override {}
    void setContrast(int) override {}
    void setGamma(int) override {}
    void setHDR(bool) override {}
    void onceWhiteBalance() override {}
    void setAutoExposure(bool) override {}
    void setColorMode(bool) override {}
    void setPlayWindow(QWidget *) override {}
    void setMirror(bool, bool) override {}
    void setFrameRateLevel(int) override {}
    void setMeasureConfig(const QVariant &, int) override {}
    void getTemperature(const QVariant &, QVariant &, int) override {}
    bool framesSinceLastCall(int &n) override { return (n = 10) > 0; }
    void setTriggerMode(bool) override {}
    void manualTrigger() override {}
    bool isColorMode() const override { return false; }
    void size(int &w, int &h) const override
    {
        w = kWidth;
        h = kHeight;
    }
    QString iid() const override { return QStringLiteral("bench_IID"); }
    QString name() const override { return QStringLiteral("BENCH-0001"); }
    bool grabFrame(unsigned char *destination) override
    {
        std::memcpy(destination, pixels.data(), pixels.size());
        return true;
    }
    void loadDefaults(SysParam &, int) override {}
    QList<CameraInfo> enumerate() override { return {}; }
    std::unique_ptr<CameraInterface> create(const CameraInfo &) override { return nullptr; }
    int cameraKind() const override { return CAMERA_VISIBLE; }
    bool isOnline() const override { return true; }

private:
    std::vector<uint8_t> pixels;
};

class SilentHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &) override {}
    DetectHost *detectHost() override { return nullptr; }
};

// A working directory with an empty region table per camera (connection
// "dbIn") and, when asked, 3 templates and an ignore mask per position.
class BenchFolder
{
public:
    explicit BenchFolder(bool templates)
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName("PARAM.db");
        db.open();
        QSqlQuery query(db);
        query.exec("PRAGMA synchronous=OFF");
        for (int c = 0; c < 8; ++c)
            query.exec(QString("create table cammer%1 (name TEXT PRIMARY KEY, value TEXT)").arg(c));
        if (!templates)
            return;
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = uint8_t((i % kWidth) ^ (i / kWidth));
        std::vector<uint8_t> mask(picture.size(), 0);
        for (int d = 0; d < 2; ++d) {
            QDir().mkpath(TemplateStore::folderPath(0, d));
            for (int k = 0; k < 3; ++k)
                TemplateStore::writeTemplateFile(TemplateStore::templatePath(0, d, k), picture.data(), kWidth,
                                                 kHeight, false);
            TemplateStore::writeIgnoreMaskFile(TemplateStore::ignoreMaskPath(0, d), mask.data(), kWidth, kHeight);
        }
    }
    ~BenchFolder()
    {
        QSqlDatabase::database("dbIn", false).close();
        QSqlDatabase::removeDatabase("dbIn");
        QDir::setCurrent(m_previous);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

struct Settings
{
    Settings()
    {
        gSysParam = &current;
        gSysParamEdit = &current;
        gDetectCount = 2;
        gMaxTemplates = 10;
    }
    ~Settings()
    {
        gSysParam = nullptr;
        gSysParamEdit = nullptr;
    }
    SysParam current;
};

void BM_GrabFrameTick(benchmark::State &state)
{
    Settings settings;
    BenchFolder folder(false);
    SilentHost host;
    std::vector<std::unique_ptr<CameraSlot>> slots_;
    for (int c = 0; c < state.range(0); ++c)
        slots_.push_back(std::make_unique<CameraSlot>(c, std::make_unique<StreamingStub>(), &host));
    for (auto _ : state) {
        for (auto &slot : slots_)
            benchmark::DoNotOptimize(slot->GrabFrame());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * kWidth * kHeight * 2);
}
BENCHMARK(BM_GrabFrameTick)->ArgName("cameras")->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_PaintLiveFrame(benchmark::State &state)
{
    Settings settings;
    BenchFolder folder(false);
    SilentHost host;
    QWidget panel;
    CammerWidget view(&panel, 0, std::make_unique<StreamingStub>(), &host);
    view.resize(960, 540);
    QImage target(960, 540, QImage::Format_RGB32);
    for (auto _ : state) {
        view.GrabFrame();
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintLiveFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadTemplateStore(benchmark::State &state)
{
    BenchFolder folder(true);
    CameraViewState view;
    view.allocateBuffers(kWidth, kHeight, false);
    for (auto _ : state) {
        TemplateStore::loadTemplates(view, 2, 10);
        TemplateStore::loadIgnoreMasks(view, 2);
        benchmark::DoNotOptimize(view.templateCount[0]);
    }
}
BENCHMARK(BM_LoadTemplateStore)->Unit(benchmark::kMillisecond);

size_t bytesOf(const std::vector<uint8_t> &b) { return b.capacity(); }

void BM_SlotBuffers(benchmark::State &state)
{
    Settings settings;
    BenchFolder folder(true);
    SilentHost host;
    std::unique_ptr<CameraSlot> slot;
    for (auto _ : state) {
        slot.reset();
        slot = std::make_unique<CameraSlot>(0, std::make_unique<StreamingStub>(), &host);
    }
    size_t frames = bytesOf(slot->frame) + bytesOf(slot->alignedFrame) + bytesOf(slot->correctedFrame)
        + bytesOf(slot->channelFrame) + bytesOf(slot->displayFrame);
    size_t templates = 0;
    for (const auto &position : slot->templates)
        for (const auto &t : position)
            templates += bytesOf(t);
    size_t masks = 0;
    for (const auto &m : slot->ignoreMask)
        masks += bytesOf(m);
    size_t ring = 0;
    for (const auto &position : slot->rawRing)
        for (const auto &capture : position)
            ring += bytesOf(capture);
    state.counters["frame buffers MB"] = double(frames) / kMB;
    state.counters["templates MB"] = double(templates) / kMB;
    state.counters["ignore masks MB"] = double(masks) / kMB;
    state.counters["raw ring MB"] = double(ring) / kMB;
    state.counters["defect image MB"] = double(bytesOf(slot->defectImage)) / kMB;
    state.counters["total MB"] = double(frames + templates + masks + ring + bytesOf(slot->defectImage)) / kMB;
    state.counters["templates present"] = slot->templateCount[0] + slot->templateCount[1];
}
BENCHMARK(BM_SlotBuffers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv, fillTextTable);
}
