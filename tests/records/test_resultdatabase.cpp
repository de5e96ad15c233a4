#include "records/resultdatabase.h"
#include "records/temperaturechartdata.h"

#include "logcapture.h"
#include "sqlrows.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

struct StoredRow
{
    QString roundstart, detectstart;
    int camera = 0, detect = 0;
    QString detail, result;
    int ok = 0;
    QString description;
};

QList<StoredRow> storedRows(const QString &file = QStringLiteral("ResStatistics.db"))
{
    QList<StoredRow> rows;
    for (const QVariantList &r : sqlRows(file, QStringLiteral("select * from res_report order by idx")))
        rows.append({r[1].toString(), r[2].toString(), r[3].toInt(), r[4].toInt(), r[5].toString(), r[6].toString(),
                     r[7].toInt(), r[8].toString()});
    return rows;
}

int statisticsRows(const QString &file = QStringLiteral("ResStatistics.db"))
{
    return sqlCount(file, QStringLiteral("select count(*) from resstatistics"));
}

const QDateTime kNoon(QDate(2026, 12, 11), QTime(12, 0, 0, 0));

ResultRecord record(int camera, int detect, const QDateTime &round, const QDateTime &run,
                    QList<QList<int32_t>> detail, QList<int32_t> result)
{
    ResultRecord r;
    r.cameraIndex = camera;
    r.detectIndex = detect;
    r.roundstart = round;
    r.detectstart = run;
    r.roi_detail = std::move(detail);
    r.roi_result = std::move(result);
    r.result = r.roi_result.contains(0) ? 0 : 1;
    return r;
}

void handOver(TemperatureChartData &data, const ResultRecord &r)
{
    data.setCurrentRecord(r);
    data.appendLiveSeries();
    data.insertResult();
    QCoreApplication::processEvents(); // the write waits for the idle loop
}

// A result database on a fixed clock whose first read has ended.
struct Opened
{
    TemperatureChartData data{[] { return kNoon; }};
    Opened()
    {
        data.openDatabases();
        data.waitForFirstRead();
    }
};

TEST(ResultDatabaseText, JsonFormsAndKeys)
{
    EXPECT_EQ(roiDetailToJson({}), "[]");
    EXPECT_EQ(roiResultToJson({}), "[]");
    EXPECT_EQ(roiDetailToJson({{0, 121, 0, 800}, {1, 121, 0, 1600}}), "[[0,121,0,800],[1,121,0,1600]]");
    EXPECT_EQ(roiResultToJson({0, 1}), "[0,1]");
    EXPECT_EQ(roiDetailFromJson("[[0,121,0,800],[9,57]]"), (QList<QList<int32_t>>{{0, 121, 0, 800}, {9, 57}}));
    struct Case
    {
        const char *json;
    } notArrays[] = {{""}, {"{}"}, {"12"}, {"[1,"}, {"\"[1]\""}};
    for (const Case &c : notArrays) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(roiDetailFromJson(c.json).isEmpty());
        EXPECT_TRUE(roiResultFromJson(c.json).isEmpty());
    }
    EXPECT_EQ(seriesKey(0, 1, 3), "C:0_D:1_F:3");
    EXPECT_EQ(seriesKey(7, 3, 12), "C:7_D:3_F:12");
    EXPECT_EQ(resultKey("2026-12-11 09:15:02.005", 1, 0, 12), "T:2026-12-11 09:15:02.005_C:1_D:0_F:12");
}

TEST(ResultDatabase, AFreshInstallGetsBothTablesAndKeepsItsFirstDay)
{
    ScopedWorkDir dir;
    {
        Opened db;
        EXPECT_TRUE(db.data.firstReadDone());
        EXPECT_EQ(statisticsRows(), 81);
        handOver(db.data, record(0, 1, kNoon, kNoon.addMSecs(573), {{0, 121, 0, 800}, {1, 121, 0, 1600}}, {0, 1}));
        ASSERT_EQ(db.data.queuedStatements(), 0) << db.data.writer().lastError().toStdString();
    }
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].roundstart, "2026-12-11 12:00:00.000");
    EXPECT_EQ(rows[0].detectstart, "2026-12-11 12:00:00.573");
    EXPECT_EQ(rows[0].camera, 0);
    EXPECT_EQ(rows[0].detect, 1);
    EXPECT_EQ(rows[0].detail, "[[0,121,0,800],[1,121,0,1600]]");
    EXPECT_EQ(rows[0].result, "[0,1]");
    EXPECT_EQ(rows[0].ok, 0);
    // Opening again creates nothing twice and keeps every row.
    EXPECT_TRUE(createResultTables());
    EXPECT_EQ(statisticsRows(), 81);
    EXPECT_EQ(storedRows().size(), 1);
}

