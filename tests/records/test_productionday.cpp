#include "records/historyreads.h"
#include "records/productionday.h"
#include "records/resultdatabase.h"
#include "records/temperaturechartdata.h"

#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "logcapture.h"
#include "eventually.h"
#include "platform/syscmd/fakesyscmd.h"
#include "sqlrows.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

QPair<QString, QString> storedCounts(const QString &name, const QString &file = "ResStatistics.db")
{
    const QList<QVariantList> rows =
        sqlRows(file, QStringLiteral("select value1, value2 from resstatistics where name = ?"), {name});
    if (rows.isEmpty())
        return {};
    return {rows[0][0].toString(), rows[0][1].toString()};
}

void setStoredCounts(const QString &value1, const QString &value2)
{
    sqlRows(QStringLiteral("ResStatistics.db"), QStringLiteral("update resstatistics set value1 = ?, value2 = ?"),
            {value1, value2});
}

QString counts(std::initializer_list<std::pair<int, int>> hourValues)
{
    int hours[24] = {};
    for (const auto &hv : hourValues)
        hours[hv.first] = hv.second;
    QString text;
    for (int v : hours)
        text += QString::number(v) + ' ';
    return text;
}

int resultRows(const QString &file)
{
    return sqlCount(file, QStringLiteral("select count(*) from res_report"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store and its result database on a clock the test moves.
class ProductionDay : public ::testing::Test
{
protected:
    std::unique_ptr<StatisticsData> build(int cameras = 1, int positions = 2)
    {
        if (!results)
            results = std::make_unique<TemperatureChartData>([this] { return clock; });
        StatisticsData::Options options;
        options.cameraCount = cameras;
        options.detectCount = positions;
        options.clock = [this] { return clock; };
        options.results = results.get();
        options.releaseTimeoutMs = 10;
        options.dayChangePauseMs = 0;
        options.movePauseMs = 0;
        return std::make_unique<StatisticsData>(options);
    }
    uint32_t eight(int day) const { return uint32_t(at(day, 8).toSecsSinceEpoch()); }

    ScopedWorkDir dir;
    QDateTime clock = at(11, 9, 15);
    std::unique_ptr<TemperatureChartData> results;
};

TEST_F(ProductionDay, CountsGoIntoTheirHourAndTheOtherRowsAreWrittenBackAsLoaded)
{
    {
        auto store = build();
        setStoredCounts(counts({{3, 7}}), counts({}));
    }
    auto store = build(); // loads 7 at hour 3 in every row in use
    EXPECT_TRUE(store->addResult(9, true, 0, 1));
    clock = at(11, 9, 40);
    EXPECT_TRUE(store->addResult(9, false, 0, 1));
    EXPECT_EQ(store->row(0, 1).value1[9], 1);
    EXPECT_EQ(store->row(0, 1).value2[9], 1);
    EXPECT_EQ(storedCounts("C0_D1"), qMakePair(counts({{3, 7}, {9, 1}}), counts({{9, 1}})));
    for (const char *name : {"C0_D0", "C0_D8", "C8_D1", "C8_D8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(storedCounts(name), qMakePair(counts({{3, 7}}), counts({})));
    }
    // A camera that is not in use is neither loaded nor written.
    EXPECT_EQ(store->row(1, 0).value1[3], 0);
}

TEST_F(ProductionDay, OnlyTheRowsInUseAreLoadedAndShortTextsFillTheFirstHours)
{
    {
        auto store = build(8, 8);
        setStoredCounts("4 5", "1");
    }
    auto store = build(3, 2);
    struct Case
    {
        int camera, detection;
        bool loaded;
    } cases[] = {{0, 0, true}, {0, 1, true}, {0, 8, true}, {2, 8, true}, {8, 0, true}, {8, 1, true},
                 {8, 8, true}, {0, 2, false}, {3, 0, false}, {8, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("C%1_D%2").arg(c.camera).arg(c.detection).toStdString());
        const CountRow &row = store->row(c.camera, c.detection);
        EXPECT_EQ(row.value1[0], c.loaded ? 4 : 0);
        EXPECT_EQ(row.value1[1], c.loaded ? 5 : 0);
        EXPECT_EQ(row.value1[2], 0);
        EXPECT_EQ(row.value2[0], c.loaded ? 1 : 0);
    }
}

TEST_F(ProductionDay, IndicesOutOfRangeCountNothing)
{
    auto store = build();
    struct Case
    {
        int hour, camera, detection;
    } cases[] = {{-1, 0, 0}, {24, 0, 0}, {0, -1, 0}, {0, 9, 0}, {0, 0, -1}, {0, 0, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << " " << c.camera << " " << c.detection);
        EXPECT_FALSE(store->addResult(c.hour, true, c.camera, c.detection));
    }
    EXPECT_TRUE(store->addResult(0, true, 8, 8));
    EXPECT_EQ(store->row(8, 8).value1[0], 1);
}

TEST_F(ProductionDay, TheDayStartComesFromRestimeOrFromTheClock)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        QByteArray file; // empty: no file
        uint32_t expected;
        bool archivesAtOnce;
    } cases[] = {
        {"first start at 07:30", at(11, 7, 30), {}, eight(10), true},
        {"first start at 08:30", at(11, 8, 30), {}, eight(11), false},
        {"stored day start", at(11, 23, 0), QByteArray::number(eight(11)), eight(11), false},
        {"unreadable file", at(11, 12, 0), "garbage", eight(11), false},
        {"zero", at(11, 12, 0), "0", eight(11), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkDir own;
        results.reset();
        clock = c.now;
        if (!c.file.isEmpty())
            own.write("restime.txt", c.file);
        auto store = build();
        EXPECT_EQ(store->dayStart, c.expected);
        EXPECT_EQ(readFile("restime.txt").toUInt(), c.expected);
        EXPECT_EQ(store->checkDayChange(), c.archivesAtOnce);
        EXPECT_EQ(QFileInfo::exists("ResStatistics/2026-12-10.db"), c.archivesAtOnce);
        EXPECT_FALSE(QDir("ResStatistics").exists("1970-01-01.db"));
    }
}

TEST_F(ProductionDay, AfterMidnightTheFileMovesUnderTheEndedDayAndANewOneTakesTheCounts)
{
    auto store = build();
    results->openDatabases();
    results->waitForFirstRead();
    ResultRecord r;
    r.roundstart = r.detectstart = clock;
    r.roi_detail = {{9, 40}};
    r.roi_result = {1};
    results->setCurrentRecord(r);
    results->appendLiveSeries();
    results->insertResult();
    store->addResult(9, true, 0, 0);

    clock = at(12, 0, 0, 5);
    LogCapture log;
    store->addResult(0, false, 0, 0);
    const QString archived = QDir("ResStatistics").absoluteFilePath("2026-12-11.db");
    EXPECT_TRUE(QFileInfo::exists(archived));
    EXPECT_TRUE(log.contains("info: rename 2026-12-11.db success"));
    EXPECT_EQ(store->dayStart, eight(12));
    EXPECT_EQ(readFile("restime.txt"), QByteArray::number(eight(12)));
    EXPECT_EQ(store->dayName, "2026-12-12");
    EXPECT_TRUE(results->liveResultsCopy().isEmpty());
    EXPECT_TRUE(results->liveSeriesCopy().isEmpty());
    // The old file keeps the day; the new one has both tables and only the
    // count that caused the check: the new day starts at zero.
    EXPECT_EQ(storedCounts("C0_D0", archived), qMakePair(counts({{9, 1}}), counts({})));
    EXPECT_EQ(storedCounts("C0_D0"), qMakePair(counts({}), counts({{0, 1}})));
    EXPECT_EQ(store->row(0, 0).value1[9], 0);
    EXPECT_EQ(storedCounts("C5_D5"), qMakePair(counts({}), counts({})));
    // The day's row, still waiting for the idle loop, went into the day's file.
    EXPECT_EQ(resultRows(archived), 1);
    EXPECT_EQ(resultRows("ResStatistics.db"), 0);
    EXPECT_FALSE(QFileInfo::exists(archived + "-wal")) << "the archive is one whole file";
}

TEST_F(ProductionDay, AClockJumpArchivesUnderTheDayThatEndedAndNeverOverwrites)
{
    auto store = build();
    clock = at(14, 10, 0);
    EXPECT_TRUE(store->checkDayChange());
    EXPECT_TRUE(QFileInfo::exists("ResStatistics/2026-12-11.db"));
    EXPECT_EQ(store->dayName, "2026-12-14");
    // An archive of that day already exists: the new one gets its own name.
    QFile("ResStatistics/2026-12-14.db").open(QIODevice::WriteOnly);
    clock = at(15, 0, 1);
    EXPECT_TRUE(store->checkDayChange());
    EXPECT_EQ(readFile("ResStatistics/2026-12-14.db"), QByteArray());
    EXPECT_TRUE(QFileInfo::exists("ResStatistics/2026-12-14_1.db"));
    EXPECT_EQ(store->lastArchivedFile(), QDir("ResStatistics").absoluteFilePath("2026-12-14_1.db"));
}

TEST_F(ProductionDay, AFailedMoveIsLoggedAndRetriedWithTheDayStartUnchanged)
{
    auto store = build();
    // A file in place of the archive folder: the move cannot succeed.
    dir.write("ResStatistics", "in the way");
    clock = at(12, 0, 10);
    {
        LogCapture log;
        EXPECT_FALSE(store->checkDayChange());
        EXPECT_FALSE(log.messages().filter(QRegExp("^error: fail rename")).isEmpty());
    }
    EXPECT_EQ(store->dayStart, eight(11));
    EXPECT_EQ(readFile("restime.txt"), QByteArray::number(eight(11)));
    EXPECT_TRUE(QFileInfo::exists("ResStatistics.db"));
    EXPECT_EQ(store->failedMoves(), 1);

    ASSERT_TRUE(QFile::remove("ResStatistics"));
    clock = at(12, 0, 40);
    EXPECT_TRUE(store->checkDayChange());
    EXPECT_TRUE(QFileInfo::exists("ResStatistics/2026-12-11.db"));
    EXPECT_EQ(store->dayStart, eight(12));
    EXPECT_EQ(store->failedMoves(), 0);
}

TEST_F(ProductionDay, TheFileDoesNotMoveWhileAReaderHasItOpen)
{
    auto store = build();
    clock = at(12, 1, 0);
    QMutex gate;
    gate.lock();
    std::unique_ptr<QThread> reader(QThread::create([&] {
        QReadLocker hold(&resultFileLock());
        gate.lock(); // until the test lets go
        gate.unlock();
    }));
    reader->start();
    while (resultFileLock().tryLockForWrite()) {
        resultFileLock().unlock();
        QThread::yieldCurrentThread();
    }
    EXPECT_FALSE(store->checkDayChange());
    EXPECT_TRUE(QFileInfo::exists("ResStatistics.db"));
    gate.unlock();
    reader->wait();
    EXPECT_TRUE(store->checkDayChange());
    EXPECT_TRUE(QFileInfo::exists("ResStatistics/2026-12-11.db"));
}

TEST_F(ProductionDay, AConnectionLeftOpenElsewhereKeepsTheFileInPlace)
{
    auto store = build();
    store->addResult(9, true, 0, 0);
    clock = at(12, 0, 20);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "testOther");
        other.setDatabaseName("ResStatistics.db");
        ASSERT_TRUE(other.open());
        QSqlQuery read(other);
        ASSERT_TRUE(read.exec("select count(*) from resstatistics") && read.next());
        EXPECT_FALSE(store->checkDayChange());
        EXPECT_TRUE(QFileInfo::exists("ResStatistics.db"));
        EXPECT_EQ(store->dayStart, eight(11));
        read.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("testOther");
    EXPECT_TRUE(store->checkDayChange());
    const QString archived = "ResStatistics/2026-12-11.db";
    EXPECT_EQ(storedCounts("C0_D0", archived), qMakePair(counts({{9, 1}}), counts({})));
    EXPECT_FALSE(QFileInfo::exists(archived + "-wal"));
}

TEST_F(ProductionDay, AStoreThatCannotOpenWarnsAndRestarts)
{
    SysCmd::ScopedFakeRunner runner;
    QStringList warnings;
    const auto previous = DialogSeam::setWarnHandler([&](const QString &text, QWidget *) { warnings << text; });
    ASSERT_TRUE(QDir().mkdir("ResStatistics.db"));
    auto store = build();
    DialogSeam::setWarnHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], uiText(544));
    EXPECT_EQ(runner->commandLines(), QStringList{"reboot"});
}

