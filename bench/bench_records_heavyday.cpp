// The heaviest production day the system is built for (8,640 cycles,
// 8 cameras, 2 positions, 20 regions: 138,240 rows, 2.76 million region
// results), on the three paths that touch the whole day:
// - the first read at start-up (a pool thread; writing waits for it),
// - the statistics dialog's steps on the GUI thread in live mode: opening
//   (resetToToday), a filter change (comboxChange) and the live refresh,
// - the midnight move (checkDayChange on the GUI thread).
// Counters are milliseconds of the longest single step; the GUI-thread
// figures are what the cycle, running in its nested loop, has to wait for.
#include "benchmain.h"

#include "foundation/sysparam.h"
#include "recorddialogs/statisticsdialog.h"
#include "records/productionday.h"
#include "records/temperaturechartdata.h"
#include "resultfixtures/resultfixtures.h"
#include "widgets/widgetkit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace {

const QDate kDay(2026, 12, 11);

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// One heavy day written once; every iteration starts from a fresh copy.
struct HeavyDay
{
    QTemporaryDir dir;
    QString source;
    int rows = 0;
    HeavyDay()
    {
        source = dir.filePath(QStringLiteral("heavy.db"));
        rows = ResultFixtures::writeDay(source, kDay, ResultFixtures::heavyDay());
    }
    // A working directory whose current day file is the heavy day.
    void prepare(const QString &work) const
    {
        QDir(work).removeRecursively();
        QDir().mkpath(work + QStringLiteral("/ResStatistics"));
        QFile::copy(source, work + QStringLiteral("/ResStatistics.db"));
        QFile restime(work + QStringLiteral("/restime.txt"));
        if (restime.open(QIODevice::WriteOnly))
            restime.write(QByteArray::number(QDateTime(kDay, QTime(8, 0)).toSecsSinceEpoch()));
        QDir::setCurrent(work);
    }
};

HeavyDay &heavyDay()
{
    static HeavyDay day;
    return day;
}

QString workDir()
{
    return heavyDay().dir.filePath(QStringLiteral("work"));
}

void BM_HeavyDayFirstRead(benchmark::State &state)
{
    HeavyDay &day = heavyDay();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.prepare(workDir());
        auto data = std::make_unique<TemperatureChartData>([] { return QDateTime(kDay, QTime(23, 59, 59)); });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        data->openDatabases();
        data->waitForFirstRead();
        longest = std::max(longest, msSince(timer));
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["read_ms"] = longest;
    state.counters["rows"] = day.rows;
}
BENCHMARK(BM_HeavyDayFirstRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_HeavyDayStatisticsLive(benchmark::State &state)
{
    HeavyDay &day = heavyDay();
    day.prepare(workDir());
    gDetectCount = 2;
    TemperatureChartData data([] { return QDateTime(kDay, QTime(23, 59, 59)); });
    data.openDatabases();
    data.waitForFirstRead();
    QCoreApplication::processEvents();
    StatisticsWidget dialog(nullptr, &data, 8);
    double resetMax = 0, filterMax = 0, refreshMax = 0;
    int camera = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        dialog.resetToToday();
        resetMax = std::max(resetMax, msSince(timer));
        timer.start();
        dialog.cameraCombo()->setCurrentIndex(1 + camera);
        filterMax = std::max(filterMax, msSince(timer));
        camera = (camera + 1) % 8;
        timer.start();
        dialog.refreshLive();
        refreshMax = std::max(refreshMax, msSince(timer));
    }
    state.counters["open_ms"] = resetMax;
    state.counters["filter_ms"] = filterMax;
    state.counters["refresh_ms"] = refreshMax;
    state.counters["cycles"] = dialog.findChild<QLabel *>(QStringLiteral("totalCount"))->text().toInt();
}
BENCHMARK(BM_HeavyDayStatisticsLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_HeavyDayMidnightMove(benchmark::State &state)
{
    HeavyDay &day = heavyDay();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.prepare(workDir());
        QDateTime clock(kDay, QTime(23, 59, 59));
        auto data = std::make_unique<TemperatureChartData>([&clock] { return clock; });
        data->openDatabases();
        data->waitForFirstRead();
        QCoreApplication::processEvents();
        StatisticsData::Options options;
        options.cameraCount = 8;
        options.detectCount = 2;
        options.clock = [&clock] { return clock; };
        options.results = data.get();
        auto store = std::make_unique<StatisticsData>(options);
        clock = QDateTime(kDay.addDays(1), QTime(0, 0, 5));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const bool moved = store->checkDayChange();
        longest = std::max(longest, msSince(timer));
        state.PauseTiming();
        if (!moved)
            state.SkipWithError("the day did not move");
        store.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["gui_ms"] = longest;
}
BENCHMARK(BM_HeavyDayMidnightMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
