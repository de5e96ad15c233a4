#pragma once
// The result database: one res_report row of "ResStatistics.db" per
// detection run of one camera at one position, the record the cycle
// assembles, and today's temperature curves and region results in memory
// for the live chart and statistics. One process-wide object
// (instance(), gTemperatureChartData), used from the GUI thread; today's
// first read runs once on the global thread pool.
#include "detect/resultrecord.h"
#include "records/cycletable.h"
#include "records/dayfiles.h"
#include "records/resultdatabase.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Guards liveSeries, pendingPoints and liveResults (and the history maps of
// the reads to come). Held only while one row or one record is added, or a
// map is cleared or copied.
extern QMutex gResultMutex;

class HistoryReads;
class TemperatureExport;

class TemperatureChartData : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The process-wide object, created on first use (GUI thread).
    static TemperatureChartData *instance();

    // Tests build their own; without a clock the local time is used.
    explicit TemperatureChartData(Clock clock = Clock(), QObject *parent = nullptr);
    ~TemperatureChartData() override;

    // Start-up: makes sure both tables exist, then reads today's rows into
    // the live maps on the global thread pool. Writing starts once that read
    // has ended, also when it could not open the file.
    void openDatabases();
    // Waits for the first read; true when it has ended (or never started).
    bool waitForFirstRead(int timeoutMs = -1);

    // Periodic samples: the first row written after each interval carries
    // the description "Regular recording".
    void setRegularInterval(int minutes);
    int regularInterval() const { return periodicMinutes; }
    bool periodicTimerActive() const { return periodicTimer.isActive(); }

    // The record being assembled and the three calls that store it, in this
    // order, once per detection run that evaluated at least one region.
    ResultRecord currentRecord;
    void setCurrentRecord(const ResultRecord &record);
    // The cycle start (and a start by hand): roundstart of the current
    // record, shared by every run of the cycle.
    void setCycleStart(const QDateTime &roundstart) { currentRecord.roundstart = roundstart; }
    void appendLiveSeries();
    void insertResult();
    // Writes the queue when writing is allowed; true when it is empty
    // afterwards. insertResult leaves it to the idle event loop (and to
    // aboutToQuit); a retry timer runs it again after a failed write.
    bool flushQueue();

    // Today's rows are in memory: the dialogs may open.
    bool firstReadDone() const { return m_firstReadDone.load(std::memory_order_acquire); }
    // Rows may be written (the first read has ended, successfully or not).
    bool writesAllowed() const { return m_writesAllowed.load(std::memory_order_acquire); }

    // Day change: waits up to timeoutMs for the first read, writes the rows
    // still waiting into the ending day's file and closes the writer
    // connection; false when the first read is still running.
    bool releaseFile(int timeoutMs);
    // Empty the live maps; a whole day's entries are freed on a pool thread,
    // not on the calling one.
    void clearLiveResults();
    void clearLiveSeries();
    void clearPendingPoints();
    // The day change: keeps only the live results and curves of day (rows
    // stored after midnight while the move was put off belong to it) and
    // frees the rest on a pool thread.
    void keepLiveDay(const QDate &day);
    // The live histogram: today's cycles counted with query's filters on
    // axis, from the cycle table kept in step with liveResults (a few
    // milliseconds on the heaviest day, where a walk over liveResults takes
    // more than a second).
    HistogramCounts countLive(const ResultQuery &query, const HistogramAxis &axis) const;

    // Copies taken under gResultMutex.
    SeriesMap liveSeriesCopy() const;
    SeriesMap pendingPointsCopy() const;
    ResultMap liveResultsCopy() const;

    bool periodicSampleDue() const { return periodicFlag; }
    ResultWriter &writer() { return *m_writer; }
    int queuedStatements() const;
    // The rows not yet written, in the order they go out.
    const std::deque<ResultRow> &statementQueue() const { return m_writer->queue(); }
    // Rows handed to insertResult since construction.
    int insertCalls() const { return m_insertCalls; }
    ResultQuery query;

    // History reads, histogram and export (records/historyreads.h,
    // records/cycletable.h, records/temperatureexport.h); GUI thread.
    HistoryReads &history();
    TemperatureExport &exporter();
    void setQuery(const ResultQuery &newQuery) { query = newQuery; }
    void startRead();
    // The select of one window with camera and detect of query (all
    // columns); empty for a filter value below -1.
    BoundStatement buildQuery(const QDateTime &from, const QDateTime &to) const;
    void setDayAxis();
    // The axis of query's range (what a search sets when it ends).
    void setRangeAxis();
    QDateTime axisStart() const;
    QDateTime axisEnd() const;
    void computeHistogram();
    // The region results of the last statistics search, keyed as the live ones.
    ResultMap historyResults() const;
    QList<QList<int>> histogramCounts() const;
    SeriesMap temperatureSeries() const;
    // A TemperatureExport::Status: the export of query into folder.
    int exportData(int mode, const QString &folder);
    // The points not yet drawn, taken and cleared in one step (no point
    // added in between is lost).
    SeriesMap takePendingPoints();

signals:
    // The export tool has ended well.
    void exportFinish();
    // Live results were added or cleared (GUI thread).
    void liveResultsChanged();

public:

    // Today's first read, on the calling thread with a connection of its
    // own; false when the file could not be opened.
    bool readToday();

private:
    QDateTime now() const;
    // One detection run of the cycle, with gResultMutex held.
    void addLiveRunLocked(const ResultRecord &record);
    void scheduleRetry();

    Clock m_clock;
    std::unique_ptr<ResultWriter> m_writer;
    // Guarded by gResultMutex.
    SeriesMap liveSeries;
    SeriesMap pendingPoints;
    ResultMap liveResults;
    // The cycles of liveResults, for counting; guarded by gResultMutex.
    CycleTable liveCycles;

    std::atomic<bool> m_firstReadDone{false};
    std::atomic<bool> m_writesAllowed{false};
    bool m_firstReadStarted = false;
    // Set by the first-read task as its last touch of this object.
    std::mutex m_firstReadMutex;
    std::condition_variable m_firstReadEnded;
    bool m_firstReadFinished = false; // guarded by m_firstReadMutex

    QTimer periodicTimer;
    bool periodicFlag = true;
    int periodicMinutes = 30;
    QTimer m_retryTimer;
    QTimer m_flushTimer;
    int m_insertCalls = 0;
    // Children, made on first use.
    HistoryReads *m_history = nullptr;
    TemperatureExport *m_export = nullptr;
};
