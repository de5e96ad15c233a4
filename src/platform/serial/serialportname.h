#pragma once
// The IO board's port is configured as a number n and named "COM<n>" (n = 1
// for the first port). On Linux the name maps to a device: a file or link
// named "COM<n>" in the working directory wins, so that a simulator on a
// pseudo-terminal can stand in without touching /dev; otherwise the n-th
// on-board UART "/dev/ttyS<n-1>".
//
// The mapping can change while the system runs (a simulator restarted, an
// adapter re-linked), so callers look it up at every open rather than once.
#include <QString>

// "COM<n>".
QString comPortName(int portNumber);

// The device path to open for port number n, looked up in workDir (the
// current directory when empty). Port numbers below 1 have no device and give
// an empty string.
QString serialDevicePath(int portNumber, const QString &workDir = QString());

// The on-board UART used when no "COM<n>" file exists: pattern with "%1"
// standing for n-1, "/dev/ttyS%1" by default. Tests point it at a stand-in;
// an empty pattern restores the default. Thread-safe.
void setUartDevicePattern(const QString &pattern);
