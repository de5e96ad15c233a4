#include "app/virtualcameras.h"

#include "platform/mvsdk/mvstandin.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr int kMaxVirtualCameras = 8;
constexpr int kWidth = 1280;
constexpr int kHeight = 960;
constexpr double kFramesPerSecond = 10.0;
constexpr auto kSteeringPeriod = std::chrono::milliseconds(100);

// One picture-fed camera: the frame it streams and the file it came from.
struct SteeredCamera
{
    std::shared_ptr<camsim::Device> device;
    QString picture;
    QString unplugMarker;
    QDateTime pictureTime;
    qint64 pictureSize = -1;
    camsim::Frame frame;
};

// Feeds the steered cameras on a thread of its own: a frame every period,
// so a camera's newest frame is never older than about 0.1 s, and follows
// the files of the folder.
class Steering
{
public:
    explicit Steering(std::vector<SteeredCamera> cameras)
        : m_cameras(std::move(cameras))
        , m_thread([this] { run(); })
    {
    }
    ~Steering()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            lock.unlock();
            for (SteeredCamera &camera : m_cameras)
                step(camera);
            lock.lock();
            m_wake.wait_for(lock, kSteeringPeriod, [this] { return m_quit; });
        }
    }

    static void step(SteeredCamera &camera)
    {
        const bool unplugged = QFileInfo::exists(camera.unplugMarker);
        if (unplugged && camera.device->present()) {
            qInfo().noquote() << "virtual camera" << QString::fromStdString(camera.device->model().serial)
                              << "plugged out";
            camera.device->unplug();
        } else if (!unplugged && !camera.device->present()) {
            camera.device->replug();
        }
        if (unplugged)
            return;
        const QFileInfo info(camera.picture);
        if (info.exists() && (info.lastModified() != camera.pictureTime || info.size() != camera.pictureSize)) {
            camsim::Frame frame = virtualPictureFrame(camera.picture);
            // A picture of another size, or one being written, keeps the last one.
            if (frame.width == camera.device->model().width && frame.height == camera.device->model().height) {
                camera.frame = std::move(frame);
                camera.pictureTime = info.lastModified();
                camera.pictureSize = info.size();
            }
        }
        if (!camera.frame.data.empty()) {
            ++camera.frame.number;
            camera.device->feedFrame(camera.frame);
        }
    }

    std::vector<SteeredCamera> m_cameras;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

std::unique_ptr<Steering> &steering()
{
    static std::unique_ptr<Steering> instance;
    return instance;
}

} // namespace

camsim::Frame virtualPictureFrame(const QString &path)
{
    camsim::Frame frame;
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.layout = camsim::PixelLayout::Mono8;
    frame.data.resize(size_t(frame.width) * size_t(frame.height));
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(frame.data.data() + size_t(y) * size_t(frame.width), image.constScanLine(y), size_t(frame.width));
    return frame;
}

void stopVirtualCameraSteering()
{
    steering().reset();
}

int plugVirtualCamerasFromEnvironment()
{
    const QByteArray value = qgetenv(kVirtualCamerasVariable).trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int count = value.toInt(&ok);
    if (!ok || count < 0 || count > kMaxVirtualCameras) {
        qWarning().noquote() << kVirtualCamerasVariable << "must be 0 to 8, not" << value;
        return 0;
    }
    const QString folder = QString::fromLocal8Bit(qgetenv(kVirtualPicturesVariable));
    std::vector<SteeredCamera> steered;
    for (int i = 0; i < count; ++i) {
        const std::string serial = "VIRTUAL-" + std::to_string(1001 + i);
        int width = kWidth;
        int height = kHeight;
        SteeredCamera camera;
        if (!folder.isEmpty()) {
            camera.picture = QString("%1/camera%2.png").arg(folder).arg(i);
            camera.unplugMarker = QString("%1/camera%2.unplug").arg(folder).arg(i);
            const QImage picture(camera.picture);
            if (!picture.isNull()) {
                width = picture.width();
                height = picture.height();
            }
        }
        // A model name ending in "M" is a mono sensor: grey frames.
        auto device = mvsim::bus().plug({serial, "MV-CA013-20GM", "Hikrobot", width, height, false});
        if (folder.isEmpty()) {
            device->startFeeding(kFramesPerSecond);
        } else {
            camera.device = device;
            steered.push_back(std::move(camera));
        }
    }
    if (!steered.empty()) {
        steering() = std::make_unique<Steering>(std::move(steered));
        qAddPostRoutine(stopVirtualCameraSteering);
        qInfo().noquote() << "virtual cameras stream the pictures of" << folder;
    }
    qInfo().noquote() << "virtual cameras plugged:" << count;
    return count;
}
