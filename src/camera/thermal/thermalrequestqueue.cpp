#include "camera/thermal/thermalrequestqueue.h"

ThermalRequestQueue::ThermalRequestQueue() : thread([this] { run(); }) {}

ThermalRequestQueue::~ThermalRequestQueue()
{
    endingFlag = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        pending.clear();
    }
    wake.notify_all();
    thread.join();
}

void ThermalRequestQueue::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(job));
    }
    wake.notify_all();
}

int ThermalRequestQueue::outstanding() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(pending.size()) + (running ? 1 : 0);
}

void ThermalRequestQueue::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (stopping)
            return;
        Job job = std::move(pending.front());
        pending.pop_front();
        running = true;
        lock.unlock();
        job();
        lock.lock();
        running = false;
    }
}
