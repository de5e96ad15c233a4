#pragma once
// Ends the Qt event loop cleanly on SIGINT and SIGTERM, so Ctrl-C or a service
// stop closes files and databases instead of killing the process mid-write.
// The signal handler only writes one byte into a pipe; the event loop reads
// it and calls QCoreApplication::exit(exitCode). The request stays: a loop
// started afterwards (the main loop after a start-up dialog) ends as soon as
// it would wait. Call once, after the application object and the log manager
// exist (glog's crash handler claims SIGTERM; this takes it back).
bool installQuitOnSignals(int exitCode = 0);
