#pragma once
// The NG/OK image archive: the thread that writes the handed-over annotated
// images (records/imagehandover.h) as JPEG files into
// "./alarmimage/camera<c>/detect<d>/NG|OK", each folder pruned to its keep
// limit. File work never happens on the GUI thread.
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <mutex>

namespace ImageArchive {
constexpr const char *kRoot = "./alarmimage";
constexpr const char *kTimeFormat = "yyyy-MM-dd_hh.mm.ss";

// "<root>/camera<c+1>/detect<d+1>/NG" or ".../OK".
QString folderPath(int camera, int position, bool ng, const QString &root = QString::fromLatin1(kRoot));
// "<time>.jpg", or "<region>_<time>.jpg" when region > 0; when that name is
// taken in folder, "<...time>_1.jpg", "_2" ...: two images of one second
// never overwrite each other.
QString uniqueFileName(const QDir &folder, const QDateTime &time, int firstFailRegion);
// Deletes the newest-first "*.jpg" files of folder from position
// keepLimit - 1 on, so that keepLimit - 1 remain; a limit of 1 or below
// empties the folder. Folders are never touched. except (the file name of
// the image just written) stays besides those. Returns how many went.
int pruneFolder(const QDir &folder, int keepLimit, const QString &except = QString());
// Writes image as a JPEG to path through a temporary file that takes the
// name only when it was written whole; false, with nothing left behind,
// otherwise.
bool saveWhole(const QImage &image, const QString &path);
} // namespace ImageArchive

struct ImageArchiveConfig
{
    int cameraCount = 0;
    int detectCount = 0;
    QSize imageSize[8]; // per camera, the camera view's image size
    int ngKeep = 0;     // gNgImageKeep
    int okKeep = 0;     // gOkImageKeep
    QString root = QString::fromLatin1(ImageArchive::kRoot);
    // Pauses after each written image and after each pass (ms).
    int afterImageMs = 200;
    int betweenNgAndOkMs = 1000;
    int afterPassMs = 100;
    // Time of writing, local time when empty.
    std::function<QDateTime()> clock;
};

// Writes the handed-over NG/OK images. Set up before start(); stops
// promptly and cleanly on stop() or when destroyed (a write under way is
// finished, no new one is begun).
class SaveFialImageThread : public QThread
{
    Q_OBJECT
public:
    explicit SaveFialImageThread(QObject *parent = nullptr);
    SaveFialImageThread(const ImageArchiveConfig &config, QObject *parent = nullptr);
    ~SaveFialImageThread() override;

    // Only while the thread is not running.
    void setConfig(const ImageArchiveConfig &config);
    const ImageArchiveConfig &config() const { return m_config; }

    // Asks the loop to end and waits for it; safe to call more than once and
    // on a thread that never started.
    void stop();
    // Passes of the loop so far and images written (tests, diagnostics).
    int passes() const { return m_passes.load(); }
    int imagesWritten() const { return m_written.load(); }
    // One pass over every camera and position (the loop's body).
    void runPass();

protected:
    void run() override;

private:
    // Waits ms or until stop(); false when stopping.
    bool pause(int ms);
    bool writeSlot(int camera, int position, int slot, bool ngAtStart, int region, QImage &image);

    ImageArchiveConfig m_config;
    QMutex m_pauseMutex;
    QWaitCondition m_pauseWake;
    // Held by run() from start to end; stop() takes it after wait(), so
    // everything the thread wrote is seen by the caller (also by tools that
    // do not see inside QThread::wait).
    std::mutex m_runMutex;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_passes{0};
    std::atomic<int> m_written{0};
};