// A run of camera 0, position 0 with one region, stored as the cycle stores it.
void storeRun(TemperatureChartData &data, const QDateTime &when, int result = 1)
{
    ResultRecord r;
    r.roundstart = r.detectstart = when;
    r.roi_detail = {{0, 121, 900, 800}};
    r.roi_result = {result};
    r.result = result;
    data.setCurrentRecord(r);
    data.appendLiveSeries();
    data.insertResult();
    data.flushQueue();
}

int cyclesOf(const QDate &day, const QDate &today)
{
    ResultQuery query;
    query.from = QDateTime(day, QTime(0, 0));
    query.to = QDateTime(day, QTime(23, 59, 59, 999));
    CycleTable table;
    HistoryReads::readResultHistory(query, today, table, nullptr);
    return table.cycles().size();
}

// Holds the file's reader lock on a thread of its own until released.
class HeldReader
{
public:
    HeldReader()
    {
        m_gate.lock();
        m_thread.reset(QThread::create([this] {
            QReadLocker hold(&resultFileLock());
            m_gate.lock();
            m_gate.unlock();
        }));
        m_thread->start();
        while (resultFileLock().tryLockForWrite()) {
            resultFileLock().unlock();
            QThread::yieldCurrentThread();
        }
    }
    ~HeldReader() { release(); }
    void release()
    {
        if (!m_thread)
            return;
        m_gate.unlock();
        m_thread->wait();
        m_thread.reset();
    }

private:
    QMutex m_gate;
    std::unique_ptr<QThread> m_thread;
};

