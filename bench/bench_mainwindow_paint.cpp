// Painting of the camera screen per new frame: a 1920 x 1080 grey frame
// with 50 regions (result shown, labels).
//  - BM_PaintOneView: into a 960 x 540 view, as the GUI thread does it: the
//    frame handed to the picture scaler (a copy), and once the picture is
//    made, the picture, outlines and labels drawn;
//  - BM_PaintScreen: 8 such cameras into the views of the 8-camera grid
//    (about 600 x 300 each); one iteration is one frame of every camera, so
//    at 10 frames per second per camera the GUI thread paints 10 of them per
//    second; the "busy_at_10fps" counter is that share of the GUI thread's
//    time (its own CPU time: the scaler's threads are not in it);
//  - BM_PaintScreenAllThreads: the same with the CPU time of every thread,
//    the scaler's included;
//  - BM_PaintScreenScaledOnGuiThread: the same 8 views with the whole
//    picture converted, marked and scaled on the GUI thread, the way it was
//    made before the scaler (the figure to compare with);
//  - BM_MakeViewPicture: what the scaler's thread spends on one picture.
#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewpainter.h"
#include "mainwindow/cameras/viewpicture.h"
#include "mainwindow/cameras/viewpicturescaler.h"
#include "mainwindow/cycle/cyclestate.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct PaintedCamera
{
    CameraViewState view;
    std::unique_ptr<DetectParam> regions = std::make_unique<DetectParam>(0);
    std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(kWidth) * kHeight, 90);
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    ViewPaintContext context;

    PaintedCamera()
    {
        view.allocateBuffers(kWidth, kHeight, false);
        for (int i = 0; i < 50; ++i) {
            auto shape = std::make_unique<ClustomRect>();
            shape->setRect(20 + (i % 10) * 185, 40 + (i / 10) * 200, 150, 150);
            const int r = regions->addRegion(0, std::move(shape));
            regions->para3[0][r] = 100;
            view.regionOk[size_t(regionSlot(0, r))] = i % 7 != 0;
            view.regionValue[size_t(regionSlot(0, r))] = i;
        }
        context.view = &view;
        context.regions = regions.get();
        context.viewMode = ViewResult;
        context.imageSource = -1;
    }

    PictureSource source() const
    {
        PictureSource s;
        s.frame = frame.data();
        s.frameBytes = frame.size();
        s.width = kWidth;
        s.height = kHeight;
        s.overlays = CameraViewPainter::overlaysFor(context);
        return s;
    }

    // The GUI thread's share of a new frame, first half: the frame handed over.
    void post(QSize view)
    {
        PictureStamp stamp;
        stamp.generation = ++generation;
        stamp.view = view;
        scaler.post(source(), stamp);
    }

    // Second half, once the picture is made: the picture taken and painted.
    void paintMade(QImage &target)
    {
        scaler.waitUntilIdle(10000);
        PictureStamp stamp;
        scaler.takePicture(&picture, &stamp);
        QPainter painter(&target);
        painter.drawImage(0, 0, picture);
        CameraViewPainter::paintRegions(painter, context, float(target.width()) / kWidth,
                                        float(target.height()) / kHeight, target.size());
    }

    // Everything on the GUI thread: the whole frame to 32-bit with its
    // overlays, one fast scaling, then the scaled picture, outlines, labels.
    void paintScaledHere(QImage &target)
    {
        CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kWidth, kHeight, pixels.data());
        CameraViewPainter::applyOverlays(pixels.data(), kWidth, kHeight, context);
        const QImage full(reinterpret_cast<const uchar *>(pixels.data()), kWidth, kHeight, kWidth * 4,
                          QImage::Format_RGB32);
        const QImage scaled = full.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter painter(&target);
        painter.drawImage(0, 0, scaled);
        CameraViewPainter::paintRegions(painter, context, float(target.width()) / kWidth,
                                        float(target.height()) / kHeight, target.size());
    }

    ViewPictureScaler scaler;
    QImage picture;
    quint64 generation = 0;
};

constexpr int kGridViewWidth = 600;
constexpr int kGridViewHeight = 300;

void setBusyCounter(benchmark::State &state)
{
    // Ten such rounds a second at 10 frames per second per camera.
    state.counters["busy_at_10fps"] =
        benchmark::Counter(double(state.iterations()) / 10.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PaintOneView(benchmark::State &state)
{
    PaintedCamera camera;
    QImage target(960, 540, QImage::Format_RGB32);
    for (auto _ : state) {
        camera.post(target.size());
        camera.paintMade(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintOneView)->Unit(benchmark::kMillisecond);

std::vector<std::unique_ptr<PaintedCamera>> eightCameras()
{
    std::vector<std::unique_ptr<PaintedCamera>> cameras;
    for (int c = 0; c < 8; ++c)
        cameras.push_back(std::make_unique<PaintedCamera>());
    return cameras;
}

void paintScreen(benchmark::State &state)
{
    std::vector<std::unique_ptr<PaintedCamera>> cameras = eightCameras();
    QImage target(kGridViewWidth, kGridViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        for (auto &camera : cameras)
            camera->post(target.size());
        for (auto &camera : cameras)
            camera->paintMade(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    setBusyCounter(state);
}

void BM_PaintScreen(benchmark::State &state) { paintScreen(state); }
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);

void BM_PaintScreenAllThreads(benchmark::State &state) { paintScreen(state); }
BENCHMARK(BM_PaintScreenAllThreads)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PaintScreenScaledOnGuiThread(benchmark::State &state)
{
    std::vector<std::unique_ptr<PaintedCamera>> cameras = eightCameras();
    QImage target(kGridViewWidth, kGridViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        for (auto &camera : cameras)
            camera->paintScaledHere(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    setBusyCounter(state);
}
BENCHMARK(BM_PaintScreenScaledOnGuiThread)->Unit(benchmark::kMillisecond);

void BM_MakeViewPicture(benchmark::State &state)
{
    PaintedCamera camera;
    const QSize view(kGridViewWidth, kGridViewHeight);
    const PictureSource source = camera.source();
    for (auto _ : state) {
        QImage picture = ViewPicture::compose(source, view);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_MakeViewPicture)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    fillTextTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
