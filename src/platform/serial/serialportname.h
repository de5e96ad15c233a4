#pragma once
// The IO board's port is configured as a number n and named "COM<n>" (n = 1
// for the first port). On Linux the name maps to a device: a file or link
// named "COM<n>" in the working directory wins, so that a simulator on a
// pseudo-terminal can stand in without touching /dev; otherwise the n-th
// on-board UART "/dev/ttyS<n-1>".
#include <QString>

// "COM<n>".
QString comPortName(int portNumber);

// The device path to open for port number n, looked up in workDir (the
// current directory when empty). Port numbers below 1 have no device and give
// an empty string.
QString serialDevicePath(int portNumber, const QString &workDir = QString());