TEST_F(ProductionDay, RowsStoredWhileTheMoveIsPutOffAreFoundUnderTheirOwnDay)
{
    clock = at(11, 23, 59, 50);
    auto store = build();
    results->openDatabases();
    results->waitForFirstRead();
    storeRun(*results, clock);

    clock = at(12, 0, 0, 10);
    HeldReader reader;
    EXPECT_FALSE(store->checkDayChange()) << "a reader holds the file: the move is put off";
    storeRun(*results, clock, 0);
    // Searched meanwhile, the new day already has its row.
    EXPECT_EQ(cyclesOf(QDate(2026, 12, 12), QDate(2026, 12, 12)), 1);
    reader.release();

    clock = at(12, 0, 0, 40);
    ASSERT_TRUE(store->checkDayChange());
    EXPECT_EQ(resultRows("ResStatistics/2026-12-11.db"), 1);
    EXPECT_EQ(resultRows("ResStatistics.db"), 1);
    EXPECT_EQ(cyclesOf(QDate(2026, 12, 11), QDate(2026, 12, 12)), 1);
    EXPECT_EQ(cyclesOf(QDate(2026, 12, 12), QDate(2026, 12, 12)), 1);
    // The live view of the new day keeps its run; the ended day's are gone.
    const ResultMap live = results->liveResultsCopy();
    ASSERT_EQ(live.size(), 1);
    EXPECT_TRUE(live.firstKey().startsWith("T:2026-12-12 00:00:10"));
}

