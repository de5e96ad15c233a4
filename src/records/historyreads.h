#pragma once
// Searches over the day files of the result database for the statistics and
// temperature dialogs: the day-file walk, the time axis and the OK/NG cycle
// count per time bucket, and the reader thread dataThread that runs the
// searches outside the GUI thread.
//
// Threads: HistoryReads lives in the GUI thread. A search is a job with a
// generation number; the reader thread works on a copy of the query with
// connections it makes and removes itself, and hands its result back to the
// GUI thread, which keeps it only when no newer search (or a cancel) has
// come since. So a late result never lands in a closed or newer view.
#include "records/temperaturechartdata.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>

namespace HistoryFiles {
constexpr const char *kLabelFormat = "MM-dd hh:mm:ss";
constexpr int kMaxBuckets = 24;
} // namespace HistoryFiles

// One day of a search: the rows of date whose roundstart lies in [from, to].
struct DayWindow
{
    QDate date;
    QDateTime from;
    QDateTime to;
};
// [F, end of F's day], whole days, [start of T's day, T]; empty when T is
// before F.
QList<DayWindow> dayWindows(const QDateTime &from, const QDateTime &to);

// The files that hold the rows of date, in reading order: its archive
// "ResStatistics/<date>.db" (and "<date>_1.db" ... that a repeated move
// left), then "./ResStatistics.db" when the current production day is date.
// Only files that exist.
QStringList dayFiles(const QDate &date, const QDate &currentProductionDay);
// The date of the production day "ResStatistics.db" holds now: the day start
// in "restime.txt", else fallback.
QDate currentProductionDay(const QDate &fallback);

// A select on res_report for one window with bound values; camera and
// detect -1 mean all. columns: the selected column list.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};
BoundStatement buildHistoryStatement(const QString &columns, int camera, int detect, const QDateTime &from,
                                     const QDateTime &to);

// "yyyy-MM-dd hh:mm:ss.zzz" read without QDateTime::fromString (which is
// slow); invalid for any other text.
QDateTime parseResultTime(const QString &text);
// A compact JSON array of integers ("[0,1,1]"); falls back to the full JSON
// reader for anything unusual. Not an array: empty.
QList<int32_t> parseIntArray(const QString &text);

// The region results of one machine cycle, grouped by row (camera and
// position); a later row of the same camera and position replaces the
// region results it repeats (the last row read wins).
struct CycleRow
{
    int camera = 0;
    int detect = 0;
    QVector<int8_t> results;
};
struct CycleRecord
{
    QDateTime roundstart;
    qint64 startMs = 0; // roundstart in ms since the epoch (when valid)
    QVector<CycleRow> rows;
};
class CycleTable
{
public:
    void addRow(const QString &roundstart, int camera, int detect, const QList<int32_t> &results);
    const QVector<CycleRecord> &cycles() const { return m_cycles; }
    int entryCount() const;
    // Drops the lookup the reading needed; later rows start new cycles.
    void seal() { m_index = QHash<QString, int>(); }
    // The same content as the result map of the file reads.
    ResultMap toResultMap() const;

private:
    QVector<CycleRecord> m_cycles;
    QHash<QString, int> m_index;
};

struct HistogramAxis
{
    QDateTime start;
    QDateTime end;
    double bucketSeconds = 0;
    QStringList startLabels;
    QStringList endLabels;
};
// Today: 24 buckets from 00:00 of date.
HistogramAxis dayAxis(const QDate &date);
// A searched range: hour buckets up to 24 hours, else 24 equal buckets.
HistogramAxis rangeAxis(const QDateTime &from, const QDateTime &to);

struct HistogramCounts
{
    QList<int> okCounts;
    QList<int> ngCounts;
    int totalCount = 0;
    int totalNGCount = 0;
    // Percent; 0 when no cycle was counted.
    double totalNGRate = 0;
};
// A cycle counts once, in the bucket of its start; NG when any region
// result of it that passes the filter is 0. Entries without a valid cycle
// start are not counted.
HistogramCounts histogramFromMap(const ResultMap &results, const ResultQuery &query, const HistogramAxis &axis);
HistogramCounts histogramFromCycles(const CycleTable &cycles, const ResultQuery &query, const HistogramAxis &axis);
// "25%", "33.33%": 'g' with 4 significant digits.
QString ngRateText(double rate);

