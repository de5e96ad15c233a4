#include "foundation/quitonsignal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// exit() ends only the loops running at that moment. A stop that arrives
// while start-up shows a modal dialog would end just that dialog, and the
// main loop started afterwards would run on; so the request stays: every
// loop that later waits for events is ended too. GUI thread only.
struct QuitState
{
    bool requested = false;
    int exitCode = 0;
};

QuitState &quitState()
{
    static QuitState state;
    return state;
}

std::function<void()> &beforeQuit()
{
    static std::function<void()> action;
    return action;
}

extern "C" void writeSignalByte(int signalNumber)
{
    // The interrupted code may be about to read errno; a failed write (full
    // pipe) must not change what it sees.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing else is async-signal-safe here; a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool installQuitOnSignals(int exitCode)
{
    if (signalPipe[0] >= 0)
        return true;
    if (::pipe(signalPipe) != 0) {
        qWarning() << "no pipe for signal handling";
        return false;
    }
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [exitCode] {
        unsigned char byte = 0;
        while (::read(signalPipe[0], &byte, 1) == 1) {
        }
        if (!quitState().requested)
            qInfo() << "signal" << int(byte) << "received, quitting";
        runBeforeQuit();
        quitState().requested = true;
        quitState().exitCode = exitCode;
        QCoreApplication::exit(exitCode);
    });
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier, [] {
            if (quitState().requested)
                QCoreApplication::exit(quitState().exitCode);
        });
    }

    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void setBeforeQuit(std::function<void()> action)
{
    beforeQuit() = std::move(action);
}

void runBeforeQuit()
{
    // A copy: the action may install another.
    const std::function<void()> action = beforeQuit();
    if (action)
        action();
}

void requestQuit(int exitCode)
{
    qInfo() << "stop requested, quitting";
    runBeforeQuit();
    quitState().requested = true;
    quitState().exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}
