#pragma once
// Runs a long piece of work (file copies, a tar, a command that waits) on a
// pool thread while the calling GUI thread keeps servicing its events, so the
// cycle tick, the IO board heartbeat and the screen go on. The call returns
// when the work is done, as a blocking call would.
#include <functional>

namespace BackgroundWork {
// Runs work on a pool thread and services the caller's events until it has
// finished. Called off the GUI thread it simply runs work.
void runAndWait(const std::function<void()> &work);
// Services events for ms milliseconds instead of sleeping through them.
void pause(int ms);
} // namespace BackgroundWork
