// Painting of the camera screen, as the GUI thread does it per new frame:
//  - BM_PaintOneView: a 1920 x 1080 grey frame with 50 regions (result
//    shown, labels) into a 960 x 540 view: picture to 32-bit with overlays,
//    one fast scaling, then the scaled picture, outlines and labels drawn;
//  - BM_PaintScreen: 8 such cameras into the views of the 8-camera grid
//    (about 600 x 300 each); one iteration is one frame of every camera, so
//    at 10 frames per second per camera the GUI thread paints 10 of them per
//    second; the "busy_at_10fps" counter is that share of its time.
#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewpainter.h"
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

    // What one new frame costs the GUI thread in a view of the given size.
    void paintInto(QImage &target)
    {
        CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kWidth, kHeight, pixels.data());
        CameraViewPainter::applyOverlays(pixels.data(), kWidth, kHeight, context);
        const QImage picture(reinterpret_cast<const uchar *>(pixels.data()), kWidth, kHeight, kWidth * 4,
                             QImage::Format_RGB32);
        const QImage scaled = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter painter(&target);
        painter.drawImage(0, 0, scaled);
        CameraViewPainter::paintRegions(painter, context, float(target.width()) / kWidth,
                                        float(target.height()) / kHeight, target.size());
    }
};

void BM_PaintOneView(benchmark::State &state)
{
    PaintedCamera camera;
    QImage target(960, 540, QImage::Format_RGB32);
    for (auto _ : state) {
        camera.paintInto(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintOneView)->Unit(benchmark::kMillisecond);

void BM_PaintScreen(benchmark::State &state)
{
    std::vector<std::unique_ptr<PaintedCamera>> cameras;
    for (int c = 0; c < 8; ++c)
        cameras.push_back(std::make_unique<PaintedCamera>());
    QImage target(600, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        for (auto &camera : cameras)
            camera->paintInto(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Ten such rounds a second at 10 frames per second per camera.
    state.counters["busy_at_10fps"] =
        benchmark::Counter(double(state.iterations()) / 10.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);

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
