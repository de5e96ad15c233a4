#include "recorddialogs/statisticsdialog.h"
#include "recorddialogs/statisticshistogram.h"
#include "records/historyreads.h"
#include "records/resultdatabase.h"
#include "records/temperaturechartdata.h"
#include "records/temperatureexport.h"

#include "foundation/dialogseam.h"
#include "resultfixtures/resultfixtures.h"
#include "foundation/sysparam.h"
#include "widgets/periodpicker.h"
#include "widgets/timefields.h"
#include "widgets/tipbox.h"
#include "widgets/widgetkit.h"
#include "dialoganswers.h"
#include "eventually.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QWriteLocker>
#include <gtest/gtest.h>

namespace {

TEST(StatisticsHistogram, GeometryOfRowsBarsAndCounts)
{
    QList<int> ok, ng;
    for (int i = 0; i < 24; ++i) {
        ok << (i == 3 ? 100 : 10);
        ng << (i == 20 ? 1 : 0);
    }
    const HistogramGeometry g = histogramGeometry(1600, 760, ok, ng, 24);
    EXPECT_FLOAT_EQ(g.scale, 2.6f);
    EXPECT_EQ(g.lines[0], QLine(20, 340, 1580, 340));
    EXPECT_EQ(g.lines[2], QLine(20, 720, 1580, 720));
    ASSERT_EQ(g.buckets.size(), 24);
    struct Case
    {
        int bucket;
        double centre, base;
    };
    for (const Case &c : {Case{0, 120, 340}, Case{11, 1440, 340}, Case{12, 120, 720}, Case{23, 1440, 720}}) {
        SCOPED_TRACE(c.bucket);
        const HistogramBucketShape &s = g.buckets.at(c.bucket);
        EXPECT_DOUBLE_EQ(s.label.center().x(), c.centre);
        EXPECT_DOUBLE_EQ(s.label.top(), c.base);
        EXPECT_EQ(s.okBar.right() + 1, int(c.centre));
        // Top and height are each cut to whole pixels.
        EXPECT_NEAR(s.okBar.bottom() + 1, int(c.base), 1);
    }
    EXPECT_NEAR(g.buckets.at(3).okBar.height(), 260, 1);
    EXPECT_NEAR(g.buckets.at(0).okBar.height(), 26, 1);
    EXPECT_TRUE(g.buckets.at(0).ngBar.isNull());

    // 5 buckets: 2 above in thirds, 3 below in quarters.
    const HistogramGeometry five = histogramGeometry(1240, 760, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, 5);
    EXPECT_DOUBLE_EQ(five.buckets.at(1).label.center().x(), 800.0);
    EXPECT_DOUBLE_EQ(five.buckets.at(2).label.center().x(), 300.0);
    EXPECT_DOUBLE_EQ(five.buckets.at(4).label.center().x(), 900.0);

    // A count of 1 beside 1000 still shows one pixel.
    const HistogramGeometry tiny = histogramGeometry(1600, 760, {1000, 1}, {0, 0}, 2);
    EXPECT_EQ(tiny.buckets.at(1).okBar.height(), 1);
    // Nothing counted: no bar at all.
    const HistogramGeometry none = histogramGeometry(1600, 760, {0, 0, 0}, {0, 0, 0}, 3);
    EXPECT_EQ(none.scale, 0.0);
    for (const HistogramBucketShape &s : none.buckets)
        EXPECT_TRUE(s.okBar.isNull() && s.ngBar.isNull());
    EXPECT_TRUE(histogramGeometry(1600, 760, {}, {}, 0).buckets.isEmpty());
}

TEST(StatisticsHistogram, SetCountsRecomputesAndAnnouncesTheDrawing)
{
    Histogram histogram(nullptr, {"a", "b", "c"}, {"b", "c", "d"}, {1, 2}, {0, 0, 9});
    EXPECT_EQ(histogram.bucketCount(), 2);
    EXPECT_EQ(histogram.maximum(), 9);
    QSignalSpy drawn(&histogram, &Histogram::finishDraw);
    histogram.setCounts({4, 5, 6}, {1, 1, 1});
    EXPECT_EQ(drawn.size(), 1);
    EXPECT_EQ(histogram.bucketCount(), 3);
    EXPECT_EQ(histogram.maximum(), 6);
    histogram.resize(1600, 760);
    histogram.grab(); // paints without a screen
}

struct StatisticsFixture : testing::Test
{
    ScopedWorkDir dir;
    DialogAnswers answers;
    QDateTime clock = QDateTime(QDate::currentDate(), QTime(12, 0));
    TemperatureChartData data{[this] { return clock; }};
    std::unique_ptr<StatisticsWidget> dialog;

