#pragma once
// The requests of a thermal camera that no one waits for (settings,
// measurement objects, calibration) run here, one after another on a thread
// of their own, so that a camera that stops answering never holds the GUI
// thread. Jobs run in the order posted.
//
// Thread-safety: post and the destructor are called from one
// thread (the GUI thread); jobs run on the queue's thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ThermalRequestQueue
{
public:
    using Job = std::function<void()>;

    ThermalRequestQueue();
    // Drops what has not started and waits for the job in progress.
    ~ThermalRequestQueue();
    ThermalRequestQueue(const ThermalRequestQueue &) = delete;
    ThermalRequestQueue &operator=(const ThermalRequestQueue &) = delete;

    void post(Job job);
    // Jobs posted and not finished (the one in progress included).
    int outstanding() const;
    // For a job of several requests: the queue is ending, send no more.
    bool ending() const { return endingFlag; }

private:
    void run();

    mutable std::mutex mutex;            // guards the three below
    std::deque<Job> pending;
    bool running = false;                // a job is in progress
    bool stopping = false;
    std::atomic<bool> endingFlag{false};
    std::condition_variable wake;
    std::thread thread;
};
