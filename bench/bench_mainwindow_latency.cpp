// Trigger-to-output latency of the running monitor, measured at the IO board
// simulator: the mould-open edge sent to the set-outputs frame that releases
// the clamp received. The built program runs as a process on 1, 4 and 8
// virtual cameras of 1920 x 1080 streaming a clean mould, without and with
// alignment, detecting its cameras in parallel or one after the other
// (MOULDMONITOR_SERIAL_DETECTION=1). Both checks start without delay; aligned,
// each camera has a feature region over the middle 80 % of the frame and a
// Position region of 1/6 x 1/6 with rotation correction of 10 degrees.
// Counters p50 and p99 in ms; the program's resident memory at the end and
// its peak in MB.
// MM_LATENCY_CYCLES sets the cycles per case (default 200); MM_LATENCY_PROGRAM
// names another built program to time (a copy of an earlier build, for a
// before/after table from one run); MM_LATENCY_KEEP=1 keeps each case's
// working directory (logs, pictures, databases).
#include "benchmain.h"

#include "scenarios.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

int cyclesPerCase()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MM_LATENCY_CYCLES", &ok);
    return ok && n > 0 ? n : 200;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

void latency(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    const bool aligned = state.range(1) != 0;
    const bool serial = state.range(2) != 0;
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("MM_LATENCY_KEEP"));
    const cycledemo::Paths paths{qEnvironmentVariable("MM_LATENCY_PROGRAM", QStringLiteral(CYCLEDEMO_BINARY)),
                                 QStringLiteral(CYCLEDEMO_FACTORY_DIR)};
    cycledemo::LatencyRig rig(paths, dir.path() + "/run", cameras, aligned, serial, QSize(1920, 1080));
    if (!rig.ready()) {
        state.SkipWithError(qPrintable(rig.error()));
        return;
    }
    std::vector<double> samples;
    int timeouts = 0;
    for (auto _ : state) {
        samples.clear();
        for (int i = 0; i < cyclesPerCase(); ++i) {
            const double ms = rig.cycle();
            if (ms < 0)
                ++timeouts;
            else
                samples.push_back(ms);
        }
        state.SetIterationTime(percentile(samples, 0.5) / 1000.0);
    }
    state.counters["p50_ms"] = percentile(samples, 0.5);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["cycles"] = double(samples.size());
    state.counters["timeouts"] = timeouts;
    state.counters["rss_MB"] = rig.residentMegabytes();
    state.counters["peak_MB"] = rig.residentMegabytes("VmHWM");
}

} // namespace

BENCHMARK(latency)
    ->ArgNames({"cameras", "aligned", "serial"})
    ->ArgsProduct({{1, 4, 8}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
