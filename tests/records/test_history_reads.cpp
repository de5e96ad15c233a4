#include "records/historyreads.h"
#include "records/temperaturechartdata.h"

#include "resultfixtures/resultfixtures.h"
#include "eventually.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QReadWriteLock>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QThread>
#include <gtest/gtest.h>

#include <random>

namespace {

const QDate kToday(2026, 3, 10);
const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, kFormat);
}

// Writes rows straight into file through the result writer.
void writeRows(const QString &file, const QList<ResultRow> &rows)
{
    ASSERT_TRUE(createResultTable(file));
    ResultWriter writer(file);
    for (const ResultRow &row : rows)
        writer.enqueue(row);
    ASSERT_TRUE(writer.flush()) << qPrintable(writer.lastError());
}

ResultRow row(const QString &roundstart, int camera, int detect, const QString &results,
              const QString &detail = QStringLiteral("[]"))
{
    ResultRow r;
    r.roundstart = roundstart;
    r.detectstart = roundstart;
    r.camera = camera;
    r.detect = detect;
    r.roiResult = results;
    r.roiDetail = detail;
    r.result = results.contains(QLatin1Char('0')) ? 0 : 1;
    return r;
}

QString archive(const QDate &date)
{
    return QStringLiteral("ResStatistics/%1.db").arg(date.toString("yyyy-MM-dd"));
}

