#pragma once
// The export of stored results through the outside tool
// "./qmx_net/export_temperature/temperature_export.exe": a new sub-folder of
// the chosen folder per export, the tool started as a child process with an
// argument list (never a command line built as one text), its output logged,
// one export at a time. GUI thread; the child's output and end arrive as
// events of the GUI thread.
#include "records/resultdatabase.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace ExportFiles {
constexpr const char *kToolPath = "./qmx_net/export_temperature/temperature_export.exe";
constexpr const char *kFolderFormat = "yyyy-MM-dd_hh.mm.ss.zzz";
constexpr const char *kFinishedLine = "export finished\r\n";
} // namespace ExportFiles

class TemperatureExport : public QObject
{
    Q_OBJECT
public:
    // 1 all rows of the range, 2 periodic samples only.
    enum Mode { AllRows = 1, PeriodicRows = 2 };
    enum Status { Started = 0, AlreadyRunning, ToolMissing, InvalidRange, StartFailed };
    using Clock = std::function<QDateTime()>;

    explicit TemperatureExport(Clock clock = Clock(), QObject *parent = nullptr);
    ~TemperatureExport() override;

    // The tool's arguments after its path: -t start end, -c camera, -d
    // position, -dir target/, -w workDir/ and, for periodic rows, -detail.
    static QStringList arguments(const ResultQuery &query, int mode, const QString &targetFolder,
                                 const QString &workDir);
    // "<folder>/yyyy-MM-dd_hh.mm.ss.zzz_result" for the moment given.
    static QString targetFolder(const QString &folder, const QDateTime &moment);

    // Starts an export of query's range and camera and position filters
    // into a new sub-folder of folder. Refused while one runs, when the
    // range is not valid or the tool is missing.
    Status exportData(const ResultQuery &query, int mode, const QString &folder);
    bool exportRunning() const { return m_running; }
    // The folder the running (or last) export writes into.
    QString lastTarget() const { return m_lastTarget; }
    // Waits for the running export to end (tests and shutdown).
    bool waitForFinished(int timeoutMs);

signals:
    // The tool ended with exit code 0.
    void exportFinish();
    // The tool could not start, crashed or ended with an error code.
    void exportFailed(const QString &why);

private:
    void finishRun(int exitCode, QProcess::ExitStatus status);
    void failStart(QProcess::ProcessError error);

    Clock m_clock;
    bool m_running = false;
    QPointer<QProcess> m_process;
    QString m_lastTarget;
};

// The operator's text for a refused or failed export (fixed Chinese texts
// as the dialogs' others).
QString exportStatusText(int status);