TEST(ResultDatabase, LiveMapsKeepTheFirstRunOfACycleAndTheFileEveryRun)
{
    ScopedWorkDir dir;
    const QDateTime round = kNoon.addSecs(-3600);
    {
        Opened db;
        handOver(db.data, record(1, 1, round, round.addMSecs(100), {{0, 1}, {9, 57}}, {1, 1}));
        // A re-detection of the same cycle: the live map keeps the first run.
        handOver(db.data, record(1, 1, round, round.addMSecs(900), {{0, 1}, {9, 61}}, {0, 0}));
        const ResultMap live = db.data.liveResultsCopy();
        ASSERT_EQ(live.size(), 2);
        const QString roundText = round.toString("yyyy-MM-dd hh:mm:ss.zzz");
        EXPECT_EQ(live.value(resultKey(roundText, 1, 1, 0)).result, 1);
        EXPECT_EQ(live.value(resultKey(roundText, 1, 1, 1)).result, 1);
        const SeriesMap series = db.data.liveSeriesCopy();
        ASSERT_EQ(series.value("C:1_D:1_F:1").size(), 2);
        EXPECT_EQ(series.value("C:1_D:1_F:1")[1].value, 61.0);
        EXPECT_EQ(series.value("C:1_D:1_F:1")[0].time, double(round.toSecsSinceEpoch()));
        EXPECT_EQ(db.data.pendingPointsCopy().value("C:1_D:1_F:1").size(), 2);
        db.data.clearPendingPoints();
        EXPECT_TRUE(db.data.pendingPointsCopy().isEmpty());
        EXPECT_EQ(storedRows().size(), 2);
    }
    // After a restart the first read takes the last row of the cycle.
    Opened again;
    const ResultMap live = again.data.liveResultsCopy();
    const QString roundText = round.toString("yyyy-MM-dd hh:mm:ss.zzz");
    EXPECT_EQ(live.value(resultKey(roundText, 1, 1, 0)).result, 0);
    EXPECT_EQ(again.data.liveSeriesCopy().value("C:1_D:1_F:1").size(), 2);
}

TEST(ResultDatabase, ARunWithoutRegionsStoresNothing)
{
    ScopedWorkDir dir;
    Opened db;
    handOver(db.data, record(0, 0, kNoon, kNoon, {}, {}));
    EXPECT_TRUE(db.data.liveResultsCopy().isEmpty());
    EXPECT_TRUE(db.data.liveSeriesCopy().isEmpty());
    EXPECT_EQ(db.data.queuedStatements(), 0);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST(ResultDatabase, ATemperatureFailureThatDoesNotCountKeepsTheCameraResult)
{
    ScopedWorkDir dir;
    Opened db;
    ResultRecord r = record(2, 0, kNoon, kNoon, {{0, 5}, {9, 212}}, {1, 0});
    r.result = 1;
    handOver(db.data, r);
    const QString roundText = kNoon.toString("yyyy-MM-dd hh:mm:ss.zzz");
    EXPECT_EQ(db.data.liveResultsCopy().value(resultKey(roundText, 2, 0, 1)).result, 0);
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ok, 1);
    EXPECT_EQ(rows[0].result, "[1,0]");
}

TEST(ResultDatabase, TheFirstRowAfterEachIntervalIsAPeriodicSample)
{
    ScopedWorkDir dir;
    Opened db;
    db.data.setRegularInterval(60);
    for (int k = 0; k < 3; ++k)
        handOver(db.data, record(0, 0, kNoon, kNoon.addSecs(k), {{0, k}}, {1}));
    db.data.setRegularInterval(0); // fires whenever the loop is idle
    QCoreApplication::processEvents();
    handOver(db.data, record(0, 0, kNoon, kNoon.addSecs(9), {{0, 9}}, {1}));
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].description, "Regular recording");
    EXPECT_EQ(rows[1].description, "");
    EXPECT_EQ(rows[2].description, "");
    EXPECT_EQ(rows[3].description, "Regular recording");
}

TEST(ResultDatabase, RowsBeforeTheFirstReadWaitInOrderWithinABound)
{
    ScopedWorkDir dir;
    LogCapture log;
    TemperatureChartData data([] { return kNoon; });
    ResultWriter::Limits limits;
    limits.maxQueuedRows = 3;
    data.writer().setLimits(limits);
    for (int k = 0; k < 5; ++k)
        handOver(data, record(k, 0, kNoon, kNoon, {{0, k}}, {1}));
    EXPECT_EQ(data.queuedStatements(), 3);
    EXPECT_EQ(data.writer().droppedRows(), 2);
    int dropLines = 0;
    for (const QString &line : log.messages())
        dropLines += line.startsWith("error: result database: row of camera") && line.contains("queue full");
    EXPECT_EQ(dropLines, 2) << "every dropped row is logged";

    data.openDatabases();
    data.waitForFirstRead();
    QCoreApplication::processEvents(); // the queued flush after the read
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].camera, k + 2);
        EXPECT_EQ(rows[k].description, "Regular recording");
    }
}

