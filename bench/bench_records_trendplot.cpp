// The live trend plot's once-a-second update with 40 curves (4 cameras x
// 10 temperature regions) that already hold a production day of points
// (2,000 each): take the new points, append them, move the window, rescale
// and draw (replot into the widget's buffer, offscreen).
#include "benchmain.h"

#include "recorddialogs/temperaturetrendplot.h"
#include "records/temperaturechartdata.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <qcustomplot.h>

namespace {

void BM_LiveUpdate40Curves(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDateTime now = QDateTime::currentDateTime();
    TemperatureChartData data([&] { return now; });
    const int pointsPerCurve = static_cast<int>(state.range(0));
    auto addCycle = [&](const QDateTime &at) {
        for (int camera = 0; camera < 4; ++camera) {
            ResultRecord record;
            record.cameraIndex = camera;
            record.detectIndex = 1;
            record.roundstart = record.detectstart = at;
            for (int r = 0; r < 10; ++r) {
                record.roi_detail.append({9, 180 + (r * 7 + at.time().second()) % 30, 220, 0});
                record.roi_result.append(1);
            }
            data.setCurrentRecord(record);
            data.appendLiveSeries();
        }
    };
    for (int i = pointsPerCurve; i > 0; --i)
        addCycle(now.addSecs(-i * 43));
    data.takePendingPoints();
    mCustomPlot plot(nullptr, &data, [&] { return now; });
    plot.loadCurves();
    plot.showLegendIfCurves();
    plot.show();
    for (auto _ : state) {
        now = now.addSecs(1);
        addCycle(now);
        plot.realTimeDataSlot();
        QCoreApplication::processEvents();
    }
    state.counters["curves"] = plot.plot()->graphCount();
}
BENCHMARK(BM_LiveUpdate40Curves)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