void writeRestime(const QDate &day)
{
    QFile file("restime.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(QDateTime(day, QTime(8, 0)).toSecsSinceEpoch()));
}

TEST(HistoryWindows, DaysOfARange)
{
    struct Case
    {
        const char *from, *to;
        QStringList windows; // "date from-to"
    };
    const Case cases[] = {
        {"2026-03-05 10:00:00.000", "2026-03-05 12:00:00.000", {"03-05 10:00:00.000-12:00:00.000"}},
        {"2026-03-05 10:00:00.000", "2026-03-07 09:00:00.000",
         {"03-05 10:00:00.000-23:59:59.999", "03-06 00:00:00.000-23:59:59.999", "03-07 00:00:00.000-09:00:00.000"}},
        {"2026-03-05 12:00:00.000", "2026-03-05 10:00:00.000", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        QStringList got;
        for (const DayWindow &w : dayWindows(at(c.from), at(c.to)))
            got << QStringLiteral("%1 %2-%3").arg(w.date.toString("MM-dd"), w.from.toString("hh:mm:ss.zzz"),
                                                  w.to.toString("hh:mm:ss.zzz"));
        EXPECT_EQ(got, c.windows);
    }
    // 03-05 10:00 to 04-05 09:00: the first day ends at 23:59:59.999, the
    // last starts at midnight.
    const QList<DayWindow> month = dayWindows(at("2026-03-05 10:00:00.000"), at("2026-04-05 09:00:00.000"));
    ASSERT_EQ(month.size(), 32);
    EXPECT_EQ(month.first().to, at("2026-03-05 23:59:59.999"));
    EXPECT_EQ(month.last().from, at("2026-04-05 00:00:00.000"));
    EXPECT_EQ(month.last().to, at("2026-04-05 09:00:00.000"));
}

TEST(HistoryWindows, FilesOfADay)
{
    ScopedWorkDir dir;
    QDir().mkpath("ResStatistics");
    const QDate day(2026, 3, 9);
    EXPECT_TRUE(dayFiles(day, kToday).isEmpty());
    for (const QString &name : {archive(day), QStringLiteral("ResStatistics/2026-03-09_1.db"),
                                QStringLiteral("ResStatistics.db")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(dayFiles(day, kToday),
              (QStringList{"./ResStatistics/2026-03-09.db", "./ResStatistics/2026-03-09_1.db"}));
    // Before the day change has moved it, the current file still holds the
    // day it started with.
    EXPECT_EQ(dayFiles(day, day).last(), "./ResStatistics.db");
    EXPECT_EQ(dayFiles(kToday, kToday), QStringList{"./ResStatistics.db"});

    EXPECT_EQ(currentProductionDay(kToday), kToday);
    writeRestime(day);
    EXPECT_EQ(currentProductionDay(kToday), day);
}

TEST(HistoryStatement, BoundValuesByFilter)
{
    const QDateTime f = at("2026-03-05 10:00:00.000"), t = at("2026-03-05 11:00:00.500");
    struct Case
    {
        int camera, detect;
        const char *tail;
        QVariantList values;
    };
    const Case cases[] = {
        {-1, -1, "", {"2026-03-05 10:00:00.000", "2026-03-05 11:00:00.500"}},
        {-1, 1, " and idx_detect = ?", {"2026-03-05 10:00:00.000", "2026-03-05 11:00:00.500", 1}},
        {2, -1, " and idx_camera = ?", {"2026-03-05 10:00:00.000", "2026-03-05 11:00:00.500", 2}},
        {2, 1, " and idx_detect = ? and idx_camera = ?", {"2026-03-05 10:00:00.000", "2026-03-05 11:00:00.500", 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail);
        const BoundStatement s = buildHistoryStatement("*", c.camera, c.detect, f, t);
        EXPECT_EQ(s.sql, QStringLiteral("select * from res_report where roundstart between datetime(?) and datetime(?)")
                             + QLatin1String(c.tail));
        EXPECT_EQ(s.values, c.values);
    }
}

TEST(HistoryAxis, BucketsOfARange)
{
    const QDateTime f = at("2026-03-05 10:00:00.000");
    struct Case
    {
        qint64 seconds;
        int buckets;
        double bucketSeconds;
        const char *lastStart, *lastEnd;
    };
    const Case cases[] = {
        {40 * 60, 1, 3600, "03-05 10:00:00", "03-05 10:40:00"},
        {5 * 3600 + 1800, 6, 3600, "03-05 15:00:00", "03-05 15:30:00"},
        {30 * 3600, 24, 4500, "03-06 14:45:00", "03-06 16:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        const HistogramAxis axis = rangeAxis(f, f.addSecs(c.seconds));
        EXPECT_EQ(axis.startLabels.size(), c.buckets);
        EXPECT_EQ(axis.endLabels.size(), c.buckets);
        EXPECT_DOUBLE_EQ(axis.bucketSeconds, c.bucketSeconds);
        EXPECT_EQ(axis.startLabels.last(), c.lastStart);
        EXPECT_EQ(axis.endLabels.last(), c.lastEnd);
    }
    const HistogramAxis day = dayAxis(kToday);
    ASSERT_EQ(day.startLabels.size(), 24);
    EXPECT_EQ(day.startLabels.at(9), "03-10 09:00:00");
    EXPECT_EQ(day.endLabels.at(23), "03-11 00:00:00");
    EXPECT_DOUBLE_EQ(day.bucketSeconds, 3600);
}

ResultMap mapOf(const QList<std::tuple<QString, int, int, int, int>> &entries)
{
    ResultMap map;
    for (const auto &[round, camera, detect, region, result] : entries)
        map.insert(resultKey(round, camera, detect, region), {result, at(round), at(round)});
    return map;
}

TEST(HistoryHistogram, CyclesCountOnceAndNgWhenAnyEntryFails)
{
    ResultQuery query;
    query.from = at("2026-03-10 00:00:00.000");
    query.to = at("2026-03-10 23:59:59.999");
    const HistogramAxis axis = dayAxis(kToday);
    const ResultMap map = mapOf({
        // 09:15 cycle: region 0 passes first, a later entry fails -> one NG cycle.
        {"2026-03-10 09:15:00.000", 0, 1, 0, 1},
        {"2026-03-10 09:15:00.000", 1, 1, 3, 0},
        // 09:40: OK on both cameras.
        {"2026-03-10 09:40:00.000", 0, 1, 0, 1},
        {"2026-03-10 09:40:00.000", 1, 1, 0, 1},
        // 13:00: region 12 fails only.
        {"2026-03-10 13:00:00.000", 2, 0, 12, 0},
        {"2026-03-10 13:00:00.000", 2, 0, 1, 1},
        // Before the axis: never counted.
        {"2026-03-09 23:59:00.000", 0, 1, 0, 0},
    });
    struct Case
    {
        int camera, detect, region;
        int total, ng, ok9, ng9, ok13, ng13;
    };
    const Case cases[] = {
        {-1, -1, -1, 3, 2, 1, 1, 0, 1},
        {0, -1, -1, 2, 0, 2, 0, 0, 0},
        {-1, -1, 1, 1, 0, 0, 0, 1, 0}, // region 1 passes; region 12 is not region 1
        {-1, 1, 3, 1, 1, 0, 1, 0, 0},
        {5, -1, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << "/" << c.detect << "/" << c.region);
        ResultQuery q = query;
        q.camera = c.camera;
        q.detect = c.detect;
        q.region = c.region;
        const HistogramCounts counts = histogramFromMap(map, q, axis);
        ASSERT_EQ(counts.okCounts.size(), 24);
        EXPECT_EQ(counts.totalCount, c.total);
        EXPECT_EQ(counts.totalNGCount, c.ng);
        EXPECT_EQ(counts.okCounts.at(9), c.ok9);
        EXPECT_EQ(counts.ngCounts.at(9), c.ng9);
        EXPECT_EQ(counts.okCounts.at(13), c.ok13);
        EXPECT_EQ(counts.ngCounts.at(13), c.ng13);
        // The cycle table counts the same (rows padded with passing regions,
        // so only without a region filter).
        if (c.region != -1)
            continue;
        CycleTable table;
        QMap<QString, QMap<QPair<int, int>, QList<int32_t>>> rows;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QStringList parts = it.key().split('_');
            const int camera = parts.at(parts.size() - 3).mid(2).toInt();
            const int detect = parts.at(parts.size() - 2).mid(2).toInt();
            const int region = parts.last().mid(2).toInt();
            QList<int32_t> &list = rows[it.value().roundstart.toString(kFormat)][{camera, detect}];
            while (list.size() <= region)
                list.append(1);
            list[region] = it.value().result;
        }
        for (auto it = rows.begin(); it != rows.end(); ++it)
            for (auto r = it.value().begin(); r != it.value().end(); ++r)
                table.addRow(it.key(), r.key().first, r.key().second, r.value());
        const HistogramCounts fromTable = histogramFromCycles(table, q, axis);
        EXPECT_EQ(fromTable.totalCount, c.total);
        EXPECT_EQ(fromTable.totalNGCount, c.ng);
    }
}

TEST(HistoryHistogram, NoCycleGivesARateOfZeroAndEntriesWithoutAStartAreSkipped)
{
    ResultQuery query;
    query.from = at("2026-03-10 00:00:00.000");
    query.to = at("2026-03-10 23:59:59.999");
    ResultMap map;
    map.insert(resultKey(QString(), 0, 0, 0), {0, QDateTime(), QDateTime()});
    map.insert(resultKey(QString(), 0, 0, 1), {0, QDateTime(), QDateTime()});
    const HistogramCounts counts = histogramFromMap(map, query, dayAxis(kToday));
    EXPECT_EQ(counts.totalCount, 0);
    EXPECT_EQ(counts.totalNGRate, 0.0);
    EXPECT_EQ(ngRateText(counts.totalNGRate), "0%");
    EXPECT_EQ(ngRateText(25.0), "25%");
    EXPECT_EQ(ngRateText(100.0 / 3), "33.33%");
    // T before F: no bucket at all.
    std::swap(query.from, query.to);
    EXPECT_TRUE(histogramFromMap(map, query, rangeAxis(query.from, query.to)).okCounts.isEmpty());
}

TEST(HistoryHistogram, TheCycleTableAgreesWithTheMapWalkOnRandomDays)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CycleTable table;
        ResultMap map;
        const QDateTime start = at("2026-03-10 00:00:00.000");
        for (int c = 0; c < 60; ++c) {
            const QString roundstart = start.addMSecs(qint64(random() % 86400000)).toString(kFormat);
            const int runs = 1 + int(random() % 5);
            for (int r = 0; r < runs; ++r) {
                const int camera = int(random() % 3), detect = int(random() % 2);
                QList<int32_t> results;
                const int regions = 1 + int(random() % 12);
                for (int j = 0; j < regions; ++j)
                    results.append(random() % 6 == 0 ? 0 : 1);
                table.addRow(roundstart, camera, detect, results);
                for (int j = 0; j < results.size(); ++j)
                    map.insert(resultKey(roundstart, camera, detect, j), {results.at(j), QDateTime(), at(roundstart)});
            }
        }
        EXPECT_EQ(table.toResultMap().size(), map.size());
        ResultQuery q;
        q.from = start;
        q.to = start.addSecs(86399);
        q.camera = int(random() % 4) - 1;
        q.region = int(random() % 4) - 1;
        const HistogramAxis axis = rangeAxis(q.from, q.to);
        const HistogramCounts a = histogramFromMap(map, q, axis), b = histogramFromCycles(table, q, axis);
        EXPECT_EQ(a.okCounts, b.okCounts);
        EXPECT_EQ(a.ngCounts, b.ngCounts);
        EXPECT_EQ(a.totalNGCount, b.totalNGCount);
    }
}

TEST(HistoryParsing, FastParsersAgreeWithQt)
{
    for (const char *text : {"2026-03-10 09:15:00.123", "2026-12-31 23:59:59.999", "2026-02-30 10:00:00.000",
                             "2026-03-10 9:15:00.123", "", "2026-03-10 09:15:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseResultTime(text), QDateTime::fromString(text, kFormat));
    }
    for (const char *text : {"[]", "[0,1,1]", "[-3,12,2147483647]", "[-2147483648]", "[2147483648]", "[9999999999]",
                             "[-2147483649]", "[1, 0]", "[1.5,2]", "{}", "", "[1,,2]", "[1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseIntArray(text), roiResultFromJson(QByteArray(text)));
    }
    for (const char *text : {"[]", "[[0,121,0,800],[1,121,0,1600]]", "[[9,40],[],[-1]]", "[[1, 2]]", "[[1],]",
                             "[[1][2]]", "[[1,[2]]]", "[1,2]", "[[1.5]]", "[[9,4294967326]]", "{}", "", "[[1]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseIntArrays(text), roiDetailFromJson(QByteArray(text)));
    }
}

TEST(HistoryRead, ReadsEachDayFileInItsWindowAndTheLastRowWins)
{
    ScopedWorkDir dir;
    QDir().mkpath("ResStatistics");
    writeRows(archive(QDate(2026, 3, 8)), {row("2026-03-08 09:00:00.000", 0, 1, "[1,1]"),
                                           // Before the searched start.
                                           row("2026-03-08 07:00:00.000", 0, 1, "[0]")});
    writeRows(archive(QDate(2026, 3, 9)), {row("2026-03-09 12:00:00.000", 0, 1, "[1,1]"),
                                           // The re-run of the same cycle: region 1 now fails.
                                           row("2026-03-09 12:00:00.000", 0, 1, "[1,0]"),
                                           row("2026-03-09 12:00:00.000", 1, 1, "[1]")});
    writeRows("ResStatistics.db", {row("2026-03-10 08:00:00.000", 1, 0, "[1,1,1]"),
                                   // Within the last second of the window: not selected.
                                   row("2026-03-10 10:00:00.400", 1, 0, "[0]")});
    ResultQuery query;
    query.from = at("2026-03-08 08:00:00.000");
    query.to = at("2026-03-10 10:00:00.000");
    CycleTable cycles;
    int files = 0;
    ASSERT_TRUE(HistoryReads::readResultHistory(query, kToday, cycles, &files));
    EXPECT_EQ(files, 3);
    ASSERT_EQ(cycles.cycles().size(), 3);
    EXPECT_EQ(cycles.entryCount(), 2 + 2 + 1 + 3);
    const HistogramCounts counts = histogramFromCycles(cycles, query, rangeAxis(query.from, query.to));
    EXPECT_EQ(counts.totalCount, 3);
    EXPECT_EQ(counts.totalNGCount, 1);

    query.camera = 1;
    CycleTable camera1;
    ASSERT_TRUE(HistoryReads::readResultHistory(query, kToday, camera1, nullptr));
    EXPECT_EQ(camera1.cycles().size(), 2);
    // No connection is left behind.
    for (const QString &name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(name.contains("history")) << qPrintable(name);
}

TEST(HistoryRead, AReadStoppedAmidTheRowsOfItsLastFileIsIncomplete)
{
    ScopedWorkDir dir;
    QDir().mkpath("ResStatistics");
    const int rowsPerDay = 600; // more than one stop check apart
    QList<ResultRow> rows;
    for (int i = 0; i < rowsPerDay; ++i)
        rows.append(row(QDateTime(QDate(2026, 3, 9), QTime(9, 0)).addSecs(i).toString(kFormat), 0, 0, "[1]",
                        "[[9,40]]"));
    writeRows(archive(QDate(2026, 3, 9)), rows);
    ResultQuery query;
    query.from = at("2026-03-09 08:00:00.000");
    query.to = at("2026-03-09 20:00:00.000");
    using Read = std::function<bool(int *, const HistoryReads::StopCheck &)>;
    const std::pair<const char *, Read> reads[] = {
        {"results",
         [&](int *files, const HistoryReads::StopCheck &stop) {
             CycleTable cycles;
             const bool complete = HistoryReads::readResultHistory(query, kToday, cycles, files, stop);
             EXPECT_LT(cycles.entryCount(), rowsPerDay);
             return complete;
         }},
        {"temperatures",
         [&](int *files, const HistoryReads::StopCheck &stop) {
             SeriesMap series;
             return HistoryReads::readTemperatureHistory(query, kToday, series, files, stop);
         }},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.first);
        // The check before the day passes; the one amid its rows stops.
        int checks = 0;
        int files = 0;
        EXPECT_FALSE(read.second(&files, [&] { return ++checks > 1; }));
        EXPECT_EQ(files, 1);
    }
}

TEST(HistoryRead, TemperatureRowsByRegion)
{
    ScopedWorkDir dir;
    writeRows("ResStatistics.db",
              {row("2026-03-10 08:00:00.000", 3, 1, "[1,1,1]", "[[9,181,195,0],[0,121,900,800],[9,205,215,0]]"),
               row("2026-03-10 08:01:00.000", 3, 1, "[1,1,1]", "[[9,183,195,0],[0,121,900,800],[9,207,215,0]]")});
    ResultQuery query;
    query.from = at("2026-03-10 00:00:00.000");
    query.to = at("2026-03-10 23:59:59.999");
    SeriesMap all, region2;
    ASSERT_TRUE(HistoryReads::readTemperatureHistory(query, kToday, all, nullptr));
    EXPECT_EQ(all.keys(), (QStringList{"C:3_D:1_F:0", "C:3_D:1_F:2"}));
    ASSERT_EQ(all.value("C:3_D:1_F:0").size(), 2);
    EXPECT_EQ(all.value("C:3_D:1_F:0").at(1).value, 183.0);
    EXPECT_EQ(all.value("C:3_D:1_F:0").at(1).time, double(at("2026-03-10 08:01:00.000").toSecsSinceEpoch()));
    query.region = 2;
    ASSERT_TRUE(HistoryReads::readTemperatureHistory(query, kToday, region2, nullptr));
    EXPECT_EQ(region2.keys(), QStringList{"C:3_D:1_F:2"});
}

struct ThreadFixture : testing::Test
{
    ScopedWorkDir dir;
    TemperatureChartData data{[] { return QDateTime(kToday, QTime(12, 0)); }};
    void SetUp() override
    {
        ResultFixtures::Options options;
        options.cyclesPerDay = 300;
        ASSERT_GT(ResultFixtures::writeDays(dir.path(), kToday, 3, true, QTime(12, 0), options), 0);
        writeRestime(kToday);
    }
    ResultQuery range(int camera = -1) const
    {
        ResultQuery q;
        q.camera = camera;
        q.from = QDateTime(kToday.addDays(-2), QTime(0, 0));
        q.to = QDateTime(kToday, QTime(12, 0));
        return q;
    }
};

TEST_F(ThreadFixture, ASearchRunsOnTheReaderThreadAndReportsOnce)
{
    HistoryReads &reads = data.history();
    QSignalSpy done(reads.readerThread(), &dataThread::readResFinished);
    QSignalSpy temperature(reads.readerThread(), &dataThread::readTempFinished);
    reads.resultMode = 1;
    data.setQuery(range());
    ASSERT_NE(reads.startRead(), 0u);
    EXPECT_TRUE(reads.reading(HistoryReads::Results));
    ASSERT_TRUE(eventuallySignalled(done, 20000));
    EXPECT_FALSE(reads.reading(HistoryReads::Results));
    EXPECT_TRUE(temperature.isEmpty());
    // About 300 cycles a day over two and a half days.
    EXPECT_GT(reads.counts().totalCount, 600);
    EXPECT_LT(reads.counts().totalCount, 800);
    EXPECT_EQ(reads.axisLabels().first().size(), 24);
    // The result database's own names for what the search left.
    EXPECT_EQ(data.historyResults().size(), reads.historyCycles().entryCount());
    EXPECT_EQ(data.axisStart(), range().from);
    EXPECT_EQ(data.axisEnd(), range().to);
    const QList<QList<int>> counts = data.histogramCounts();
    int sum = 0;
    for (int i = 0; i < counts.at(0).size(); ++i)
        sum += counts.at(0).at(i) + counts.at(1).at(i);
    EXPECT_EQ(sum, reads.counts().totalCount);
}

TEST_F(ThreadFixture, ANewerSearchSupersedesAndACancelDropsTheResult)
{
    HistoryReads &reads = data.history();
    QSignalSpy done(reads.readerThread(), &dataThread::readResFinished);
    reads.resultMode = 1;
    data.setQuery(range());
    reads.startRead();
    // A second search at once: only its result may arrive.
    data.setQuery(range(2));
    const quint64 second = reads.startRead();
    ASSERT_TRUE(eventuallySignalled(done, 20000));
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(reads.generation(HistoryReads::Results), second);
    const int camera2 = reads.counts().totalCount;
    EXPECT_GT(camera2, 0);

    // A search whose dialog closed: nothing lands.
    done.clear();
    data.setQuery(range());
    reads.startRead();
    reads.cancelRead(HistoryReads::Results);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(reads.counts().totalCount, camera2);
}

TEST_F(ThreadFixture, TheDayChangeMovesTheFileWhileASearchWaits)
{
    HistoryReads &reads = data.history();
    QSignalSpy done(reads.readerThread(), &dataThread::readResFinished);
    reads.resultMode = 1;
    ResultQuery today = range();
    today.from = QDateTime(kToday, QTime(0, 0));
    data.setQuery(today);
    int expected = 0;
    {
        CycleTable table;
        ASSERT_TRUE(HistoryReads::readResultHistory(today, kToday, table, nullptr));
        expected = histogramFromCycles(table, today, rangeAxis(today.from, today.to)).totalCount;
    }
    ASSERT_GT(expected, 0);
    {
        // The day change holds the file while it moves it; the search
        // started meanwhile must find the rows in the archive afterwards.
        QWriteLocker move(&resultFileLock());
        reads.startRead();
        QThread::msleep(50);
        ASSERT_TRUE(QFile::rename("ResStatistics.db", archive(kToday)));
        ASSERT_TRUE(createResultTable("ResStatistics.db"));
        writeRestime(kToday.addDays(1));
    }
    ASSERT_TRUE(eventuallySignalled(done, 20000));
    EXPECT_EQ(reads.counts().totalCount, expected);
    // And the search holds no file once it has reported.
    EXPECT_TRUE(resultFileLock().tryLockForWrite(0));
    resultFileLock().unlock();
}

TEST_F(ThreadFixture, LiveHistogramFollowsTodaysResults)
{
    HistoryReads &reads = data.history();
    data.currentRecord = ResultRecord();
    ResultRecord record;
    record.cameraIndex = 1;
    record.detectIndex = 1;
    record.roundstart = QDateTime(kToday, QTime(9, 30));
    record.detectstart = record.roundstart;
    record.roi_detail = {{0, 121, 900, 800}, {0, 121, 300, 800}};
    record.roi_result = {1, 0};
    data.setCurrentRecord(record);
    data.appendLiveSeries();
    ResultQuery q;
    q.from = QDateTime(kToday, QTime(0, 0));
    q.to = QDateTime(kToday, QTime(23, 59, 59, 999));
    data.setQuery(q);
    reads.resultMode = 0;
    data.setDayAxis();
    data.computeHistogram();
    EXPECT_EQ(reads.counts().totalCount, 1);
    EXPECT_EQ(reads.counts().ngCounts.at(9), 1);
    q.region = 0;
    data.setQuery(q);
    data.computeHistogram();
    EXPECT_EQ(reads.counts().okCounts.at(9), 1);
    EXPECT_EQ(reads.counts().totalNGCount, 0);
}

TEST(HistoryStatement, TheResultDatabaseBuildsItFromItsQuery)
{
    TemperatureChartData data{[] { return QDateTime(kToday, QTime(12, 0)); }};
    const QDateTime f = at("2026-03-05 10:00:00.000"), t = at("2026-03-05 11:00:00.000");
    data.query.camera = 2;
    data.query.detect = 1;
    EXPECT_EQ(data.buildQuery(f, t).sql, buildHistoryStatement("*", 2, 1, f, t).sql);
    data.query.camera = -2;
    EXPECT_TRUE(data.buildQuery(f, t).sql.isEmpty());
    data.query.from = f;
    data.query.to = t.addSecs(3600 * 5);
    data.setRangeAxis();
    EXPECT_EQ(data.axisStart(), f);
    EXPECT_EQ(data.axisEnd(), t.addSecs(3600 * 5));
    EXPECT_EQ(data.history().axisLabels().first().size(), 6);
}

} // namespace
