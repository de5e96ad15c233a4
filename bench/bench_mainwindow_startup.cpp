// The main window's start-up on 1, 4 and 8 virtual 1920 x 1080 grey
// machine-vision cameras (plugged and streaming before the start):
//  - BM_StartupToFirstFrame: from the constructor's first step until every
//    camera view has shown a frame, with the slowest steps as counters (ms);
//  - BM_ResidentMemory: the process's resident memory grown by a running
//    start in machine mode 0 with 3 templates per detection position
//    ("resident MB", and the whole process in "process MB"), and what each
//    kind of buffer has allocated ("... MB"); an allocated buffer that was
//    never written (a hand-over buffer before the first NG) is not resident.
//    The drivers' own frame buffers and the detection objects are in the
//    resident figure only.
// Memory is measured first, on a heap that has not served the timing runs;
// the program's heap tuning (tuneMemoryForFrames), which keeps freed memory,
// is left out so that each case starts from what the previous one gave back.
// Each run has its own working directory with the factory parameter files.
#include "benchmain.h"

#include "camera/cameraregistry.h"
#include "detect/detectalgorithm.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/startup.h"
#include "platform/mvsdk/mvstandin.h"
#include "records/imagehandover.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTemplatesPerPosition = 3;
constexpr double kMB = 1024.0 * 1024.0;

QString factoryFolder()
{
    return QCoreApplication::applicationDirPath() + "/../paraGroup/default";
}

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A working directory with the factory files and, when asked, three
// grey templates for each of the first two positions of every camera.
class RunFolder
{
public:
    RunFolder(int cameras, bool templates)
    {
        QDir().mkpath(m_dir.filePath("paraGroup/default"));
        for (const char *name : {"PARAM.db", "SN.db"}) {
            const QString source = factoryFolder() + "/" + name;
            QFile::copy(source, m_dir.filePath(QString("paraGroup/default/") + name));
            QFile::copy(source, m_dir.filePath(name));
            QFile::setPermissions(m_dir.filePath(name), QFile::permissions(m_dir.filePath(name)) | QFile::WriteOwner);
        }
        if (templates) {
            QImage picture(kWidth, kHeight, QImage::Format_Grayscale8);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    picture.scanLine(y)[x] = uchar((x / 16 + y / 16) % 2 ? 200 : 40);
            for (int c = 1; c <= cameras; ++c)
                for (int d = 1; d <= 2; ++d) {
                    const QString folder = m_dir.filePath(QString("cammer%1%2").arg(c).arg(d));
                    QDir().mkpath(folder);
                    for (int t = 0; t < kTemplatesPerPosition; ++t)
                        picture.save(folder + QString("/template%1.bmp").arg(t), "BMP");
                }
        }
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    ~RunFolder() { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

void plugCameras(int count)
{
    mvsim::bus().clear();
    for (int i = 0; i < count; ++i) {
        auto device = mvsim::bus().plug(
            {"BENCH-" + std::to_string(1001 + i), "MV-CA013-20GM", "Hikrobot", kWidth, kHeight, false});
        device->startFeeding(30.0);
    }
}

bool shownAFrame(const CammerWidget *view)
{
    const std::vector<uint8_t> &shown = view->displayFrame;
    for (size_t i = 0; i < shown.size(); i += 997)
        if (shown[i] != 0)
            return true;
    return false;
}

// Runs the event loop until every view shows a frame; false after 20 s.
bool waitForFirstFrames(MoJuWizard &window)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool all = true;
        for (int c = 0; c < gCameraCount; ++c)
            all = all && shownAFrame(window.cameraView(c));
        if (all) {
            QCoreApplication::processEvents(); // the repaint the grab asked for
            return true;
        }
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void BM_StartupToFirstFrame(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    plugCameras(cameras);
    std::map<std::string, double> stepMs;
    for (auto _ : state) {
        RunFolder folder(cameras, false);
        resetCameraRegistry();
        QElapsedTimer clock;
        double last = 0;
        const auto previous = Startup::setStepObserver([&](const char *step) {
            const double now = clock.nsecsElapsed() / 1e6;
            stepMs[step] += now - last;
            last = now;
        });
        clock.start();
        auto window = std::make_unique<MoJuWizard>();
        window->show();
        const bool shown = waitForFirstFrames(*window);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        Startup::setStepObserver(previous);
        if (!shown || gCameraCount != cameras) {
            state.SkipWithError("the cameras did not all show a frame");
            break;
        }
        window.reset();
    }
    for (const char *step : {"cameras and layout", "camera enumeration", "PARAM.db", "settings",
                             "cycle timers and image hand-over", "Modbus server and settings resources"})
        state.counters[std::string(step) + " ms"] = benchmark::Counter(stepMs[step] / double(state.iterations()));
    mvsim::bus().clear();
    resetCameraRegistry();
}

template <typename Buffers>
double bytesOf(const Buffers &buffers)
{
    double total = 0;
    for (const auto &buffer : buffers)
        total += double(buffer.capacity());
    return total;
}

void BM_ResidentMemory(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    for (auto _ : state) {
        plugCameras(cameras);
        RunFolder folder(cameras, true);
        resetCameraRegistry();
        const double before = residentBytes();
        auto window = std::make_unique<MoJuWizard>();
        window->show();
        if (!waitForFirstFrames(*window) || gCameraCount != cameras) {
            state.SkipWithError("the cameras did not all show a frame");
            break;
        }
        const double grown = residentBytes() - before;

        double frames = 0, templates = 0, masks = 0, ring = 0, presentTemplates = 0;
        for (int c = 0; c < gCameraCount; ++c) {
            const CammerWidget *v = window->cameraView(c);
            frames += double(v->frame.capacity())
                      + double(v->alignedFrame.capacity()) + double(v->correctedFrame.capacity())
                      + double(v->channelFrame.capacity()) + double(v->defectImage.capacity())
                      + double(v->displayFrame.capacity()) + double(v->displayImage.sizeInBytes());
            for (const auto &position : v->templates)
                templates += bytesOf(position);
            for (int d = 0; d < kDetectPositions; ++d)
                presentTemplates += v->templateCount[d];
            masks += bytesOf(v->ignoreMask);
            for (const auto &ringOfPosition : v->rawRing)
                ring += bytesOf(ringOfPosition);
        }
        const double handover = double(ImageHandover::allocatedBytes());
        state.counters["resident MB"] = grown / kMB;
        state.counters["frame buffers MB"] = frames / kMB;
        state.counters["templates MB"] = templates / kMB;
        state.counters["templates present"] = presentTemplates;
        state.counters["ignore masks MB"] = masks / kMB;
        state.counters["raw ring MB"] = ring / kMB;
        state.counters["NG/OK hand-over MB"] = handover / kMB;
        state.counters["process MB"] = residentBytes() / kMB;
        window.reset();
        mvsim::bus().clear();
        resetCameraRegistry();
    }
}

} // namespace

BENCHMARK(BM_ResidentMemory)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv(Startup::kModbusPortVariable, "0");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    return runBenchmarks<QApplication>(argc, argv, fillTextTable);
}
