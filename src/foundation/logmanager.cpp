#include "foundation/logmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Newest first; equal times in ascending name order, so a prune is the same
// on every run over the same folder.
QFileInfoList filesNewestFirst(const QString &folder, const QStringList &nameFilters, QDir::Filters extra)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QFileInfoList files = dir.entryInfoList(nameFilters, QDir::Files | extra, QDir::Unsorted);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return a.fileName() < b.fileName();
    });
    return files;
}

QString freeName(const QDir &dir, const QString &stem)
{
    QString name = stem + QStringLiteral(".txt");
    for (int suffix = 1; dir.exists(name); ++suffix)
        name = stem + QStringLiteral("_%1.txt").arg(suffix);
    return name;
}

} // namespace

namespace LogFiles {

QStringList renameEarlierLogs(const QString &folder, const std::function<QDateTime()> &now)
{
    QStringList renamed;
    const QDir dir(folder);
    const QFileInfoList logs = filesNewestFirst(folder, {QStringLiteral("log*.log")}, QDir::Hidden);
    for (const QFileInfo &log : logs) {
        const QString stem = QStringLiteral("glog_") + now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
        const QString target = freeName(dir, stem);
        if (QFile::rename(log.absoluteFilePath(), dir.filePath(target)))
            renamed << target;
    }
    return renamed;
}

QStringList pruneFolder(const QString &folder, int maxFiles)
{
    QStringList deleted;
    QFileInfoList files = filesNewestFirst(folder, {QStringLiteral("*")}, QDir::Filters());
    while (files.size() > maxFiles) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.absoluteFilePath()))
            deleted << oldest.fileName();
    }
    return deleted;
}

} // namespace LogFiles

void qtMessageToGlog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QByteArray text = message.toUtf8();
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        LOG(INFO) << text.constData();
        break;
    case QtWarningMsg:
        LOG(WARNING) << text.constData();
        break;
    case QtCriticalMsg:
        LOG(ERROR) << text.constData();
        break;
    case QtFatalMsg:
        LOG(FATAL) << text.constData();
        break;
    }
}

namespace {
// Read in a signal handler: an atomic int that is lock-free is safe there.
std::atomic<int> crashDescriptor{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the crash writer reads the descriptor in a signal handler");
} // namespace

void glogFailureWriter(const char *data, size_t size)
{
    if (!data || size == 0)
        return;
    int fd = crashDescriptor.load();
    if (fd < 0)
        fd = STDERR_FILENO;
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

namespace CrashLog {

bool prepareCrashFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        qWarning().noquote() << "crash reports go to standard error: cannot open" << path << ":"
                             << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int previous = crashDescriptor.exchange(fd);
    if (previous >= 0)
        ::close(previous);
    return true;
}

} // namespace CrashLog

LogManager::LogManager(QObject *parent)
    : QObject(parent)
{
    const QString logFolder = QString::fromLatin1(LogFiles::kLogFolder);
    QDir().mkpath(logFolder);
    LogFiles::renameEarlierLogs(logFolder);
    LogFiles::pruneFolder(logFolder, LogFiles::kMaxLogFiles);
    LogFiles::pruneFolder(QString::fromLatin1(LogFiles::kStdoutFolder), LogFiles::kMaxStdoutFiles);

    qInstallMessageHandler(qtMessageToGlog);

    FLAGS_log_dir = LogFiles::kLogFolder;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    google::SetLogFilenameExtension(".log");
    google::SetLogDestination(google::GLOG_INFO, "./qmx_net/workspace/LOG/log");
    // Warnings belong in the "log" files too, but a WARNING file of its own
    // under the same prefix would get the INFO file's name (same second, same
    // process) and glog could not create it. The INFO file receives every
    // warning anyway, so WARNING gets no file of its own.
    google::SetLogDestination(google::GLOG_WARNING, "");
    google::SetLogDestination(google::GLOG_ERROR, "./qmx_net/workspace/LOG/ERROR_");
    google::SetLogDestination(google::GLOG_FATAL, "./qmx_net/workspace/LOG/FATAL_");

    // glog keeps the pointer it is given, so the name must outlive the process.
    static QByteArray programName;
    programName = QCoreApplication::applicationFilePath().toLatin1();
    if (programName.isEmpty())
        programName = "mouldmonitor";
    if (!google::IsGoogleLoggingInitialized())
        google::InitGoogleLogging(programName.constData());

    CrashLog::prepareCrashFile(QString::fromLatin1(CrashLog::kCrashFile));
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(&glogFailureWriter);
}
