#include "recorddialogs/temperaturechartdialog.h"
#include "recorddialogs/temperaturetrendplot.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"
#include "records/temperatureexport.h"

#include "foundation/dialogseam.h"
#include "resultfixtures/resultfixtures.h"
#include "widgets/edit.h"
#include "widgets/periodpicker.h"
#include "widgets/tipbox.h"
#include "widgets/widgetkit.h"
#include "dialoganswers.h"
#include "eventually.h"
#include "workdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

SeriesMap series(const QStringList &keys, double start = 1000)
{
    SeriesMap map;
    for (const QString &key : keys)
        map[key] = {{start, 180}, {start + 60, 182}};
    return map;
}

TEST(TrendPlotNames, KeysNamesAndColours)
{
    struct Case
    {
        const char *key;
        const char *name;
    };
    for (const Case &c : {Case{"C:0_D:0_F:0", "相机:1_成品检测_区域:1"}, Case{"C:3_D:1_F:12", "相机:4_模腔检测_区域:13"},
                          Case{"C:2_D:3_F:9", "相机:3_模腔检测_区域:10"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(curveName(c.key), QString::fromUtf8(c.name));
    }
    SeriesIds ids;
    EXPECT_FALSE(parseSeriesKey("C:1_D:2", ids));
    EXPECT_EQ(curveColour(0), QColor(255, 0, 0));
    EXPECT_EQ(curveColour(9), QColor(255, 128, 193));
    for (int i = 10; i < 60; ++i) {
        const QColor c = curveColour(i);
        EXPECT_LT(c.red(), 255);
        EXPECT_LT(c.green(), 255);
        EXPECT_LT(c.blue(), 255);
        EXPECT_EQ(c.alpha(), 255);
    }
}

TEST(TrendPlotModel, CurvesFiltersAndNewLiveCurves)
{
    TrendPlotModel model;
    EXPECT_TRUE(model.load(SeriesMap{{"C:0_D:1_F:0", {}}}).isEmpty());
    EXPECT_FALSE(model.hasCurves);

    const auto curves = model.load(series({"C:0_D:1_F:1", "C:0_D:1_F:12", "C:1_D:0_F:1"}));
    ASSERT_EQ(curves.size(), 3);
    EXPECT_TRUE(model.hasCurves);
    EXPECT_EQ(model.curveMap.value("C:0_D:1_F:12"), 1);
    EXPECT_EQ(curves.at(1).keys, (QVector<double>{1000, 1060}));

    struct Case
    {
        int camera, detect, region;
        QList<int> shown;
    };
    for (const Case &c : {Case{-1, -1, -1, {0, 1, 2}}, Case{-1, -1, 1, {0, 2}}, Case{0, -1, -1, {0, 1}},
                          Case{-1, 0, -1, {2}}, Case{-1, -1, 2, {}}}) {
        SCOPED_TRACE(testing::Message() << c.camera << "/" << c.detect << "/" << c.region);
        model.setFilter(c.camera, c.detect, c.region, QDateTime(), QDateTime());
        const QMap<int, bool> visible = model.applyFilter();
        QList<int> shown = model.shown;
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(visible.size(), 3);
    }
    // A curve born while live is shown (and traceable) whatever the filter.
    const TrendPlotModel::Appended appended = model.append(series({"C:0_D:1_F:1", "C:5_D:1_F:0"}));
    EXPECT_FALSE(appended.dropPlaceholder);
    ASSERT_EQ(appended.extended.size(), 1);
    ASSERT_EQ(appended.created.size(), 1);
    EXPECT_EQ(appended.created.first().index, 3);
    EXPECT_TRUE(model.canTrace(3));

    // The first points replace the placeholder.
    TrendPlotModel empty;
    empty.load({});
    EXPECT_TRUE(empty.append(series({"C:0_D:1_F:0"})).dropPlaceholder);
    EXPECT_TRUE(empty.hasCurves);
}

struct PlotFixture : testing::Test
{
    ScopedWorkDir dir;
    QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0));
    TemperatureChartData data{[this] { return now; }};

    void addLivePoint(int camera, int region, int value, int secondsAgo = 60)
    {
        ResultRecord record;
        record.cameraIndex = camera;
        record.detectIndex = 1;
        record.roundstart = now.addSecs(-secondsAgo);
        record.detectstart = record.roundstart;
        for (int r = 0; r <= region; ++r) {
            record.roi_detail.append({9, value, 200, 0});
            record.roi_result.append(1);
        }
        data.setCurrentRecord(record);
        data.appendLiveSeries();
    }
};