// Holds the file's write lock from a connection of its own, as a history
// read or another program could.
class FileLocker
{
public:
    FileLocker()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "testLocker");
        db.setDatabaseName("ResStatistics.db");
        db.open();
        QSqlQuery(db).exec("BEGIN EXCLUSIVE");
    }
    void release()
    {
        if (!QSqlDatabase::contains("testLocker"))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database("testLocker", false);
            QSqlQuery(db).exec("COMMIT");
            db.close();
        }
        QSqlDatabase::removeDatabase("testLocker");
    }
    ~FileLocker() { release(); }
};

TEST(ResultDatabase, ARowRefusedByABusyFileStaysQueuedAndIsWrittenLater)
{
    ScopedWorkDir dir;
    Opened db;
    {
        FileLocker locker;
        LogCapture log;
        handOver(db.data, record(0, 0, kNoon, kNoon, {{0, 1}}, {1}));
        EXPECT_EQ(db.data.queuedStatements(), 1);
        EXPECT_FALSE(db.data.writer().lastError().isEmpty());
        EXPECT_FALSE(log.messages().filter(QRegExp("^error: result database")).isEmpty());
        handOver(db.data, record(1, 0, kNoon, kNoon, {{0, 2}}, {0}));
        EXPECT_EQ(db.data.queuedStatements(), 2);
        locker.release();
        EXPECT_TRUE(db.data.flushQueue());
    }
    EXPECT_EQ(db.data.queuedStatements(), 0);
    EXPECT_EQ(db.data.writer().droppedRows(), 0);
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].camera, 0);
    EXPECT_EQ(rows[1].camera, 1);
}

TEST(ResultDatabase, ARowThatNeverGoesInIsGivenUpAfterItsAttemptsAndLogged)
{
    ScopedWorkDir dir;
    Opened db;
    ResultWriter::Limits limits;
    limits.maxAttempts = 2;
    db.data.writer().setLimits(limits);
    FileLocker locker;
    LogCapture log;
    handOver(db.data, record(0, 0, kNoon, kNoon, {{0, 1}}, {1}));
    EXPECT_EQ(db.data.queuedStatements(), 1);
    EXPECT_FALSE(db.data.flushQueue());
    EXPECT_EQ(db.data.queuedStatements(), 0);
    EXPECT_EQ(db.data.writer().droppedRows(), 1);
    EXPECT_EQ(log.messages().filter("too many failed writes").size(), 1);
}

TEST(ResultDatabase, AFirstReadThatCannotOpenStillLetsRowsBeWritten)
{
    ScopedWorkDir dir;
    // A folder in place of the file: nothing can open it.
    ASSERT_TRUE(QDir().mkdir("ResStatistics.db"));
    TemperatureChartData data([] { return kNoon; });
    {
        LogCapture log;
        data.openDatabases();
        data.waitForFirstRead();
        EXPECT_TRUE(log.contains("info: finish read"));
    }
    EXPECT_FALSE(data.firstReadDone()) << "the dialogs stay closed without today's rows";
    EXPECT_TRUE(data.writesAllowed());
    ASSERT_TRUE(QDir().rmdir("ResStatistics.db"));
    handOver(data, record(0, 0, kNoon, kNoon, {{0, 1}}, {1}));
    EXPECT_EQ(data.queuedStatements(), 0) << data.writer().lastError().toStdString();
    EXPECT_EQ(storedRows().size(), 1);
}

TEST(ResultDatabase, EachThreadUsesItsOwnConnection)
{
    ScopedWorkDir dir;
    LogCapture log;
    {
        Opened db;
        handOver(db.data, record(0, 0, kNoon, kNoon, {{0, 1}}, {1}));
    }
    for (const QString &line : log.messages())
        EXPECT_FALSE(line.contains("does not belong to the calling thread")) << line.toStdString();
    EXPECT_FALSE(QSqlDatabase::contains(threadConnectionName("ResDB")));
}

TEST(ResultDatabase, ANullTimeIsStoredAsEmptyTextNotRefused)
{
    ScopedWorkDir dir;
    Opened db;
    handOver(db.data, record(0, 0, QDateTime(), QDateTime(), {{0, 1}}, {1}));
    EXPECT_EQ(db.data.queuedStatements(), 0);
    EXPECT_EQ(storedRows().size(), 1);
}

} // namespace
