#pragma once
// The start of every benchmark program that needs a Qt application: App is
// QCoreApplication, QGuiApplication or QApplication as the measured code
// needs. Screens are offscreen unless the environment names a platform.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <functional>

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
