#pragma once
// Routes the toolkit's message functions into glog. The constructor prepares
// the log folder, renames the information logs of the previous run, prunes
// the log folders and only then starts glog, so the current run's files are
// never touched. One instance (gLogManager), created by main right after the
// application object and never deleted.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>

class LogManager : public QObject
{
    Q_OBJECT
public:
    explicit LogManager(QObject *parent = nullptr);
};

namespace LogFiles {
constexpr const char *kLogFolder = "./qmx_net/workspace/LOG/";
constexpr const char *kStdoutFolder = "./qmx_net/workspace/log_stdout/";
constexpr int kMaxLogFiles = 50;
constexpr int kMaxStdoutFiles = 10;

// Renames every "log*.log" of folder, newest first, to "glog_" + now
// ("yyyyMMdd_hhmmss") + ".txt". A name already taken gets "_1", "_2", ...
// before ".txt", so no earlier log is ever lost. Returns the new names in order.
QStringList renameEarlierLogs(const QString &folder,
                              const std::function<QDateTime()> &now = &QDateTime::currentDateTime);

// Deletes the oldest files (by modification time; equal times in ascending
// name order) until at most maxFiles remain. Hidden files and folders are left
// alone. A missing folder is no error. Returns the deleted names.
QStringList pruneFolder(const QString &folder, int maxFiles);
} // namespace LogFiles

// The toolkit message handler: debug is dropped, info/warning/critical/fatal
// become INFO/WARNING/ERROR/FATAL records (FATAL ends the process).
void qtMessageToGlog(QtMsgType type, const QMessageLogContext &context, const QString &message);
// glog's crash-report writer. glog calls it from its signal handler, where
// the heap, Qt and glog's own locks may be the very thing that broke: it
// only write(2)s the piece, byte for byte, to the crash file prepared
// beforehand (standard error when none is). Async-signal-safe.
void glogFailureWriter(const char *data, size_t size);

namespace CrashLog {
// Crash reports of every run are appended here, each headed by glog's
// "*** Aborted at" line with its time and process.
constexpr const char *kCrashFile = "./qmx_net/workspace/LOG/crash.log";
// Opens path (created, appended to) for glogFailureWriter, replacing any
// descriptor opened before. False when it cannot be opened: the writer then
// uses standard error. Call before glog's failure handler is installed.
bool prepareCrashFile(const QString &path);
} // namespace CrashLog
