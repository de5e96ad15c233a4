#include "mainwindow/cameras/viewpicturescaler.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

// A picture takes well under a millisecond; two threads keep one view's
// first picture at a new size (learning the scale map) from holding up the
// others without competing with detection for more cores.
constexpr int kPictureThreads = 2;

QThreadPool &picturePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(kPictureThreads);
        return true;
    }();
    (void)configured;
    return pool;
}

// A picture to make, with its own copies of the frame and the masks.
struct PictureJob
{
    std::vector<uint8_t> frame;
    // The frame's shape and the overlays; overlay i reads masks[maskOf[i]].
    PictureSource shape;
    std::vector<std::vector<uint8_t>> masks;
    std::vector<size_t> maskOf;
    PictureStamp stamp;

    // What the job holds, as compose reads it.
    PictureSource source() const
    {
        PictureSource s = shape;
        s.frame = frame.data();
        s.frameBytes = frame.size();
        for (size_t i = 0; i < s.overlays.size(); ++i)
            s.overlays[i].mask = &masks[maskOf[i]];
        return s;
    }
};

} // namespace

struct ViewPictureScaler::Shared
{
    std::mutex mutex;
    std::condition_variable idle;
    // Everything below is guarded by mutex.
    std::optional<PictureJob> waiting;
    bool running = false;
    bool finished = false;
    QImage picture;
    PictureStamp stamp;
    // The frame buffer of the last job, reused by the next copy.
    std::vector<uint8_t> spareFrame;
    // Null once the scaler is gone; announcements go to it while it lives.
    ViewPictureScaler *receiver = nullptr;
    bool announced = false;
};

ViewPictureScaler::ViewPictureScaler(QObject *parent)
    : QObject(parent)
    , shared(std::make_shared<Shared>())
{
    shared->receiver = this;
}

ViewPictureScaler::~ViewPictureScaler()
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->receiver = nullptr;
    shared->waiting.reset();
    // No picture outlives its view: the program's statics (the pool, the
    // learned maps) are then never in use when they are destroyed at exit.
    shared->idle.wait(lock, [this] { return !shared->running; });
}

void ViewPictureScaler::post(const PictureSource &source, const PictureStamp &stamp)
{
    PictureJob job;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        job.frame.swap(shared->spareFrame);
    }
    if (source.frame)
        job.frame.assign(source.frame, source.frame + source.frameBytes);
    else
        job.frame.clear();
    job.shape = source;
    job.shape.frame = nullptr;
    // NG and preview overlays read the same defect image: copied once.
    std::vector<const std::vector<uint8_t> *> copied;
    for (PictureOverlay &overlay : job.shape.overlays) {
        static const std::vector<uint8_t> kNoMask;
        const std::vector<uint8_t> *mask = overlay.mask ? overlay.mask : &kNoMask;
        auto found = std::find(copied.begin(), copied.end(), mask);
        if (found == copied.end()) {
            copied.push_back(mask);
            job.masks.push_back(*mask);
            found = copied.end() - 1;
        }
        job.maskOf.push_back(size_t(found - copied.begin()));
        overlay.mask = nullptr;
    }
    job.stamp = stamp;

    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->waiting = std::move(job);
    if (!shared->running) {
        shared->running = true;
        std::shared_ptr<Shared> state = shared;
        picturePool().start(QRunnable::create([state] { work(state); }));
    }
}

void ViewPictureScaler::work(const std::shared_ptr<Shared> &shared)
{
    std::optional<PictureJob> job;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        job.swap(shared->waiting);
    }
    QImage picture;
    if (job)
        picture = ViewPicture::compose(job->source(), job->stamp.view);

    std::lock_guard<std::mutex> lock(shared->mutex);
    if (job) {
        shared->picture = picture;
        shared->stamp = job->stamp;
        shared->finished = true;
        shared->spareFrame.swap(job->frame);
        if (shared->receiver && !shared->announced) {
            shared->announced = true;
            // Queued into the scaler's thread; dropped with the event if the
            // scaler is deleted before it runs.
            QMetaObject::invokeMethod(shared->receiver, &ViewPictureScaler::pictureReady, Qt::QueuedConnection);
        }
    }
    if (shared->waiting) {
        // Back in the pool's queue rather than in a loop here, so that the
        // other views' pictures take their turn.
        picturePool().start(QRunnable::create([state = shared] { work(state); }));
    } else {
        shared->running = false;
        shared->idle.notify_all();
    }
}

void ViewPictureScaler::cancelWaiting()
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->waiting.reset();
}

bool ViewPictureScaler::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    return shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return !shared->running && !shared->waiting; });
}

bool ViewPictureScaler::takePicture(QImage *picture, PictureStamp *stamp)
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->announced = false;
    if (!shared->finished)
        return false;
    shared->finished = false;
    *picture = std::move(shared->picture);
    shared->picture = QImage();
    *stamp = shared->stamp;
    return true;
}
