#pragma once
// A full disk without a mount: body runs in a child process whose files
// cannot grow beyond a size (RLIMIT_FSIZE). SIGXFSZ is ignored there, so a
// write past the limit fails with EFBIG, as a write on a full disk fails
// with ENOSPC. The child leaves through _exit: no destructor of the
// parent's objects runs twice.
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// body's return value (0..254) as the child's exit code; -1 when the child
// could not start or did not end normally.
inline int runWithFileSizeLimit(rlim_t bytes, const std::function<int()> &body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = bytes;
        limit.rlim_max = bytes;
        const int code = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : 255;
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the child tells its parent: lines in a file outside the folders the
// work changes (small, so the limit does not cut them).
inline bool writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(lines.join(QLatin1Char('\n')).toUtf8()) >= 0;
}
