#pragma once
// Every operating-system command of the system (blkid, mount, umount, the
// back-light, reboot, shutdown, date, hwclock, tsc, cp, tar, cmd.exe ...) and
// every read or write of a system file goes through SysCmd. A command is a
// program and an argument list, never a shell line, so no name from a device
// list or a file ever reaches a shell.
//
// The runner in force decides what really happens: on a panel PC build the
// commands execute; every other build only logs "would run: ..." and reports
// that nothing ran; tests install SysCmd::FakeRunner and script the answers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace SysCmd {

constexpr int kWaitForever = -1;

struct Result
{
    bool started = false;  // the program could be started at all
    bool finished = false; // it ended within the wait
    int exitCode = -1;
    QByteArray output;     // standard output and error, merged
    bool ok() const { return started && finished && exitCode == 0; }
};

class Runner
{
public:
    virtual ~Runner() = default;
    // Runs program with args and waits at most timeoutMs (kWaitForever: no
    // limit). A program still running after the wait is left to finish on
    // its own; the caller goes on.
    virtual Result run(const QString &program, const QStringList &args, int timeoutMs) = 0;
    // Whole content of a file such as "/proc/mounts"; false when unreadable.
    virtual bool readFile(const QString &path, QByteArray *content) = 0;
    // Replaces a system file's content (for example a /sys switch); false
    // unless every byte was written.
    virtual bool writeFile(const QString &path, const QByteArray &content) = 0;
};

// Executes for real (QProcess, QFile).
class ProcessRunner : public Runner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs) override;
    bool readFile(const QString &path, QByteArray *content) override;
    bool writeFile(const QString &path, const QByteArray &content) override;
};

// Logs what it would do. Reading stays real: it changes nothing. The
// programs of runsOnEveryBuild run for real all the same.
class DryRunRunner : public Runner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs) override;
    bool readFile(const QString &path, QByteArray *content) override;
    bool writeFile(const QString &path, const QByteArray &content) override;
};

// The build's own runner: ProcessRunner on a panel PC, DryRunRunner elsewhere.
std::unique_ptr<Runner> makeDefaultRunner();
// True when this build executes commands for real.
bool executesForReal();
// Programs that run for real even where the build only logs commands: they
// change nothing outside the files their arguments name ("tar", which packs
// the program backup before a downloaded update).
bool runsOnEveryBuild(const QString &program);

// Installs a runner and returns the one in force before (null when none had
// been made yet). With null the build's default is made at the next use.
// Install only while no command runs (start-up, a test's set-up).
std::unique_ptr<Runner> setRunner(std::unique_ptr<Runner> runner);

// Through the runner in force.
Result run(const QString &program, const QStringList &args = {}, int timeoutMs = 1000);
bool readFile(const QString &path, QByteArray *content);
bool writeFile(const QString &path, const QByteArray &content);

// "program arg1 'arg two'": for log lines only, never to be executed.
QString describe(const QString &program, const QStringList &args);

} // namespace SysCmd
