#include "platform/syscmd/fakesyscmd.h"

#include <QMutexLocker>

namespace SysCmd {

void FakeRunner::script(const QString &program, const QStringList &args, const Result &result)
{
    QMutexLocker lock(&m_mutex);
    m_script.append({Call{program, args, 0}, result});
}

void FakeRunner::setFile(const QString &path, const QByteArray &content)
{
    QMutexLocker lock(&m_mutex);
    m_files[path] = content;
}

void FakeRunner::removeFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_files.remove(path);
}

void FakeRunner::failWrites(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_failingWrites.append(path);
}

QList<Call> FakeRunner::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList FakeRunner::commandLines() const
{
    QStringList lines;
    for (const Call &call : calls())
        lines << call.text();
    return lines;
}

QList<QPair<QString, QByteArray>> FakeRunner::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

QStringList FakeRunner::reads() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

Result FakeRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    const Call call{program, args, timeoutMs};
    Result result = finished({});
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
        for (const auto &entry : qAsConst(m_script)) {
            if (entry.first.program == program && entry.first.args == args) {
                result = entry.second;
                break;
            }
        }
    }
    // Outside the lock: the hook usually calls setFile.
    if (onRun)
        onRun(call, &result);
    return result;
}

bool FakeRunner::readFile(const QString &path, QByteArray *content)
{
    QMutexLocker lock(&m_mutex);
    m_reads.append(path);
    const auto it = m_files.constFind(path);
    if (it == m_files.constEnd())
        return false;
    *content = it.value();
    return true;
}

bool FakeRunner::writeFile(const QString &path, const QByteArray &content)
{
    QMutexLocker lock(&m_mutex);
    m_writes.append({path, content});
    if (m_failingWrites.contains(path))
        return false;
    m_files[path] = content;
    return true;
}

Result FakeRunner::finished(const QByteArray &output, int exitCode)
{
    Result result;
    result.started = true;
    result.finished = true;
    result.exitCode = exitCode;
    result.output = output;
    return result;
}

ScopedFakeRunner::ScopedFakeRunner()
{
    auto fake = std::make_unique<FakeRunner>();
    m_fake = fake.get();
    m_previous = setRunner(std::move(fake));
}

ScopedFakeRunner::~ScopedFakeRunner()
{
    setRunner(std::move(m_previous));
}

} // namespace SysCmd
