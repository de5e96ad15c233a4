#pragma once
// A full disk for one piece of work: the work runs in a child process whose
// files may not grow past a size (RLIMIT_FSIZE, with SIGXFSZ ignored, so a
// write past it fails with EFBIG the way a write to a full disk fails). The
// test's own process and the machine's disks are not touched. Linux only.
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in the child and returns what it returned (0..255), or -1 when
// the child did not end on its own.
inline int runWithFileSizeLimit(rlim_t limitBytes, const std::function<int()> &work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(255);
        const int code = work();
        std::fflush(nullptr);
        _exit(code);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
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
