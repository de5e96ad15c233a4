#pragma once
// The start of every benchmark program that needs a Qt application: App is
// QCoreApplication, QGuiApplication or QApplication as the measured code
// needs. Screens are offscreen unless the environment names a platform.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>

// This process's resident memory in MB: "VmRSS" now, "VmHWM" the peak since
// the start or the last resetPeakResident().
inline double residentMegabytes(const char *field = "VmRSS")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return -1;
}

// Starts the peak of residentMegabytes("VmHWM") again from the current size,
// so that each case of one program reports its own peak.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <class App>
int runBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    // Kept for the whole run: Qt wants a private runtime folder.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    App app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
