#pragma once
// A runner for tests: records every command, read and write, answers from a
// script, and never touches the system. ScopedFakeRunner installs one for the
// lifetime of a test and puts the previous runner back afterwards.
#include "platform/syscmd/syscmd.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <functional>

namespace SysCmd {

struct Call
{
    QString program;
    QStringList args;
    int timeoutMs = 0;
    QString text() const { return describe(program, args); }
};

class FakeRunner : public Runner
{
public:
    // Answer for the first call whose program and arguments match exactly.
    // Unscripted commands "start", finish with exit code 0 and print nothing.
    void script(const QString &program, const QStringList &args, const Result &result);
    // Called with the scripted answer, which it may change; lets a test change
    // files as the command would (a mount updates /proc/mounts).
    std::function<void(const Call &, Result *)> onRun;

    // Files that readFile sees; a missing path cannot be read.
    void setFile(const QString &path, const QByteArray &content);
    void removeFile(const QString &path);
    // writeFile fails for these paths.
    void failWrites(const QString &path);

    QList<Call> calls() const;
    QStringList commandLines() const;
    QList<QPair<QString, QByteArray>> writes() const;
    QStringList reads() const;

    Result run(const QString &program, const QStringList &args, int timeoutMs) override;
    bool readFile(const QString &path, QByteArray *content) override;
    bool writeFile(const QString &path, const QByteArray &content) override;

    static Result finished(const QByteArray &output, int exitCode = 0);

private:
    mutable QMutex m_mutex;
    QList<QPair<Call, Result>> m_script;
    QMap<QString, QByteArray> m_files;
    QStringList m_failingWrites;
    QList<Call> m_calls;
    QList<QPair<QString, QByteArray>> m_writes;
    QStringList m_reads;
};

class ScopedFakeRunner
{
public:
    ScopedFakeRunner();
    ~ScopedFakeRunner();
    ScopedFakeRunner(const ScopedFakeRunner &) = delete;
    ScopedFakeRunner &operator=(const ScopedFakeRunner &) = delete;
    FakeRunner *operator->() const { return m_fake; }
    FakeRunner &operator*() const { return *m_fake; }

private:
    FakeRunner *m_fake;
    std::unique_ptr<Runner> m_previous;
};

} // namespace SysCmd
