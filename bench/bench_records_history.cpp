// A production-statistics search over 30 day files of 2,000 cycles a day,
// 4 cameras and 10 regions each (about 240,000 rows), from "确定" until the
// histogram has drawn the new counts: the read on the reader thread, the
// hand-over and the drawing on the GUI thread. Counters: the longest single
// stretch the GUI thread spent in one event-loop pass while the search ran
// (gui_max_ms), rows read per second. A second benchmark re-filters a full
// live day (the combo boxes in live mode), which runs on the GUI thread.
#include "benchmain.h"

#include "recorddialogs/statisticsdialog.h"
#include "recorddialogs/statisticshistogram.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"

#include "foundation/sysparam.h"
#include "resultfixtures/resultfixtures.h"
#include "widgets/periodpicker.h"
#include "widgets/tipbox.h"
#include "widgets/widgetkit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

const QDate kToday = QDate::currentDate();
constexpr int kDays = 30;

struct Fixture
{
    QTemporaryDir dir;
    int rows = 0;
    Fixture()
    {
        QDir::setCurrent(dir.path());
        ResultFixtures::Options options; // 2,000 cycles, 4 cameras, 10 regions
        rows = ResultFixtures::writeDays(dir.path(), kToday, kDays, true, QTime(23, 59, 59), options);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_StatisticsSearch30Days(benchmark::State &state)
{
    Fixture &f = fixture();
    gDetectCount = 2;
    TemperatureChartData data;
    StatisticsWidget dialog(nullptr, &data, 4);
    dialog.resize(1800, 950);
    dialog.resetToToday();
    dialog.periodField()->setStartTime(QDateTime(kToday.addDays(-(kDays - 1)), QTime(0, 0)));
    dialog.periodField()->setEndTime(QDateTime(kToday, QTime(23, 59, 59)));
    // The dialog has drawn its live view before anyone searches.
    dialog.page()->histogram()->resize(1500, 760);
    dialog.page()->histogram()->grab();
    double guiMax = 0, startMax = 0, drawMax = 0;
    int cycles = 0;
    // A 1 ms heartbeat on the GUI thread: the longest gap between two beats
    // is the longest time the GUI thread could not react.
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        guiMax = std::max(guiMax, sinceBeat.nsecsElapsed() / 1e6);
        sinceBeat.restart();
    });
    for (auto _ : state) {
        QEventLoop loop;
        QMetaObject::Connection done = QObject::connect(dialog.page()->histogram(), &Histogram::finishDraw, &loop,
                                                        &QEventLoop::quit, Qt::QueuedConnection);
        QElapsedTimer step;
        step.start();
        dialog.startSearch();
        startMax = std::max(startMax, step.nsecsElapsed() / 1e6);
        sinceBeat.start();
        heartbeat.start();
        loop.exec();
        heartbeat.stop();
        step.start();
        dialog.page()->histogram()->grab();
        drawMax = std::max(drawMax, step.nsecsElapsed() / 1e6);
        QObject::disconnect(done);
        cycles = data.history().counts().totalCount;
    }
    state.counters["gui_max_ms"] = guiMax;
    state.counters["start_ms"] = startMax;
    state.counters["draw_ms"] = drawMax;
    state.counters["cycles"] = cycles;
    state.counters["rows/s"] = benchmark::Counter(double(f.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StatisticsSearch30Days)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LiveFilterChangeFullDay(benchmark::State &state)
{
    fixture();
    TemperatureChartData data([] { return QDateTime(kToday, QTime(23, 59, 59)); });
    data.openDatabases();
    data.waitForFirstRead();
    QCoreApplication::processEvents();
    ResultQuery query;
    query.from = QDateTime(kToday, QTime(0, 0));
    query.to = QDateTime(kToday, QTime(23, 59, 59, 999));
    data.setQuery(query);
    data.setDayAxis();
    int camera = -1;
    for (auto _ : state) {
        query.camera = camera;
        camera = camera == 3 ? -1 : camera + 1;
        data.setQuery(query);
        data.computeHistogram();
        benchmark::DoNotOptimize(data.history().counts().totalCount);
    }
    state.counters["entries"] = data.liveResultsCopy().size();
}
BENCHMARK(BM_LiveFilterChangeFullDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
