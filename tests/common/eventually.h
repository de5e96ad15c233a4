#pragma once
// Waiting in tests for what a peer on loopback, another thread or this
// thread's own event loop does.
#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <chrono>
#include <functional>
#include <thread>

// Sleep: only polls, for work done elsewhere. RunEvents: also runs this
// thread's events between polls, for timers, sockets and queued signals.
enum class WhileWaiting { Sleep, RunEvents };

// Polls done until it holds or timeoutMs has passed; its last answer.
inline bool eventually(const std::function<bool()> &done, int timeoutMs = 5000,
                       WhileWaiting mode = WhileWaiting::Sleep)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        if (mode == WhileWaiting::RunEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(mode == WhileWaiting::RunEvents ? 2 : 10));
    }
    return done();
}

// The same, running this thread's events while waiting.
inline bool eventuallyWithEvents(const std::function<bool()> &done, int timeoutMs = 5000)
{
    return eventually(done, timeoutMs, WhileWaiting::RunEvents);
}

// Until spy has caught a signal, running this thread's events meanwhile.
inline bool eventuallySignalled(const QSignalSpy &spy, int timeoutMs = 5000)
{
    return eventuallyWithEvents([&spy] { return !spy.isEmpty(); }, timeoutMs);
}