    void SetUp() override
    {
        gDetectCount = 2;
        ResultFixtures::Options options;
        options.cyclesPerDay = 200;
        ASSERT_GT(ResultFixtures::writeDays(dir.path(), clock.date(), 3, true, QTime(12, 0), options), 0);
        data.openDatabases();
        ASSERT_TRUE(data.waitForFirstRead(10000));
        ASSERT_TRUE(data.firstReadDone());
        dialog = std::make_unique<StatisticsWidget>(nullptr, &data, 4);
    }
    void TearDown() override
    {
        dialog.reset();
        closeOpenPickers();
    }
    QString label(const char *name) const { return dialog->findChild<QLabel *>(name)->text(); }
    // One good run of camera 1, position 2, stored as the cycle stores it,
    // secondsFromNow from the fixture's clock.
    void storeLiveRun(int secondsFromNow = -5)
    {
        ResultRecord record;
        record.cameraIndex = 0;
        record.detectIndex = 1;
        record.roundstart = record.detectstart = clock.addSecs(secondsFromNow);
        record.roi_detail = {{0, 121, 300, 800}};
        record.roi_result = {0};
        data.setCurrentRecord(record);
        data.appendLiveSeries();
    }
};

TEST_F(StatisticsFixture, OpensLiveOnTodayWithAllFilters)
{
    dialog->cameraCombo()->setCurrentIndex(3);
    dialog->periodField()->setStartTime(clock.addDays(-1));
    dialog->resetToToday();
    EXPECT_EQ(dialog->cameraCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog->cameraCombo()->count(), 5);
    EXPECT_EQ(dialog->cameraCombo()->itemText(0), "全部");
    EXPECT_EQ(data.history().resultMode, 0);
    EXPECT_TRUE(dialog->periodField()->startField()->text().isEmpty());
    // The value stays for a search without a new choice.
    EXPECT_TRUE(dialog->periodField()->startTime.isValid());
    // Half a day of the fixture's 200 cycles a day.
    const int live = label("totalCount").toInt();
    EXPECT_GT(live, 80);
    EXPECT_LT(live, 120);
    EXPECT_EQ(dialog->page()->histogram()->bucketCount(), 24);
    EXPECT_TRUE(label("totalNGRate").endsWith('%'));

    // The fourth camera entry filters camera index 2, at once in live mode.
    dialog->cameraCombo()->setCurrentIndex(3);
    EXPECT_EQ(data.query.camera, 2);
    EXPECT_EQ(label("totalCount").toInt(), live);
    dialog->regionCombo()->setCurrentIndex(2);
    EXPECT_EQ(data.query.region, 1);

    // A cycle run while the dialog is open shows up live.
    dialog->cameraCombo()->setCurrentIndex(0);
    dialog->regionCombo()->setCurrentIndex(0);
    const int before = label("totalCount").toInt();
    storeLiveRun();
    dialog->refreshLive();
    EXPECT_EQ(label("totalCount").toInt(), before + 1);
    // Not in history mode.
    data.history().resultMode = 1;
    storeLiveRun(-2);
    dialog->refreshLive();
    EXPECT_EQ(label("totalCount").toInt(), before + 1);
}

TEST_F(StatisticsFixture, SearchReadsThePeriodAndFiltersWaitForTheNextSearch)
{
    dialog->resetToToday();
    dialog->startSearch();
    ASSERT_EQ(answers.warnings, QStringList{"时间检索不能为空"});

    dialog->periodField()->setStartTime(clock.addDays(-2));
    dialog->periodField()->setEndTime(clock);
    dialog->startSearch();
    EXPECT_TRUE(dialog->loadingBox()->isVisible());
    EXPECT_EQ(data.history().resultMode, 1);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !data.history().reading(HistoryReads::Results); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->loadingBox()->isVisible());
    const QString total = label("totalCount");
    EXPECT_GT(total.toInt(), 350);
    EXPECT_EQ(dialog->page()->histogram()->startLabels().first(), clock.addDays(-2).toString("MM-dd hh:mm:ss"));

    // History mode: a filter change shows nothing new.
    dialog->cameraCombo()->setCurrentIndex(1);
    EXPECT_EQ(label("totalCount"), total);
}

TEST_F(StatisticsFixture, ClosingDuringASearchLeavesNoLateResult)
{
    dialog->resetToToday();
    const QString live = label("totalCount");
    dialog->periodField()->setStartTime(clock.addDays(-2));
    dialog->periodField()->setEndTime(clock);
    dialog->startSearch();
    dialog->closeDialog();
    EXPECT_FALSE(dialog->loadingBox()->isVisible());
    EXPECT_EQ(data.history().resultMode, 0);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(label("totalCount"), live);
}

TEST_F(StatisticsFixture, ExportAsksForAFolderAndSaysWhyItCannotRun)
{
    dialog->resetToToday();
    answers.folder.clear();
    dialog->startExport();
    EXPECT_EQ(answers.warnings.takeLast(), "请先选择导出路径");

    answers.folder = dir.path();
    answers.answer = 0;
    dialog->startExport();
    EXPECT_EQ(answers.questions.takeLast(), "确定是否导出");
    EXPECT_TRUE(answers.warnings.isEmpty());

    // The tool is not installed: said, not silently dropped.
    answers.answer = 1;
    dialog->periodField()->setStartTime(clock.addDays(-1));
    dialog->periodField()->setEndTime(clock);
    dialog->startExport();
    ASSERT_FALSE(answers.warnings.isEmpty());
    EXPECT_TRUE(answers.warnings.takeLast().contains("temperature_export.exe"));
    EXPECT_FALSE(data.exporter().exportRunning());
}

