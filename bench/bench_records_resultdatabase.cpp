// Insert throughput of the result database: one row per detection run
// written as the GUI thread writes it (queue, open, one transaction, close),
// alone and while a history read walks the same file over and over on a
// thread of its own. Counters: rows/s, writes that found the file busy and
// were retried later, history reads finished meanwhile.
#include "benchmain.h"

#include "records/resultdatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QReadLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <memory>

namespace {

const QDateTime kDay(QDate(2026, 12, 11), QTime(0, 0, 0));

ResultRow sampleRow(int k)
{
    ResultRecord r;
    r.cameraIndex = k % 8;
    r.detectIndex = k % 2;
    r.roundstart = kDay.addMSecs(qint64(k) * 1500);
    r.detectstart = r.roundstart.addMSecs(300);
    for (int i = 0; i < 6; ++i) {
        r.roi_detail.append({i % 3 == 2 ? 9 : 0, 121 + i, 0, 800 + k % 50});
        r.roi_result.append(i == 4 && k % 10 == 0 ? 0 : 1);
    }
    r.result = r.roi_result.contains(0) ? 0 : 1;
    return resultRowFrom(r, false);
}

// A history read of the whole day, as the statistics search runs it: one
// select on its own connection while holding the file's reader lock.
class HistoryReader
{
public:
    void start()
    {
        m_thread.reset(QThread::create([this] {
            const QString name = threadConnectionName("benchReader");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                db.setDatabaseName("ResStatistics.db");
                while (!m_stop.load()) {
                    QReadLocker lock(&resultFileLock());
                    if (!db.open())
                        break;
                    QSqlQuery q(db);
                    q.exec("select * from res_report where roundstart between datetime('2026-12-11 00:00:00') "
                           "and datetime('2026-12-11 23:59:59')");
                    int rows = 0;
                    while (q.next())
                        rows += q.value(3).toInt() >= 0;
                    q.finish();
                    db.close();
                    m_reads.fetch_add(1);
                    m_rows.fetch_add(rows);
                }
            }
            QSqlDatabase::removeDatabase(name);
        }));
        m_thread->start();
    }
    void stop()
    {
        m_stop = true;
        if (m_thread)
            m_thread->wait();
    }
    long reads() const { return m_reads.load(); }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_reads{0};
    std::atomic<long> m_rows{0};
};

void insertThroughput(benchmark::State &state)
{
    const bool withReader = state.range(0) != 0;
    const int rowsBefore = int(state.range(1));
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    createResultTables();
    {
        ResultWriter fill;
        for (int k = 0; k < rowsBefore; ++k)
            fill.enqueue(sampleRow(k));
        fill.flush();
    }
    HistoryReader reader;
    if (withReader)
        reader.start();

    long busy = 0;
    long rows = 0;
    {
        ResultWriter writer;
        int k = rowsBefore;
        for (auto _ : state) {
            writer.enqueue(sampleRow(k++));
            if (!writer.flush())
                ++busy;
        }
        reader.stop();
        writer.flush();
        rows = writer.writtenRows();
    }
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    state.counters["busy"] = double(busy);
    state.counters["reads"] = double(reader.reads());
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(insertThroughput)
    ->ArgNames({"reader", "rows"})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
