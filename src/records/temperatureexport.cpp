#include "records/temperatureexport.h"

#include "records/temperaturechartdata.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <utility>

TemperatureExport::TemperatureExport(Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock))
{
}

TemperatureExport::~TemperatureExport()
{
    if (m_process) {
        // The tool is not ours to wait for at exit; it is not left orphaned
        // with a dangling parent either.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QStringList TemperatureExport::arguments(const ResultQuery &query, int mode, const QString &targetFolder,
                                         const QString &workDir)
{
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    QStringList args{QStringLiteral("-t"),
                     query.from.toString(format),
                     query.to.toString(format),
                     QStringLiteral("-c"),
                     QString::number(query.camera),
                     QStringLiteral("-d"),
                     QString::number(query.detect),
                     QStringLiteral("-dir"),
                     targetFolder + QLatin1Char('/'),
                     QStringLiteral("-w"),
                     workDir + QLatin1Char('/')};
    if (mode == PeriodicRows)
        args << QStringLiteral("-detail") << QString::fromLatin1(ResultFiles::kRegularDescription);
    return args;
}

QString TemperatureExport::targetFolder(const QString &folder, const QDateTime &moment)
{
    return QStringLiteral("%1/%2_result").arg(folder, moment.toString(QLatin1String(ExportFiles::kFolderFormat)));
}

TemperatureExport::Status TemperatureExport::exportData(const ResultQuery &query, int mode, const QString &folder)
{
    if (m_running) {
        qWarning() << "export: refused, the previous export is still running";
        return AlreadyRunning;
    }
    if (!query.from.isValid() || !query.to.isValid()) {
        qWarning() << "export: refused, the period is not set";
        return InvalidRange;
    }
    const QString tool = QString::fromLatin1(ExportFiles::kToolPath);
    const QFileInfo toolInfo(tool);
    if (!toolInfo.isFile()) {
        qCritical().noquote() << "export: the export tool" << toolInfo.absoluteFilePath() << "is missing";
        return ToolMissing;
    }
    const QDateTime moment = m_clock ? m_clock() : QDateTime::currentDateTime();
    QString target = QDir(targetFolder(folder, moment)).absolutePath();
    if (!QDir().mkpath(target)) {
        qWarning().noquote() << "export: cannot create" << target << "; the tool writes into" << folder;
        target = QDir(folder).absolutePath();
    }
    const QStringList args = arguments(query, mode, target, QDir::currentPath());
    qInfo().noquote() << "export:" << tool << args.join(QLatin1Char(' '));

    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, this, [process] {
        const QString text = QString::fromLocal8Bit(process->readAll());
        qInfo().noquote() << text;
        qInfo() << (text.contains(QLatin1String(ExportFiles::kFinishedLine)) ? "true" : "false");
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &TemperatureExport::finishRun);
    connect(process, &QProcess::errorOccurred, this, &TemperatureExport::failStart);
    m_process = process;
    m_running = true;
    m_lastTarget = target;
    process->start(tool, args, QIODevice::ReadWrite);
    return Started;
}

void TemperatureExport::finishRun(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    m_running = false;
    if (m_process)
        m_process->deleteLater();
    if (status == QProcess::NormalExit && exitCode == 0) {
        qInfo() << "export: the tool has ended";
        emit exportFinish();
        return;
    }
    const QString why = status == QProcess::NormalExit ? QStringLiteral("数据导出失败 (%1)").arg(exitCode)
                                                       : QStringLiteral("数据导出失败 (导出工具异常退出)");
    qCritical().noquote() << "export: the tool ended with" << (status == QProcess::NormalExit ? "code" : "a crash")
                          << exitCode;
    emit exportFailed(why);
}

void TemperatureExport::failStart(QProcess::ProcessError error)
{
    // Only a failed start ends a run here; a crash also reports finished().
    if (error != QProcess::FailedToStart || !m_running)
        return;
    m_running = false;
    const QString detail = m_process ? m_process->errorString() : QString();
    qCritical().noquote() << "export: the tool cannot be started --" << detail;
    if (m_process)
        m_process->deleteLater();
    emit exportFailed(exportStatusText(StartFailed));
}

bool TemperatureExport::waitForFinished(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_running && timer.elapsed() < timeoutMs) {
        if (m_process)
            m_process->waitForFinished(20);
        QCoreApplication::processEvents();
    }
    return !m_running;
}

QString exportStatusText(int status)
{
    switch (status) {
    case TemperatureExport::AlreadyRunning:
        return QStringLiteral("上一个导出任务未完成");
    case TemperatureExport::ToolMissing:
        return QStringLiteral("未找到导出工具\n%1").arg(QLatin1String(ExportFiles::kToolPath));
    case TemperatureExport::InvalidRange:
        return QStringLiteral("时间检索不能为空");
    case TemperatureExport::StartFailed:
        return QStringLiteral("导出工具无法启动");
    default:
        return QString();
    }
}

TemperatureExport &TemperatureChartData::exporter()
{
    if (!m_export) {
        m_export = new TemperatureExport([this] { return now(); }, this);
        connect(m_export, &TemperatureExport::exportFinish, this, &TemperatureChartData::exportFinish);
    }
    return *m_export;
}

int TemperatureChartData::exportData(int mode, const QString &folder)
{
    return exporter().exportData(query, mode, folder);
}