TEST_F(PlotFixture, LiveLoadingPlaceholderAndNewPoints)
{
    mCustomPlot plot(nullptr, &data, [this] { return now; });
    plot.loadCurves();
    ASSERT_EQ(plot.plot()->graphCount(), 1);
    EXPECT_EQ(plot.plot()->graph(0)->name(), QString::fromUtf8(TrendPlotModel::kPlaceholderName));
    plot.showLegendIfCurves();
    EXPECT_FALSE(plot.plot()->legend->visible());

    addLivePoint(0, 1, 181);
    plot.realTimeDataSlot();
    ASSERT_EQ(plot.plot()->graphCount(), 2);
    EXPECT_EQ(plot.plot()->graph(0)->name(), "相机:1_模腔检测_区域:1");
    EXPECT_TRUE(plot.plot()->legend->visible());
    EXPECT_TRUE(data.pendingPointsCopy().isEmpty());
    // The window follows the clock: the last 890 s and the next 10 s.
    EXPECT_DOUBLE_EQ(plot.plot()->xAxis->range().upper, double(now.addSecs(10).toSecsSinceEpoch()));
    EXPECT_DOUBLE_EQ(plot.plot()->xAxis->range().lower, double(now.addSecs(-890).toSecsSinceEpoch()));

    addLivePoint(0, 1, 183, 30);
    plot.realTimeDataSlot();
    EXPECT_EQ(plot.plot()->graph(0)->dataCount(), 2);
    EXPECT_EQ(plot.plot()->graphCount(), 2);
}

TEST_F(PlotFixture, PauseKeepsTheCurvesAndLiveReloadsWithoutDoubles)
{
    addLivePoint(0, 0, 181);
    mCustomPlot plot(nullptr, &data, [this] { return now; });
    data.takePendingPoints();
    plot.loadCurves();
    plot.startTimer();
    plot.togglePause();
    EXPECT_EQ(data.history().temperatureMode, 1);
    EXPECT_FALSE(plot.timerActive());
    EXPECT_EQ(plot.liveButton()->text(), "暂停");
    EXPECT_EQ(plot.plot()->graph(0)->dataCount(), 1);

    // A point while paused: after going live it is drawn once.
    addLivePoint(0, 0, 185, 10);
    plot.togglePause();
    EXPECT_EQ(data.history().temperatureMode, 0);
    EXPECT_TRUE(plot.timerActive());
    EXPECT_EQ(plot.liveButton()->text(), "实时");
    plot.realTimeDataSlot();
    EXPECT_EQ(plot.plot()->graph(0)->dataCount(), 2);

    // The restore button with an emptied window leaves the range alone.
    plot.setFilterAndWindow(-1, -1, -1, QDateTime(), QDateTime());
    plot.plot()->xAxis->setRange(5, 10);
    plot.rescaleTime();
    EXPECT_DOUBLE_EQ(plot.plot()->xAxis->range().lower, 5);
    plot.stopTimer();
}

TEST_F(PlotFixture, TakingPendingPointsLosesNoneAddedMeanwhile)
{
    addLivePoint(0, 0, 181);
    const SeriesMap first = data.takePendingPoints();
    addLivePoint(0, 0, 182, 30);
    const SeriesMap second = data.takePendingPoints();
    EXPECT_EQ(first.value("C:0_D:1_F:0").size(), 1);
    EXPECT_EQ(second.value("C:0_D:1_F:0").size(), 1);
    EXPECT_TRUE(data.pendingPointsCopy().isEmpty());
}

struct ChartFixture : PlotFixture
{
    DialogAnswers answers;
    std::unique_ptr<TemperatureChartWidget> dialog;
    void SetUp() override
    {
        ResultFixtures::Options options;
        options.cyclesPerDay = 200;
        ASSERT_GT(ResultFixtures::writeDays(dir.path(), now.date(), 2, true, now.time(), options), 0);
        data.openDatabases();
        ASSERT_TRUE(data.waitForFirstRead(10000));
        dialog = std::make_unique<TemperatureChartWidget>(nullptr, &data, 4);
    }
    void TearDown() override
    {
        if (dialog)
            dialog->trendPlot()->stopTimer();
        dialog.reset();
        closeOpenPickers();
    }
};