TEST_F(ProductionDay, AMovePutOffOverSeveralDaysLeavesEachDayItsOwnRows)
{
    auto store = build();
    results->openDatabases();
    results->waitForFirstRead();
    storeRun(*results, clock);
    {
        HeldReader reader;
        for (int day : {12, 13}) {
            clock = at(day, 9, 0);
            EXPECT_FALSE(store->checkDayChange());
            storeRun(*results, clock);
        }
    }
    ASSERT_TRUE(store->checkDayChange());
    EXPECT_EQ(resultRows("ResStatistics/2026-12-11.db"), 1);
    EXPECT_EQ(resultRows("ResStatistics/2026-12-12.db"), 1);
    EXPECT_EQ(resultRows("ResStatistics.db"), 1);
    for (int day : {11, 12, 13}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(cyclesOf(QDate(2026, 12, day), QDate(2026, 12, 13)), 1);
    }
}

TEST_F(ProductionDay, AReaderThatComesRightAfterTheMoveFindsTheNewDayReady)
{
    auto store = build();
    results->openDatabases();
    results->waitForFirstRead();
    storeRun(*results, clock);
    clock = at(12, 0, 0, 5);
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    QStringList problems;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        for (int i = 0; i < 200000 && !stop.load(); ++i) {
            QReadLocker hold(&resultFileLock());
            const bool moved = QFileInfo::exists("ResStatistics/2026-12-11.db");
            if (moved && currentProductionDay(QDate()) != QDate(2026, 12, 12))
                problems << "the day start is still the ended day's";
            if (moved && sqlCount("ResStatistics.db", "select count(*) from sqlite_master where name='res_report'") != 1)
                problems << "the new file has no res_report";
            ++looks;
            if (moved)
                break;
        }
    }));
    reader->start();
    while (looks.load() < 3)
        QThread::yieldCurrentThread();
    EXPECT_TRUE(store->checkDayChange());
    stop = true;
    reader->wait();
    EXPECT_EQ(problems, QStringList());
}

