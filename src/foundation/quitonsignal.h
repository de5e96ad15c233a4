#pragma once
// Ends the Qt event loop cleanly on SIGINT and SIGTERM, so Ctrl-C or a service
// stop closes files and databases instead of killing the process mid-write.
// The signal handler only writes one byte into a pipe; the event loop reads
// it and calls QCoreApplication::exit(exitCode). The request stays: a loop
// started afterwards (the main loop after a start-up dialog) ends as soon as
// it would wait.
#include <functional>

// Call once, after the application object and the log manager exist (glog's
// crash handler claims SIGTERM; this takes it back).
bool installQuitOnSignals(int exitCode = 0);

// What every stop request does first, before any loop is told to end: the
// program holds the machine's outputs there. Runs in the GUI thread at each
// SIGINT or SIGTERM, requestQuit and exitAfterDelay; an empty action removes
// it.
void setBeforeQuit(std::function<void()> action);
// A stop request from inside the program (a restart): as a signal would, runs
// the before-quit action and ends every running loop; once
// installQuitOnSignals has run, also every loop that later waits.
void requestQuit(int exitCode = 0);
// Runs the before-quit action, if any.
void runBeforeQuit();