TEST_F(ChartFixture, LiveSearchAndClose)
{
    data.history().temperatureMode = 0;
    dialog->startRealTime();
    dialog->show();
    EXPECT_TRUE(dialog->trendPlot()->timerActive());
    // Today's half day of the fixture: camera 4's two temperature regions.
    EXPECT_EQ(dialog->trendPlot()->model().curveMap.keys(), (QStringList{"C:3_D:1_F:0", "C:3_D:1_F:1"}));
    // The period field holds the last day.
    EXPECT_TRUE(dialog->periodField()->startTime.isValid());

    // A filter change in live mode hides curves at once.
    dialog->regionCombo()->setCurrentIndex(2);
    EXPECT_EQ(dialog->trendPlot()->model().shown, QList<int>{1});
    dialog->regionCombo()->setCurrentIndex(0);

    dialog->periodField()->setStartTime(now.addDays(-1).addSecs(-3600));
    dialog->periodField()->setEndTime(now);
    dialog->startSearch();
    EXPECT_EQ(data.history().temperatureMode, 2);
    EXPECT_FALSE(dialog->trendPlot()->timerActive());
    EXPECT_EQ(dialog->trendPlot()->liveButton()->text(), "暂停");
    EXPECT_TRUE(dialog->loadingBox()->isVisible());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !data.history().reading(HistoryReads::Temperature); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->loadingBox()->isVisible());
    EXPECT_EQ(dialog->trendPlot()->model().curveMap.size(), 2);
    EXPECT_GT(dialog->trendPlot()->plot()->graph(0)->dataCount(), 200);
    EXPECT_DOUBLE_EQ(dialog->trendPlot()->plot()->xAxis->range().upper, double(now.toSecsSinceEpoch()));
    // History mode: filters wait for the next search.
    dialog->regionCombo()->setCurrentIndex(2);
    EXPECT_EQ(dialog->trendPlot()->model().shown.size(), 2);

    dialog->closeDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->trendPlot()->timerActive());
    EXPECT_EQ(dialog->regionCombo()->currentIndex(), 0);
}

TEST_F(ChartFixture, ASearchOfAClosedDialogNeverLands)
{
    dialog->startRealTime();
    dialog->show();
    dialog->periodField()->setStartTime(now.addDays(-1));
    dialog->periodField()->setEndTime(now);
    dialog->startSearch();
    dialog->closeDialog();
    // Opened again, live.
    data.history().temperatureMode = 0;
    dialog->startRealTime();
    dialog->show();
    const int liveCurves = dialog->trendPlot()->plot()->graphCount();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(data.history().temperatureMode, 0);
    EXPECT_TRUE(dialog->trendPlot()->timerActive());
    EXPECT_EQ(dialog->trendPlot()->plot()->graphCount(), liveCurves);
    EXPECT_FALSE(dialog->loadingBox()->isVisible());
}

TEST_F(ChartFixture, ExportRefusedWhileOneRunsAndTheEndIsAnnounced)
{
    QDir().mkpath("qmx_net/export_temperature");
    QFile tool(ExportFiles::kToolPath);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nsleep 1\nprintf 'export finished\\r\\n'\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    answers.folder = dir.path();
    dialog->show();
    dialog->periodicCheck()->setChecked(true);
    dialog->startExport();
    EXPECT_TRUE(answers.warnings.isEmpty());
    EXPECT_TRUE(data.exporter().exportRunning());
    dialog->startExport();
    EXPECT_EQ(answers.warnings, QStringList{"上一个导出任务未完成"});
    ASSERT_TRUE(data.exporter().waitForFinished(10000));
    QCoreApplication::processEvents();
    bool announced = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<tipbox *>(w);
        if (box && box->isVisible() && box->text() == "数据导出完成") {
            announced = true;
            box->close();
        }
    }
    EXPECT_TRUE(announced);
}

TEST_F(ChartFixture, AnIntervalOfZeroMakesEveryRowASampleWithoutATimer)
{
    data.setRegularInterval(5);
    EXPECT_TRUE(data.periodicTimerActive());
    dialog->minutesEdit()->setText("0");
    dialog->minutesChanged();
    EXPECT_EQ(data.regularInterval(), 0);
    EXPECT_FALSE(data.periodicTimerActive());
    ResultRecord record;
    record.roundstart = record.detectstart = now;
    record.roi_detail = {{0, 121, 900, 800}};
    record.roi_result = {1};
    for (int i = 0; i < 3; ++i) {
        data.setCurrentRecord(record);
        data.insertResult();
        EXPECT_TRUE(data.periodicSampleDue());
    }
    // An empty field goes back to the stored value.
    dialog->minutesEdit()->setText("");
    dialog->minutesChanged();
    EXPECT_FALSE(dialog->minutesEdit()->text().isEmpty());
}

} // namespace