struct BrokenFileCase
{
    const char *when;
    int step; // 0: the result database opens, 1: the store is built, 2: the day changes
    bool damagedPage; // a real day file with one page overwritten, else no database at all
};

// A day file of a few hundred rows with one page in the middle overwritten.
QByteArray dayFileWithADamagedPage()
{
    {
        ResultWriter writer("whole.db");
        for (int k = 0; k < 2000; ++k) {
            ResultRecord r;
            r.roundstart = r.detectstart = at(11, 9).addSecs(k);
            r.roi_detail = {{0, 121, 900, 800}, {0, 121, 900, 800}, {0, 121, 900, 800}};
            r.roi_result = {1, 1, 1};
            writer.enqueue(resultRowFrom(r, false));
        }
        EXPECT_TRUE(createResultTables("whole.db") && writer.flush());
    }
    sqlRows("whole.db", "PRAGMA wal_checkpoint(TRUNCATE)");
    QByteArray bytes = readFile("whole.db");
    EXPECT_GT(bytes.size(), 64 * 4096);
    bytes.replace(40 * 4096, 4096, QByteArray(4096, '\xff'));
    QFile::remove("whole.db");
    QFile::remove("whole.db-wal");
    QFile::remove("whole.db-shm");
    return bytes;
}

class BrokenDayFile : public ProductionDay, public ::testing::WithParamInterface<BrokenFileCase>
{
};

TEST_P(BrokenDayFile, IsSetAsideWithItsLogAndANewOneTakesTheCounts)
{
    const BrokenFileCase c = GetParam();
    SCOPED_TRACE(c.when);
    QStringList warnings;
    const auto previous = DialogSeam::setWarnHandler([&](const QString &text, QWidget *) { warnings << text; });
    SysCmd::ScopedFakeRunner runner;
    std::unique_ptr<StatisticsData> store;
    if (c.step == 2) {
        store = build();
        clock = at(12, 0, 0, 5);
    }
    const QByteArray broken = c.damagedPage ? dayFileWithADamagedPage() : QByteArray(4096, 'x');
    QFile::remove("ResStatistics.db");
    dir.write("ResStatistics.db", broken);
    dir.write("ResStatistics.db-wal", "wal");
    dir.write("ResStatistics.db-shm", "shm");
    LogCapture log;
    if (c.step == 0) {
        results = std::make_unique<TemperatureChartData>([this] { return clock; });
        results->openDatabases();
        results->waitForFirstRead();
    }
    if (c.step <= 1)
        store = build();
    else
        EXPECT_TRUE(store->checkDayChange());
    QCoreApplication::processEvents();
    DialogSeam::setWarnHandler(previous);

    const QString stamp = clock.toString("yyyy-MM-dd_hh.mm.ss");
    const QString aside = QStringLiteral("ResStatistics-corrupt-%1.db").arg(stamp);
    EXPECT_EQ(readFile(aside), broken);
    EXPECT_EQ(readFile(aside + "-wal"), "wal");
    // The shared-memory index is SQLite's own, rebuilt from the log: it
    // moves along, its content is no one's data.
    EXPECT_TRUE(QFileInfo::exists(aside + "-shm"));
    EXPECT_EQ(warnings, QStringList{uiText(544)});
    EXPECT_EQ(log.count(QStringLiteral("moved aside as")), 1);
    EXPECT_TRUE(runner->commandLines().isEmpty()) << "a new file is made, no restart";
    // The new file takes the day's counts and rows.
    EXPECT_TRUE(store->addResult(0, true, 0, 0));
    EXPECT_FALSE(storedCounts("C0_D0").first.isEmpty());
    EXPECT_EQ(sqlCount("ResStatistics.db", "select count(*) from resstatistics"), 81);
}

