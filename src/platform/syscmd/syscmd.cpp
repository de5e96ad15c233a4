#include "platform/syscmd/syscmd.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace SysCmd {
namespace {

// Guards the runner pointer. Runners are installed at start-up or by a test
// while no command runs, so a call may use its runner outside the lock.
QMutex runnerMutex;
std::unique_ptr<Runner> currentRunner;

Runner *activeRunner()
{
    QMutexLocker lock(&runnerMutex);
    if (!currentRunner)
        currentRunner = makeDefaultRunner();
    return currentRunner.get();
}

QString quoted(const QString &arg)
{
    if (!arg.isEmpty() && !arg.contains(QLatin1Char(' ')) && !arg.contains(QLatin1Char('\'')))
        return arg;
    QString escaped = arg;
    escaped.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

Result ProcessRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    Result result;
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, args);
    if (!process->waitForStarted(timeoutMs < 0 ? 30000 : qMax(timeoutMs, 1))) {
        qWarning().noquote() << "command did not start:" << describe(program, args) << process->errorString();
        delete process;
        return result;
    }
    result.started = true;
    if (process->waitForFinished(timeoutMs)) {
        result.finished = process->exitStatus() == QProcess::NormalExit;
        result.exitCode = process->exitCode();
        result.output = process->readAll();
        delete process;
        return result;
    }
    // Not waited for further: the command keeps running and cleans up after
    // itself, so a slow mount is not killed half-way.
    result.output = process->readAll();
    qWarning().noquote() << "command still running after" << timeoutMs << "ms:" << describe(program, args);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     &QObject::deleteLater);
    return result;
}

bool ProcessRunner::readFile(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

bool ProcessRunner::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "cannot write" << path << file.errorString();
        return false;
    }
    return file.write(content) == content.size() && file.flush();
}

Result DryRunRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    if (runsOnEveryBuild(program))
        return ProcessRunner().run(program, args, timeoutMs);
    qInfo().noquote() << "would run:" << describe(program, args);
    return Result{};
}

bool DryRunRunner::readFile(const QString &path, QByteArray *content)
{
    return ProcessRunner().readFile(path, content);
}

bool DryRunRunner::writeFile(const QString &path, const QByteArray &content)
{
    qInfo().noquote() << "would write:" << path << content.trimmed();
    return false;
}

bool executesForReal()
{
#ifdef MOULDMONITOR_PANEL_PC
    return true;
#else
    return false;
#endif
}

bool runsOnEveryBuild(const QString &program)
{
    return program == QLatin1String("tar");
}

std::unique_ptr<Runner> makeDefaultRunner()
{
    if (executesForReal())
        return std::make_unique<ProcessRunner>();
    return std::make_unique<DryRunRunner>();
}

std::unique_ptr<Runner> setRunner(std::unique_ptr<Runner> runner)
{
    QMutexLocker lock(&runnerMutex);
    std::unique_ptr<Runner> previous = std::move(currentRunner);
    currentRunner = std::move(runner);
    return previous;
}

Result run(const QString &program, const QStringList &args, int timeoutMs)
{
    return activeRunner()->run(program, args, timeoutMs);
}

bool readFile(const QString &path, QByteArray *content)
{
    return activeRunner()->readFile(path, content);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    return activeRunner()->writeFile(path, content);
}

QString describe(const QString &program, const QStringList &args)
{
    QStringList parts{quoted(program)};
    for (const QString &arg : args)
        parts << quoted(arg);
    return parts.join(QLatin1Char(' '));
}

} // namespace SysCmd