// What one search produced.
struct HistoryResult
{
    int kind = 0;
    quint64 generation = 0;
    SeriesMap series;
    CycleTable cycles;
    HistogramAxis axis;
    HistogramCounts counts;
    int filesRead = 0;
    // False when a file could not be opened (the walk then ended early).
    bool complete = true;
};

class HistoryReads;

// The reader thread: runs the searches one after the other until it is
// stopped. It has no data of its own.
class dataThread : public QThread
{
    Q_OBJECT
public:
    explicit dataThread(HistoryReads *owner);

signals:
    // The current search's curves (or counts) are in place; emitted in the
    // GUI thread.
    void readTempFinished();
    void readResFinished();

protected:
    void run() override;

private:
    HistoryReads *m_owner;
};

class HistoryReads : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit HistoryReads(TemperatureChartData *data, Clock clock = Clock(), QObject *parent = nullptr);
    ~HistoryReads() override;

    // 0 live, 1 paused, 2 history (temperature chart); 0 live, 1 history
    // (statistics). GUI thread; a search takes them when it starts.
    int temperatureMode = 0;
    int resultMode = 0;

    // The two kinds of search; each has its own generation, so a search of
    // one dialog never drops or re-runs the other's.
    enum Kind { Temperature = 0, Results = 1 };

    // Starts a search of kind over query: a search of that kind still
    // running is superseded and its result dropped. Returns its generation.
    quint64 startRead(Kind kind, const ResultQuery &query);
    // The searches the modes ask for (temperature history, statistics
    // history) over data's query; 0 when neither mode asks for one.
    quint64 startRead();
    // Drops the result of the search of kind running or waiting (its dialog
    // closed or went live again).
    void cancelRead(Kind kind);
    // A search has started and its result has not yet arrived.
    bool reading(Kind kind) const { return m_awaited[kind] != 0; }
    quint64 generation(Kind kind) const { return m_generation[kind].load(); }
    // The date the result database's clock gives.
    QDate today() const { return now().date(); }

    // Live statistics of today.
    void setDayAxis();
    void computeHistogram();

    const HistogramAxis &axis() const { return m_axis; }
    const HistogramCounts &counts() const { return m_counts; }
    QList<QList<int>> histogramCounts() const { return {m_counts.okCounts, m_counts.ngCounts}; }
    QList<QStringList> axisLabels() const { return {m_axis.startLabels, m_axis.endLabels}; }
    const SeriesMap &historySeries() const { return m_historySeries; }
    const CycleTable &historyCycles() const { return m_historyCycles; }
    // live curves in mode 0, the last search's in mode 2.
    SeriesMap temperatureSeries() const;
    dataThread *readerThread() const { return m_thread; }
    // Results dropped because a newer search or a cancel came first.
    int droppedResults() const { return m_dropped; }

    // The searches themselves; any thread, with connections of their own.
    // stop() is asked between rows; true means give up.
    using StopCheck = std::function<bool()>;
    static bool readResultHistory(const ResultQuery &query, const QDate &today, CycleTable &cycles, int *filesRead,
                                  const StopCheck &stop = StopCheck());
    static bool readTemperatureHistory(const ResultQuery &query, const QDate &today, SeriesMap &series,
                                       int *filesRead, const StopCheck &stop = StopCheck());

private:
    friend class dataThread;
    struct Job
    {
        Kind kind = Results;
        quint64 generation = 0;
        ResultQuery query;
        QDate today;
    };
    QDateTime now() const;
    // Reader thread: waits for the next job; false when stopped.
    bool takeJob(Job &job);
    void runJob(const Job &job);
    void deliver(const HistoryResult &result);
    void discard(CycleTable &table);

    TemperatureChartData *m_data;
    Clock m_clock;
    dataThread *m_thread;
    std::atomic<quint64> m_generation[2] = {{0}, {0}};
    quint64 m_awaited[2] = {0, 0};
    int m_dropped = 0;

    // Guards m_pending, m_hasPending and m_stop.
    QMutex m_jobMutex;
    QWaitCondition m_jobReady;
    Job m_pending[2];
    bool m_hasPending[2] = {false, false};
    // Results no longer shown, freed by the reader thread: freeing a
    // month of cycles takes the GUI thread tens of milliseconds.
    QList<CycleTable> m_garbage;
    bool m_stop = false;

    // GUI thread only.
    HistogramAxis m_axis;
    HistogramCounts m_counts;
    SeriesMap m_historySeries;
    CycleTable m_historyCycles;
};