INSTANTIATE_TEST_SUITE_P(AtStartUpAndAtTheDayChange, BrokenDayFile,
                         ::testing::Values(BrokenFileCase{"result database opens", 0, false},
                                           BrokenFileCase{"store is built", 1, false},
                                           BrokenFileCase{"day changes", 2, false},
                                           BrokenFileCase{"result database opens, a damaged page", 0, true}));

TEST_F(ProductionDay, ABusyFileHoldsACountOnlyBrieflyAndTakesItLater)
{
    auto store = build();
    ASSERT_TRUE(store->addResult(9, true, 0, 0));
    {
        QSqlQuery pragma(QSqlDatabase::database(ProductionDayFiles::kConnection, false));
        ASSERT_TRUE(pragma.exec("PRAGMA busy_timeout") && pragma.next());
        EXPECT_LE(pragma.value(0).toInt(), 100);
        ASSERT_TRUE(pragma.exec("PRAGMA synchronous") && pragma.next());
        EXPECT_EQ(pragma.value(0).toInt(), 1) << "NORMAL";
    }
    {
        // Another program holds the write lock.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "testWriter");
        other.setDatabaseName("ResStatistics.db");
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
        EXPECT_TRUE(store->addResult(9, true, 0, 0));
        EXPECT_TRUE(store->addResult(9, false, 0, 0));
        EXPECT_EQ(store->row(0, 0).value1[9], 2);
        EXPECT_EQ(storedCounts("C0_D0").first, counts({{9, 1}}));
        lock.exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("testWriter");
    // No further detection needed: the counts go in with the retry.
    EXPECT_TRUE(eventuallyWithEvents(
        [&] { return storedCounts("C0_D0") == qMakePair(counts({{9, 2}}), counts({{9, 1}})); }, 5000));
}

TEST_F(ProductionDay, CountsABusyFileRefusedAtMidnightGoIntoTheEndedDaysArchive)
{
    auto store = build();
    std::atomic<bool> midnight{false};
    std::atomic<bool> locked{false};
    // Another program holds the write lock over midnight and lets go a little
    // after the day change began.
    std::thread writer([&] {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "testMidnightWriter");
            other.setDatabaseName("ResStatistics.db");
            QSqlQuery lock(other);
            locked = other.open() && lock.exec("BEGIN IMMEDIATE");
            for (int i = 0; i < 500 && !midnight; ++i)
                QThread::msleep(10);
            QThread::msleep(150);
            lock.exec("ROLLBACK");
            lock.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("testMidnightWriter");
    });
    for (int i = 0; i < 500 && !locked; ++i)
        QThread::msleep(2);
    ASSERT_TRUE(locked);
    EXPECT_TRUE(store->addResult(23, true, 0, 0));
    EXPECT_TRUE(store->countsPending());
    clock = at(12, 0, 0, 5);
    midnight = true;
    EXPECT_TRUE(store->checkDayChange());
    writer.join();
    EXPECT_EQ(storedCounts("C0_D0", "ResStatistics/2026-12-11.db"), qMakePair(counts({{23, 1}}), counts({})));
    EXPECT_FALSE(store->countsPending());
    EXPECT_EQ(storedCounts("C0_D0"), qMakePair(counts({}), counts({})));
}

} // namespace
