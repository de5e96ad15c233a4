#include "records/imagearchive.h"

#include "foundation/globals.h"
#include "records/imagehandover.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace ImageArchive {

QString folderPath(int camera, int position, bool ng, const QString &root)
{
    return QStringLiteral("%1/camera%2/detect%3/%4")
        .arg(root)
        .arg(camera + 1)
        .arg(position + 1)
        .arg(ng ? QStringLiteral("NG") : QStringLiteral("OK"));
}

QString uniqueFileName(const QDir &folder, const QDateTime &time, int firstFailRegion)
{
    QString stem = time.toString(QString::fromLatin1(kTimeFormat));
    if (firstFailRegion > 0)
        stem = QStringLiteral("%1_%2").arg(firstFailRegion).arg(stem);
    QString name = stem + QStringLiteral(".jpg");
    for (int k = 1; folder.exists(name); ++k)
        name = QStringLiteral("%1_%2.jpg").arg(stem).arg(k);
    return name;
}

int pruneFolder(const QDir &folder, int keepLimit, const QString &except)
{
    // Only files: a folder that happens to be called "*.jpg" is no image.
    const QFileInfoList entries =
        folder.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    // Room for the image about to be written (or just written, except); a
    // limit below 1 keeps none.
    const int keep = std::max(keepLimit - 1, 0);
    int kept = 0;
    int removed = 0;
    for (const QFileInfo &entry : entries) {
        if (!except.isEmpty() && entry.fileName() == except)
            continue;
        if (kept < keep)
            ++kept;
        else if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

bool saveWhole(const QImage &image, const QString &path)
{
    QByteArray bytes;
    QBuffer encoded(&bytes);
    if (!encoded.open(QIODevice::WriteOnly) || !QImageWriter(&encoded, "jpg").write(image))
        return false;
    // Written beside its final name and renamed only when every byte is on
    // the disk: a full disk leaves no broken JPEG, and no half file counts.
    // The flush is checked on its own: a short write at the end of the disk
    // is not reported by the commit alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace ImageArchive

namespace {

bool inRange(int camera, int position)
{
    return camera >= 0 && camera < kHandoverCameras && position >= 0 && position < kHandoverPositions;
}

} // namespace

SaveFialImageThread::SaveFialImageThread(QObject *parent) : QThread(parent) {}

SaveFialImageThread::SaveFialImageThread(const ImageArchiveConfig &config, QObject *parent)
    : QThread(parent), m_config(config)
{
}

SaveFialImageThread::~SaveFialImageThread()
{
    stop();
}

void SaveFialImageThread::setConfig(const ImageArchiveConfig &config)
{
    if (isRunning()) {
        qWarning("image archive: the set-up cannot change while the thread runs");
        return;
    }
    m_config = config;
}

void SaveFialImageThread::stop()
{
    {
        QMutexLocker lock(&m_pauseMutex);
        m_stopRequested = true;
        m_pauseWake.wakeAll();
    }
    wait();
    std::lock_guard<std::mutex> ended(m_runMutex);
}

bool SaveFialImageThread::pause(int ms)
{
    QMutexLocker lock(&m_pauseMutex);
    if (m_stopRequested.load())
        return false;
    if (ms > 0)
        m_pauseWake.wait(&m_pauseMutex, static_cast<unsigned long>(ms));
    return !m_stopRequested.load();
}

void SaveFialImageThread::run()
{
    std::lock_guard<std::mutex> running(m_runMutex);
    while (!m_stopRequested.load()) {
        runPass();
        ++m_passes;
        if (!pause(m_config.afterPassMs))
            break;
    }
}

void SaveFialImageThread::runPass()
{
    const int cameras = std::min(m_config.cameraCount, kHandoverCameras);
    const int positions = std::min(m_config.detectCount, kHandoverPositions);
    for (int c = 0; c < cameras; ++c) {
        const QSize size = m_config.imageSize[c];
        if (size.isEmpty())
            continue;
        QImage image(size, QImage::Format_RGB32);
        for (int d = 0; d < positions; ++d) {
            if (m_stopRequested.load())
                return;
            bool ngAtStart = false;
            bool okAtStart = false;
            int region = 0;
            {
                ImageHandover::Lock lock;
                ngAtStart = gImagePending[c][d][kNgSlot] != 0;
                okAtStart = gImagePending[c][d][kOkSlot] != 0;
                region = gFirstFailRegion[c][d];
            }
            for (int slot : {int(kNgSlot), int(kOkSlot)}) {
                if (!writeSlot(c, d, slot, ngAtStart, region, image))
                    continue;
                const int wait = slot == kNgSlot && ngAtStart && okAtStart ? m_config.betweenNgAndOkMs
                                                                           : m_config.afterImageMs;
                if (!pause(wait))
                    break;
            }
            if (ngAtStart) {
                ImageHandover::Lock lock;
                gFirstFailRegion[c][d] = 0;
            }
        }
    }
}

bool SaveFialImageThread::writeSlot(int camera, int position, int slot, bool ngAtStart, int region, QImage &image)
{
    if (!inRange(camera, position))
        return false;
    const std::size_t bytes = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4u;
    {
        ImageHandover::Lock lock;
        if (gImagePending[camera][position][slot] == 0)
            return false;
        gImagePending[camera][position][slot] = 0;
        const ImageHandoverBuffer &buffer = gImageBuffer[camera][position][slot];
        // A buffer of another size than the view's image would be read past
        // its end or leave stale rows: the image is not written.
        if (buffer.size() != bytes || image.bytesPerLine() * image.height() != static_cast<int>(bytes)) {
            qWarning("image archive: camera %d position %d: buffer of %zu bytes does not hold a %dx%d image",
                     camera, position, buffer.size(), image.width(), image.height());
            return false;
        }
        std::memcpy(image.bits(), buffer.data(), bytes);
    }
    const bool toNgFolder = slot == kNgSlot || ngAtStart;
    const int keep = toNgFolder ? m_config.ngKeep : m_config.okKeep;
    const QDir folder(ImageArchive::folderPath(camera, position, toNgFolder, m_config.root));
    // A keep limit of 0 keeps no image of that kind at all.
    if (keep <= 0) {
        ImageArchive::pruneFolder(folder, keep);
        return false;
    }
    const QDateTime time = m_config.clock ? m_config.clock() : QDateTime::currentDateTime();
    const QString name = ImageArchive::uniqueFileName(folder, time, region);
    const QString path = folder.absoluteFilePath(name);
    // The older images go only once the new one is whole: on a full disk
    // the archive keeps what it has.
    if (!ImageArchive::saveWhole(image, path)) {
        qWarning().noquote() << "image archive: cannot write" << path << "; the older images stay";
        return true;
    }
    ++m_written;
    ImageArchive::pruneFolder(folder, keep, name);
    return true;
}