TEST_F(StatisticsFixture, TheMenuEntriesWaitForTheFirstRead)
{
    TemperatureChartData loading([] { return QDateTime::currentDateTime(); });
    struct Case
    {
        bool enabled;
        const TemperatureChartData *data;
        bool opens;
        const char *said;
    };
    const Case cases[] = {
        {false, &data, false, "生产统计未启用\n请前往高级参数设置"},
        {true, &loading, false, "数据还未加载完成.."},
        {true, &data, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said ? c.said : "opens");
        answers.warnings.clear();
        EXPECT_EQ(recordsDialogMayOpen(c.enabled, "生产统计未启用\n请前往高级参数设置", *c.data, nullptr), c.opens);
        EXPECT_EQ(answers.warnings, c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList{});
    }
}

TEST_F(StatisticsFixture, ARunStoredWhileTheDialogIsOpenShowsUpWithoutWaiting)
{
    dialog->resetToToday();
    dialog->show();
    const int before = label("totalCount").toInt();
    storeLiveRun();
    EXPECT_TRUE(eventuallyWithEvents([&] { return label("totalCount").toInt() == before + 1; }, 2000));
    dialog->hide();
}

TEST_F(StatisticsFixture, ADialogOpenedBeforeTheFirstReadEndsShowsTheDayAfterIt)
{
    dialog->resetToToday();
    const int whole = label("totalCount").toInt();
    ASSERT_GT(whole, 0);
    TemperatureChartData late{[this] { return clock; }};
    StatisticsWidget early(nullptr, &late, 4);
    {
        // The day change holds the file: the first read waits for it.
        QWriteLocker held(&resultFileLock());
        late.openDatabases();
        early.resetToToday();
        early.show();
        EXPECT_EQ(early.findChild<QLabel *>("totalCount")->text().toInt(), 0);
    }
    ASSERT_TRUE(late.waitForFirstRead(10000));
    EXPECT_TRUE(eventuallyWithEvents(
        [&] { return early.findChild<QLabel *>("totalCount")->text().toInt() == whole; }, 5000));
    early.hide();
}

// The first part of the heaviest day (8 cameras, 2 positions, 20 regions):
// the live counts agree, filter by filter, with a walk over the live
// result map.
TEST(StatisticsHeavyDay, LiveCountsAgreeWithTheResultMapForEveryFilter)
{
    ScopedWorkDir dir;
    DialogAnswers answers;
    const QDateTime clock(QDate(2026, 12, 11), QTime(0, 30));
    ASSERT_GT(ResultFixtures::writeDayUntil("ResStatistics.db", clock.date(), clock.time(),
                                            [] {
                                                ResultFixtures::Options heavy = ResultFixtures::heavyDay();
                                                heavy.regionNgRate = 0.0005;
                                                heavy.redetectRate = 0.05;
                                                return heavy;
                                            }()),
              0);
    TemperatureChartData data{[clock] { return clock; }};
    data.openDatabases();
    ASSERT_TRUE(data.waitForFirstRead(20000));
    gDetectCount = 2;
    StatisticsWidget dialog(nullptr, &data, 8);
    dialog.resetToToday();
    const ResultMap map = data.liveResultsCopy();
    ASSERT_EQ(map.size(), 180 * 16 * 20); // a cycle every 10 s
    const HistogramAxis axis = dayAxis(clock.date());
    struct Case
    {
        int camera, detect, region;
    } cases[] = {{-1, -1, -1}, {3, -1, -1}, {-1, 0, -1}, {-1, -1, 4}, {7, 1, 9}, {2, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " " << c.detect << " " << c.region);
        dialog.cameraCombo()->setCurrentIndex(c.camera + 1);
        dialog.detectCombo()->setCurrentIndex(c.detect + 1);
        dialog.regionCombo()->setCurrentIndex(c.region + 1);
        const HistogramCounts expected = histogramFromMap(map, data.query, axis);
        EXPECT_EQ(dialog.findChild<QLabel *>("totalCount")->text().toInt(), expected.totalCount);
        EXPECT_EQ(dialog.findChild<QLabel *>("totalNGCount")->text().toInt(), expected.totalNGCount);
        EXPECT_EQ(dialog.page()->histogram()->okCounts(), expected.okCounts);
        EXPECT_EQ(dialog.page()->histogram()->ngCounts(), expected.ngCounts);
    }
    EXPECT_GT(dialog.findChild<QLabel *>("totalCount")->text().toInt(), 0);
}

} // namespace
