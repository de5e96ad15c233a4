#pragma once
// Waiting in tests for what a peer on loopback or another thread does.
#include <chrono>
#include <functional>
#include <thread>

// Polls done every 10 ms until it holds or timeoutMs has passed; its last
// answer.
inline bool eventually(const std::function<bool()> &done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
